// The code page 437 glyph table, its forms in UTF-8, Latin-1, Latin-9 and
// ASCII, its reverse lookup, and the decoding that turns typed or passed
// text (strict UTF-8, or Latin bytes) back into codes.
#include "console/core/cp437.h"

#include <algorithm>
#include <array>

namespace console {
namespace {

// The glyphs of the codes 0 to 31. Code 0 shows as a blank.
constexpr std::array<char32_t, 32> kLowGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 0
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 8
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 16
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 24
};

// The glyph of code 127, the house.
constexpr char32_t kDeleteGlyph = 0x2302;

// The glyphs of the codes 128 to 255.
constexpr std::array<char32_t, 128> kHighGlyphs = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 128
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 136
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 144
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 152
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 160
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // 168
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 176
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // 184
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 192
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // 200
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 208
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // 216
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 224
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // 232
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 240
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // 248
};

constexpr char32_t GlyphOf(int code) {
  if (code < 32) return kLowGlyphs[static_cast<std::size_t>(code)];
  if (code < 127) return static_cast<char32_t>(code);
  if (code == 127) return kDeleteGlyph;
  return kHighGlyphs[static_cast<std::size_t>(code - 128)];
}

// The ASCII fallback of every code, the nearest printable ASCII character in
// shape: bullets and suns '*', inverse squares, blocks, shades and the small
// square '#', arrows and triangles '<' '>' '^' (and '|' '-' for the two-way
// ones), box lines '-' '=' '|', corners and crossings '+', '?' for the rest.
// Codes 32 to 126 are themselves, and no other code is an ASCII letter or
// digit: texts of the programs hold none of those codes, so they are echoes
// of what the user typed, and an echo must never read as a different, valid
// digit (e acute as 'e', sharp s as 'B', the down arrow as 'v').
// clang-format off
constexpr std::string_view kLowFallback = " ??????*#?#????*><|!??#|^?><+-^?";  // 0 to 31
constexpr char kDeleteFallback = '?';                                       // 127, the house
constexpr std::string_view kHighFallback =                                  // 128 to 255
    "????????" "????????" "????????" "????????"  // 128: accented letters, currencies
    "????????" "?--?\?!<>"                       // 160: accented letters, signs
    "###|++++" "++|+++++" "++++-+++" "+++++=++"  // 176: shades, box drawing
    "++++++++" "+++#####"                        // 208: box drawing, blocks
    "????????" "????????" "=+><||?~" "?..???# "; // 224: Greek, mathematics
// clang-format on
static_assert(kLowFallback.size() == 32 && kHighFallback.size() == 128);

constexpr char AsciiFallback(int code) {
  if (code < 32) return kLowFallback[static_cast<std::size_t>(code)];
  if (code < 127) return static_cast<char>(code);
  if (code == 127) return kDeleteFallback;
  return kHighFallback[static_cast<std::size_t>(code - 128)];
}

// The eight places where Latin-9 puts the euro sign and the letters that
// French, Finnish and Estonian need in place of Latin-1's characters.
struct LatinChange {
  unsigned char byte;
  char32_t character;
};
constexpr LatinChange kLatin9Changes[] = {
    {0xA4, 0x20AC}, {0xA6, 0x0160}, {0xA8, 0x0161}, {0xB4, 0x017D},
    {0xB8, 0x017E}, {0xBC, 0x0152}, {0xBD, 0x0153}, {0xBE, 0x0178},
};

// The character of a byte in Latin-1 or Latin-9: the byte's own value but
// for Latin-9's changes.
constexpr char32_t LatinCharacter(unsigned char byte, CharacterSet set) {
  if (set == CharacterSet::kLatin9) {
    for (const LatinChange& change : kLatin9Changes) {
      if (change.byte == byte) return change.character;
    }
  }
  return byte;
}

struct EncodedGlyph {
  std::array<char, 4> bytes{};
  std::size_t length = 0;
};

constexpr EncodedGlyph EncodeUtf8(char32_t codePoint) {
  const auto byte = [](char32_t value) { return static_cast<char>(value & 0xFF); };
  EncodedGlyph glyph;
  if (codePoint < 0x80) {
    glyph.bytes = {byte(codePoint)};
    glyph.length = 1;
  } else if (codePoint < 0x800) {
    glyph.bytes = {byte(0xC0 | (codePoint >> 6)), byte(0x80 | (codePoint & 0x3F))};
    glyph.length = 2;
  } else {
    // Every glyph of the code page lies in the basic multilingual plane.
    glyph.bytes = {byte(0xE0 | (codePoint >> 12)), byte(0x80 | ((codePoint >> 6) & 0x3F)),
                   byte(0x80 | (codePoint & 0x3F))};
    glyph.length = 3;
  }
  return glyph;
}

// A glyph in a Latin set: its byte there, if the set has it, else its ASCII
// fallback. The set's bytes 0x80 to 0x9F are controls, not glyphs, and are
// never looked at.
constexpr EncodedGlyph EncodeLatin(int code, CharacterSet set) {
  const char32_t glyph = code == 0 ? U' ' : GlyphOf(code);
  char byte = AsciiFallback(code);
  if (glyph >= 0x20 && glyph < 0x7F) {
    byte = static_cast<char>(glyph);
  } else {
    for (int candidate = 0xA0; candidate <= 0xFF; ++candidate) {
      if (LatinCharacter(static_cast<unsigned char>(candidate), set) == glyph) {
        byte = static_cast<char>(candidate);
      }
    }
  }
  return EncodedGlyph{{byte}, 1};
}

constexpr EncodedGlyph EncodeGlyph(int code, CharacterSet set) {
  switch (set) {
    case CharacterSet::kUtf8:
      return EncodeUtf8(GlyphOf(code));
    case CharacterSet::kLatin1:
    case CharacterSet::kLatin9:
      return EncodeLatin(code, set);
    case CharacterSet::kAscii:
      break;
  }
  return EncodedGlyph{{AsciiFallback(code)}, 1};
}

constexpr std::size_t kSets = 4;
constexpr CharacterSet kAllSets[kSets] = {CharacterSet::kUtf8, CharacterSet::kLatin1,
                                          CharacterSet::kLatin9, CharacterSet::kAscii};

// The bytes of every glyph in every set, built once at compile time so that
// a glyph is a view into static storage.
using GlyphTable = std::array<EncodedGlyph, 256>;
constexpr std::array<GlyphTable, kSets> kEncodedGlyphs = [] {
  std::array<GlyphTable, kSets> tables{};
  for (std::size_t set = 0; set < kSets; ++set) {
    for (int code = 0; code < 256; ++code) {
      tables[set][static_cast<std::size_t>(code)] = EncodeGlyph(code, kAllSets[set]);
    }
  }
  return tables;
}();

// Outside UTF-8 a glyph is one printable ASCII byte or one byte 0xA0 to
// 0xFF: never a control of a 7-bit or an 8-bit terminal.
static_assert([] {
  for (std::size_t set = 1; set < kSets; ++set) {
    for (const EncodedGlyph& glyph : kEncodedGlyphs[set]) {
      const auto byte = static_cast<unsigned char>(glyph.bytes[0]);
      if (glyph.length != 1 || byte < 0x20 || (byte >= 0x7F && byte < 0xA0)) return false;
    }
  }
  return true;
}());

struct ReverseEntry {
  char32_t codePoint = 0;
  std::uint8_t code = 0;
};

// The codes whose glyph is not their own code point (1 to 31, 127 to 255),
// sorted by glyph for a binary search. Code 0 is left out: its blank glyph
// is the space, code 32.
constexpr std::size_t kReverseSize = 31 + 129;
constexpr std::array<ReverseEntry, kReverseSize> kReverse = [] {
  std::array<ReverseEntry, kReverseSize> entries{};
  std::size_t next = 0;
  for (int code = 1; code < 256; ++code) {
    if (code >= 32 && code < 127) continue;
    entries[next++] = ReverseEntry{GlyphOf(code), static_cast<std::uint8_t>(code)};
  }
  std::sort(entries.begin(), entries.end(),
            [](const ReverseEntry& a, const ReverseEntry& b) { return a.codePoint < b.codePoint; });
  return entries;
}();

// The reverse lookup is only sound if no two codes share a glyph and no
// glyph hides a character 0 to 127, which stand for themselves.
static_assert(kReverse.front().codePoint >= 0x80);
static_assert(std::adjacent_find(kReverse.begin(), kReverse.end(),
                                 [](const ReverseEntry& a, const ReverseEntry& b) {
                                   return a.codePoint == b.codePoint;
                                 }) == kReverse.end());

// How a UTF-8 character goes on after its lead byte: how many bytes it has in
// all, and the range its second byte must lie in. The narrowed ranges after
// E0, ED, F0 and F4 shut out overlong forms, surrogates and values above
// U+10FFFF; C0, C1 and F5 to FF never begin a character.
struct LeadByte {
  std::uint8_t first;
  std::uint8_t last;
  std::size_t length;
  std::uint8_t secondLow;
  std::uint8_t secondHigh;
};
constexpr LeadByte kLeadBytes[] = {
    {0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF}, {0xE1, 0xEC, 3, 0x80, 0xBF},
    {0xED, 0xED, 3, 0x80, 0x9F}, {0xEE, 0xEF, 3, 0x80, 0xBF}, {0xF0, 0xF0, 4, 0x90, 0xBF},
    {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F},
};

}  // namespace

std::string_view Cp437Glyph(std::uint8_t code, CharacterSet set) {
  const EncodedGlyph& glyph = kEncodedGlyphs[static_cast<std::size_t>(set)][code];
  return std::string_view(glyph.bytes.data(), glyph.length);
}

std::optional<std::uint8_t> Cp437FromCodePoint(char32_t codePoint) {
  if (codePoint < 0x80) return static_cast<std::uint8_t>(codePoint);
  const auto found = std::lower_bound(
      kReverse.begin(), kReverse.end(), codePoint,
      [](const ReverseEntry& entry, char32_t value) { return entry.codePoint < value; });
  if (found == kReverse.end() || found->codePoint != codePoint) return std::nullopt;
  return found->code;
}

std::optional<std::uint8_t> Cp437FromInput(char32_t codePoint) {
  const std::optional<std::uint8_t> code = Cp437FromCodePoint(codePoint);
  if (codePoint >= 0x80 && code && *code < 32) return std::nullopt;
  return code;
}

Utf8Char DecodeUtf8Char(std::string_view bytes) {
  const auto first = static_cast<unsigned char>(bytes[0]);
  if (first < 0x80) return Utf8Char{Utf8Char::Status::kValid, 1, first};
  const auto lead = std::find_if(
      std::begin(kLeadBytes), std::end(kLeadBytes),
      [first](const LeadByte& entry) { return first >= entry.first && first <= entry.last; });
  if (lead == std::end(kLeadBytes)) return Utf8Char{Utf8Char::Status::kInvalid, 1, 0};

  // The payload bits of the lead byte: 5, 4 or 3 of them.
  char32_t codePoint = first & (0x7Fu >> lead->length);
  for (std::size_t index = 1; index < lead->length; ++index) {
    if (index >= bytes.size()) return Utf8Char{Utf8Char::Status::kIncomplete, index, 0};
    const auto byte = static_cast<unsigned char>(bytes[index]);
    const unsigned char low = index == 1 ? lead->secondLow : 0x80;
    const unsigned char high = index == 1 ? lead->secondHigh : 0xBF;
    if (byte < low || byte > high) return Utf8Char{Utf8Char::Status::kInvalid, index, 0};
    codePoint = (codePoint << 6) | (byte & 0x3Fu);
  }
  return Utf8Char{Utf8Char::Status::kValid, lead->length, codePoint};
}

std::string Utf8ToCp437(std::string_view utf8) {
  std::string codes;
  codes.reserve(utf8.size());
  while (!utf8.empty()) {
    const Utf8Char character = DecodeUtf8Char(utf8);
    std::uint8_t code = kPlaceholder;
    if (character.status == Utf8Char::Status::kValid) {
      code = Cp437FromInput(character.codePoint).value_or(kPlaceholder);
    }
    codes += static_cast<char>(code);
    utf8.remove_prefix(character.length);
  }
  return codes;
}

std::optional<std::uint8_t> Cp437FromByte(unsigned char byte, CharacterSet set) {
  return Cp437FromInput(LatinCharacter(byte, set));
}

std::string TextToCp437(std::string_view text, CharacterSet set) {
  if (!ReadsBytes(set)) return Utf8ToCp437(text);
  std::string codes;
  codes.reserve(text.size());
  for (const char byte : text) {
    codes += static_cast<char>(
        Cp437FromByte(static_cast<unsigned char>(byte), set).value_or(kPlaceholder));
  }
  return codes;
}

std::string Cp437ToText(std::string_view codes, CharacterSet set) {
  std::string text;
  text.reserve(codes.size() * (set == CharacterSet::kUtf8 ? 3 : 1));
  for (const char code : codes) text += Cp437Glyph(static_cast<std::uint8_t>(code), set);
  return text;
}

}  // namespace console
