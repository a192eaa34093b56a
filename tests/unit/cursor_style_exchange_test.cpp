// Tests of the cursor-style exchange: the questions go out once, in raw
// mode, to a terminal that shows cursor shapes; the first style told
// becomes the way out's restore, and the keys around the answer pass.
#include "console/posix/cursor_style_exchange.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "console/posix/terminal_input.h"

namespace console {
namespace {

using namespace std::chrono_literals;

constexpr char kQuestions[] = "\x1bP$q q\x1b\\\x1b[c";

// Type-ahead means no question at all: its answers would come after it.
TEST(CursorStyleExchange, TheQuestionsGoOutOnceInRawModeToATerminalWithShapesWithNoInputWaiting) {
  struct Case {
    bool shapes;
    bool raw;
    bool inputWaiting;
    std::string first;  // what the first two asks send together
  };
  for (const Case& c : {Case{true, true, false, kQuestions}, Case{true, false, false, ""},
                        Case{false, true, false, ""}, Case{true, true, true, ""}}) {
    CursorStyleExchange answers;
    answers.Start(c.shapes);
    std::string out;
    for (int ask = 0; ask < 2; ++ask) {
      if (answers.Due(c.raw)) answers.Ask(out, c.inputWaiting);
    }
    EXPECT_EQ(out, c.first) << c.shapes << c.raw << c.inputWaiting;
    EXPECT_EQ(answers.Outstanding(), !c.first.empty()) << c.shapes << c.raw << c.inputWaiting;
    EXPECT_FALSE(answers.Due(c.raw)) << "asked once, or never";
    EXPECT_EQ(answers.CursorRestore(), "\x1b[0 q");
  }
}

TEST(CursorStyleExchange, TheFirstStyleToldIsGivenBackAtTheEnd) {
  CursorStyleExchange answers;
  answers.Start(true);
  std::string out;
  answers.Ask(out, false);
  EXPECT_EQ(answers.CursorRestore(), "\x1b[0 q");
  const auto now = CursorStyleExchange::Clock::now();
  EXPECT_EQ(answers.Filter("a\x1bP1$r4 q\x1b\\b", now), "ab");
  EXPECT_EQ(answers.CursorRestore(), "\x1b[4 q");
  EXPECT_TRUE(answers.RestoreChanged());
  EXPECT_FALSE(answers.RestoreChanged());
  EXPECT_EQ(answers.Filter("\x1b[?64c", now + 1ms), "");
  EXPECT_FALSE(answers.Outstanding());
  EXPECT_EQ(answers.Filter("\x1bP1$r2 q\x1b\\", now + 2ms), "\x1bP1$r2 q\x1b\\");  // keys now
  EXPECT_EQ(answers.CursorRestore(), "\x1b[4 q");
  EXPECT_FALSE(answers.RestoreChanged());
}

// The wait on the way out reads through the keys that stand before the
// answers, one byte at a time, and takes nothing after the last answer: that
// is left for the next reader. Without an answer it ends at the limit.
TEST(CursorStyleExchange, TheWayOutReadsUpToTheLastAnswerAndNoFurther) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const std::string input = std::string("ab\x1bP1$r4 q\x1b\\c\x1b[?64c") + "REST";
  ASSERT_EQ(write(pipeFds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  close(pipeFds[1]);
  TerminalInput terminal(pipeFds[0]);
  CursorStyleExchange answers;
  answers.Start(true);
  std::string out;
  answers.Ask(out, false);
  std::string keys;
  answers.AwaitRest(terminal, [&](std::string_view bytes) {
    keys += answers.Filter(bytes, CursorStyleExchange::Clock::now());
  });
  EXPECT_EQ(keys, "abc");
  EXPECT_FALSE(answers.Outstanding());
  EXPECT_EQ(answers.CursorRestore(), "\x1b[4 q");
  char rest[16] = {};
  EXPECT_EQ(read(pipeFds[0], rest, sizeof rest), 4);
  EXPECT_EQ(std::string(rest), "REST");
  close(pipeFds[0]);
}

TEST(CursorStyleExchange, TheWayOutWaitsForSilentAnswersUntilTheLimit) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  TerminalInput terminal(pipeFds[0]);
  CursorStyleExchange silent;
  silent.Start(true);
  std::string out;
  silent.Ask(out, false);
  const auto start = CursorStyleExchange::Clock::now();
  silent.AwaitRest(terminal, [](std::string_view) {});
  EXPECT_GE(CursorStyleExchange::Clock::now() - start, AnswerFilter::kAnswerLimit);
  EXPECT_TRUE(silent.Outstanding());
  close(pipeFds[0]);
  close(pipeFds[1]);
}

}  // namespace
}  // namespace console
