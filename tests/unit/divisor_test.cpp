// GELMAR's routines: the integer reading with its error positions and report,
// the divisor loop at the ends of the 32-bit range, the switch scan and the
// pick-up of the integer arguments, and the usage lines.
#include "divisor/divisor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "console/stdout/standard_output.h"

namespace divisor {
namespace {

namespace out = console::standard_output;

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// Starts the program's command line as if it had been given these words,
// and throws away any output left over from an earlier test. The character
// set is the one given, whatever the locale the tests run in.
void SetArguments(const std::vector<std::string>& words,
                  console::CharacterSet set = console::CharacterSet::kUtf8) {
  std::vector<const char*> argv = {"GELMAR"};
  for (const std::string& word : words) argv.push_back(word.c_str());
  out::StartProgram(static_cast<int>(argv.size()), argv.data(), set);
  out::TakePendingOutput();
}

std::string Report(const std::string& text, std::size_t position) {
  return "ERROR IN VALUE\r\n" + text + "\r\n" + std::string(position - 1, ' ') + "^\r\n";
}

TEST(GelmarParseIntegerTest, AcceptsDecimalAndHexadecimalForms) {
  struct Case {
    std::string text;
    std::int32_t value;
  };
  const Case cases[] = {
      {"12", 12},
      {"+007", 7},
      {"-12", -12},
      {"   42", 42},
      {"  -5", -5},
      {"0", 0},
      {"-0", 0},
      {"-$0", 0},
      {"2147483647", kMax},
      {"-2147483648", kMin},
      {"+2147483647", kMax},
      {"000000000000002147483647", kMax},  // leading zeros do not count
      {"$10", 16},
      {"+$10", 16},
      {"$ff", 255},
      {"$aBcD", 0xABCD},
      {"$7FFFFFFF", kMax},
      {"-$7FFFFFFF", -kMax},
      {"$80000000", kMin},
      {"-$80000000", kMin},  // negation wraps around
      {"$FFFFFFFF", -1},
      {"-$FFFFFFFF", 1},
      {"-$1", -1},
      {"$00000000000FFFFFFFF", -1},
  };
  for (const Case& c : cases) {
    SetArguments({});
    std::int32_t value = 12345;
    EXPECT_TRUE(ParseIntegerArgument(c.text, value)) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
    EXPECT_EQ(out::TakePendingOutput(), "") << c.text;
  }
}

TEST(GelmarParseIntegerTest, ReportsTheErrorWithTheCaretAtItsPosition) {
  struct Case {
    std::string text;
    std::size_t position;
  };
  const Case cases[] = {
      // The text ends before the first digit: one past the end.
      {"", 1},
      {"   ", 4},
      {"-", 2},
      {"+", 2},
      {"$", 2},
      {"-$", 3},
      {"+$", 3},
      {"  -", 4},
      // A character that is not a digit of the kind being read.
      {"12x", 3},
      {"x", 1},
      {"?", 1},
      {"5 ", 2},  // a trailing blank
      {"- 5", 2},
      {"--5", 2},
      {"+-5", 2},
      {"$-5", 2},
      {"$$1", 2},
      {"1$", 2},
      {"1e5", 2},
      {"12.5", 3},
      {"0x10", 2},
      {"$g", 2},
      {"$12G", 4},
      {"$FF ", 4},
      {"\xC3\xA9", 1},
      {"5\xE9", 2},
      // Decimal: a digit while the digits before it are worth 268435456 or
      // more is the error; below that the range is checked at the end.
      {"3000000000", 10},
      {"2684354560", 10},
      {"2684354559", 11},
      {"2147483648", 11},
      {"-2147483649", 12},
      {"99999999999999", 10},
      // Hexadecimal: a ninth significant digit.
      {"$100000000", 10},
      {"-$FFFFFFFFF", 11},
      {"$0000FFFFFFFFF", 14},
  };
  for (const Case& c : cases) {
    SetArguments({});
    std::int32_t value = 0;
    EXPECT_FALSE(ParseIntegerArgument(c.text, value)) << c.text;
    EXPECT_EQ(out::TakePendingOutput(), Report(c.text, c.position)) << c.text;
  }
}

// A C1 control echoed from an argument would act on a terminal that honours
// C1 controls: it is written as "?", every other byte as it is, and the caret
// still stands under the offending character.
TEST(GelmarParseIntegerTest, EchoesC1ControlsAsQuestionMarks) {
  struct Case {
    std::string text;
    std::size_t position;
    std::string shown;
  };
  const Case cases[] = {
      {"\xC2\x9B"
       "2J",
       1, "?2J"},                // U+009B, CSI, as UTF-8
      {"12\xC2\x85", 3, "12?"},  // U+0085, next line
      {"\x9B"
       "2J",
       1, "?2J"},                 // a lone byte 0x9B
      {"$1\x80\x9F", 3, "$1??"},  // lone bytes, each one
      {"\xE2\x9B", 1, "\xE2?"},   // a sequence cut short is no character
      {"1\xC2\xA0\xE2\x80\x9B", 2, "1\xC2\xA0\xE2\x80\x9B"},  // U+00A0, U+201B stay
      {"1\xC3\xA9\x9B", 2, "1\xC3\xA9?"},
  };
  for (const Case& c : cases) {
    SetArguments({});
    std::int32_t value = 0;
    EXPECT_FALSE(ParseIntegerArgument(c.text, value)) << c.text;
    EXPECT_EQ(out::TakePendingOutput(),
              "ERROR IN VALUE\r\n" + c.shown + "\r\n" + std::string(c.position - 1, ' ') + "^\r\n")
        << c.text;
  }
}

TEST(GelmarCommonDivisorTest, FollowsTheSignsOfTheLoopAndNeverOverflows) {
  struct Case {
    std::int32_t a, b, result;
  };
  const Case cases[] = {
      // The remainder has the sign of the dividend; the last divisor is returned.
      {12, 18, 6},
      {18, 12, 6},
      {-12, 18, 6},
      {12, -18, -6},
      {-12, -18, -6},
      {1071, 462, 21},
      {12, -7, 1},
      {-1, 5, -1},
      {5, -1, -1},
      // A zero leaves the other argument as the result.
      {0, 7, 7},
      {7, 0, 7},
      {0, -7, -7},
      {-7, 0, -7},
      {0, 0, 0},
      // The ends of the range, where -2147483648 by -1 would overflow.
      {kMin, -1, -1},
      {-1, kMin, -1},
      {kMin, 0, kMin},
      {0, kMin, kMin},
      {kMin, kMin, kMin},
      {kMax, kMin, -1},
      {kMin, kMax, -1},
      {kMin + 1, kMin, -1},
      {kMin, 6, -2},
      {2, kMin, 2},
      {kMax, kMax, kMax},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CommonDivisor(c.a, c.b), c.result) << c.a << " and " << c.b;
  }
}

TEST(GelmarSwitchesTest, SetsTheFlagsInEitherCaseAndIgnoresIntegers) {
  struct Case {
    std::vector<std::string> arguments;
    bool help, batch;
  };
  const Case cases[] = {
      {{}, false, false},
      {{"12", "18"}, false, false},
      {{"/b", "12", "18"}, false, true},
      {{"12", "/B", "18"}, false, true},
      {{"/h"}, true, false},
      {{"/H"}, true, false},
      {{"/?"}, true, false},
      {{"1", "/b", "2", "/b", "/h"}, true, true},
      {{"-/b", "1"}, false, false},  // a switch begins with "/"
  };
  for (const Case& c : cases) {
    SetArguments(c.arguments);
    bool help = !c.help;
    bool batch = !c.batch;
    ScanSwitches(help, batch);
    EXPECT_EQ(help, c.help) << testing::PrintToString(c.arguments);
    EXPECT_EQ(batch, c.batch) << testing::PrintToString(c.arguments);
    EXPECT_EQ(out::TakePendingOutput(), "");
  }
}

TEST(GelmarArgumentsTest, TakesTheFirstTwoThatAreNoSwitches) {
  const std::string longDigits(300, '1');
  struct Case {
    std::vector<std::string> arguments;
    std::string first, second;
  };
  const Case cases[] = {
      {{}, "", ""},
      {{"5"}, "5", ""},
      {{"/b", "5"}, "5", ""},
      {{"12", "18"}, "12", "18"},
      {{"/b", "-12", "/x", "+$18"}, "-12", "+$18"},
      {{"1", "2", "3"}, "1", "2"},
      {{"?", "5"}, "?", "5"},
      {{longDigits, "7"}, longDigits.substr(0, 255), "7"},  // texts keep 255 characters
      // Leading zeros are dropped as far as it takes to fit: the digits
      // after them stay.
      {{std::string(300, '0') + "ff", std::string("-$") + std::string(300, '0') + "12"},
       std::string(253, '0') + "ff",
       std::string("-$") + std::string(251, '0') + "12"},
      {{std::string(300, '0'), std::string("+") + std::string(256, '0') + "1x"},
       std::string(255, '0'),
       std::string("+") + std::string(252, '0') + "1x"},
      {{std::string(254, '0') + "12", std::string("1") + std::string(300, '0')},
       std::string(253, '0') + "12",
       std::string("1") + std::string(254, '0')},
  };
  for (const Case& c : cases) {
    SetArguments(c.arguments);
    Text first = "old";
    Text second = "old";
    TakeIntegerArguments(first, second);
    EXPECT_EQ(first.view(), c.first);
    EXPECT_EQ(second.view(), c.second);
  }
}

// Outside a UTF-8 locale every byte 0x80 to 0x9F is a C1 control of the
// terminal, inside a UTF-8 sequence or not; the other bytes stay.
TEST(GelmarParseIntegerTest, OutsideUtf8EchoesEveryC1ByteAsAQuestionMark) {
  for (const auto set : {console::CharacterSet::kLatin1, console::CharacterSet::kAscii}) {
    EXPECT_EQ(out::EchoedText("\xC2\x9B"
                              "2J\xE9\xA0\x80\x9F\x7F",
                              set),
              "\xC2?2J\xE9\xA0??\x7F");
  }
  SetArguments({}, console::CharacterSet::kAscii);
  std::int32_t value = 0;
  EXPECT_FALSE(ParseIntegerArgument("1\xC2\x85", value));
  EXPECT_EQ(out::TakePendingOutput(), Report("1\xC2?", 2));
}

TEST(GelmarTextsTest, LowerCasesOnlyTheLettersAToZ) {
  EXPECT_EQ(LowerCaseText("/B").view(), "/b");
  EXPECT_EQ(LowerCaseText("@AZ[`az{").view(), "@az[`az{");
  EXPECT_EQ(LowerCaseText("\xC0\xC9\xDA\xE2\x94\x80").view(), "\xC0\xC9\xDA\xE2\x94\x80");
}

TEST(GelmarTextsTest, UsageCornerPointsAtTheBatchSwitch) {
  SetArguments({});
  PrintUsage();
  const std::string usage = out::TakePendingOutput();
  EXPECT_EQ(usage,
            "Usage: GELMAR [/b] FirstInteger SecondInteger\r\n"
            "     Batchmode \xE2\x94\x80\xE2\x94\x98\r\n");
  EXPECT_EQ(usage[16], 'b');  // column 17 of the first line, above the corner
  for (const auto set : {console::CharacterSet::kLatin1, console::CharacterSet::kAscii}) {
    SetArguments({}, set);
    PrintUsage();
    EXPECT_EQ(out::TakePendingOutput(),
              "Usage: GELMAR [/b] FirstInteger SecondInteger\r\n"
              "     Batchmode -+\r\n");
  }
}

TEST(GelmarTextsTest, BannerEndsWithVersionAndDate) {
  SetArguments({});
  PrintBanner("Title", "9.9", "2-Feb-02");
  const std::string banner = out::TakePendingOutput();
  const std::size_t firstEnd = banner.find("\r\n");
  ASSERT_NE(firstEnd, std::string::npos);
  const std::string first = banner.substr(0, firstEnd);
  EXPECT_EQ(first.rfind("Title, ", 0), 0u) << first;
  EXPECT_TRUE(first.ends_with(", (Ver. 9.9) 2-Feb-02")) << first;
  EXPECT_LE(first.size(), 80u);
  const std::string second = banner.substr(firstEnd + 2);
  EXPECT_TRUE(second.ends_with("\r\n"));
  EXPECT_EQ(second.find("\r\n"), second.size() - 2) << "two lines";
}

}  // namespace
}  // namespace divisor
