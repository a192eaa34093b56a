// Tests of the cursor-style exchange: the questions go out once, in raw
// mode, to a terminal that shows cursor shapes; the first style told
// becomes the way out's restore, and the keys around the answer pass.
#include "console/posix/terminal_answers.h"

#include <gtest/gtest.h>

#include <string>

namespace console {
namespace {

using namespace std::chrono_literals;

constexpr char kQuestions[] = "\x1bP$q q\x1b\\\x1b[c";

TEST(TerminalAnswers, TheQuestionsGoOutOnceInRawModeToATerminalWithShapes) {
  struct Case {
    bool shapes;
    bool raw;
    std::string first;  // what the first two asks send together
  };
  for (const Case& c :
       {Case{true, true, kQuestions}, Case{true, false, ""}, Case{false, true, ""}}) {
    TerminalAnswers answers;
    answers.Start(c.shapes);
    std::string out;
    answers.Ask(out, c.raw);
    answers.Ask(out, c.raw);
    EXPECT_EQ(out, c.first) << c.shapes << c.raw;
    EXPECT_EQ(answers.Waiting(), !c.first.empty()) << c.shapes << c.raw;
  }
}

TEST(TerminalAnswers, TheFirstStyleToldIsGivenBackAtTheEnd) {
  TerminalAnswers answers;
  answers.Start(true);
  std::string out;
  answers.Ask(out, true);
  EXPECT_EQ(answers.CursorRestore(), "\x1b[0 q");
  const auto now = TerminalAnswers::Clock::now();
  EXPECT_EQ(answers.Take("a\x1bP1$r4 q\x1b\\b", now), "ab");
  EXPECT_EQ(answers.CursorRestore(), "\x1b[4 q");
  EXPECT_TRUE(answers.TakeRestoreLearned());
  EXPECT_FALSE(answers.TakeRestoreLearned());
  EXPECT_EQ(answers.Take("\x1b[?64c", now + 1ms), "");
  EXPECT_FALSE(answers.Waiting());
  EXPECT_EQ(answers.Take("\x1bP1$r2 q\x1b\\", now + 2ms), "\x1bP1$r2 q\x1b\\");  // keys now
  EXPECT_EQ(answers.CursorRestore(), "\x1b[4 q");
  EXPECT_FALSE(answers.TakeRestoreLearned());
}

}  // namespace
}  // namespace console
