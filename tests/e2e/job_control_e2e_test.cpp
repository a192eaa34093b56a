// KORMANTA under an interactive shell's job control: started in the
// background and brought to the foreground, stopped and sent to the
// background, stopped and killed, killed in the background before it ever
// had the terminal. The shell is bash without line editing, so that every
// escape sequence on the terminal is the program's.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <string_view>

#include "tests/support/pty_harness.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

const std::string kKormanta = KORMANTA_PATH;

// Waits in the shell until the last job started is stopped, then says so
// ("STOP""PED" so that the echo of the command line does not match).
constexpr std::string_view kAwaitStopped =
    "until grep -q '^State:.T' /proc/$!/status; do sleep 0.01; done; echo STOP\"\"PED\r";
// Kills job 1 and waits until it has ended; the shell then reports it
// "Terminated" (by SIGTERM).
constexpr std::string_view kKillJob =
    "P=$(jobs -p %1); kill %1; "
    "while [ -e /proc/$P ] && ! grep -q '^State:.Z' /proc/$P/status; do sleep 0.01; done; "
    "echo EN\"\"DED\r";

class JobControl : public ::testing::Test {
 protected:
  JobControl()
      : shell(kInteractiveShell, kInteractiveShellArguments,
              InteractiveShellOptions(PtyOptions{.environment = {{"K", kKormanta}}})) {}

  void SetUp() override { ASSERT_TRUE(shell.WaitForText("$ ")) << shell.ScreenDump(); }

  // Types a command line and waits for text it brings.
  testing::AssertionResult Command(std::string_view line, std::string_view text) {
    if (!shell.SendKeys(line)) return testing::AssertionFailure() << "could not type";
    if (shell.WaitForText(text)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "no " << text << " after " << Visible(line) << "\n"
                                       << shell.ScreenDump();
  }

  // KORMANTA at its first question, in raw mode.
  testing::AssertionResult AtFirstQuestion() {
    const bool shown = shell.WaitUntil([&] {
      return shell.RowText(7) == "FROM BASE (RETURN=10)?" &&
             shell.CursorPosition() == Position{24, 7};
    });
    if (!shown) return testing::AssertionFailure() << "no first question\n" << shell.ScreenDump();
    const auto settings = shell.CurrentSettings();
    if (!settings || (settings->localFlags & (ECHO | ICANON)) != 0) {
      return testing::AssertionFailure() << "not in raw mode";
    }
    return testing::AssertionSuccess();
  }

  testing::AssertionResult KillJob() {
    if (auto ended = Command(kKillJob, "ENDED"); !ended) return ended;
    return Command("jobs\r", "Terminated");
  }

  bool WritesAnEscapeSince(std::size_t offset, std::chrono::milliseconds wait) {
    return shell.WaitUntil(
        [&] { return shell.RawOutput().find('\x1b', offset) != std::string::npos; }, wait);
  }

  PtySession shell;
};

// Started with &, the program stops before it draws; fg brings it back in
// raw mode, drawn, with keys that act at once; Ctrl-Z and bg then leave
// the shell's terminal alone.
TEST_F(JobControl, BackgroundStartThenForegroundTakesTheKeysRaw) {
  ASSERT_TRUE(Command(std::string("echo one; \"$K\" & ") + std::string(kAwaitStopped), "STOPPED"));
  EXPECT_EQ(shell.RawOutput().find('\x1b'), std::string::npos) << "drawn from the background";
  ASSERT_TRUE(shell.SendKeys("fg\r"));
  ASSERT_TRUE(AtFirstQuestion());
  ASSERT_TRUE(shell.SendKeys("16\r"));
  ASSERT_TRUE(shell.WaitUntil([&] {
    return shell.RowText(8) == "TO BASE   (RETURN=10)?" &&
           shell.CursorPosition() == Position{24, 8};
  })) << "one Enter answers\n"
      << shell.ScreenDump();
  EXPECT_EQ(shell.RowText(7), "FROM BASE (RETURN=10)? 16");

  ASSERT_TRUE(shell.SendKeys("\x1a"));
  ASSERT_TRUE(shell.WaitForText("Stopped")) << shell.ScreenDump();
  ASSERT_TRUE(shell.WaitForText("$ "));
  const std::size_t offset = shell.RawOutput().size();
  ASSERT_TRUE(Command("bg\r", "$ "));
  EXPECT_FALSE(WritesAnEscapeSince(offset, 500ms))
      << "drawn after bg: " << Visible(shell.RawOutput().substr(offset));

  // Straight back to the foreground: drawn again, in raw mode again.
  ASSERT_TRUE(shell.SendKeys("fg\r"));
  ASSERT_TRUE(shell.WaitUntil([&] {
    const auto settings = shell.CurrentSettings();
    return shell.RowText(1).starts_with("KORMANTA, Ver 2.6") &&
           shell.RowText(8) == "TO BASE   (RETURN=10)?" &&
           shell.CursorPosition() == Position{24, 8} && settings &&
           (settings->localFlags & (ECHO | ICANON)) == 0;
  })) << "not drawn again after fg\n"
      << shell.ScreenDump();
  ASSERT_TRUE(shell.SendKeys("\r"));
  ASSERT_TRUE(shell.WaitUntil([&] { return shell.RowText(9) == "VALUE                ?"; }))
      << shell.ScreenDump();
  ASSERT_TRUE(shell.SendKeys("\x1a"));
  ASSERT_TRUE(shell.WaitForText("Stopped")) << shell.ScreenDump();
  ASSERT_TRUE(KillJob());
}

// Stopped, then killed (SIGTERM, then the shell's SIGCONT): the program
// ends at once by the signal, without drawing, the terminal as it was.
TEST_F(JobControl, AStoppedJobIsKilledAtOnce) {
  ASSERT_TRUE(Command("S=$(stty -g); \"$K\"\r", "FROM BASE"));
  ASSERT_TRUE(AtFirstQuestion());
  ASSERT_TRUE(shell.SendKeys("\x1a"));
  ASSERT_TRUE(shell.WaitForText("Stopped")) << shell.ScreenDump();
  ASSERT_TRUE(shell.WaitForText("$ "));
  const std::size_t offset = shell.RawOutput().size();
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(KillJob());
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_LT(elapsed, 1s) << std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()
                         << " ms";
  EXPECT_EQ(shell.RawOutput().find('\x1b', offset), std::string::npos)
      << Visible(shell.RawOutput().substr(offset));
  ASSERT_TRUE(Command("[ \"$(stty -g)\" = \"$S\" ] && echo SA\"\"ME\r", "SAME"));
}

// A background job that never had the terminal leaves it untouched, even
// on its way out.
TEST_F(JobControl, ABackgroundJobKilledBeforeItDrewWritesNothing) {
  ASSERT_TRUE(Command(std::string("echo one; \"$K\" & ") + std::string(kAwaitStopped), "STOPPED"));
  ASSERT_TRUE(KillJob());
  EXPECT_EQ(shell.RawOutput().find('\x1b'), std::string::npos) << Visible(shell.RawOutput());
  EXPECT_TRUE(shell.WaitForText("one"));
}

// Stopped from outside (SIGSTOP, which the program cannot see) while the
// terminal is set back meanwhile, as a shell does for a stopped job, then
// continued: the program notices the continue and takes raw mode again.
TEST(JobControlFromOutside, AContinueWithoutItsOwnStopTakesRawModeAgain) {
  PtySession session(kKormanta, {});
  const auto atFromBase = [&] {
    return session.RowText(7) == "FROM BASE (RETURN=10)?" &&
           session.CursorPosition() == Position{24, 7};
  };
  ASSERT_TRUE(session.WaitUntil(atFromBase)) << session.ScreenDump();
  const std::optional<TerminalSettings> raw = session.CurrentSettings();
  ASSERT_TRUE(raw.has_value());
  ASSERT_NE(*raw, session.SettingsAtStart()) << "raw mode while it waits";

  session.SendSignal(SIGSTOP);
  session.PutBackSettingsAtStart();
  session.SendSignal(SIGCONT);
  EXPECT_TRUE(session.WaitUntil([&] { return session.CurrentSettings() == raw; }, 2s))
      << "still cooked after the continue";
  ASSERT_TRUE(session.SendKeys("16\r"));
  EXPECT_TRUE(session.WaitUntil([&] {
    return session.RowText(8) == "TO BASE   (RETURN=10)?" &&
           session.CursorPosition() == Position{24, 8};
  })) << session.ScreenDump();
  EXPECT_EQ(session.RowText(7), "FROM BASE (RETURN=10)? 16");
}

}  // namespace
}  // namespace e2e
