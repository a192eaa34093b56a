// KORMANTA and a slow terminal: answers to its cursor-style questions that
// come late (0.7 s after the questions, as over a slow link) are never typed,
// whether they come while it runs or after a break or a stop, when they
// would reach the shell; and keys typed ahead of the end are left for the
// shell.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/pty_harness.h"
#include "tests/support/terminal_keys.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

const std::string kKormanta = KORMANTA_PATH;
constexpr auto kSlowLink = 700ms;

int RowOf(const PtySession& session, const std::string& text) {
  for (int row = 1; row <= session.Rows(); ++row) {
    if (session.RowText(row) == text) return row;
  }
  return 0;
}

TEST(LateAnswers, DuringTheRunAreNotTyped) {
  PtySession session(
      kKormanta, {},
      PtyOptions{.environment = {}, .answers = QueryAnswers::kAsXterm, .answerDelay = kSlowLink});
  ASSERT_TRUE(session.WaitForText("FROM BASE (RETURN=10)?")) << session.ScreenDump();
  ASSERT_TRUE(session.HoldsAnswers()) << "the questions go out with the first screen";
  ASSERT_TRUE(session.WaitUntil([&] { return !session.HoldsAnswers(); }));
  ASSERT_TRUE(session.WaitUntilAsleep()) << session.ScreenDump();
  EXPECT_EQ(session.RowText(7), "FROM BASE (RETURN=10)?") << session.ScreenDump();
  EXPECT_EQ(session.BellCount(), 0);
  ASSERT_TRUE(session.SendKeys("16\r"));
  ASSERT_TRUE(session.WaitForText("TO BASE   (RETURN=10)?")) << session.ScreenDump();
  EXPECT_EQ(session.RowText(7), "FROM BASE (RETURN=10)? 16") << session.ScreenDump();
}

// A break or a stop right after the questions waits for their answers, so
// that they do not reach the shell as typed text (where they could run as a
// command, and a stopped job's fg would be lost).
struct EndCase {
  std::string name;
  std::string key;
  std::string shellSays;  // once the program has left the terminal
};

void PrintTo(const EndCase& end, std::ostream* out) { *out << end.name; }

class LateAnswersAtTheEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(LateAnswersAtTheEnd, DoNotReachTheShell) {
  PtySession shell(kInteractiveShell, kInteractiveShellArguments,
                   InteractiveShellOptions(PtyOptions{.environment = {{"K", kKormanta}},
                                                      .answers = QueryAnswers::kAsXterm,
                                                      .answerDelay = kSlowLink}));
  ASSERT_TRUE(shell.WaitForText("$ ")) << shell.ScreenDump();
  ASSERT_TRUE(shell.SendKeys("\"$K\"\r"));
  ASSERT_TRUE(shell.WaitForText("FROM BASE (RETURN=10)?")) << shell.ScreenDump();
  ASSERT_TRUE(shell.HoldsAnswers());
  ASSERT_TRUE(shell.SendKeys(GetParam().key));
  ASSERT_TRUE(shell.WaitForText(GetParam().shellSays)) << shell.ScreenDump();
  ASSERT_TRUE(shell.WaitUntil([&] { return !shell.HoldsAnswers(); }));
  ASSERT_TRUE(shell.WaitUntil([&] { return shell.RowText(shell.CursorPosition().row) == "$"; }))
      << shell.ScreenDump();
  ASSERT_TRUE(shell.SendKeys("echo DO\"\"NE\r"));
  ASSERT_TRUE(shell.WaitUntil([&] { return RowOf(shell, "DONE") != 0; })) << shell.ScreenDump();
  EXPECT_EQ(shell.RowText(RowOf(shell, "DONE") - 1), "$ echo DO\"\"NE") << shell.ScreenDump();
  if (GetParam().key == keys::kCtrlZ) {
    // The stopped job comes back, answers and all taken.
    ASSERT_TRUE(shell.SendKeys("fg\r"));
    ASSERT_TRUE(shell.WaitUntil([&] { return RowOf(shell, "FROM BASE (RETURN=10)?") != 0; }))
        << shell.ScreenDump();
    ASSERT_TRUE(shell.SendKeys("16\r"));
    ASSERT_TRUE(shell.WaitForText("TO BASE   (RETURN=10)?")) << shell.ScreenDump();
    EXPECT_NE(RowOf(shell, "FROM BASE (RETURN=10)? 16"), 0) << shell.ScreenDump();
  }
}

const std::vector<EndCase> kEndCases = {
    {"Break", keys::kCtrlC, "$"},
    {"Stop", keys::kCtrlZ, "Stopped"},
};

INSTANTIATE_TEST_SUITE_P(Keys, LateAnswersAtTheEnd, ::testing::ValuesIn(kEndCases),
                         [](const auto& test) { return test.param.name; });

// Keys typed ahead of the end, in one write with the last answers: what
// follows the last answer KORMANTA needs is the shell's. (The shell's line
// ends with a line feed: a carriage return that arrived while the terminal
// was raw is not turned into one when its settings are put back.)
TEST(TypeAhead, AfterTheLastAnswerIsLeftForTheShell) {
  PtySession shell(kInteractiveShell, kInteractiveShellArguments,
                   InteractiveShellOptions(PtyOptions{.environment = {{"K", kKormanta}}}));
  ASSERT_TRUE(shell.WaitForText("$ ")) << shell.ScreenDump();
  ASSERT_TRUE(shell.SendKeys("\"$K\"\r"));
  ASSERT_TRUE(shell.WaitForText("FROM BASE (RETURN=10)?")) << shell.ScreenDump();
  ASSERT_TRUE(shell.WaitUntilAsleep()) << shell.ScreenDump();
  ASSERT_TRUE(shell.SendKeys("16\r\rff\rn\recho TYPED-\"\"AHEAD\n"));
  ASSERT_TRUE(shell.WaitUntil([&] {
    for (int row = 1; row <= shell.Rows(); ++row) {
      if (shell.RowText(row).ends_with("TYPED-AHEAD")) return true;
    }
    return false;
  })) << shell.ScreenDump();
}

}  // namespace
}  // namespace e2e
