// Code page 437, the character set of the console's cells, and its forms in
// the terminal's character set: every code has a glyph that is sent to the
// terminal as UTF-8, as a Latin-1 or Latin-9 byte, or as its ASCII fallback,
// and text typed or passed by the user is turned back into codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/core/character_set.h"

namespace console {

// The code that stands for a character the code page lacks, a character whose
// code would be below 32, or a byte that is not valid UTF-8: one visible
// character where the user gave one.
inline constexpr std::uint8_t kPlaceholder = 254;  // the small square, U+25A0

// The glyph of a code in a character set, for all 256 codes, and 0 shows as
// a blank. The caller decides which codes act as control characters instead.
// - UTF-8: the glyph's UTF-8 form: 1 is U+263A, 27 is U+2190, 127 is U+2302,
//   205 is U+2550.
// - Latin-1 and Latin-9: the glyph's byte in the set where it has one (0x20
//   to 0x7E or 0xA0 to 0xFF: 130, e acute, is 0xE9), else its ASCII fallback.
// - ASCII: the fallback, one printable ASCII character of the nearest shape:
//   box lines '-', '=' and '|', corners and crossings '+', blocks and the
//   small square '#', arrows '<', '>' and '^', anything else '?'. No code
//   but 48 to 57, 65 to 90 and 97 to 122 is an ASCII letter or digit.
// Outside UTF-8 no glyph holds a byte 0x80 to 0x9F, the C1 controls of an
// 8-bit terminal.
std::string_view Cp437Glyph(std::uint8_t code, CharacterSet set);

// The code of a Unicode character, if the code page has it. Characters 0 to
// 127 are their own codes; the glyphs of the codes 1 to 31 and 127 (U+263A,
// U+2190, U+2302, ...) and every glyph of 128 to 255 map to their code.
std::optional<std::uint8_t> Cp437FromCodePoint(char32_t codePoint);

// The code of a character typed or passed by the user: as Cp437FromCodePoint,
// except that the glyphs of the codes 1 to 31 (U+263A, U+25D8, U+266A,
// U+2190, ...) have none. Codes below 32 come only from real control bytes
// (the characters 0 to 31 themselves), so that a character the user gave
// never acts as a control once it is written.
std::optional<std::uint8_t> Cp437FromInput(char32_t codePoint);

// One UTF-8 character read from the front of some bytes. Strict: overlong
// forms, surrogates and values above U+10FFFF are invalid. An invalid
// sequence covers its longest prefix that could have begun a character (at
// least one byte), so that each such prefix counts as one bad character.
struct Utf8Char {
  enum class Status : std::uint8_t {
    kValid,       // codePoint holds the character
    kInvalid,     // the first length bytes are not a character
    kIncomplete,  // all the bytes begin a character, but it needs more
  };
  Status status = Status::kInvalid;
  std::size_t length = 0;  // bytes taken from the front
  char32_t codePoint = 0;
};
Utf8Char DecodeUtf8Char(std::string_view bytes);  // bytes must not be empty

// Decodes UTF-8 text that the user gave into codes, as Cp437FromInput reads
// each character. Each character without a code, and each invalid or
// incomplete byte sequence, becomes one kPlaceholder.
std::string Utf8ToCp437(std::string_view utf8);

// The code of one byte of text in a set read byte by byte (Latin-1 or
// Latin-9), as Cp437FromInput reads the byte's character: 0xE9 (e acute) is
// 130, 0xBD is 171 (one half) in Latin-1 and has none in Latin-9 (oe); the
// bytes 0x80 to 0x9F, C1 controls, have none. Bytes below 0x80 are their own
// codes.
std::optional<std::uint8_t> Cp437FromByte(unsigned char byte, CharacterSet set);

// Decodes text that the user gave in a character set into codes: byte by
// byte in the Latin sets, each byte without a code one kPlaceholder; as
// Utf8ToCp437 in every other set.
std::string TextToCp437(std::string_view text, CharacterSet set);

// Encodes codes as their glyphs, every code included (no control characters).
std::string Cp437ToText(std::string_view codes, CharacterSet set);

}  // namespace console
