// Splitting the command line: no quoting, code page 437 for the console.
#include "console/services/arguments.h"

#include <gtest/gtest.h>

namespace console {
namespace {

std::vector<std::string> Split(std::vector<const char*> words, bool console,
                               CharacterSet set = CharacterSet::kUtf8) {
  words.insert(words.begin(), "PROGRAM");
  const int count = static_cast<int>(words.size());
  return console ? ConsoleArguments(count, words.data(), set) : SplitArguments(count, words.data());
}

TEST(ArgumentsTest, SplitsAtRunsOfBlanksAndControlCharacters) {
  using Words = std::vector<std::string>;
  EXPECT_EQ(Split({}, false), Words{});
  EXPECT_EQ(Split({"1 2"}, false), (Words{"1", "2"})) << "quoting makes no difference";
  EXPECT_EQ(Split({"  a\t\tb ", "", "c"}, false), (Words{"a", "b", "c"}));
  EXPECT_EQ(Split({"ab\x1b[2J"}, false), (Words{"ab", "[2J"})) << "Esc has a code below 32";
  EXPECT_EQ(Split({"\x01\x1f\x20"}, false), Words{});
  EXPECT_EQ(Split({"\xff\x80"}, false), Words{"\xff\x80"}) << "bytes pass unchanged";
}

TEST(ArgumentsTest, ConsoleArgumentsAreCodePage437) {
  using Words = std::vector<std::string>;
  // U+2190 is the glyph of code 27: a passed character never has a code
  // below 32, so it shows as the square.
  EXPECT_EQ(Split({"\xe2\x86\x90[2J"}, true), Words{"\xfe[2J"});
  EXPECT_EQ(Split({"caf\xc3\xa9"}, true), Words{"caf\x82"});
  EXPECT_EQ(Split({"a\xe2\x82\xac"
                   "b",
                   "\xff"},
                  true),
            (Words{"a\xfe"
                   "b",
                   "\xfe"}))
      << "a character the code page lacks, and a byte that is not UTF-8, show as one square";
  EXPECT_EQ(Split({"caf\xc3\xa9"}, true, CharacterSet::kAscii), Words{"caf\x82"})
      << "a C locale reads UTF-8";
}

TEST(ArgumentsTest, LatinArgumentsAreReadByteByByte) {
  using Words = std::vector<std::string>;
  // e acute, one half, sharp s; a C1 control and the pilcrow (code 20, below
  // 32) have no code.
  EXPECT_EQ(Split({"caf\xe9", "\xbd\xdf", "a\x9b\xb6"}, true, CharacterSet::kLatin1),
            (Words{"caf\x82", "\xab\xe1", "a\xfe\xfe"}));
  // Latin-9 has oe where Latin-1 has one half, and the euro sign.
  EXPECT_EQ(Split({"\xbd\xa4\xe9"}, true, CharacterSet::kLatin9), Words{"\xfe\xfe\x82"});
  EXPECT_EQ(Split({"\xc3\xa9"}, true, CharacterSet::kLatin1), Words{"\xfe\xfe"})
      << "UTF-8 in a Latin locale is two characters";
}

}  // namespace
}  // namespace console
