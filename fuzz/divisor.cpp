// Fuzz target for GELMAR's integer reading and divisor loop:
// ReadIntegerText on any bytes (now and then 100,000 of them),
// ParseIntegerArgument on the same text as the program gets it, and
// CommonDivisor on any two 32-bit integers.
//
// Checked for every input:
// - A text of the decimal form (blanks, an optional sign, decimal digits) is
//   accepted exactly when its value lies in the 32-bit range, and a text of
//   the hexadecimal form ("$" and hexadecimal digits) exactly when it has at
//   most eight significant digits; the value is then the one a 64-bit parse
//   gives. A text of neither form is refused.
// - The error position is the one a 64-bit reading from the left gives, and
//   lies within 1 .. length + 1.
// - ParseIntegerArgument writes nothing on success, and on an error exactly
//   "ERROR IN VALUE", the text (each C1 control as "?"), and a caret under
//   the error position; also
//   for texts built near the digit limits and the ends of the range, which
//   random bytes would hardly ever hit.
// - CommonDivisor never overflows (the sanitizer would stop it), divides
//   both arguments when it is not zero, is zero only for two zeros, equals
//   the 64-bit greatest common divisor up to sign, and has the sign of the
//   same loop done in 64 bits.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <numeric>
#include <string>
#include <string_view>

#include "console/core/cp437.h"
#include "console/stdout/standard_output.h"
#include "divisor/divisor.h"
#include "fuzz/fuzz_check.h"

namespace {

using fuzz::Fail;
using fuzz::Printable;
using fuzz::Require;

constexpr std::size_t kLongText = 100000;
constexpr std::int64_t kSmallest = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kLargest = std::numeric_limits<std::int32_t>::max();

int DigitOf(char c, bool hexadecimal) {
  if (c >= '0' && c <= '9') return c - '0';
  if (!hexadecimal) return -1;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The reading done in 64 bits from the left: blanks, a sign, "$", digits.
// A decimal digit is refused once the digits before it reach 268435456, a
// hexadecimal one once those before it fill more than 28 bits.
divisor::IntegerReading ReferenceReading(std::string_view text) {
  const std::size_t length = text.size();
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) i = length;
  bool negative = false;
  if (i < length && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const bool hexadecimal = i < length && text[i] == '$';
  if (hexadecimal) ++i;
  if (i == length) return {0, length + 1};
  std::int64_t magnitude = 0;
  for (; i < length; ++i) {
    const int digit = DigitOf(text[i], hexadecimal);
    if (digit < 0) return {0, i + 1};
    if (hexadecimal ? magnitude >= (1LL << 28) : magnitude >= 268435456) return {0, i + 1};
    magnitude = magnitude * (hexadecimal ? 16 : 10) + digit;
  }
  if (hexadecimal) {
    // The 32-bit pattern as a two's-complement value, negated with wrap-around.
    const auto pattern = static_cast<std::uint32_t>(magnitude);
    return {static_cast<std::int32_t>(negative ? 0u - pattern : pattern), 0};
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value < kSmallest || value > kLargest) return {0, length + 1};
  return {static_cast<std::int32_t>(value), 0};
}

// The two accepted forms, recognised without the reader's digit limits:
// whether the text has one of them, and if so whether and how it reads.
struct FormReading {
  bool hasForm = false;
  bool accepted = false;
  std::int32_t value = 0;
};

FormReading ReadForm(std::string_view text) {
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return {};
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  const bool hexadecimal = i < text.size() && text[i] == '$';
  if (hexadecimal) ++i;
  std::string_view digits = text.substr(i);
  if (digits.empty()) return {};
  for (const char c : digits) {
    if (DigitOf(c, hexadecimal) < 0) return {};
  }
  digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
  std::uint64_t magnitude = 0;
  if (digits.size() > (hexadecimal ? 8u : 10u)) return {true, false, 0};
  std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, hexadecimal ? 16 : 10);
  if (hexadecimal) {
    const auto pattern = static_cast<std::uint32_t>(magnitude);
    return {true, true, static_cast<std::int32_t>(negative ? 0u - pattern : pattern)};
  }
  const std::int64_t value =
      negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
  if (value < kSmallest || value > kLargest) return {true, false, 0};
  return {true, true, static_cast<std::int32_t>(value)};
}

void CheckReading(std::string_view text) {
  const divisor::IntegerReading reading = divisor::ReadIntegerText(text);
  const divisor::IntegerReading expected = ReferenceReading(text);
  const std::string shown = Printable(text.substr(0, 300));
  if (reading.errorPosition != expected.errorPosition) {
    Fail("ReadIntegerText(\"" + shown + "\") gave error position " +
         std::to_string(reading.errorPosition) + ", expected " +
         std::to_string(expected.errorPosition));
  }
  Require(reading.errorPosition <= text.size() + 1, "the error position lies past the text");
  if (reading.errorPosition == 0 && reading.value != expected.value) {
    Fail("ReadIntegerText(\"" + shown + "\") gave " + std::to_string(reading.value) +
         ", expected " + std::to_string(expected.value));
  }
  const FormReading form = ReadForm(text);
  if (!form.hasForm) {
    Require(reading.errorPosition != 0, "a text of neither form must be refused");
  } else if (form.accepted != (reading.errorPosition == 0) ||
             (form.accepted && form.value != reading.value)) {
    Fail("ReadIntegerText(\"" + shown + "\") disagrees with from_chars (" +
         (form.accepted ? std::to_string(form.value) : "refused") + ")");
  }
}

// The echo of a text: each C1 control, as a UTF-8 character (C2 80 to C2 9F)
// or as a byte 80 to 9F that no valid character holds, becomes "?". The
// valid characters are those of DecodeUtf8Char (which the cp437 target
// checks against a reference); any other byte is looked at on its own.
std::string WithoutC1(std::string_view text) {
  std::string echoed;
  for (std::size_t i = 0; i < text.size();) {
    const console::Utf8Char character = console::DecodeUtf8Char(text.substr(i));
    if (character.status == console::Utf8Char::Status::kValid) {
      const bool c1 = character.codePoint >= 0x80 && character.codePoint <= 0x9F;
      echoed += c1 ? std::string("?") : std::string(text.substr(i, character.length));
      i += character.length;
    } else {
      const auto byte = static_cast<unsigned char>(text[i]);
      echoed += byte >= 0x80 && byte <= 0x9F ? '?' : text[i];
      ++i;
    }
  }
  return echoed;
}

void CheckArgument(std::string_view bytes) {
  namespace out = console::standard_output;
  out::TakePendingOutput();
  const divisor::Text text = bytes;
  std::int32_t value = 0;
  const bool read = divisor::ParseIntegerArgument(text, value);
  const std::string written = out::TakePendingOutput();
  const divisor::IntegerReading expected = ReferenceReading(text);
  if (read != (expected.errorPosition == 0)) Fail("ParseIntegerArgument: wrong success flag");
  if (read) {
    Require(value == expected.value, "ParseIntegerArgument: wrong value");
    Require(written.empty(), "ParseIntegerArgument must write nothing on success");
    return;
  }
  const std::string report = "ERROR IN VALUE\r\n" + WithoutC1(text.str()) + "\r\n" +
                             std::string(expected.errorPosition - 1, ' ') + "^\r\n";
  if (written != report) {
    Fail("ParseIntegerArgument wrote \"" + Printable(written) + "\", expected \"" +
         Printable(report) + "\"");
  }
}

// The divisor loop in 64 bits, where no remainder can overflow.
std::int64_t ReferenceDivisor(std::int64_t a, std::int64_t b) {
  while (a != 0) {
    const std::int64_t remainder = b % a;
    b = a;
    a = remainder;
  }
  return b;
}

void CheckDivisor(std::int32_t a, std::int32_t b) {
  const std::int64_t result = divisor::CommonDivisor(a, b);
  const std::string call = "CommonDivisor(" + std::to_string(a) + ", " + std::to_string(b) + ")";
  if (result == 0) {
    if (a != 0 || b != 0) Fail(call + " gave 0");
    return;
  }
  if (a % result != 0 || b % result != 0) {
    Fail(call + " gave " + std::to_string(result) + ", which does not divide both");
  }
  const std::int64_t greatest =
      std::gcd(static_cast<std::int64_t>(a), static_cast<std::int64_t>(b));
  if (result != greatest && result != -greatest) {
    Fail(call + " gave " + std::to_string(result) + ", the greatest divisor is " +
         std::to_string(greatest));
  }
  if (result != ReferenceDivisor(a, b)) {
    Fail(call + " gave " + std::to_string(result) + ", the loop gives " +
         std::to_string(ReferenceDivisor(a, b)));
  }
}

// The magnitudes where the reading changes its mind: the digit limits and
// the ends of the 32-bit range, and ten times them (one digit more).
constexpr std::int64_t kEdges[] = {268435456,  2147483647,  2147483648,  4294967295,
                                   2684354560, 21474836470, 21474836480, 0x10000000,
                                   0xFFFFFFF,  0xFFFFFFFF,  0x100000000, 0};

// A text near an edge, which random bytes would hardly ever hit in decimal:
// the edge moved by the offset, in decimal or hexadecimal, with a sign and
// leading blanks or zeros chosen by the bits of selector, and the input
// bytes after it.
std::string EdgeText(std::uint8_t selector, int offset, std::string_view tail) {
  constexpr std::size_t kEdgeCount = sizeof kEdges / sizeof kEdges[0];
  const std::int64_t magnitude = std::max<std::int64_t>(kEdges[selector % kEdgeCount] + offset, 0);
  const bool hexadecimal = (selector & 0x10) != 0;
  char digits[24];
  const auto end =
      std::to_chars(digits, digits + sizeof digits, magnitude, hexadecimal ? 16 : 10).ptr;
  std::string text = (selector & 0x20) != 0 ? "  " : "";
  if ((selector & 0x40) != 0) text += (selector & 0x80) != 0 ? '-' : '+';
  if (hexadecimal) text += '$';
  if ((selector & 0x0C) == 0x0C) text += "000";
  text.append(digits, end);
  if ((selector & 0x0C) == 0x04) text += tail.substr(0, 4);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  const auto a = provider.ConsumeIntegral<std::int32_t>();
  const auto b = provider.ConsumeIntegral<std::int32_t>();
  const auto shape = provider.ConsumeIntegral<std::uint8_t>();
  const auto edge = provider.ConsumeIntegral<std::uint8_t>();
  const auto offset = provider.ConsumeIntegralInRange(-40, 40);
  std::string text = provider.ConsumeRemainingBytesAsString();

  CheckDivisor(a, b);
  CheckDivisor(b, a);

  CheckReading(text);
  CheckArgument(text);
  const std::string edgeText = EdgeText(edge, offset, text);
  CheckReading(edgeText);
  CheckArgument(edgeText);

  // Now and then a text of 100,000 bytes: leading blanks, leading zeros
  // before the digits, or the bytes over and over.
  switch (shape) {
    case 1:
      CheckReading(std::string(kLongText - text.size() % kLongText, ' ') + text);
      break;
    case 2: {
      std::size_t digitsStart = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
      if (digitsStart < text.size() && text[digitsStart] == '$') ++digitsStart;
      std::string padded = text;
      padded.insert(digitsStart, kLongText, '0');
      CheckReading(padded);
      break;
    }
    case 3:
      if (!text.empty()) {
        std::string repeated;
        while (repeated.size() < kLongText) repeated += text;
        CheckReading(repeated);
      }
      break;
    default:
      break;
  }
  return 0;
}
