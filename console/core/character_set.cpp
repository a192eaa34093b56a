// The character sets that codeset and locale names stand for.
#include "console/core/character_set.h"

#include <string>

namespace console {

namespace {

// The name in upper case, without its separators.
std::string Normalised(std::string_view name) {
  std::string normalised;
  for (char c : name) {
    if (c == '-' || c == '_') continue;
    // Folds only a to z by arithmetic, so the result does not depend on the locale in force:
    // "iso_8859-1" becomes "ISO88591".
    normalised += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return normalised;
}

}  // namespace

CharacterSet CharacterSetOfCodeset(std::string_view codeset) {
  const std::string name = Normalised(codeset);
  if (name == "UTF8") return CharacterSet::kUtf8;
  if (name == "ISO88591" || name == "LATIN1") return CharacterSet::kLatin1;
  if (name == "ISO885915" || name == "LATIN9") return CharacterSet::kLatin9;
  return CharacterSet::kAscii;
}

CharacterSet CharacterSetOfLocaleName(const char* lcAll, const char* lcCtype, const char* lang) {
  std::string_view name;
  for (const char* variable : {lcAll, lcCtype, lang}) {
    if (variable != nullptr && *variable != '\0') {
      name = variable;
      // The first name found decides even if it has no codeset: LC_ALL "C" with LANG "en_US.UTF-8"
      // gives ASCII.
      break;
    }
  }
  const std::size_t dot = name.find('.');
  // Also taken when all three are null or empty, since name is then empty.
  if (dot == std::string_view::npos) return CharacterSet::kAscii;
  const std::string_view codeset = name.substr(dot + 1);
  // Without an '@', find returns npos and substr keeps everything after the dot.
  return CharacterSetOfCodeset(codeset.substr(0, codeset.find('@')));
}

}  // namespace console
