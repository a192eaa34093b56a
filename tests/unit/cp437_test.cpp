// Tests of the code page 437 glyphs in each character set, their reverse
// lookup, the strict UTF-8 decoding of typed and passed text, and the
// character set a codeset name stands for.
#include "console/core/cp437.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace console {
namespace {

std::string Codes(std::initializer_list<int> codes) {
  std::string text;
  for (const int code : codes) text += static_cast<char>(code);
  return text;
}

const std::string kPh(1, static_cast<char>(kPlaceholder));

TEST(Cp437Test, EveryCodeHasOneGlyphThatMapsBackToIt) {
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(code);
    const std::string_view glyph = Cp437Glyph(static_cast<std::uint8_t>(code));
    ASSERT_FALSE(glyph.empty());
    const Utf8Char character = DecodeUtf8Char(glyph);
    ASSERT_EQ(character.status, Utf8Char::Status::kValid);
    EXPECT_EQ(character.length, glyph.size());  // exactly one character
    // Code 0 shows as a blank, which is the space's own code.
    const int expected = code == 0 ? 32 : code;
    EXPECT_EQ(Cp437FromCodePoint(character.codePoint), expected);
    // No glyph is a C0 or C1 control or DEL, so that no code can reach the
    // terminal as a control sequence.
    const char32_t point = character.codePoint;
    EXPECT_TRUE(point >= 0x20 && (point < 0x7F || point > 0x9F)) << "a control character";
  }
}

TEST(Cp437Test, KnownGlyphs) {
  const struct {
    int code;
    std::string_view glyph;
  } cases[] = {
      {0, " "},        {1, "\u263A"},   {27, "\u2190"},  {65, "A"},
      {127, "\u2302"}, {128, "\u00C7"}, {196, "\u2500"}, {205, "\u2550"},
      {217, "\u2518"}, {254, "\u25A0"}, {255, "\u00A0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cp437Glyph(static_cast<std::uint8_t>(c.code)), c.glyph) << c.code;
  }
  EXPECT_EQ(Cp437Glyph(kPlaceholder), "\u25A0");
}

TEST(Cp437Test, CodePointsOutsideTheCodePage) {
  EXPECT_EQ(Cp437FromCodePoint(0), 0);
  EXPECT_EQ(Cp437FromCodePoint(0x1B), 27);
  EXPECT_EQ(Cp437FromCodePoint(0x7F), 127);
  EXPECT_EQ(Cp437FromCodePoint(0x00A0), 255);
  EXPECT_EQ(Cp437FromCodePoint(0x2302), 127);
  EXPECT_EQ(Cp437FromCodePoint(0x266A), 13);
  // As input, only the control bytes themselves have codes below 32.
  EXPECT_EQ(Cp437FromInput(0x0D), 13);
  EXPECT_EQ(Cp437FromInput(0x266A), std::nullopt);
  EXPECT_EQ(Cp437FromInput(0x263A), std::nullopt);
  EXPECT_EQ(Cp437FromInput(0x2302), 127);
  EXPECT_EQ(Cp437FromInput(0x25A0), 254);
  EXPECT_EQ(Cp437FromInput(0x20AC), std::nullopt);
  for (const char32_t missing : {0x80u, 0x9Fu, 0xC0u, 0x20ACu, 0xFFFDu, 0x1F600u, 0x110000u}) {
    EXPECT_EQ(Cp437FromCodePoint(missing), std::nullopt)
        << std::hex << static_cast<std::uint32_t>(missing);
  }
}

TEST(Cp437Test, Utf8ToCp437) {
  const struct {
    std::string_view utf8;
    std::string codes;
  } cases[] = {
      {"", ""},
      {"abc 123", "abc 123"},
      {"\t\x01", Codes({9, 1})},  // control characters stay their codes
      {"\u00E9t\u00E9", Codes({130, 't', 130})},
      {"\u2302\u2550\u00A0", Codes({127, 205, 255})},
      // The glyphs of control codes: a passed character never has a code
      // below 32.
      {"\u263A\u2190\u25D8\u266A", kPh + kPh + kPh + kPh},
      {"1\u25D9"
       "2",
       "1" + kPh + "2"},
      // Characters the code page lacks.
      {"\u20AC", kPh},
      {"\u0080", kPh},
      {"a\U0001F600b", "a" + kPh + "b"},
      // Stray continuation bytes and bytes that never begin a character.
      {"\x80", kPh},
      {"\xBF\xBF", kPh + kPh},
      {"\xFF", kPh},
      // A lead byte cut short by an ASCII byte, or by the end of the text.
      {"\xC3"
       "a",
       kPh + "a"},
      {"x\xC3", "x" + kPh},
      {"\xE2\x95"
       "a",
       kPh + "a"},
      {"\xF0\x9F\x98", kPh},
      {"\xF0\x9F\x98\xC3\xA9", kPh + Codes({130})},
      // Overlong forms, surrogates and values above U+10FFFF: the lead byte
      // cannot begin them, so every byte is bad on its own.
      {"\xC0\xAF", kPh + kPh},
      {"\xE0\x80\xAF", kPh + kPh + kPh},
      {"\xED\xA0\x80", kPh + kPh + kPh},
      {"\xF4\x90\x80\x80", kPh + kPh + kPh + kPh},
      {"\xF8\x88\x80\x80\x80", kPh + kPh + kPh + kPh + kPh},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8ToCp437(c.utf8), c.codes) << testing::PrintToString(std::string(c.utf8));
  }
}

TEST(Cp437Test, Cp437ToUtf8DrawsEveryCode) {
  EXPECT_EQ(Cp437ToUtf8(Codes({1, 'a', 0, 13, 205})),
            "\u263A"
            "a \u266A\u2550");
  std::string all;
  for (int code = 0; code < 256; ++code) all += static_cast<char>(code);
  // Read back as input: code 0 shows as a blank, and the glyphs of the
  // codes 1 to 31 are no input codes.
  std::string back = all;
  back[0] = ' ';
  for (int code = 1; code < 32; ++code) back[static_cast<std::size_t>(code)] = kPh[0];
  EXPECT_EQ(Utf8ToCp437(Cp437ToUtf8(all)), back);
}

// Cells as they go out in each set: smiley, A, code 0, e acute, one half,
// the single and double lines, the corner, sharp s, the small square, the
// house, the cent sign, the no-break space, the pilcrow, the up arrow.
TEST(Cp437Test, EachCharacterSetWritesItsOwnBytes) {
  const std::string codes =
      Codes({1, 'A', 0, 130, 171, 196, 205, 217, 225, 254, 127, 155, 255, 20, 24});
  const struct {
    CharacterSet set;
    std::string_view bytes;
  } cases[] = {
      {CharacterSet::kUtf8,
       "\u263A"
       "A \u00E9\u00BD\u2500\u2550\u2518\u00DF\u25A0\u2302\u00A2\u00A0\u00B6\u2191"},
      {CharacterSet::kLatin1, "oA \xE9\xBD-=+\xDF#?\xA2\xA0\xB6^"},
      {CharacterSet::kLatin9, "oA \xE9?-=+\xDF#?\xA2\xA0\xB6^"},  // no one half
      {CharacterSet::kAscii, "oA e?-=+B#?c ?^"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cp437ToText(codes, c.set), c.bytes) << static_cast<int>(c.set);
  }
}

TEST(Cp437Test, OutsideUtf8EveryGlyphIsOnePrintableByte) {
  for (const CharacterSet set :
       {CharacterSet::kLatin1, CharacterSet::kLatin9, CharacterSet::kAscii}) {
    for (int code = 0; code < 256; ++code) {
      SCOPED_TRACE(testing::Message() << static_cast<int>(set) << " code " << code);
      const std::string_view glyph = Cp437Glyph(static_cast<std::uint8_t>(code), set);
      ASSERT_EQ(glyph.size(), 1u);
      const auto byte = static_cast<unsigned char>(glyph[0]);
      EXPECT_TRUE(byte >= 0x20 && (byte < 0x7F || (byte >= 0xA0 && set != CharacterSet::kAscii)))
          << "no C0 or C1 control, no DEL, and nothing but ASCII in ASCII";
      // A Latin byte is the code's own glyph: read back, it is the code.
      if (byte >= 0xA0 && code >= 32) {
        EXPECT_EQ(Cp437FromByte(byte, set), code);
      }
    }
  }
}

TEST(Cp437Test, TheCharacterSetOfACodeset) {
  const struct {
    std::string_view codeset;
    CharacterSet set;
  } cases[] = {
      {"UTF-8", CharacterSet::kUtf8},
      {"utf8", CharacterSet::kUtf8},
      {"ISO-8859-1", CharacterSet::kLatin1},
      {"ISO_8859-1", CharacterSet::kLatin1},
      {"ISO-8859-15", CharacterSet::kLatin9},
      {"ANSI_X3.4-1968", CharacterSet::kAscii},
      {"ISO-8859-2", CharacterSet::kAscii},
      {"KOI8-R", CharacterSet::kAscii},
      {"", CharacterSet::kAscii},
  };
  for (const auto& c : cases) EXPECT_EQ(CharacterSetOfCodeset(c.codeset), c.set) << c.codeset;
}

}  // namespace
}  // namespace console
