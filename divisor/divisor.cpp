// The routines of GELMAR. Values are read in unsigned 32-bit arithmetic, so
// that the hexadecimal negation wraps on purpose and nothing can overflow.
#include "divisor/divisor.h"

#include <algorithm>
#include <limits>
#include <string>

#include "console/core/control_codes.h"
#include "console/stdout/standard_output.h"

namespace divisor {

namespace out = console::standard_output;

namespace {

constexpr std::string_view kCredit = "by the Radix Suite developers";
constexpr std::string_view kAffiliation = "Part of the Radix Suite of number base programs";
constexpr std::string_view kContact = "Reports and suggestions: the Radix Suite project";

constexpr std::string_view kUsage = "Usage: GELMAR [/b] FirstInteger SecondInteger";
// Followed by code page 437 196 and 217, the single horizontal line and the
// up-and-left corner (U+2500, U+2518 in UTF-8; "-+" in ASCII). They stand in
// columns 16 and 17, the corner under the b of "[/b]".
constexpr std::string_view kBatchPointer = "     Batchmode ";
constexpr std::string_view kPointerCodes = "\xC4\xD9";
constexpr std::string_view kPurpose = "Calculates the largest common divisor of two integers.";

constexpr std::string_view kValueError = "ERROR IN VALUE";

// A decimal digit may be taken only while the digits before it are worth
// less than this (2^28): ten times it no longer fits in a 32-bit value.
constexpr std::uint32_t kDecimalLimit = 268435456;
// A hexadecimal digit may be taken only while the top four bits are clear.
constexpr std::uint32_t kHexadecimalLimit = 0x10000000;
constexpr std::uint32_t kLargestMagnitude = std::numeric_limits<std::int32_t>::max();

int DecimalDigit(char c) { return c >= '0' && c <= '9' ? c - '0' : -1; }

int HexadecimalDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool BeginsWithSlash(std::string_view text) { return !text.empty() && text.front() == '/'; }

// An integer argument as a Text: leading zeros of its digits, which do not
// change its value, are dropped first, as many as it takes to fit, so that
// no digit is pushed out of the bound. A text that still does not fit has
// more significant digits than a 32-bit value, or a bad character, within
// its first 255 characters; as it is read from the left, the cut text fails
// at the same character.
Text WithinTheBound(std::string_view argument) {
  if (argument.size() <= Text::kCapacity) return argument;
  std::size_t digits = 0;  // where the digits begin: after blanks, a sign and "$"
  while (digits < argument.size() && argument[digits] == ' ') ++digits;
  if (digits < argument.size() && (argument[digits] == '+' || argument[digits] == '-')) ++digits;
  if (digits < argument.size() && argument[digits] == '$') ++digits;
  std::size_t zeros = 0;
  while (digits + zeros < argument.size() && argument[digits + zeros] == '0') ++zeros;
  if (digits + zeros == argument.size() && zeros > 0) --zeros;  // the last digit stays
  const std::size_t dropped = std::min(zeros, argument.size() - Text::kCapacity);
  std::string kept(argument.substr(0, digits));
  kept += argument.substr(digits + dropped);
  return kept;
}

}  // namespace

Text LowerCaseText(Text text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] >= 'A' && text[i] <= 'Z') text[i] = static_cast<char>(text[i] + ('a' - 'A'));
  }
  return text;
}

void ScanSwitches(bool& help, bool& batch) {
  help = false;
  batch = false;
  for (int i = 1; i <= out::ArgumentCount(); ++i) {
    const Text lowered = LowerCaseText(out::Argument(i));
    if (!BeginsWithSlash(lowered)) continue;
    if (lowered.view() == ValidSwitches[0].view()) {
      batch = true;
    } else if (lowered.view() == ValidSwitches[1].view() ||
               lowered.view() == ValidSwitches[2].view()) {
      help = true;
    } else {
      out::WriteLine();
      out::WriteText("Invalid switch ");
      out::WriteLine(out::EchoedText(out::Argument(i)));
      PrintUsage();
      SoundBell();
      out::EndProgram(0);
    }
  }
}

void TakeIntegerArguments(Text& firstText, Text& secondText) {
  firstText = Text();
  secondText = Text();
  int counted = 0;
  for (int i = 1; i <= out::ArgumentCount() && counted < 2; ++i) {
    const std::string argument = out::Argument(i);
    if (BeginsWithSlash(argument)) continue;
    ++counted;
    if (counted == 1) {
      firstText = WithinTheBound(argument);
    } else {
      secondText = WithinTheBound(argument);
    }
  }
}

IntegerReading ReadIntegerText(std::string_view text) {
  const std::size_t length = text.size();
  const auto errorAt = [](std::size_t index) { return IntegerReading{0, index + 1}; };
  std::size_t i = 0;
  while (i < length && text[i] == ' ') ++i;
  bool negative = false;
  if (i < length && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const bool hexadecimal = i < length && text[i] == '$';
  if (hexadecimal) ++i;
  if (i == length) return errorAt(length);

  std::uint32_t magnitude = 0;
  for (; i < length; ++i) {
    const int digit = hexadecimal ? HexadecimalDigit(text[i]) : DecimalDigit(text[i]);
    if (digit < 0) return errorAt(i);
    if (hexadecimal) {
      if (magnitude >= kHexadecimalLimit) return errorAt(i);
      magnitude = magnitude << 4 | static_cast<std::uint32_t>(digit);
    } else {
      if (magnitude >= kDecimalLimit) return errorAt(i);
      magnitude = magnitude * 10 + static_cast<std::uint32_t>(digit);
    }
  }

  if (!hexadecimal && magnitude > kLargestMagnitude + (negative ? 1u : 0u)) return errorAt(length);
  // The negation wraps in unsigned arithmetic; the 32-bit pattern is then
  // read as a two's-complement value.
  const std::uint32_t pattern = negative ? 0u - magnitude : magnitude;
  return IntegerReading{static_cast<std::int32_t>(pattern), 0};
}

bool ParseIntegerArgument(const Text& text, std::int32_t& value) {
  const IntegerReading reading = ReadIntegerText(text);
  if (reading.errorPosition != 0) {
    out::WriteLine(kValueError);
    out::WriteLine(out::EchoedText(text));
    // Every character before the error position is a blank, a sign, "$" or
    // a digit, one byte and one column each, and the offending character (a
    // C1 control of two bytes among them) is the first one shown after
    // them: so the caret stands under it however the echo shortened it.
    out::WriteText(std::string(reading.errorPosition - 1, ' '));
    out::WriteLine("^");
    return false;
  }
  value = reading.value;
  return true;
}

std::int32_t CommonDivisor(std::int32_t a, std::int32_t b) {
  while (a != 0) {
    // Any number divided by -1 leaves 0; computing it would overflow for
    // -2147483648.
    const std::int32_t remainder = a == -1 ? 0 : b % a;
    b = a;
    a = remainder;
  }
  return b;
}

void PrintBanner(std::string_view title, std::string_view version, std::string_view date) {
  out::WriteText(title);
  out::WriteText(", ");
  out::WriteText(kCredit);
  out::WriteText(", (Ver. ");
  out::WriteText(version);
  out::WriteText(") ");
  out::WriteLine(date);
  out::WriteLine(kAffiliation);
}

void PrintHelp() {
  PrintBanner(kTitle, kVersion, kDate);
  out::WriteLine(kContact);
  out::WriteLine();
  PrintUsage();
  out::WriteLine();
  out::WriteLine(kPurpose);
}

void PrintUsage() {
  out::WriteLine(kUsage);
  out::WriteText(kBatchPointer);
  out::WriteLine(out::Glyphs(kPointerCodes));
}

void SoundBell() { out::WriteText(console::control::kBellText); }

}  // namespace divisor
