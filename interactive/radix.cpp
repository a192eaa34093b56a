// The digit scan with its overflow test, the digits of a value and their
// grouping, which the one-shot converters share; and ParseInBase and
// FormatInBase, which report their errors with the bell and return -1 or
// "-1".
#include "interactive/radix.h"

#include <algorithm>
#include <cstdio>

#include "console/services/bell.h"
#include "console/services/console.h"

namespace radix {

namespace {

// An error of the engine: the message ends its line, then the bell.
void Report(std::string_view message) {
  console::WriteLine(message);
  console::SoundBell();
}

bool BaseInRange(std::int16_t base) { return base >= kSmallestBase && base <= kLargestBase; }

}  // namespace

// Returns 0 both for '0', which kDigitValues leaves out, and for a character it does not know, so
// a caller must screen such characters beforehand. In kDigitValues 'A' stands at index 9 and gives
// 10.
int DigitValue(char c, std::string_view digitValues) {
  const std::size_t position = digitValues.find(c);
  return position == std::string_view::npos ? 0 : static_cast<int>(position) + 1;
}

DigitScan ScanDigits(std::string_view text, std::int16_t base, std::string_view digitValues,
                     bool testDigits) {
  double floatPlace = 1.0;
  double floatSum = 0.0;
  std::uint32_t intPlace = 1;
  std::uint32_t intSum = 0;
  // "FF" in base 16 adds 15 * 1, then 15 * 16, which makes 255.
  for (auto c = text.rbegin(); c != text.rend(); ++c) {
    const int digit = DigitValue(*c, digitValues);
    if (testDigits && digit > base - 1) {
      return DigitScan{DigitScan::Outcome::kBadDigit, 0, *c};
    }
    floatSum += digit * floatPlace;
    // Once the place exceeds the largest value only the digit 0 can pass at
    // it, so it need not grow further; this keeps it finite for any number
    // of leading zeros.
    if (floatPlace <= kLargestValue) floatPlace *= base;
    // Must come before the integer sum is used: a sum that passes here fits in 31 bits, so the
    // cast at the end cannot change it.
    if (floatSum > kLargestValue) return DigitScan{DigitScan::Outcome::kOverflow, 0, 0};
    intSum += static_cast<std::uint32_t>(digit) * intPlace;
    // In base 16 this wraps to 0 after eight digits. A nonzero digit further left has by then
    // ended the scan as an overflow, so the lost place never matters.
    intPlace *= static_cast<std::uint32_t>(base);
  }
  return DigitScan{DigitScan::Outcome::kValue, static_cast<std::int32_t>(intSum), 0};
}

std::string DigitsInBase(std::int32_t value, std::int16_t base, std::string_view digitChars) {
  auto rest = static_cast<std::uint32_t>(value);
  const auto divisor = static_cast<std::uint32_t>(base);
  std::string digits;
  // Digits come out least significant first: 6 in base 2 collects "011", reversed below to "110".
  // Testing after the first pass is what gives 0 its one digit.
  do {
    digits += digitChars[rest % divisor];
    rest /= divisor;
  } while (rest != 0);
  std::reverse(digits.begin(), digits.end());
  return digits;
}

int GroupSize(std::int16_t base) {
  switch (base) {
    case 2:
    case 4:
    case 8:
    case 16:
    case 32:
      return 4;
    case 10:
      return 3;
    default:
      return 5;
  }
}

std::string GroupedDigits(std::string_view text, std::int16_t base) {
  const std::size_t group = static_cast<std::size_t>(GroupSize(base));
  const std::size_t length = text.size();
  std::string grouped;
  grouped.reserve(length + length / group);
  for (std::size_t i = 1; i <= length; ++i) {
    grouped += text[i - 1];
    // Counts the characters still to come: "1234567" in base 10 gets blanks with 6 and 3 left,
    // giving "1 234 567". The test against length keeps a blank off the end.
    if (i < length && (length - i) % group == 0) grouped += ' ';
  }
  return grouped;
}

std::string OverflowMessage() {
  char largest[16];
  std::snprintf(largest, sizeof largest, "%.0f", kLargestValue);
  return std::string("VALUE OVERFLOWS ") + largest + " (DECIMAL)";
}

std::int32_t ParseInBase(Text text, std::int16_t base) {
  if (!BaseInRange(base)) {
    Report("BASE OUT OF BOUNDS (2-36)");
    return -1;
  }
  // A valid scan is never negative, so -1 stays free as the error marker.
  const DigitScan scan = ScanDigits(text, base, kDigitValues, true);
  switch (scan.outcome) {
    case DigitScan::Outcome::kValue:
      return scan.value;
    case DigitScan::Outcome::kBadDigit:
      Report("DIGIT " + std::string(1, scan.digit) + " IS NOT ACCEPTABLE IN BASE " +
             std::to_string(base));
      return -1;
    case DigitScan::Outcome::kOverflow:
      Report(OverflowMessage());
      return -1;
  }
  return -1;
}

Text FormatInBase(std::int32_t value, std::int16_t base) {
  // Checked before any digit is made, since DigitsInBase divides by the base and indexes the
  // alphabet with the remainder: 0 would divide by zero, and 37 could index past 'Z'.
  if (!BaseInRange(base)) {
    Report("BASE OUT OF BOUNDS (2-36)");
    return "-1";
  }
  if (value < 0) {
    Report("NEGATIVE VALUES NOT ACCEPTED");
    return "-1";
  }
  return DigitsInBase(value, base, kDigitChars);
}

Text GroupDigits(Text text, std::int16_t base) { return GroupedDigits(text, base); }

}  // namespace radix
