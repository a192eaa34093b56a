// The character set of the user's terminal, as the locale names it: the set
// that glyphs are written in and that keys and arguments are read in. A
// program takes it from the locale once, when it starts
// (console/posix/locale_character_set.h), and passes it to everything that
// reads or writes text.
#pragma once

#include <cstdint>
#include <string_view>

namespace console {

enum class CharacterSet : std::uint8_t {
  kUtf8,    // every glyph as itself
  kLatin1,  // ISO-8859-1: its own glyphs, the others in ASCII
  kLatin9,  // ISO-8859-15: the same, with the euro sign's eight changes
  kAscii,   // C, POSIX and every other set: one ASCII character per glyph
};

// The set that a codeset name (nl_langinfo(CODESET)) stands for. Case,
// '-' and '_' do not matter ("UTF-8", "utf8", "ISO_8859-1", "LATIN1").
CharacterSet CharacterSetOfCodeset(std::string_view codeset);

// The set that a locale's name says, for a locale that is named but not
// installed (setlocale fails on it): the name in force is the first of
// LC_ALL, LC_CTYPE and LANG that is set and not empty (each may be null),
// and its codeset part, between the '.' and any '@', gives the set as
// CharacterSetOfCodeset reads it ("en_US.UTF-8", "de_DE.utf8",
// "fr_FR.ISO-8859-15@euro"). A name without one gives ASCII.
CharacterSet CharacterSetOfLocaleName(const char* lcAll, const char* lcCtype, const char* lang);

// True when text in the set is read byte by byte, each byte one character;
// otherwise it is read as UTF-8 (a C locale is most often a UTF-8 terminal
// whose LANG is unset).
constexpr bool ReadsBytes(CharacterSet set) {
  return set == CharacterSet::kLatin1 || set == CharacterSet::kLatin9;
}

}  // namespace console
