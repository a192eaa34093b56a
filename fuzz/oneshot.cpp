// Fuzz target for the one-shot converters TALVESKO, PIRELLAN and SOVANDRI:
// any bytes become a command line (the words are separated by the zero
// byte), which goes through the same splitting and UTF-8 decoding as the
// programs' own, and each of the three converters runs on it from start to
// end on the fake terminal. The converter routines are then called directly
// with values and digits taken from the same input.
//
// Checked for every input:
// - The arguments are the runs of bytes above 32 in the words, in code page
//   437.
// - Each converter ends with exit code 0 after writing its title line, then
//   exactly one line: the usage line (no bell) when there is not exactly one
//   argument; otherwise the report of the leftmost character that is not a
//   digit of the source base, or of an overflow (then the bell), looking at
//   the whole argument however long; otherwise the upper-cased value (with
//   only as many leading zeros dropped as it takes to fit in 79 characters),
//   the bases and the result of std::to_chars in
//   groups, the result alone in the highlight colours. The result converts
//   back to the value.
// - FormatInBase agrees with std::to_chars for bases 2 to 32, ParseInBase
//   reads it back, and GroupDigits groups it from the right end.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/core/cp437.h"
#include "console/services/arguments.h"
#include "fuzz/fuzz_check.h"
#include "oneshot/converter.h"
#include "oneshot/main_flow.h"
#include "tests/support/fake_terminal.h"

namespace {

using oneshot::ProgramConstants;

// The three programs' constants as their main files name them.
constexpr ProgramConstants kTalvesko{"TALVESKO by ", "TALVESKO", " HexadecimalValue", 16, 10};
constexpr ProgramConstants kPirellan{"PIRELLAN by ", "PIRELLAN", " BinaryValue", 2, 10};
constexpr ProgramConstants kSovandri{"SOVANDRI by ", "SOVANDRI", " DecimalValue", 10, 16};

using console::Attribute;
using console::FakeTerminal;
using console::ProgramEnded;
using fuzz::Fail;
using fuzz::Printable;
using fuzz::Require;

constexpr std::size_t kTextBound = 79;
constexpr std::uint64_t kLargest = 2147483647;
constexpr std::string_view kDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
const std::string kOverflowReport = "VALUE OVERFLOWS 2147483647 (DECIMAL)";
constexpr Attribute kNormal{15, 0, false};
constexpr Attribute kHighlight{0, 7, false};

int DigitOf(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return -1;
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

std::size_t GroupSize(int base) {
  if (base == 2 || base == 4 || base == 8 || base == 16 || base == 32) return 4;
  return base == 10 ? 3 : 5;
}

std::string Grouped(std::string_view digits, int base) {
  const std::size_t size = GroupSize(base);
  std::string grouped;
  for (std::size_t end = digits.size(); end > 0;) {
    const std::size_t start = end > size ? end - size : 0;
    const std::string group(digits.substr(start, end - start));
    grouped = grouped.empty() ? group : group + " " + grouped;
    end = start;
  }
  return grouped.substr(0, kTextBound);
}

// The value of digits that are all below the base, saturated above the
// largest value.
std::uint64_t ValueOf(std::string_view digits, int base) {
  std::uint64_t value = 0;
  for (const char c : digits) {
    value = std::min<std::uint64_t>(
        value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(DigitOf(c)),
        kLargest + 1);
  }
  return value;
}

// The command line from the input: words separated by the zero byte, split
// and decoded as the programs do it.
std::vector<std::string> CommandLine(std::string_view bytes) {
  std::vector<std::string> words = {"PROGRAM"};
  for (std::size_t start = 0; start <= bytes.size();) {
    const std::size_t end = std::min(bytes.find('\0', start), bytes.size());
    words.emplace_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  std::vector<const char*> argv;
  for (const std::string& word : words) argv.push_back(word.c_str());
  const auto argc = static_cast<int>(argv.size());

  // The arguments are the runs of bytes above 32 in the words, unchanged,
  // and the console's arguments their code page 437 forms.
  std::vector<std::string> runs;
  for (std::size_t i = 1; i < words.size(); ++i) {
    std::string run;
    for (const char c : words[i] + ' ') {
      if (static_cast<unsigned char>(c) > 32) {
        run += c;
      } else if (!run.empty()) {
        runs.push_back(run);
        run.clear();
      }
    }
  }
  Require(console::SplitArguments(argc, argv.data()) == runs,
          "the arguments must be the runs of bytes above 32");
  std::vector<std::string> arguments =
      console::ConsoleArguments(argc, argv.data(), console::CharacterSet::kUtf8);
  Require(arguments.size() == runs.size(), "each run must be one argument");
  for (std::size_t i = 0; i < runs.size(); ++i) {
    Require(arguments[i] == console::Utf8ToCp437(runs[i]),
            "an argument must be its run in code page 437");
  }
  return arguments;
}

struct Expected {
  std::string line;  // the line after the title, with its line end
  bool bell = false;
  std::string highlighted;  // the text written in the highlight colours
};

Expected ExpectedLine(const oneshot::ProgramConstants& program,
                      const std::vector<std::string>& arguments) {
  if (arguments.size() != 1) {
    return {"Usage: " + std::string(program.name) + std::string(program.usageWord) + "\r\n", false,
            ""};
  }
  // Every character counts, however long the argument: the value is that of
  // all its digits, and the echo loses leading zeros, never digits.
  std::string value = arguments[0];
  for (char& c : value) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  for (const char c : value) {
    const int digit = DigitOf(c);
    if (digit < 0 || digit >= program.sourceBase) {
      return {"ERROR IN VALUE: " + std::string(1, c) + " NOT ACCEPTABLE IN BASE " +
                  std::to_string(program.sourceBase) + "\r\n\a",
              true, ""};
    }
  }
  const std::uint64_t number = ValueOf(value, program.sourceBase);
  if (number > kLargest) return {kOverflowReport + "\r\n\a", true, ""};
  while (value.size() > kTextBound && value.front() == '0') value.erase(0, 1);
  Require(value.size() <= kTextBound, "a value in range has at most 79 significant digits");
  const std::string result = Grouped(
      UpperDigits(static_cast<std::int32_t>(number), program.targetBase), program.targetBase);

  // The result, read back without its blanks, is the value.
  std::string digits = result;
  digits.erase(std::remove(digits.begin(), digits.end(), ' '), digits.end());
  std::uint64_t back = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), back, program.targetBase);
  Require(back == number, "the result must convert back to the value");

  return {value + " IN BASE " + std::to_string(program.sourceBase) + " IS " + " " + result + " " +
              " IN BASE " + std::to_string(program.targetBase) + "\r\n",
          false, " " + result + " "};
}

void CheckConverter(const oneshot::ProgramConstants& program,
                    const std::vector<std::string>& arguments) {
  FakeTerminal terminal(arguments);
  int code = -1;
  try {
    oneshot::RunConverter(program);
  } catch (const ProgramEnded& ended) {
    code = ended.code;
  }
  Require(code == 0, "a converter must end with exit code 0 on every path");

  const std::string& output = terminal.StreamOutput();
  const std::size_t titleEnd = output.find("\r\n");
  Require(titleEnd != std::string::npos, "the title line is missing");
  const std::string_view title = std::string_view(output).substr(0, titleEnd);
  Require(title.substr(0, program.title.size()) == program.title,
          "the title line must begin with the title");
  Require(title.size() >= 11 && title.substr(title.size() - 11) == " (Ver. 1.2)",
          "the title line must end with the version");
  Require(title.find_first_of("\a\b\n\r") == std::string_view::npos, "the title must be one line");

  const Expected expected = ExpectedLine(program, arguments);
  const std::string rest = output.substr(titleEnd + 2);
  if (rest != expected.line) {
    Fail(std::string(program.name) + " wrote \"" + Printable(rest) +
         "\" after its title, expected \"" + Printable(expected.line) + "\"");
  }
  Require(terminal.Bells() == (expected.bell ? 1 : 0), "the bell rings only for an error");

  // Colours: the result alone, with its two blanks, is highlighted.
  std::string highlighted;
  for (const FakeTerminal::Piece& piece : terminal.StreamPieces()) {
    if (piece.attribute == kHighlight) {
      highlighted += piece.codes;
    } else {
      Require(piece.attribute == kNormal, "text outside the result must be white on black");
    }
  }
  Require(highlighted == expected.highlighted, "only the result must be highlighted");
}

// The converter routines called directly, as the main flow calls them.
void CheckRoutines(std::int32_t value, int base, std::string_view bytes) {
  FakeTerminal terminal;
  const std::int32_t number = value & 0x7FFFFFFF;
  const oneshot::Text digits = oneshot::FormatInBase(number, static_cast<std::int16_t>(base));
  Require(digits.str() == UpperDigits(number, base), "FormatInBase disagrees with to_chars");
  Require(oneshot::ParseInBase(digits, static_cast<std::int16_t>(base)) == number,
          "ParseInBase must read FormatInBase back");
  const oneshot::Text grouped = oneshot::GroupDigits(digits, static_cast<std::int16_t>(base));
  Require(grouped.str() == Grouped(digits.str(), base), "GroupDigits groups wrongly");
  Require(oneshot::FormatInBase(value | INT32_MIN, static_cast<std::int16_t>(base)).empty(),
          "FormatInBase of a negative value must give the empty text");
  Require(terminal.StreamOutput().empty(), "the routines must write nothing on success");

  // Digits of the base from the input bytes: the value, or the overflow
  // report and the end of the program.
  std::string text;
  for (const char c : bytes.substr(0, kTextBound)) {
    text += kDigits[static_cast<unsigned char>(c) % static_cast<unsigned>(base)];
  }
  const std::uint64_t expected = ValueOf(text, base);
  try {
    const std::int32_t parsed = oneshot::ParseInBase(text, static_cast<std::int16_t>(base));
    Require(expected <= kLargest && static_cast<std::uint64_t>(parsed) == expected,
            "ParseInBase gave a wrong value");
  } catch (const ProgramEnded& ended) {
    Require(ended.code == 0 && expected > kLargest, "ParseInBase ended the program wrongly");
    Require(terminal.StreamOutput() == kOverflowReport + "\r\n\a",
            "ParseInBase must report the overflow as one line and the bell");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  const auto value = provider.ConsumeIntegral<std::int32_t>();
  const int base = provider.ConsumeIntegralInRange(2, 32);
  const std::string bytes = provider.ConsumeRemainingBytesAsString();

  const std::vector<std::string> arguments = CommandLine(bytes);
  for (const oneshot::ProgramConstants* program : {&kTalvesko, &kPirellan, &kSovandri}) {
    CheckConverter(*program, arguments);
  }
  CheckRoutines(value, base, bytes);
  return 0;
}
