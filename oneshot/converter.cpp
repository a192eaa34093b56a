// The one-shot converters' routines over the radix engine's arithmetic:
// the title, the digit check, the conversion whose errors end the program,
// and the highlight pair.
#include "oneshot/converter.h"

#include <algorithm>
#include <string>

#include "console/core/letter_case.h"
#include "console/services/console.h"
#include "interactive/radix.h"

namespace oneshot {

namespace {

constexpr std::string_view kCredit = "the Radix Suite developers";

// An error: the message ends its line, the bell sounds, the program ends.
[[noreturn]] void Fail(std::string_view message) {
  console::WriteLine(message);
  SoundBell();
  console::EndProgram(0);
}

// 0..9 are worth 0 to 9, A..Z 10 to 35; any other character is no digit.
int CheckedDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return -1;
}

// The digits as a Text: leading zeros, which do not change the value, are
// dropped first, as many as it takes to fit, so that no digit is pushed out
// of the bound. Digits that still do not fit are more significant digits
// than any value in range has; their cut form overflows as they do.
Text WithinTheBound(std::string_view digits) {
  const std::size_t surplus = digits.size() > Text::kCapacity ? digits.size() - Text::kCapacity : 0;
  return digits.substr(std::min(surplus, digits.find_first_not_of('0')));
}

}  // namespace

void ShowTitle(Text title) {
  console::WriteText(title);
  console::WriteText(kCredit);
}

void CheckDigits(std::int16_t base, Text& value) {
  // The whole argument is tested, also beyond the bound of a Text, so that a
  // bad character cannot be cut off unseen.
  std::string argument = console::Argument(1);
  std::size_t bad = 0;  // 1-based position of the leftmost bad character
  for (std::size_t i = argument.size(); i >= 1; --i) {
    argument[i - 1] = console::UpperCase(argument[i - 1]);
    const int digit = CheckedDigitValue(argument[i - 1]);
    if (digit < 0 || digit >= base) bad = i;
  }
  if (bad != 0) {
    Fail("ERROR IN VALUE: " + std::string(1, argument[bad - 1]) + " NOT ACCEPTABLE IN BASE " +
         std::to_string(base));
  }
  value = WithinTheBound(argument);
}

std::int32_t ParseInBase(Text text, std::int16_t base) {
  const radix::DigitScan scan = radix::ScanDigits(text, base, kDigitValues, false);
  if (scan.outcome == radix::DigitScan::Outcome::kOverflow) Fail(radix::OverflowMessage());
  return scan.value;
}

Text FormatInBase(std::int32_t value, std::int16_t base) {
  if (value < 0 || base < 2 || base > static_cast<int>(kDigitChars.size())) return {};
  return radix::DigitsInBase(value, base, kDigitChars);
}

Text GroupDigits(Text text, std::int16_t base) { return radix::GroupedDigits(text, base); }

void HighlightOn() {
  console::SetForeground(kHighlightForeground);
  console::SetBackground(kHighlightBackground);
}

void HighlightOff() {
  console::SetForeground(kNormalForeground);
  console::SetBackground(kNormalBackground);
}

void SoundBell() { console::WriteText(console::control::kBellText); }

}  // namespace oneshot
