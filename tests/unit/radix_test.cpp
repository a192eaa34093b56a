// The radix engine: worked results, failures with their messages and bells,
// the right-to-left scan and long runs of leading zeros.
#include "interactive/radix.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fake_terminal.h"

namespace radix {
namespace {

using console::FakeTerminal;

// Each result of FormatInBase is fed on to GroupDigits and to ParseInBase, so a wrong digit shows
// up in the text, in its grouping and in the way back to the number.
TEST(RadixTest, FormatsAndGroupsTheWorkedResults) {
  struct Case {
    std::int32_t value;
    std::int16_t base;
    std::string digits, grouped;
  };
  const Case cases[] = {
      {2147483647, 2, std::string(31, '1'), "111 1111 1111 1111 1111 1111 1111 1111"},
      {2147483647, 3, "12112122212110202101", "12112 12221 21102 02101"},
      {2147483647, 8, "17777777777", "177 7777 7777"},
      {2147483647, 10, "2147483647", "2 147 483 647"},
      {2147483647, 16, "7FFFFFFF", "7FFF FFFF"},
      {2147483647, 36, "ZIK0ZJ", "Z IK0ZJ"},
      {1000000, 7, "11333311", "113 33311"},
      {65535, 10, "65535", "65 535"},
      {255, 2, "11111111", "1111 1111"},
      {255, 16, "FF", "FF"},
  };
  for (const Case& c : cases) {
    // A new terminal for each case keeps the comparison of its output to what this case alone has
    // sent.
    FakeTerminal terminal;
    const Text digits = FormatInBase(c.value, c.base);
    EXPECT_EQ(digits, c.digits) << c.value << " in base " << c.base;
    EXPECT_EQ(GroupDigits(digits, c.base), c.grouped);
    EXPECT_EQ(ParseInBase(digits, c.base), c.value) << "and back";
    EXPECT_EQ(terminal.StreamOutput(), "") << "no message";
  }
  // Zero must give one digit in every base, not an empty text, and a single digit gets no blank.
  for (std::int16_t base = 2; base <= 36; ++base) {
    FakeTerminal terminal;
    EXPECT_EQ(FormatInBase(0, base), "0");
    EXPECT_EQ(GroupDigits("0", base), "0");
  }
}

TEST(RadixTest, ParsesDigitsUpToTheLargestValue) {
  struct Case {
    std::string text;
    std::int16_t base;
    std::int32_t value;
  };
  // The largest value is 2^31 - 1, hence 31 ones in base 2. An empty text counts as 0 and sends no
  // message, so a caller can't tell it from "0".
  const Case cases[] = {
      {"7FFFFFFF", 16, 2147483647},
      {std::string(31, '1'), 2, 2147483647},
      {"ZIK0ZJ", 36, 2147483647},
      {"2147483647", 10, 2147483647},
      {"FF", 16, 255},
      {"", 10, 0},
      {std::string(30, '0') + "1", 36, 1},
      {std::string(30, '0') + "1", 2, 1},
      {"ff", 16, 0},  // lower-case letters are worth 0 here
  };
  for (const Case& c : cases) {
    FakeTerminal terminal;
    EXPECT_EQ(ParseInBase(c.text, c.base), c.value) << c.text << " in base " << c.base;
    EXPECT_EQ(terminal.StreamOutput(), "");
  }
}

TEST(RadixTest, ReportsTheFirstProblemFromTheRightThenRings) {
  struct Case {
    std::string text;
    std::int16_t base;
    std::string message;
  };
  const std::string overflow = "VALUE OVERFLOWS 2147483647 (DECIMAL)";
  // Two orders are fixed here. The base is checked before the digits: "$$" in base 37 reports the
  // base. At one place the digit is checked before the overflow: G before ten zeros stands at
  // 16^10, far out of range, yet the message names G. With "23" and "32" in base 2 both digits are
  // wrong, and the rightmost one is named.
  const Case cases[] = {
      {"80000000", 16, overflow},
      {'1' + std::string(31, '0'), 2, overflow},
      {std::string(32, '1'), 2, overflow},
      {"ZIK0ZK", 36, overflow},
      {"2147483648", 10, overflow},
      {'G' + std::string(10, '0'), 16, "DIGIT G IS NOT ACCEPTABLE IN BASE 16"},
      {"G100000000", 16, overflow},  // the 1 overflows before the G is reached
      {"23", 2, "DIGIT 3 IS NOT ACCEPTABLE IN BASE 2"},
      {"32", 2, "DIGIT 2 IS NOT ACCEPTABLE IN BASE 2"},
      {"1G", 16, "DIGIT G IS NOT ACCEPTABLE IN BASE 16"},
      {"ff", 1, "BASE OUT OF BOUNDS (2-36)"},
      {"$$", 37, "BASE OUT OF BOUNDS (2-36)"},
  };
  for (const Case& c : cases) {
    FakeTerminal terminal;
    // The failure value can't be mistaken for a result, as the values parsed here run from 0 to
    // 2147483647.
    EXPECT_EQ(ParseInBase(c.text, c.base), -1) << c.text;
    // The whole output is compared, so a second message or a second bell would fail too.
    EXPECT_EQ(terminal.StreamOutput(), c.message + "\r\n\a") << "the message, then the bell";
  }
}

TEST(RadixTest, EveryDigitAndLetterPassesTheDigitTestInBase36) {
  FakeTerminal terminal;
  // The six rightmost letters, U to Z, add up to 1867590395, still in range; the T before them
  // adds 29 times 36^6 (2176782336) and overflows.
  EXPECT_EQ(ParseInBase("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ", 36), -1);
  EXPECT_EQ(terminal.StreamOutput(), "VALUE OVERFLOWS 2147483647 (DECIMAL)\r\n\a");
}

TEST(RadixTest, LongLeadingZerosNeitherFailNorChangeTheResult) {
  for (std::int16_t base = 2; base <= 36; ++base) {
    FakeTerminal terminal;
    // The place value of the leading zeros soon outgrows 32 bits, even in base 2. It may count as
    // an overflow only when a digit other than 0 stands there.
    EXPECT_EQ(ParseInBase(std::string(254, '0') + "1", base), 1) << base;
    EXPECT_EQ(ParseInBase(std::string(255, '0'), base), 0) << base;
    // The largest value, written in the loop's base, behind zeros that fill
    // the text to its 255 characters.
    const std::string largest(FormatInBase(2147483647, base).view());
    // Base 2 needs the most digits, 31. The assertion stops the test before the unsigned
    // subtraction below could wrap round on a longer text.
    ASSERT_LE(largest.size(), 31u) << base;
    EXPECT_EQ(ParseInBase(std::string(255 - largest.size(), '0') + largest, base), 2147483647)
        << largest << " in base " << base;
    EXPECT_EQ(terminal.StreamOutput(), "") << base;
    // A text longer than 255 characters keeps its first 255: the 1 is cut.
    EXPECT_EQ(ParseInBase(std::string(255, '0') + "1", base), 0) << base;
  }
  FakeTerminal terminal;
  // The counterpart to the zeros above: here the 1 itself stands at 36^254, so it must fail.
  EXPECT_EQ(ParseInBase("1" + std::string(254, '0'), 36), -1) << "a digit beyond the place";
}

// The group size of every base, from the rule that fixes it: 4 for the
// bases 2, 4, 8, 16 and 32, 3 for base 10, 5 for every other base, and 5 for
// a base outside 2 to 36 too (1 and 64 are powers of two, but not listed).
TEST(RadixTest, EveryBaseGroupsByItsOwnSize) {
  const auto ruleSize = [](int base) {
    for (int fours : {2, 4, 8, 16, 32}) {
      if (base == fours) return 4u;
    }
    return base == 10 ? 3u : 5u;
  };
  // 13 digits: a partial leftmost group whatever the size (13 = 3·4 + 1 =
  // 4·3 + 1 = 2·5 + 3).
  const std::string digits = "123456789ABCD";
  // The range runs past both ends of 2 to 36 because GroupDigits takes any base and reports none.
  for (int base = -1; base <= 64; ++base) {
    const std::size_t size = ruleSize(base);
    const std::string grouped(GroupDigits(digits, static_cast<std::int16_t>(base)).view());
    std::vector<std::string> groups;
    for (std::size_t start = 0;;) {
      const std::size_t blank = grouped.find(' ', start);
      // On the last group blank is npos, so the length is larger than what is left and substr
      // takes the rest. A doubled or leading blank would give an empty group, which the size
      // checks below catch.
      groups.push_back(grouped.substr(start, blank - start));
      if (blank == std::string::npos) break;
      start = blank + 1;
    }
    std::string joined;
    for (const std::string& group : groups) joined += group;
    EXPECT_EQ(joined, digits) << "base " << base << ": " << grouped;
    // The division rounds up: 13 digits make 5 groups of 3, 4 of 4 or 3 of 5. It must hold before
    // the next check, whose subtraction relies on the number of groups.
    ASSERT_EQ(groups.size(), (digits.size() + size - 1) / size)
        << "base " << base << ": " << grouped;
    // The leftmost group takes the remainder: 13 - 4·3 = 1, 13 - 3·4 = 1 or 13 - 2·5 = 3 digits.
    EXPECT_EQ(groups.front().size(), digits.size() - (groups.size() - 1) * size)
        << "base " << base << ": " << grouped;
    for (std::size_t i = 1; i < groups.size(); ++i) {
      EXPECT_EQ(groups[i].size(), size) << "base " << base << ": " << grouped;
    }
  }
}

TEST(RadixTest, FormatChecksTheBaseBeforeTheSign) {
  struct Case {
    std::int32_t value;
    std::int16_t base;
    std::string message;
  };
  // The first case is wrong in both ways and must report only the base. The smallest value is
  // written as a subtraction because 2147483648 doesn't fit an int.
  const Case cases[] = {
      {-5, 37, "BASE OUT OF BOUNDS (2-36)"},
      {10, 1, "BASE OUT OF BOUNDS (2-36)"},
      {-5, 10, "NEGATIVE VALUES NOT ACCEPTED"},
      {-2147483647 - 1, 2, "NEGATIVE VALUES NOT ACCEPTED"},
  };
  for (const Case& c : cases) {
    FakeTerminal terminal;
    EXPECT_EQ(FormatInBase(c.value, c.base), "-1");
    EXPECT_EQ(terminal.StreamOutput(), c.message + "\r\n\a");
  }
}

TEST(RadixTest, GroupsAreCountedFromTheRight) {
  EXPECT_EQ(GroupDigits("ABCD", 16), "ABCD");
  EXPECT_EQ(GroupDigits("ABCDE", 16), "A BCDE");
  EXPECT_EQ(GroupDigits("1000000", 10), "1 000 000");
  EXPECT_EQ(GroupDigits("123456", 7), "1 23456");
  EXPECT_EQ(GroupDigits("123456", 99), "1 23456") << "an unchecked base groups by 5";
  // The failure text of FormatInBase passes through unchanged, being shorter than any group.
  for (std::int16_t base : {2, 10, 16, 36}) EXPECT_EQ(GroupDigits("-1", base), "-1");
  // In groups of 4, 255 digits need 63 blanks, 318 characters in all, so the limit applies to the
  // grouped text as well.
  EXPECT_EQ(GroupDigits(std::string(255, '1'), 2).size(), 255u) << "cut to 255";
}

}  // namespace
}  // namespace radix
