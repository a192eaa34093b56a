// The radix conversion engine: digits of a base from 2 to 36 to a value and
// back, and the grouping of digits for display. The routines report their
// own errors on the console (the message, then the bell) and return a marker.
//
// The arithmetic underneath (ScanDigits, DigitsInBase, GroupedDigits) takes
// its alphabet and reports nothing, so that the one-shot converters use the
// same arithmetic with their own alphabets and error handling.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "console/core/bounded_string.h"

namespace radix {

using console::Text;

// The digit value of a character is its 1-based position here, 0 if absent.
inline constexpr std::string_view kDigitValues = "123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// Digit d is written as the (d + 1)-th character.
inline constexpr std::string_view kDigitChars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// The largest value that a text of digits may have: the largest 32-bit
// integer, also in the floating form that the overflow tests compare with.
inline constexpr std::int32_t kLargestInteger = std::numeric_limits<std::int32_t>::max();
inline constexpr double kLargestValue = kLargestInteger;

inline constexpr std::int16_t kSmallestBase = 2;
inline constexpr std::int16_t kLargestBase = 36;

// The value of a text of digits in a base, scanned from the right end.
struct DigitScan {
  enum class Outcome : std::uint8_t { kValue, kBadDigit, kOverflow };
  Outcome outcome = Outcome::kValue;
  std::int32_t value = 0;  // kValue: 0 .. 2147483647
  char digit = 0;          // kBadDigit: the character, as it occurs
};

// The 1-based position of c in digitValues, 0 when it does not occur there.
int DigitValue(char c, std::string_view digitValues);

// Scans text from its last character to its first. With testDigits, the
// first character whose digit value is not below the base ends the scan;
// otherwise every character counts with its digit value. A sum above
// kLargestValue ends the scan as an overflow. The sum is kept in floating
// point beside the integer one, so that the overflow test is exact while the
// integer place value wraps silently (in unsigned arithmetic) past 32 bits.
DigitScan ScanDigits(std::string_view text, std::int16_t base, std::string_view digitValues,
                     bool testDigits);

// The digits of value (0 or more) in base, most significant first, with no
// leading zeros; 0 gives "0". The base must lie in 2 .. digitChars.size().
std::string DigitsInBase(std::int32_t value, std::int16_t base, std::string_view digitChars);

// The number of digits in a group: 4 for the bases 2, 4, 8, 16 and 32, 3 for
// base 10, 5 for every other base.
int GroupSize(std::int16_t base);

// The text with one blank between groups of digits counted from the right.
std::string GroupedDigits(std::string_view text, std::int16_t base);

// The message of an overflow: "VALUE OVERFLOWS 2147483647 (DECIMAL)".
std::string OverflowMessage();

// The engine's routines, for bases 2 to 36.
std::int32_t ParseInBase(Text text, std::int16_t base);    // -1 after an error
Text FormatInBase(std::int32_t value, std::int16_t base);  // "-1" after an error
Text GroupDigits(Text text, std::int16_t base);

}  // namespace radix
