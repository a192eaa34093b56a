// The character set of the user's locale.
#include "console/posix/locale_character_set.h"

#include <langinfo.h>

#include <clocale>
#include <cstdlib>

namespace console {

CharacterSet LocaleCharacterSet() {
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    return CharacterSetOfCodeset(nl_langinfo(CODESET));
  }
  return CharacterSetOfLocaleName(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"),
                                  std::getenv("LANG"));
}

}  // namespace console
