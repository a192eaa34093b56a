// Tests of the code page 437 glyphs in each character set, their reverse
// lookup, the strict UTF-8 decoding of typed and passed text, and the
// character set a codeset name stands for.
#include "console/core/cp437.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
    const std::string_view glyph = Cp437Glyph(static_cast<std::uint8_t>(code), CharacterSet::kUtf8);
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
    EXPECT_EQ(Cp437Glyph(static_cast<std::uint8_t>(c.code), CharacterSet::kUtf8), c.glyph)
        << c.code;
  }
  EXPECT_EQ(Cp437Glyph(kPlaceholder, CharacterSet::kUtf8), "\u25A0");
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

TEST(Cp437Test, Cp437ToTextDrawsEveryCodeInUtf8) {
  EXPECT_EQ(Cp437ToText(Codes({1, 'a', 0, 13, 205}), CharacterSet::kUtf8),
            "\u263A"
            "a \u266A\u2550");
  std::string all;
  for (int code = 0; code < 256; ++code) all += static_cast<char>(code);
  // Read back as input: code 0 shows as a blank, and the glyphs of the
  // codes 1 to 31 are no input codes.
  std::string back = all;
  back[0] = ' ';
  for (int code = 1; code < 32; ++code) back[static_cast<std::size_t>(code)] = kPh[0];
  EXPECT_EQ(Utf8ToCp437(Cp437ToText(all, CharacterSet::kUtf8)), back);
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
      {CharacterSet::kLatin1, "?A \xE9\xBD-=+\xDF#?\xA2\xA0\xB6^"},
      {CharacterSet::kLatin9, "?A \xE9?-=+\xDF#?\xA2\xA0\xB6^"},  // no one half
      {CharacterSet::kAscii, "?A ?\?-=+?#?? ?^"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cp437ToText(codes, c.set), c.bytes) << static_cast<int>(c.set);
  }
}

// Every code's glyph, sixteen codes a row: 128 to 255 as Python's 'cp437'
// codec decodes them (bytes(range(128, 256)).decode('cp437')), 1 to 31 and
// 127 the code page's graphic forms (faces, suits, notes, arrows, HOUSE, as
// unicodedata names them), 0 a blank.
constexpr std::string_view kGlyphRows[16] = {
    " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼", "►◄↕‼¶§▬↨↑↓→←∟↔▲▼",  " !\"#$%&'()*+,-./", "0123456789:;<=>?",
    "@ABCDEFGHIJKLMNO", "PQRSTUVWXYZ[\\]^_", "`abcdefghijklmno",  "pqrstuvwxyz{|}~⌂",
    "ÇüéâäàåçêëèïîìÄÅ", "ÉæÆôöòûùÿÖÜ¢£¥₧ƒ",  "áíóúñÑªº¿⌐¬½¼¡«»",  "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐",
    "└┴┬├─┼╞╟╚╔╩╦╠═╬╧", "╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀",  "αßΓπΣσµτΦΘΩδ∞φε∩",  "≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0",
};

// The characters of UTF-8 text, one string each, split by their lead bytes.
std::vector<std::string> Characters(std::string_view text) {
  std::vector<std::string> characters;
  while (!text.empty()) {
    const auto lead = static_cast<unsigned char>(text[0]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    characters.emplace_back(text.substr(0, length));
    text.remove_prefix(length);
  }
  return characters;
}

const std::vector<std::string>& Glyphs() {
  static const std::vector<std::string> glyphs = [] {
    std::vector<std::string> all;
    for (const std::string_view row : kGlyphRows) {
      const std::vector<std::string> characters = Characters(row);
      EXPECT_EQ(characters.size(), 16u) << row;
      all.insert(all.end(), characters.begin(), characters.end());
    }
    return all;
  }();
  return glyphs;
}

// The characters of the bytes 0xA0 to 0xFF, as Python's 'latin-1' and
// 'iso8859-15' codecs decode them.
constexpr std::string_view kLatin1High =
    "\u00A0¡¢£¤¥¦§¨©ª«¬\u00AD®¯°±²³´µ¶·¸¹º»¼½¾¿ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖ×ØÙÚÛÜÝÞß"
    "àáâãäåæçèéêëìíîïðñòóôõö÷øùúûüýþÿ";
constexpr std::string_view kLatin9High =
    "\u00A0¡¢£€¥Š§š©ª«¬\u00AD®¯°±²³Žµ¶·ž¹º»ŒœŸ¿ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖ×ØÙÚÛÜÝÞß"
    "àáâãäåæçèéêëìíîïðñòóôõö÷øùúûüýþÿ";

// The byte of a character in a Latin set, if the set has it as a printable
// character (0x20 to 0x7E, 0xA0 to 0xFF).
std::optional<unsigned char> LatinByte(const std::string& character, CharacterSet set) {
  if (character.size() == 1 && character[0] >= 0x20 && character[0] < 0x7F) {
    return static_cast<unsigned char>(character[0]);
  }
  const std::vector<std::string> high =
      Characters(set == CharacterSet::kLatin9 ? kLatin9High : kLatin1High);
  for (std::size_t index = 0; index < high.size(); ++index) {
    if (high[index] == character) return static_cast<unsigned char>(0xA0 + index);
  }
  return std::nullopt;
}

// The ASCII form of a glyph, as the manual pages list them: the nearest in
// shape for lines, corners, blocks, arrows and a few signs; every corner,
// tee and crossing of the box drawing (U+2500 to U+257F but its four lines)
// '+'; never a letter or a digit; anything else '?'.
char AsciiForm(const std::string& glyph) {
  if (glyph.size() == 1) return glyph[0];
  const struct {
    char ascii;
    std::string_view glyphs;
  } shapes[] = {
      {'-', "─↔⌐¬"}, {'=', "═≡"},     {'|', "│║↕↨⌠⌡"},       {'+', "∟±"}, {'<', "←◄«≤"},
      {'>', "→►»≥"}, {'^', "↑▲"},     {'*', "•☼"},           {'.', "∙·"}, {'!', "‼¡"},
      {'~', "≈"},    {' ', "\u00A0"}, {'#', "■▬◘◙░▒▓█▄▌▐▀"},
  };
  for (const auto& shape : shapes) {
    if (shape.glyphs.find(glyph) != std::string_view::npos) return shape.ascii;
  }
  const bool boxDrawing =
      glyph.size() == 3 && glyph.starts_with("\xE2") && (glyph[1] == '\x94' || glyph[1] == '\x95');
  return boxDrawing ? '+' : '?';
}

TEST(Cp437Test, EveryGlyphInUtf8IsTheCodePagesCharacter) {
  ASSERT_EQ(Glyphs().size(), 256u);
  for (int code = 0; code < 256; ++code) {
    EXPECT_EQ(Cp437Glyph(static_cast<std::uint8_t>(code), CharacterSet::kUtf8),
              Glyphs()[static_cast<std::size_t>(code)])
        << code;
  }
}

// Outside UTF-8 every code is one byte: its glyph's byte in a Latin set
// where the set has it, else its ASCII form; so never a control of a 7-bit
// or an 8-bit terminal, and never an ASCII letter or digit that the code is
// not, which would turn an echo into a different, valid digit.
TEST(Cp437Test, EveryGlyphOutsideUtf8IsItsByteInTheSetOrItsAsciiForm) {
  ASSERT_EQ(Glyphs().size(), 256u);
  for (const CharacterSet set :
       {CharacterSet::kLatin1, CharacterSet::kLatin9, CharacterSet::kAscii}) {
    for (int code = 0; code < 256; ++code) {
      SCOPED_TRACE(testing::Message() << "set " << static_cast<int>(set) << " code " << code);
      const std::string& glyph = Glyphs()[static_cast<std::size_t>(code)];
      std::optional<unsigned char> latin;
      if (set != CharacterSet::kAscii) latin = LatinByte(glyph, set);
      const std::string expected(1, latin ? static_cast<char>(*latin) : AsciiForm(glyph));
      const std::string_view shown = Cp437Glyph(static_cast<std::uint8_t>(code), set);
      EXPECT_EQ(testing::PrintToString(std::string(shown)), testing::PrintToString(expected))
          << glyph;
      if (shown.size() == 1 && std::isalnum(static_cast<unsigned char>(shown[0]))) {
        EXPECT_EQ(shown[0], code) << "a letter or digit that the code is not";
      }
    }
  }
}

// Each byte of a Latin set read as typed or passed text: below 0x80 its own
// code, 0x80 to 0x9F (C1 controls) none, above the code whose glyph is the
// byte's character in the set, none where the code page lacks it.
TEST(Cp437Test, EveryLatinByteReadsAsTheCodeOfItsCharacter) {
  ASSERT_EQ(Glyphs().size(), 256u);
  for (const CharacterSet set : {CharacterSet::kLatin1, CharacterSet::kLatin9}) {
    const std::vector<std::string> high =
        Characters(set == CharacterSet::kLatin9 ? kLatin9High : kLatin1High);
    ASSERT_EQ(high.size(), 96u);
    for (int byte = 0; byte < 256; ++byte) {
      SCOPED_TRACE(testing::Message() << "set " << static_cast<int>(set) << " byte " << byte);
      std::optional<std::uint8_t> expected;
      if (byte < 0x80) {
        expected = static_cast<std::uint8_t>(byte);
      } else if (byte >= 0xA0) {
        for (int code = 32; code < 256; ++code) {
          if (Glyphs()[static_cast<std::size_t>(code)] ==
              high[static_cast<std::size_t>(byte - 0xA0)]) {
            expected = static_cast<std::uint8_t>(code);
          }
        }
      }
      EXPECT_EQ(Cp437FromByte(static_cast<unsigned char>(byte), set), expected);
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

// A locale that is named but not installed: the first of LC_ALL, LC_CTYPE
// and LANG that is set and not empty names it, and its codeset part gives
// the set.
TEST(Cp437Test, TheCharacterSetOfALocaleName) {
  const struct {
    const char* lcAll;
    const char* lcCtype;
    const char* lang;
    CharacterSet set;
  } cases[] = {
      {nullptr, nullptr, "en_US.UTF-8", CharacterSet::kUtf8},
      {"", "", "en_US.UTF-8", CharacterSet::kUtf8},  // empty is unset
      {nullptr, nullptr, "de_DE.utf8", CharacterSet::kUtf8},
      {nullptr, nullptr, "sv_SE.Utf-8@euro", CharacterSet::kUtf8},
      {nullptr, "fr_FR.ISO-8859-1", "en_US.UTF-8", CharacterSet::kLatin1},
      {nullptr, "fr_FR.iso885915@euro", nullptr, CharacterSet::kLatin9},
      {"xx_XX", nullptr, "en_US.UTF-8", CharacterSet::kAscii},  // LC_ALL wins
      {"", "xx_XX.UTF-8", "xx_XX", CharacterSet::kUtf8},
      {nullptr, nullptr, "xx_XX.ISO-8859-2", CharacterSet::kAscii},
      {nullptr, nullptr, "UTF-8", CharacterSet::kAscii},  // no codeset part
      {nullptr, nullptr, "en_US@UTF-8", CharacterSet::kAscii},
      {nullptr, nullptr, nullptr, CharacterSet::kAscii},
  };
  for (const auto& c : cases) {
    const auto shown = [](const char* value) {
      return value ? '"' + std::string(value) + '"' : "-";
    };
    EXPECT_EQ(CharacterSetOfLocaleName(c.lcAll, c.lcCtype, c.lang), c.set)
        << shown(c.lcAll) << " " << shown(c.lcCtype) << " " << shown(c.lang);
  }
}

}  // namespace
}  // namespace console
