// KORMANTA under an interactive shell's job control: started in the
// background and brought to the foreground, stopped and sent to the
// background, stopped and killed, killed in the background before it ever
// had the terminal. The shell is bash without line editing, so that every
// escape sequence on the terminal is the program's.
#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/pty_harness.h"
#include "tests/support/terminal_keys.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

const std::string kKormanta = KORMANTA_PATH;
const std::string kTalvesko = TALVESKO_PATH;

// Compares the terminal's settings with those saved in S when the shell
// started, and says SAME or DIFFERENT.
constexpr std::string_view kCompareSettings =
    "[ \"$(stty -g)\" = \"$S\" ] && echo SA\"\"ME || echo DIFF\"\"ERENT\r";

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
              InteractiveShellOptions(
                  PtyOptions{.environment = {{"K", kKormanta}, {"T", kTalvesko}}})) {}

  void SetUp() override {
    ASSERT_TRUE(shell.WaitForText("$ ")) << shell.ScreenDump();
    ASSERT_TRUE(Command("S=$(stty -g); echo SA\"\"VED\r", "SAVED"));
  }

  // True when the program changes nothing for a while: no escape sequence
  // written, the settings as the shell had them.
  testing::AssertionResult LeavesTheTerminalAlone(std::size_t offset) {
    if (WritesAnEscapeSince(offset, 1500ms)) {
      return testing::AssertionFailure() << "wrote " << Visible(shell.RawOutput().substr(offset));
    }
    if (const auto settings = shell.CurrentSettings();
        !settings || *settings != shell.SettingsAtStart()) {
      return testing::AssertionFailure() << "settings changed";
    }
    return testing::AssertionSuccess();
  }

  // Types a command line and waits for text it brings.
  testing::AssertionResult Command(std::string_view line, std::string_view text) {
    if (!shell.SendKeys(line)) return testing::AssertionFailure() << "could not type";
    if (shell.WaitForText(text)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "no " << text << " after " << Visible(line) << "\n"
                                       << shell.ScreenDump();
  }

  // KORMANTA at its first question, in raw mode.
  testing::AssertionResult AtFirstQuestion() {
    const bool shown = shell.WaitForFirstQuestion();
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

  ASSERT_TRUE(shell.SendKeys(keys::kCtrlZ));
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
  ASSERT_TRUE(shell.SendKeys(keys::kCtrlZ));
  ASSERT_TRUE(shell.WaitForText("Stopped")) << shell.ScreenDump();
  ASSERT_TRUE(KillJob());
}

// Stopped, then killed (SIGTERM, then the shell's SIGCONT): the program
// ends at once by the signal, without drawing, the terminal as it was.
TEST_F(JobControl, AStoppedJobIsKilledAtOnce) {
  ASSERT_TRUE(Command("S=$(stty -g); \"$K\"\r", "FROM BASE"));
  ASSERT_TRUE(AtFirstQuestion());
  ASSERT_TRUE(shell.SendKeys(keys::kCtrlZ));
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

// Where the parent ignored SIGTTOU and SIGTTIN, the kernel stops nothing
// from the background: the program itself leaves the terminal alone and
// waits, looking now and then, until it is brought to the foreground.
TEST_F(JobControl, WithTheStopSignalsIgnoredABackgroundStartChangesNothingUntilForeground) {
  ASSERT_TRUE(Command("trap '' TTOU TTIN; \"$K\" & echo START\"\"ED\r", "STARTED"));
  ASSERT_TRUE(shell.WaitForText("$ "));
  EXPECT_TRUE(LeavesTheTerminalAlone(0));
  ASSERT_TRUE(Command(kCompareSettings, "SAME"));
  ASSERT_TRUE(shell.SendKeys("fg\r"));
  ASSERT_TRUE(AtFirstQuestion());
  ASSERT_TRUE(shell.SendKeys(keys::kCtrlC));
  ASSERT_TRUE(shell.WaitForText("$ ")) << shell.ScreenDump();
  ASSERT_TRUE(Command("echo \"EXIT $?\"\r", "EXIT 255"));
  ASSERT_TRUE(Command(kCompareSettings, "SAME"));
}

// Stopped with Ctrl-Z, then continued into the background with the stop
// signals ignored: nothing drawn, nothing changed, until fg.
TEST_F(JobControl, WithTheStopSignalsIgnoredAContinueIntoTheBackgroundChangesNothing) {
  ASSERT_TRUE(Command("trap '' TTOU TTIN; \"$K\"\r", "FROM BASE"));
  ASSERT_TRUE(AtFirstQuestion());
  ASSERT_TRUE(shell.SendKeys(keys::kCtrlZ));
  ASSERT_TRUE(shell.WaitForText("Stopped")) << shell.ScreenDump();
  ASSERT_TRUE(shell.WaitForText("$ "));
  const std::size_t offset = shell.RawOutput().size();
  ASSERT_TRUE(Command("bg\r", "$ "));
  EXPECT_TRUE(LeavesTheTerminalAlone(offset));
  ASSERT_TRUE(shell.SendKeys("fg\r"));
  ASSERT_TRUE(shell.WaitForFirstQuestion()) << shell.ScreenDump();
  ASSERT_TRUE(shell.SendKeys(keys::kCtrlC));
  ASSERT_TRUE(shell.WaitForText("$ ")) << shell.ScreenDump();
  ASSERT_TRUE(Command("echo \"EXIT $?\"\r", "EXIT 255"));
  ASSERT_TRUE(Command(kCompareSettings, "SAME"));
}

// With the kernel's defaults a background start stops at its first read,
// not at a settings change: the shell shows "Stopped (tty input)".
TEST_F(JobControl, ABackgroundStartStopsForInput) {
  ASSERT_TRUE(Command(std::string("\"$K\" & ") + std::string(kAwaitStopped), "STOPPED"));
  ASSERT_TRUE(Command("set -o posix; jobs\r", "Stopped(SIGTTIN)"));
  EXPECT_EQ(shell.RawOutput().find('\x1b'), std::string::npos) << Visible(shell.RawOutput());
  ASSERT_TRUE(KillJob());
}

// Stream-mode text goes out from the background as any tool's does.
TEST_F(JobControl, AOneShotInTheBackgroundDoesNotWaitForTheForeground) {
  ASSERT_TRUE(Command("\"$T\" ff & wait $!; echo \"WAITED $?\"\r", "WAITED"));
  EXPECT_TRUE(shell.WaitForText("WAITED 0")) << shell.ScreenDump();
  EXPECT_TRUE(shell.WaitForText("255")) << shell.ScreenDump();
}

// A group that loses the foreground without a stop: the subshell that held
// the terminal ends while the program waits for a key, and the program is
// left in an orphaned group outside the foreground. When it next touches
// the terminal it puts back the settings and the modes, draws nothing, and
// ends with 255. The test process takes the orphan in (a subreaper), so
// that it can see how it ended.
TEST(JobControlLost, AnOrphanedGroupOutsideTheForegroundGivesTheTerminalBackAndEnds) {
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  char pidFile[] = "/tmp/lost-foreground-XXXXXX";
  const int fd = mkstemp(pidFile);
  ASSERT_GE(fd, 0);
  close(fd);
  // The subshell ends once the program has taken raw mode; the shell then
  // has the terminal back and waits up to two seconds for its settings.
  const std::string script =
      "S=$(stty -g); "
      "(\"$1\" & echo $! >\"$2\"; until [ \"$(stty -g)\" != \"$S\" ]; do sleep 0.05; done); "
      "for i in $(seq 100); do [ \"$(stty -g)\" = \"$S\" ] && break; sleep 0.02; done; "
      "[ \"$(stty -g)\" = \"$S\" ] && echo SA\"\"ME || echo DIFF\"\"ERENT; read -r line";
  PtySession session("/bin/bash",
                     {"--norc", "--noprofile", "-m", "-c", script, "bash", kKormanta, pidFile});
  EXPECT_TRUE(session.WaitForText("SAME", 5s)) << session.ScreenDump();
  pid_t program = 0;
  {
    std::ifstream file(pidFile);
    file >> program;
  }
  std::remove(pidFile);
  ASSERT_GT(program, 0);
  int status = -1;
  const auto deadline = std::chrono::steady_clock::now() + 2s;
  while (waitpid(program, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline) {
    session.WaitUntil([] { return false; }, 10ms);
  }
  if (status == -1) {
    kill(program, SIGKILL);
    waitpid(program, &status, 0);
  }
  prctl(PR_SET_CHILD_SUBREAPER, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 255) << status;
  // The modes alone, last: keypad local, the cursor's own shape, default
  // colours; no fresh row, no erase over the shell's screen.
  const std::string& output = session.RawOutput();
  const std::vector<std::string> sequences = EscapeSequences(output);
  ASSERT_GE(sequences.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(sequences.end() - 4, sequences.end()),
            (std::vector<std::string>{"\x1b[?1l", "\x1b>", "\x1b[0 q", "\x1b[0m"}))
      << Visible(output);
  EXPECT_EQ(output.find(kScreenExitSequence), std::string::npos) << Visible(output);
  ASSERT_TRUE(session.SendKeys("\n"));
  session.WaitForExit();
}

// Raw mode is entered at once on a terminal whose output is stopped
// (Ctrl-S) while another process is blocked writing to it: waiting for the
// output to drain would wait for ever.
TEST(JobControlStoppedOutput, RawModeIsEnteredWhileASecondWriterIsBlocked) {
  PtyOptions options;
  options.outputStoppedAtStart = true;
  options.secondWriterAtStart = true;
  PtySession session(kKormanta, {}, options);
  // The screen, not the settings, tells first: reading the settings waits
  // as long as a change that waits for the output holds them.
  ASSERT_TRUE(session.WaitUntil([&] { return session.RowText(7) == "FROM BASE (RETURN=10)?"; }, 3s))
      << "raw mode never entered\n"
      << session.ScreenDump();
  const auto settings = session.CurrentSettings();
  ASSERT_TRUE(settings.has_value());
  EXPECT_EQ(settings->localFlags & (ECHO | ICANON), 0u) << "not in raw mode";
  ASSERT_TRUE(session.SendKeys(keys::kCtrlC));
  EXPECT_EQ(session.WaitForExit(), ExitStatus::ExitedWith(255));
  ASSERT_TRUE(session.SettingsAtExit().has_value());
  EXPECT_EQ(*session.SettingsAtExit(), session.SettingsAtStart());
}

// The settings go back on a stopped terminal (tcflow) while another process
// is blocked writing to it, whatever ends the program.
TEST(JobControlStoppedOutput, TheSettingsGoBackWhileASecondWriterIsBlocked) {
  struct Ending {
    const char* name;
    int signal;  // 0: Ctrl-C
    ExitStatus status;
  };
  for (const Ending& ending : {Ending{"Ctrl-C", 0, ExitStatus::ExitedWith(255)},
                               Ending{"SIGTERM", SIGTERM, ExitStatus::KilledBy(SIGTERM)}}) {
    SCOPED_TRACE(ending.name);
    PtySession session(kKormanta, {});
    ASSERT_TRUE(session.WaitForFirstQuestion()) << session.ScreenDump();
    session.StopOutput();
    ASSERT_TRUE(session.StartSecondWriter());
    if (ending.signal == 0) {
      ASSERT_TRUE(session.SendKeys(keys::kCtrlC));
    } else {
      session.SendSignal(ending.signal);
    }
    EXPECT_EQ(session.WaitForExit(3s), ending.status);
    ASSERT_TRUE(session.SettingsAtExit().has_value());
    EXPECT_EQ(*session.SettingsAtExit(), session.SettingsAtStart());
  }
}

}  // namespace
}  // namespace e2e
