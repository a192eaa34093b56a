// Fuzz target for the integer texts of the base questions: TextToInteger on
// any text, and IntegerToText on any 16-bit value.
//
// Checked for every input:
// - TextToInteger accepts exactly the texts of an optional sign in first
//   place and one or more decimal digits, at most 38 characters (37 when the
//   first is '-'), whose value lies in -32768..32767; it then gives that
//   value. A rejected text leaves the number as it was.
// - IntegerToText writes what std::to_chars writes, and TextToInteger reads
//   it back.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "interactive/value_entry.h"

namespace {

using fuzz::Fail;
using fuzz::Printable;
using fuzz::Require;

constexpr std::size_t kTextBound = 255;

struct Reading {
  bool ok = false;
  std::int16_t number = 0;
};

// The accepted form, matched by hand: ^[+-]?[0-9]+$ within the length limits,
// its value taken with std::from_chars once the leading zeros are gone.
Reading ReferenceReading(std::string_view text) {
  if (text.empty()) return {};
  const bool negative = text.front() == '-';
  if (text.size() > (negative ? 37u : 38u)) return {};
  std::string_view digits = text;
  if (digits.front() == '+' || digits.front() == '-') digits.remove_prefix(1);
  if (digits.empty()) return {};
  for (const char c : digits) {
    if (c < '0' || c > '9') return {};
  }
  digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
  if (digits.size() > 6) return {};  // far outside the 16-bit range
  std::int32_t magnitude = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
  const std::int32_t value = negative ? -magnitude : magnitude;
  if (value < -32768 || value > 32767) return {};
  return {true, static_cast<std::int16_t>(value)};
}

void CheckTextToInteger(const std::string& text, std::int16_t before) {
  std::int16_t number = before;
  bool ok = (before & 1) != 0;  // either way: the routine sets it
  kormanta::TextToInteger(text, number, ok);
  const Reading expected = ReferenceReading(std::string_view(text).substr(0, kTextBound));
  if (ok != expected.ok) {
    Fail("TextToInteger(\"" + Printable(text) + "\") said " + (ok ? "ok" : "not ok"));
  }
  if (number != (expected.ok ? expected.number : before)) {
    Fail("TextToInteger(\"" + Printable(text) + "\") gave " + std::to_string(number) +
         (expected.ok ? ", expected " + std::to_string(expected.number)
                      : ", but a rejected text must leave " + std::to_string(before)));
  }
}

void CheckIntegerToText(std::int16_t value) {
  kormanta::Text text = "junk that must be replaced";
  kormanta::IntegerToText(value, text);
  char buffer[8];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  if (text.view() != std::string_view(buffer, static_cast<std::size_t>(end - buffer))) {
    Fail("IntegerToText(" + std::to_string(value) + ") gave \"" + text.str() + "\"");
  }
  std::int16_t number = 0;
  bool ok = false;
  kormanta::TextToInteger(text, number, ok);
  Require(ok && number == value, "TextToInteger must read IntegerToText back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  const auto before = provider.ConsumeIntegral<std::int16_t>();
  const auto value = provider.ConsumeIntegral<std::int16_t>();
  const std::string text = provider.ConsumeRemainingBytesAsString();
  CheckTextToInteger(text, before);
  CheckIntegerToText(value);
  return 0;
}
