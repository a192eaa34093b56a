// Fuzz target for the radix conversion engine of the interactive converter:
// ParseInBase, FormatInBase and GroupDigits with any text and any base, run
// on the fake terminal on which the routines report their errors.
//
// Checked for every input:
// - ParseInBase gives what an exact 64-bit scan from the right end gives:
//   the value, or the report of the first bad digit, of the overflow or of
//   the base; and a text of upper-case digits of the base agrees with
//   std::from_chars (at most 2147483647 exactly when no overflow is
//   reported, and the same value).
// - FormatInBase agrees with std::to_chars (upper-cased) for valid bases and
//   values of 0 or more, and ParseInBase reads its result back.
// - GroupDigits puts one blank between groups counted from the right end,
//   of the size the base fixes, and dropping the blanks gives the text back.
// - Every error report is exactly one line followed by the bell; a routine
//   that succeeds writes nothing.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "interactive/radix.h"
#include "tests/support/fake_terminal.h"

namespace {

using fuzz::Fail;
using fuzz::Printable;
using fuzz::Require;

constexpr std::size_t kTextBound = 255;
constexpr std::int64_t kLargest = 2147483647;
constexpr std::string_view kDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
const std::string kBaseReport = "BASE OUT OF BOUNDS (2-36)";
const std::string kOverflowReport = "VALUE OVERFLOWS 2147483647 (DECIMAL)";

bool ValidBase(int base) { return base >= 2 && base <= 36; }

// The outcome a routine must have: its result, and the one line it reports
// (empty when it reports nothing).
struct Expected {
  std::int64_t value = 0;
  std::string report;
};

// ParseInBase done in exact integer arithmetic: digits '1'..'9' and 'A'..'Z'
// are worth 1 to 35, every other character 0; the scan runs from the right
// end, and the first bad digit or overflow met ends it.
Expected ReferenceParse(std::string_view text, int base) {
  if (!ValidBase(base)) return {-1, kBaseReport};
  std::uint64_t sum = 0;
  std::uint64_t place = 1;
  for (auto c = text.rbegin(); c != text.rend(); ++c) {
    int digit = 0;
    if (*c >= '1' && *c <= '9') digit = *c - '0';
    if (*c >= 'A' && *c <= 'Z') digit = *c - 'A' + 10;
    if (digit >= base) {
      return {-1,
              "DIGIT " + std::string(1, *c) + " IS NOT ACCEPTABLE IN BASE " + std::to_string(base)};
    }
    sum += static_cast<std::uint64_t>(digit) * place;
    if (sum > static_cast<std::uint64_t>(kLargest)) return {-1, kOverflowReport};
    // Past the largest value only the digit 0 can pass, so the place may
    // stop growing there; this keeps it within 64 bits.
    place = std::min<std::uint64_t>(place * static_cast<std::uint64_t>(base), 1ULL << 32);
  }
  return {static_cast<std::int64_t>(sum), ""};
}

std::string UpperDigits(std::int32_t value, int base) {
  char buffer[40];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, base).ptr;
  std::string digits(buffer, end);
  for (char& c : digits) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return digits;
}

int ExpectedGroupSize(int base) {
  if (base == 2 || base == 4 || base == 8 || base == 16 || base == 32) return 4;
  return base == 10 ? 3 : 5;
}

// Groups built from the right end of the text, joined by single blanks.
std::string ReferenceGroups(std::string_view text, int base) {
  const auto size = static_cast<std::size_t>(ExpectedGroupSize(base));
  std::string grouped;
  for (std::size_t end = text.size(); end > 0;) {
    const std::size_t start = end > size ? end - size : 0;
    const std::string group(text.substr(start, end - start));
    grouped = grouped.empty() ? group : group + " " + grouped;
    end = start;
  }
  return grouped.substr(0, kTextBound);
}

// The output of one routine call: the stream written since the last call.
class Transcript {
 public:
  explicit Transcript(const console::FakeTerminal& terminal) : terminal_(terminal) {}

  // What was written since the last call.
  std::string Take() {
    const std::string& all = terminal_.StreamOutput();
    std::string taken = all.substr(seen_);
    seen_ = all.size();
    return taken;
  }

 private:
  const console::FakeTerminal& terminal_;
  std::size_t seen_ = 0;
};

// An error report is one line, then the bell; success writes nothing.
void CheckOutput(const std::string& written, const std::string& report, const char* routine) {
  const std::string expected = report.empty() ? std::string() : report + "\r\n\a";
  if (written != expected) {
    Fail(std::string(routine) + " wrote \"" + Printable(written) + "\", expected \"" +
         Printable(expected) + "\"");
  }
  if (!report.empty()) {
    Require(report.find_first_of("\r\n\a") == std::string::npos,
            "an error report must be a single line");
  }
}

void CheckParse(Transcript& transcript, const std::string& text, std::int16_t base) {
  const std::int32_t value = radix::ParseInBase(text, base);
  const Expected expected = ReferenceParse(std::string_view(text).substr(0, kTextBound), base);
  CheckOutput(transcript.Take(), expected.report, "ParseInBase");
  if (value != expected.value) {
    Fail("ParseInBase(\"" + Printable(text) + "\", " + std::to_string(base) + ") gave " +
         std::to_string(value) + ", expected " + std::to_string(expected.value));
  }
}

// A text of upper-case digits of the base, compared with std::from_chars.
void CheckParseAgainstFromChars(Transcript& transcript, const std::string& digits, int base) {
  const std::int32_t value = radix::ParseInBase(digits, static_cast<std::int16_t>(base));
  const std::string written = transcript.Take();
  std::uint64_t reference = 0;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), reference, base);
  if (digits.empty()) {
    Require(value == 0 && written.empty(), "an empty text must give 0 without a report");
    return;
  }
  Require(end == digits.data() + digits.size(), "the oracle text must be all digits");
  const bool fits = error == std::errc() && reference <= static_cast<std::uint64_t>(kLargest);
  if (fits) {
    if (static_cast<std::uint64_t>(value) != reference || !written.empty()) {
      Fail("ParseInBase(\"" + digits + "\", " + std::to_string(base) + ") gave " +
           std::to_string(value) + ", from_chars " + std::to_string(reference));
    }
  } else {
    Require(value == -1, "a value above 2147483647 must give -1");
    CheckOutput(written, kOverflowReport, "ParseInBase");
  }
}

void CheckGroups(Transcript& transcript, const std::string& text, std::int16_t base) {
  const radix::Text grouped = radix::GroupDigits(text, base);
  CheckOutput(transcript.Take(), "", "GroupDigits");
  const std::string_view input = std::string_view(text).substr(0, kTextBound);
  const std::string expected = ReferenceGroups(input, base);
  if (grouped.str() != expected) {
    Fail("GroupDigits(\"" + Printable(text) + "\", " + std::to_string(base) + ") gave \"" +
         Printable(grouped.str()) + "\", expected \"" + Printable(expected) + "\"");
  }
  // For a text without blanks of its own, dropping the blanks gives it back
  // (as far as the result's bound lets it).
  if (input.find(' ') == std::string_view::npos) {
    std::string joined = grouped.str();
    joined.erase(std::remove(joined.begin(), joined.end(), ' '), joined.end());
    Require(input.substr(0, joined.size()) == joined,
            "GroupDigits without its blanks must give the text back");
    if (grouped.size() < kTextBound) {
      Require(joined.size() == input.size(), "GroupDigits must keep every character");
    }
  }
}

void CheckFormat(Transcript& transcript, std::int32_t value, std::int16_t base) {
  const radix::Text digits = radix::FormatInBase(value, base);
  const std::string written = transcript.Take();
  if (!ValidBase(base)) {
    Require(digits == "-1", "FormatInBase with a bad base must give \"-1\"");
    CheckOutput(written, kBaseReport, "FormatInBase");
    return;
  }
  if (value < 0) {
    Require(digits == "-1", "FormatInBase of a negative value must give \"-1\"");
    CheckOutput(written, "NEGATIVE VALUES NOT ACCEPTED", "FormatInBase");
    return;
  }
  CheckOutput(written, "", "FormatInBase");
  if (digits.str() != UpperDigits(value, base)) {
    Fail("FormatInBase(" + std::to_string(value) + ", " + std::to_string(base) + ") gave \"" +
         digits.str() + "\", expected \"" + UpperDigits(value, base) + "\"");
  }
  // What FormatInBase writes, ParseInBase reads back.
  Require(radix::ParseInBase(digits, base) == value, "ParseInBase must read FormatInBase back");
  Require(transcript.Take().empty(), "reading a formatted value back must report nothing");
  CheckGroups(transcript, digits.str(), base);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  const auto base = provider.ConsumeIntegral<std::int16_t>();
  const auto value = provider.ConsumeIntegral<std::int32_t>();
  const auto groupBase = provider.ConsumeIntegral<std::int16_t>();
  const std::string text = provider.ConsumeRemainingBytesAsString();

  console::FakeTerminal terminal;
  Transcript transcript(terminal);

  CheckParse(transcript, text, base);

  // The same bytes as upper-case digits of a valid base, for the oracle.
  const int oracleBase = 2 + static_cast<std::uint16_t>(base) % 35;
  std::string digits;
  for (const char c : std::string_view(text).substr(0, kTextBound)) {
    digits += kDigits[static_cast<unsigned char>(c) % static_cast<unsigned>(oracleBase)];
  }
  CheckParseAgainstFromChars(transcript, digits, oracleBase);

  CheckFormat(transcript, value, base);
  CheckFormat(transcript, value & 0x7FFFFFFF, static_cast<std::int16_t>(oracleBase));
  CheckGroups(transcript, text, groupBase);
  return 0;
}
