// Code page 437, the character set of the console's cells, and its Unicode
// forms: every code has a glyph that is sent to the terminal as UTF-8, and
// UTF-8 typed or passed by the user is turned back into codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace console {

// The code that stands for a character the code page lacks, a character whose
// code would be below 32, or a byte that is not valid UTF-8: one visible
// character where the user gave one.
inline constexpr std::uint8_t kPlaceholder = 254;  // the small square, U+25A0

// The UTF-8 glyph of a code, for all 256 codes: 1 is U+263A, 27 is U+2190,
// 127 is U+2302, 205 is U+2550, and 0 shows as a blank. The caller decides
// which codes act as control characters instead.
std::string_view Cp437Glyph(std::uint8_t code);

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

// Encodes codes as their glyphs, every code included (no control characters).
std::string Cp437ToUtf8(std::string_view codes);

}  // namespace console
