// Splitting the command line: no quoting, code page 437 for the console.
#include "console/arguments.h"

#include <gtest/gtest.h>

namespace console {
namespace {

std::vector<std::string> Split(std::vector<const char*> words, bool console) {
  words.insert(words.begin(), "PROGRAM");
  const int count = static_cast<int>(words.size());
  return console ? ConsoleArguments(count, words.data()) : SplitArguments(count, words.data());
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
}

}  // namespace
}  // namespace console
