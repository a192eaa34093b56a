// Fuzz target for the code page 437 conversions: DecodeUtf8Char,
// Utf8ToCp437 and TextToCp437 on any bytes, Cp437ToText on any codes in
// every set, Cp437FromCodePoint on any code point.
//
// Checked for every input:
// - DecodeUtf8Char agrees with a reference decoder that finds, at each
//   position, the longest prefix that can still begin a well-formed
//   character (no overlong forms, no surrogates, nothing above U+10FFFF).
// - Utf8ToCp437 gives one code per character: the code whose glyph the
//   character is, or the placeholder for a character the code page lacks,
//   for the glyph of a code below 32 (a character given never acts as a
//   control) and for each bad or unfinished byte sequence; so the output is
//   never longer than the input.
// - Cp437ToText in UTF-8 writes well-formed UTF-8, and Utf8ToCp437 reads it back to
//   the same codes, except that code 0 (shown as a blank) comes back as 32
//   and the codes 1 to 31 as the placeholder.
// - Cp437FromCodePoint is the inverse of the glyph table; Cp437FromInput is
//   the same but for the glyphs of the codes 1 to 31.
// - In Latin-1, Latin-9 and ASCII every glyph is one printable byte (never
//   0x80 to 0x9F), a Latin byte reads back as its code, the Latin sets read
//   text a byte at a time and ASCII reads it as UTF-8.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "console/core/cp437.h"
#include "fuzz/fuzz_check.h"

namespace {

using console::Utf8Char;
using fuzz::Fail;
using fuzz::Printable;
using fuzz::Require;

// The code points that a well-formed character of n bytes may have.
bool AllowedInterval(int n, std::uint32_t low, std::uint32_t high) {
  const auto meets = [low, high](std::uint32_t first, std::uint32_t last) {
    return low <= last && high >= first;
  };
  switch (n) {
    case 2:
      return meets(0x80, 0x7FF);
    case 3:
      return meets(0x800, 0xD7FF) || meets(0xE000, 0xFFFF);
    case 4:
      return meets(0x10000, 0x10FFFF);
    default:
      return false;
  }
}

// One character from the front of bytes, found by asking for each prefix
// which code points a character beginning with it could have.
Utf8Char ReferenceDecode(std::string_view bytes) {
  const auto first = static_cast<unsigned char>(bytes[0]);
  if (first < 0x80) return {Utf8Char::Status::kValid, 1, first};
  int n = 0;
  if ((first & 0xE0) == 0xC0) n = 2;
  if ((first & 0xF0) == 0xE0) n = 3;
  if ((first & 0xF8) == 0xF0) n = 4;
  if (n == 0) return {Utf8Char::Status::kInvalid, 1, 0};
  std::uint32_t value = first & (0x7Fu >> n);
  std::size_t good = 0;
  for (std::size_t k = 1; k <= static_cast<std::size_t>(n) && k <= bytes.size(); ++k) {
    if (k > 1) {
      const auto byte = static_cast<unsigned char>(bytes[k - 1]);
      if ((byte & 0xC0) != 0x80) break;
      value = value << 6 | (byte & 0x3Fu);
    }
    const int rest = 6 * (n - static_cast<int>(k));
    const std::uint32_t low = value << rest;
    const std::uint32_t high = low | ((1u << rest) - 1);
    if (!AllowedInterval(n, low, high)) break;
    good = k;
  }
  if (good == static_cast<std::size_t>(n)) return {Utf8Char::Status::kValid, good, value};
  if (good == 0) return {Utf8Char::Status::kInvalid, 1, 0};
  if (good == bytes.size()) return {Utf8Char::Status::kIncomplete, good, 0};
  return {Utf8Char::Status::kInvalid, good, 0};
}

std::string EncodeUtf8(std::uint32_t codePoint) {
  std::string bytes;
  const auto add = [&bytes](std::uint32_t byte) { bytes += static_cast<char>(byte); };
  if (codePoint < 0x80) {
    add(codePoint);
  } else if (codePoint < 0x800) {
    add(0xC0 | codePoint >> 6);
    add(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    add(0xE0 | codePoint >> 12);
    add(0x80 | (codePoint >> 6 & 0x3F));
    add(0x80 | (codePoint & 0x3F));
  } else {
    add(0xF0 | codePoint >> 18);
    add(0x80 | (codePoint >> 12 & 0x3F));
    add(0x80 | (codePoint >> 6 & 0x3F));
    add(0x80 | (codePoint & 0x3F));
  }
  return bytes;
}

// The code of each glyph of more than one byte (the codes 1 to 31 and 127
// to 255); the characters 0 to 127 stand for themselves.
const std::map<std::string, std::uint8_t, std::less<>> kCodeOfGlyph = [] {
  std::map<std::string, std::uint8_t, std::less<>> codes;
  for (int code = 1; code < 256; ++code) {
    const std::string_view glyph =
        console::Cp437Glyph(static_cast<std::uint8_t>(code), console::CharacterSet::kUtf8);
    if (glyph.size() > 1) codes.emplace(glyph, static_cast<std::uint8_t>(code));
  }
  return codes;
}();

std::optional<std::uint8_t> CodeOf(std::uint32_t codePoint) {
  if (codePoint < 0x80) return static_cast<std::uint8_t>(codePoint);
  const auto found = kCodeOfGlyph.find(EncodeUtf8(codePoint));
  if (found == kCodeOfGlyph.end()) return std::nullopt;
  return found->second;
}

// The code of a character given as input: below 32 only for the characters
// 0 to 31 themselves.
std::optional<std::uint8_t> InputCodeOf(std::uint32_t codePoint) {
  const std::optional<std::uint8_t> code = CodeOf(codePoint);
  if (code && *code < 32 && codePoint >= 0x80) return std::nullopt;
  return code;
}

// Decodes the whole text with the reference, checking DecodeUtf8Char at
// each step; returns the codes Utf8ToCp437 must give.
std::string CheckDecoding(std::string_view bytes) {
  std::string codes;
  for (std::string_view rest = bytes; !rest.empty();) {
    const Utf8Char character = console::DecodeUtf8Char(rest);
    const Utf8Char expected = ReferenceDecode(rest);
    if (character.status != expected.status || character.length != expected.length ||
        (expected.status == Utf8Char::Status::kValid &&
         character.codePoint != expected.codePoint)) {
      Fail("DecodeUtf8Char(\"" + Printable(rest.substr(0, 8)) + "\") gave status " +
           std::to_string(static_cast<int>(character.status)) + " length " +
           std::to_string(character.length) + ", expected status " +
           std::to_string(static_cast<int>(expected.status)) + " length " +
           std::to_string(expected.length));
    }
    std::uint8_t code = console::kPlaceholder;
    if (expected.status == Utf8Char::Status::kValid) {
      code = InputCodeOf(expected.codePoint).value_or(console::kPlaceholder);
    }
    codes += static_cast<char>(code);
    rest.remove_prefix(expected.length);
  }
  return codes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  const auto codePoint = provider.ConsumeIntegral<std::uint32_t>();
  const std::string bytes = provider.ConsumeRemainingBytesAsString();

  const std::string expected = CheckDecoding(bytes);
  const std::string codes = console::Utf8ToCp437(bytes);
  if (codes != expected) {
    Fail("Utf8ToCp437(\"" + Printable(bytes) + "\") gave \"" + Printable(codes) +
         "\", expected \"" + Printable(expected) + "\"");
  }
  Require(codes.size() <= bytes.size(), "Utf8ToCp437 gave more codes than bytes");

  // The same bytes taken as codes: glyphs out, and the codes back.
  const std::string utf8 = console::Cp437ToText(bytes, console::CharacterSet::kUtf8);
  std::string roundTrip = bytes;
  for (char& c : roundTrip) {
    if (c == '\0') c = ' ';
    const auto code = static_cast<unsigned char>(c);
    if (code >= 1 && code < 32) c = static_cast<char>(console::kPlaceholder);
  }
  Require(CheckDecoding(utf8) == roundTrip,
          "Cp437ToText wrote something other than the UTF-8 glyphs");
  if (console::Utf8ToCp437(utf8) != roundTrip) {
    Fail("the codes \"" + Printable(bytes) + "\" do not come back from their glyphs");
  }

  // Outside UTF-8: one byte per code, never a control of a 7-bit or an
  // 8-bit terminal (C0, DEL, C1), nothing but ASCII in ASCII, no ASCII
  // letter or digit but the code's own; in the Latin
  // sets text is read a byte at a time, and a Latin glyph reads back as its
  // code.
  for (const console::CharacterSet set :
       {console::CharacterSet::kLatin1, console::CharacterSet::kLatin9,
        console::CharacterSet::kAscii}) {
    const std::string text = console::Cp437ToText(bytes, set);
    Require(text.size() == bytes.size(), "outside UTF-8 a glyph must be one byte");
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto byte = static_cast<unsigned char>(text[i]);
      Require(byte >= 0x20 && byte != 0x7F && (byte < 0x80 || byte >= 0xA0),
              "outside UTF-8 a glyph must be a printable byte");
      Require(set != console::CharacterSet::kAscii || byte < 0x80, "an ASCII glyph must be ASCII");
      const auto code = static_cast<unsigned char>(bytes[i]);
      const bool letterOrDigit = (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
                                 (byte >= 'a' && byte <= 'z');
      Require(!letterOrDigit || byte == code, "only a letter or digit is shown as one");
      if (byte >= 0xA0 && code >= 32) {
        Require(console::Cp437FromByte(byte, set) == code, "a Latin glyph must read back");
      }
    }
    if (console::ReadsBytes(set)) {
      const std::string read = console::TextToCp437(bytes, set);
      Require(read.size() == bytes.size(), "a Latin set must give one code per byte");
      for (std::size_t i = 0; i < read.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        Require(static_cast<unsigned char>(read[i]) ==
                    console::Cp437FromByte(byte, set).value_or(console::kPlaceholder),
                "a Latin byte must be its code or the placeholder");
      }
    } else {
      Require(console::TextToCp437(bytes, set) == codes, "ASCII must read UTF-8");
    }
  }

  const std::uint32_t inRange = codePoint % 0x110000;
  for (const std::uint32_t point : {codePoint, inRange}) {
    const std::optional<std::uint8_t> code = console::Cp437FromCodePoint(point);
    const std::optional<std::uint8_t> expectedCode =
        point <= 0x10FFFF ? CodeOf(point) : std::nullopt;
    if (code != expectedCode) {
      Fail("Cp437FromCodePoint(" + std::to_string(point) + ") disagrees with the glyph table");
    }
    const std::optional<std::uint8_t> inputCode = console::Cp437FromInput(point);
    if (inputCode != (point <= 0x10FFFF ? InputCodeOf(point) : std::nullopt)) {
      Fail("Cp437FromInput(" + std::to_string(point) + ") disagrees with the glyph table");
    }
  }
  return 0;
}
