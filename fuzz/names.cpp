// Fuzz target for the names that come from the environment: the locale
// names of LC_ALL, LC_CTYPE and LANG and the codesets in them
// (CharacterSetOfLocaleName, CharacterSetOfCodeset), the terminal's name
// (TraitsOfName, NamesEcma48Family, NamesColourTerminal) and NO_COLOR
// (StreamColours). Any of the variables may be unset (null), empty or any
// bytes but the zero byte.
//
// Checked for every input:
// - The locale name in force is the first of the three that is set and not
//   empty: the others, and whether an unused one is unset or empty, change
//   nothing. Its language and territory (before the first '.') and its
//   modifier (from the first '@' after it) do not matter either; a name
//   without a '.' gives ASCII.
// - A codeset's case and its '-' and '_' do not matter; taken without them
//   and in upper case, UTF8 gives UTF-8, ISO88591 and LATIN1 Latin-1,
//   ISO885915 and LATIN9 Latin-9, anything else ASCII.
// - A terminal's name is judged by its first part (before any '-' or '.')
//   for its family, and a family known for ECMA-48 colours keeps them under
//   any further parts but "m" and "mono", the monochrome variants. Colours
//   only ever go to an ECMA-48 family; unset and empty names get none, nor
//   do dumb, vt52, vt100 and adm3a.
// - Stream mode colours its text where the name allows it and NO_COLOR is
//   unset or empty.
// - Screen mode's description of the terminal (Describe): with an entry,
//   the entry alone decides whether screen mode draws; without one, the
//   name's family does, and nothing is taken to fill. The name's traits
//   only ever add to what the entry says, the blanks of ICH and DCH are
//   never taken to fill without background colour erase, and keypad
//   sequences and editing keys come from the entry alone.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/core/character_set.h"
#include "console/core/stream_text.h"
#include "console/core/terminal_names.h"
#include "console/core/terminfo.h"
#include "fuzz/fuzz_check.h"

namespace {

using console::CharacterSet;
using fuzz::Fail;
using fuzz::Printable;
using fuzz::Require;

// A variable as getenv gives it: unset, or bytes without a zero byte.
std::optional<std::string> AnyVariable(FuzzedDataProvider& provider) {
  if (provider.ConsumeBool()) return std::nullopt;
  std::string value = provider.ConsumeRandomLengthString(64);
  std::erase(value, '\0');
  return value;
}

const char* Pointer(const std::optional<std::string>& value) {
  return value ? value->c_str() : nullptr;
}

// The set that a codeset name stands for, from its letters and digits.
CharacterSet ExpectedSet(std::string_view codeset) {
  std::string name;
  for (const char c : codeset) {
    if (c == '-' || c == '_') continue;
    name += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  if (name == "UTF8") return CharacterSet::kUtf8;
  if (name == "ISO88591" || name == "LATIN1") return CharacterSet::kLatin1;
  if (name == "ISO885915" || name == "LATIN9") return CharacterSet::kLatin9;
  return CharacterSet::kAscii;
}

// The codeset with its case swapped and a separator put in after every
// second character: the same codeset.
std::string Respelled(std::string_view codeset, bool dashes) {
  std::string respelled;
  for (std::size_t i = 0; i < codeset.size(); ++i) {
    char c = codeset[i];
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
    respelled += c;
    if (i % 2 == 1) respelled += dashes ? '-' : '_';
  }
  return respelled;
}

void CheckLocaleNames(const std::optional<std::string>& lcAll,
                      const std::optional<std::string>& lcCtype,
                      const std::optional<std::string>& lang, const std::string& codeset) {
  const CharacterSet set =
      console::CharacterSetOfLocaleName(Pointer(lcAll), Pointer(lcCtype), Pointer(lang));

  // The name in force, alone.
  std::string name;
  for (const auto* variable : {&lcAll, &lcCtype, &lang}) {
    if (*variable && !(*variable)->empty()) {
      name = **variable;
      break;
    }
  }
  const auto alone = [](const std::string& value) {
    return console::CharacterSetOfLocaleName(nullptr, nullptr, value.c_str());
  };
  if (name.empty()) {
    Require(set == CharacterSet::kAscii, "no locale name must give ASCII");
    Require(console::CharacterSetOfLocaleName("", "", "") == CharacterSet::kAscii &&
                console::CharacterSetOfLocaleName(nullptr, "", nullptr) == CharacterSet::kAscii,
            "empty locale variables must give ASCII");
    return;
  }
  Require(alone(name) == set &&
              console::CharacterSetOfLocaleName(name.c_str(), "", nullptr) == set &&
              console::CharacterSetOfLocaleName("", name.c_str(), "en_US.UTF-8") == set,
          "only the first locale variable that is set and not empty may count");

  const std::size_t dot = name.find('.');
  if (dot == std::string::npos) {
    Require(set == CharacterSet::kAscii, "a locale name without a codeset must give ASCII");
  } else {
    const std::string rest = name.substr(dot + 1);
    const std::string itsCodeset = rest.substr(0, rest.find('@'));
    if (set != ExpectedSet(itsCodeset)) {
      Fail("the locale name \"" + Printable(name) + "\" gave set " +
           std::to_string(static_cast<int>(set)) + ", its codeset says " +
           std::to_string(static_cast<int>(ExpectedSet(itsCodeset))));
    }
    Require(alone("xx_YY." + rest) == set, "the language and territory must not matter");
    if (rest.find('@') == std::string::npos) {
      Require(alone(name + "@euro") == set, "a modifier must not matter");
    }
  }

  // Any codeset, spelt as it comes and spelt otherwise, in a name.
  const CharacterSet expected = ExpectedSet(codeset);
  for (const std::string& spelling :
       {codeset, Respelled(codeset, true), Respelled(codeset, false)}) {
    if (console::CharacterSetOfCodeset(spelling) != expected) {
      Fail("the codeset \"" + Printable(spelling) + "\" gave set " +
           std::to_string(static_cast<int>(console::CharacterSetOfCodeset(spelling))) +
           ", expected " + std::to_string(static_cast<int>(expected)));
    }
    if (spelling.find_first_of(".@") == std::string::npos) {
      Require(alone("de_DE." + spelling) == expected && alone("C." + spelling + "@x") == expected,
              "the codeset of a locale name must give its set");
    }
  }
}

// The families known for ECMA-48 colours, as their users name them.
constexpr std::string_view kColourFamilies[] = {"xterm", "vte",   "tmux",  "screen",
                                                "rxvt",  "linux", "kitty", "alacritty"};
constexpr std::string_view kPlainTerminals[] = {"dumb", "vt52", "vt100", "adm3a"};

bool HasMonochromePart(std::string_view name) {
  std::size_t dash = name.find('-');
  while (dash != std::string_view::npos) {
    const std::size_t next = name.find('-', dash + 1);
    const std::string_view part = name.substr(
        dash + 1, next == std::string_view::npos ? std::string_view::npos : next - dash - 1);
    if (part == "m" || part == "mono") return true;
    dash = next;
  }
  return false;
}

void CheckTerminalName(const std::optional<std::string>& term,
                       const std::optional<std::string>& noColour, const std::string& suffix) {
  const char* name = Pointer(term);
  const bool colours = console::NamesColourTerminal(name);
  const bool noColourSet = noColour && !noColour->empty();
  Require(console::StreamColours(name, Pointer(noColour)) == (colours && !noColourSet),
          "stream colours must follow the name and NO_COLOR");
  if (!term || term->empty()) {
    Require(!colours, "an unset or empty terminal name must get no colours");
    return;
  }
  const std::string& value = *term;
  const bool family = console::NamesEcma48Family(value);
  Require(console::TraitsOfName(value).ecma48 == family, "the traits must say the family");
  Require(!colours || family, "colours only go to an ECMA-48 family");
  if (colours != (family && !HasMonochromePart(value))) {
    Fail("the terminal name \"" + Printable(value) + "\" got colours " + std::to_string(colours) +
         " in family " + std::to_string(family));
  }
  const std::string first = value.substr(0, value.find_first_of("-."));
  Require(console::NamesEcma48Family(first) == family,
          "a terminal's family must be told by its first part");
  for (const std::string_view mono : {"-m", "-mono"}) {
    Require(!console::NamesColourTerminal((value + std::string(mono)).c_str()),
            "a monochrome variant must get no colours");
  }

  // Any further parts after a family known for colours.
  const std::string clean = HasMonochromePart(suffix) ? std::string() : suffix;
  for (const std::string_view known : kColourFamilies) {
    for (const char separator : {'-', '.'}) {
      const std::string variant = std::string(known) + separator + clean;
      if (!console::NamesColourTerminal(variant.c_str()) && !HasMonochromePart(variant)) {
        Fail("the terminal name \"" + Printable(variant) + "\" got no colours");
      }
    }
  }
  for (const std::string_view plain : kPlainTerminals) {
    const std::string variant = std::string(plain) + "-" + clean;
    Require(!console::NamesColourTerminal(std::string(plain).c_str()) &&
                !console::NamesColourTerminal(variant.c_str()),
            "a terminal without ECMA-48 colours must get none");
  }
}

void CheckDescription(const std::string& name, const std::optional<console::TerminfoEntry>& entry) {
  const console::TerminalDescription description = console::Describe(name, entry);
  const console::NameTraits traits = console::TraitsOfName(name);
  const console::TerminalCapabilities& capabilities = description.capabilities;
  if (!description.screenMode) {
    Require(capabilities.backgroundColourErase == false && capabilities.cursorShapes == false &&
                capabilities.shiftsFillWithBackground == false &&
                description.keypadTransmit.empty() && description.keypadLocal.empty() &&
                description.editingKeys.empty(),
            "the plain-text form must claim nothing of the terminal");
  }
  Require(!capabilities.shiftsFillWithBackground || capabilities.backgroundColourErase,
          "ICH and DCH must not be taken to fill without background colour erase");
  if (!entry) {
    Require(description.screenMode == console::NamesEcma48Family(name),
            "without an entry the name's family must decide screen mode");
    Require(!capabilities.backgroundColourErase, "without an entry nothing may be taken to fill");
    Require(!description.screenMode || capabilities.cursorShapes == traits.cursorShapes,
            "without an entry cursor shapes must come from the name");
    Require(description.keypadTransmit.empty() && description.editingKeys.empty(),
            "without an entry there are no keypad sequences");
    return;
  }
  Require(description.screenMode == entry->ecma48CursorAddressing,
          "with an entry the entry must decide screen mode");
  if (!description.screenMode) return;
  Require(capabilities.backgroundColourErase == entry->backgroundColourErase,
          "background colour erase must come from the entry");
  Require(capabilities.cursorShapes == (entry->cursorShapes || traits.cursorShapes),
          "cursor shapes must come from the entry or the name");
  Require(capabilities.shiftsFillWithBackground ==
              (entry->backgroundColourErase && traits.shiftsFillWithBackground),
          "the fill of ICH and DCH must come from the name, with background colour erase");
  Require(description.keypadTransmit == entry->keypadTransmit &&
              description.keypadLocal == entry->keypadLocal &&
              description.editingKeys.size() == entry->editingKeys.size(),
          "keypad sequences and editing keys must come from the entry");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  const std::optional<std::string> lcAll = AnyVariable(provider);
  const std::optional<std::string> lcCtype = AnyVariable(provider);
  const std::optional<std::string> lang = AnyVariable(provider);
  const std::optional<std::string> term = AnyVariable(provider);
  const std::optional<std::string> noColour = AnyVariable(provider);
  std::optional<console::TerminfoEntry> entry;
  if (provider.ConsumeBool()) {
    entry = console::TerminfoEntry{
        .ecma48CursorAddressing = provider.ConsumeBool(),
        .backgroundColourErase = provider.ConsumeBool(),
        .cursorShapes = provider.ConsumeBool(),
        .keypadTransmit = provider.ConsumeBool() ? "\x1b[?1h\x1b=" : "",
        .keypadLocal = provider.ConsumeBool() ? "\x1b[?1l\x1b>" : "",
        .editingKeys = {},
    };
  }
  std::string codeset = provider.ConsumeRandomLengthString(16);
  std::erase(codeset, '\0');
  std::string suffix = provider.ConsumeRemainingBytesAsString();
  std::erase(suffix, '\0');

  CheckLocaleNames(lcAll, lcCtype, lang, codeset);
  CheckTerminalName(term, noColour, suffix);
  CheckDescription(term.value_or(""), entry);
  return 0;
}
