// The one-shot converters: the digit check and the main flow, run against
// the fake terminal.
#include <gtest/gtest.h>

#include "oneshot/converter.h"
#include "oneshot/main_flow.h"
#include "tests/support/fake_terminal.h"

namespace oneshot {
namespace {

using console::Attribute;
using console::FakeTerminal;
using console::ProgramEnded;

// The three programs' constants as their main files name them; the
// end-to-end tests run the programs themselves.
constexpr ProgramConstants kTalvesko{"TALVESKO by ", "TALVESKO", " HexadecimalValue", 16, 10};
// The last two numbers are the base the argument is read in and the base the result is written in:
// kPirellan turns binary into decimal, and kSovandri decimal into base 16.
constexpr ProgramConstants kPirellan{"PIRELLAN by ", "PIRELLAN", " BinaryValue", 2, 10};
constexpr ProgramConstants kSovandri{"SOVANDRI by ", "SOVANDRI", " DecimalValue", 10, 16};

// Holds the title line complete with its line end, for kTalvesko only; the table test further down
// builds the title from each program's own constants.
const std::string kTitle = "TALVESKO by the Radix Suite developers (Ver. 1.2)\r\n";

// Runs a converter on the fake terminal's arguments; returns its exit code.
int RunToEnd(const ProgramConstants& program) {
  // On the fake terminal the end of a program arrives as a ProgramEnded exception, so the exit
  // code is taken from the exception and not from a return value.
  try {
    RunConverter(program);
  } catch (const ProgramEnded& ended) {
    return ended.code;
  }
  // Reached only when RunConverter returns without ending the program; -1 then fails the callers,
  // which expect 0.
  return -1;
}

TEST(CheckDigitsTest, UpperCasesAndReportsTheLeftmostBadCharacter) {
  struct Case {
    std::string argument;
    std::int16_t base;
    std::string report;  // empty: accepted
    std::string value;
  };
  // An accepted value holds at most 79 characters. The 80 characters of 78 zeros and "12" lose one
  // zero and keep 77 zeros and "12"; "1" with 100 zeros has no leading zero to drop, so its first
  // 79 characters are expected.
  const Case cases[] = {
      {"abc", 16, "", "ABC"},
      {"0001", 2, "", "0001"},
      {"1x2", 2, "ERROR IN VALUE: X NOT ACCEPTABLE IN BASE 2", ""},
      {"12A", 10, "ERROR IN VALUE: A NOT ACCEPTABLE IN BASE 10", ""},
      {"-5", 10, "ERROR IN VALUE: - NOT ACCEPTABLE IN BASE 10", ""},
      {"1e5", 10, "ERROR IN VALUE: E NOT ACCEPTABLE IN BASE 10", ""},
      {"fg", 16, "ERROR IN VALUE: G NOT ACCEPTABLE IN BASE 16", ""},
      {"\xe9z", 16, "ERROR IN VALUE: \xe9 NOT ACCEPTABLE IN BASE 16", ""},  // é stays as it is
      // Every character is tested, beyond the bound of 79 too; leading zeros
      // are dropped as far as it takes to fit.
      {std::string(79, '1') + "x", 2, "ERROR IN VALUE: X NOT ACCEPTABLE IN BASE 2", ""},
      {std::string(100, '0') + "ff", 16, "", std::string(77, '0') + "FF"},
      {std::string(100, '0'), 16, "", std::string(79, '0')},
      {std::string(78, '0') + "12", 10, "", std::string(77, '0') + "12"},
      {"1" + std::string(100, '0'), 2, "", "1" + std::string(78, '0')},
  };
  // A fresh terminal for each row keeps the output of one case out of the next. CheckDigits gets
  // its text from the terminal's argument; value only receives the result.
  for (const Case& c : cases) {
    FakeTerminal terminal({c.argument});
    Text value;
    if (c.report.empty()) {
      CheckDigits(c.base, value);
      EXPECT_EQ(value, c.value);
      EXPECT_EQ(terminal.StreamOutput(), "");
    } else {
      // Rejection ends the program, so the row's value is not compared; the report must be the
      // whole output, with the bell after the line end.
      EXPECT_THROW(CheckDigits(c.base, value), ProgramEnded) << c.argument;
      EXPECT_EQ(terminal.StreamOutput(), c.report + "\r\n\a");
    }
  }
}

TEST(CheckDigitsTest, AnEmptyValuePasses) {
  FakeTerminal terminal;
  // Starts non-empty so that the test shows CheckDigits overwriting the old content when there is
  // no argument.
  Text value = "x";
  CheckDigits(16, value);
  EXPECT_EQ(value, "");
}

TEST(OneshotParseTest, OverflowEndsTheProgramWithTheBell) {
  FakeTerminal terminal;
  try {
    // 80000000 in base 16 is 2147483648, one more than the largest value accepted.
    ParseInBase("80000000", 16);
    FAIL() << "the program went on";
  } catch (const ProgramEnded& ended) {
    EXPECT_EQ(ended.code, 0);
  }
  EXPECT_EQ(terminal.StreamOutput(), "VALUE OVERFLOWS 2147483647 (DECIMAL)\r\n\a");
}

TEST(OneshotFormatTest, UsesItsOwnAlphabetUpToBase32) {
  // 31 is the highest digit of base 32: 0 to 9 stand for themselves and A to V for 10 to 31.
  EXPECT_EQ(FormatInBase(31, 32), "V");
  EXPECT_EQ(FormatInBase(0, 16), "0");
  // A negative value, or a base above 32 as in the next check, gives an empty string instead of
  // ending the program.
  EXPECT_EQ(FormatInBase(-5, 16), "");
  EXPECT_EQ(FormatInBase(5, 33), "");
  EXPECT_EQ(GroupDigits("1000000", 10), "1 000 000");
}

TEST(MainFlowTest, WritesTheResultLineInItsColours) {
  FakeTerminal terminal({"ff"});
  EXPECT_EQ(RunToEnd(kTalvesko), 0);
  const Attribute normal{15, 0, false};
  const Attribute highlight{0, 7, false};
  const auto& pieces = terminal.StreamPieces();
  // Must be an ASSERT: the indexing below would run past the end if there were fewer pieces. The
  // title and the start of the result line share one attribute and so are expected as a single
  // piece.
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0].codes, kTitle + "FF IN BASE 16 IS ");
  EXPECT_EQ(pieces[0].attribute, normal);
  // The spaces on both sides belong to the highlighted piece, which is why the plain lines in the
  // next test show two spaces around each result.
  EXPECT_EQ(pieces[1].codes, " 255 ");
  EXPECT_EQ(pieces[1].attribute, highlight);
  EXPECT_EQ(pieces[2].codes, " IN BASE 10\r\n");
  EXPECT_EQ(pieces[2].attribute, normal);
  EXPECT_EQ(terminal.Bells(), 0);
}

TEST(MainFlowTest, GivesTheLinesOfEachProgram) {
  struct Case {
    const ProgramConstants& program;
    std::vector<std::string> arguments;
    std::string line;  // the line after the title
    int bells;
  };
  // 31 ones in base 2 are 2147483647, the largest value that fits; a 32nd digit overflows.
  const std::string ones(31, '1');
  const Case cases[] = {
      {kTalvesko, {"7fffffff"}, "7FFFFFFF IN BASE 16 IS  2 147 483 647  IN BASE 10", 0},
      {kTalvesko, {"80000000"}, "VALUE OVERFLOWS 2147483647 (DECIMAL)", 1},
      {kTalvesko, {"abc"}, "ABC IN BASE 16 IS  2 748  IN BASE 10", 0},
      {kTalvesko, {}, "Usage: TALVESKO HexadecimalValue", 0},
      {kPirellan, {ones}, ones + " IN BASE 2 IS  2 147 483 647  IN BASE 10", 0},
      {kPirellan, {ones + "1"}, "VALUE OVERFLOWS 2147483647 (DECIMAL)", 1},
      {kPirellan, {"1" + std::string(31, '0')}, "VALUE OVERFLOWS 2147483647 (DECIMAL)", 1},
      {kPirellan, {"1x2"}, "ERROR IN VALUE: X NOT ACCEPTABLE IN BASE 2", 1},
      {kPirellan, {"0001"}, "0001 IN BASE 2 IS  1  IN BASE 10", 0},
      {kPirellan, {"1", "1"}, "Usage: PIRELLAN BinaryValue", 0},
      {kSovandri, {"0"}, "0 IN BASE 10 IS  0  IN BASE 16", 0},
      {kSovandri, {"65535"}, "65535 IN BASE 10 IS  FFFF  IN BASE 16", 0},
      {kSovandri, {"65536"}, "65536 IN BASE 10 IS  1 0000  IN BASE 16", 0},
      {kSovandri, {"2147483647"}, "2147483647 IN BASE 10 IS  7FFF FFFF  IN BASE 16", 0},
      {kSovandri, {"2147483648"}, "VALUE OVERFLOWS 2147483647 (DECIMAL)", 1},
      {kSovandri, {"-5"}, "ERROR IN VALUE: - NOT ACCEPTABLE IN BASE 10", 1},
      // A long value loses leading zeros, never digits.
      {kSovandri,
       {std::string(79, '0') + "9"},
       std::string(78, '0') + "9 IN BASE 10 IS  9  IN BASE 16",
       0},
      {kPirellan, {"1" + std::string(79, '0')}, "VALUE OVERFLOWS 2147483647 (DECIMAL)", 1},
  };
  for (const Case& c : cases) {
    FakeTerminal terminal(c.arguments);
    // The exit code is 0 for results, usage lines and errors alike; only the text and the bell
    // tell them apart.
    EXPECT_EQ(RunToEnd(c.program), 0);
    std::string title = std::string(c.program.title) + "the Radix Suite developers (Ver. 1.2)";
    // Compares the whole output, so a missing or extra bell fails too: with bells at 0 the last
    // string is empty.
    EXPECT_EQ(terminal.StreamOutput(),
              title + "\r\n" + c.line + "\r\n" + std::string(c.bells, '\a'))
        << c.program.name << ' ' << (c.arguments.empty() ? "" : c.arguments[0]);
  }
}

}  // namespace
}  // namespace oneshot
