// Checks of the end-to-end harness itself, driving /bin/sh: if these fail,
// the end-to-end tests of the programs cannot be trusted.
#include <dirent.h>
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/pty_harness.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// Runs small shell scripts whose output, exit status and terminal effects are known in advance,
// and compares them with what the harness reports. Scripts that need a terminal run in a
// PtySession, the others through RunWithoutTerminal. Output arrives while the child runs, so a
// test waits for text or for the exit before it reads cells, rows or counters. Each test starts
// its own children; the process's descriptor table is what they share, and one test counts it.
constexpr const char* kShell = "/bin/sh";

// Makes the shell run the text as a command. Callers double the backslashes, so that the shell's
// printf, not the C++ compiler, turns \033 into ESC.
std::vector<std::string> Script(const std::string& script) { return {"-c", script}; }

// The count includes "." and ".." and the descriptor opendir itself holds, so only the difference
// between two calls means anything. Returns -1 when the directory cannot be opened.
int OpenDescriptorCount() {
  int count = 0;
  DIR* directory = opendir("/proc/self/fd");
  if (directory == nullptr) return -1;
  while (readdir(directory) != nullptr) ++count;
  closedir(directory);
  return count;
}

TEST(PtyHarness, MapsColoursBackToThePcPalette) {
  // ANSI 97/40 is PC white on black, 30/47 black on light grey, 93/43
  // yellow (PC 14) on brown (PC 6), 34 is PC blue 1; SGR 0 the defaults.
  PtySession session(kShell, Script("printf '\\033[97;40mA\\033[30;47mB\\033[93;43mC"
                                    "\\033[34;5mD\\033[0mE'"));
  ASSERT_TRUE(session.WaitForText("ABCDE")) << session.ScreenDump();
  struct Expected {
    int column, foreground, background;
    bool blink;
  };
  // ANSI and the PC swap the red and blue bits: ANSI 4 (blue) is PC 1, ANSI 3 (red and green) is
  // PC 6, and its bright form is 8 + 6 = 14. D sets only foreground and blink, so it keeps C's
  // background 6.
  for (const Expected& expected :
       {Expected{1, 15, 0, false}, Expected{2, 0, 7, false}, Expected{3, 14, 6, false},
        Expected{4, 1, 6, true}, Expected{5, kDefaultColour, kDefaultColour, false}}) {
    Cell cell = session.CellAt(expected.column, 1);
    EXPECT_EQ(cell.foreground, expected.foreground) << "column " << expected.column;
    EXPECT_EQ(cell.background, expected.background) << "column " << expected.column;
    EXPECT_EQ(cell.blink, expected.blink) << "column " << expected.column;
  }
  EXPECT_EQ(session.WaitForExit(), ExitStatus::ExitedWith(0));
}

TEST(PtyHarness, ReadsCharactersRowsAndTheCursor) {
  PtySession session(kShell, Script("printf 'first\\r\\n  \\342\\206\\220 x  \\r\\nab'"));
  ASSERT_TRUE(session.WaitForText("ab"));
  EXPECT_EQ(session.RowText(1), "first");
  // The blanks after x are trimmed by default although the program wrote them; the leading ones
  // stay.
  EXPECT_EQ(session.RowText(2), "  ← x");
  EXPECT_EQ(session.RowText(2, Trailing::kKeep).size(), 80u + 2u);  // the arrow takes 3 bytes
  EXPECT_EQ(session.CellAt(3, 2).text, "←");
  EXPECT_EQ(session.CellAt(3, 2).character, U'\u2190');
  // The last cell of the default screen was never written, yet reads as a space and not as an
  // empty text.
  EXPECT_EQ(session.CellAt(80, 25).text, " ");
  EXPECT_EQ(session.CursorPosition(), (Position{3, 3}));
  EXPECT_EQ(session.WaitForExit(), ExitStatus::ExitedWith(0));
}

// A cell written again with what it showed reads as written again; a cell
// only the harness wrote, or only a resize changed, does not.
TEST(PtyHarness, TellsWhenTheProgramLastWroteACell) {
  // The first read holds the shell until the test has taken its measurements; the second keeps it
  // alive for the resize.
  PtySession session(kShell, Script("printf 'ab'; read line; printf '\\033[1;1Ha'; read line"));
  ASSERT_TRUE(session.WaitForText("ab"));
  // CellWrittenAt gives a position in the raw output, so this size divides earlier writes from
  // later ones; 0 stands for no write by the program.
  const std::size_t drawn = session.RawOutput().size();
  EXPECT_GT(session.CellWrittenAt(1, 1), 0u);
  EXPECT_EQ(session.CellWrittenAt(3, 1), 0u);
  session.ShowOnScreen("\x1b[2;1Hx");
  EXPECT_EQ(session.CellWrittenAt(1, 2), 0u);
  ASSERT_TRUE(session.SendKeys("\r"));
  // Writing a over a leaves the screen's text unchanged, so WaitForText could not notice it; only
  // the write position moves.
  ASSERT_TRUE(session.WaitUntil([&] { return session.CellWrittenAt(1, 1) > drawn; }));
  EXPECT_EQ(session.RowText(1), "ab");
  EXPECT_LE(session.CellWrittenAt(2, 1), drawn) << "b was not written again";
  session.Resize(40, 10);
  EXPECT_EQ(session.CellWrittenAt(1, 1), 0u);
}

// A program blocked for input sleeps and stays asleep; one that waits with
// a timeout wakes again and again; a busy one never sleeps.
TEST(PtyHarness, TellsABlockedProgramFromAWakingOrABusyOne) {
  // Waiting for sleep first keeps the shell's start-up out of the difference. A missing reading
  // gives -1, which fails both the check for 0 and the one for at least 2.
  const auto wakeUps = [](PtySession& session) {
    EXPECT_TRUE(session.WaitUntilAsleep());
    const std::optional<long long> before = session.ContextSwitches();
    // The condition never holds, so this just lets the full 100 ms pass.
    session.WaitUntil([] { return false; }, 100ms);
    const std::optional<long long> after = session.ContextSwitches();
    return before && after ? *after - *before : -1;
  };
  PtySession blocked(kShell, Script("printf 'ready'; read line"));
  ASSERT_TRUE(blocked.WaitForText("ready"));
  EXPECT_EQ(wakeUps(blocked), 0);
  PtySession waking(kShell, Script("while :; do sleep 0.01; done"));
  // Sleeps of 10 ms allow at most about ten rounds in 100 ms; asking for only 2 leaves room for a
  // slow machine.
  EXPECT_GE(wakeUps(waking), 2);
  PtySession busy(kShell, Script("while :; do :; done"));
  EXPECT_FALSE(busy.WaitUntilAsleep(100ms));
}

TEST(PtyHarness, CountsBellsAndFollowsTheCursorShape) {
  PtySession session(kShell, Script("printf 'one'"));
  ASSERT_EQ(session.WaitForExit(), ExitStatus::ExitedWith(0));
  EXPECT_EQ(session.BellCount(), 0);
  EXPECT_FALSE(session.CursorShape().has_value()) << "libvterm's own reset must not count";

  PtySession shaped(kShell, Script("printf '\\a\\033[4 q\\a\\033[?25l'"));
  ASSERT_EQ(shaped.WaitForExit(), ExitStatus::ExitedWith(0));
  // One bell stands before the cursor shape sequence and one after it, so both must be counted
  // around other controls.
  EXPECT_EQ(shaped.BellCount(), 2);
  EXPECT_EQ(shaped.CursorShape(), kCursorUnderline);
  EXPECT_FALSE(shaped.CursorVisible());
  EXPECT_EQ(shaped.RawOutput(), "\a\x1b[4 q\a\x1b[?25l");
}

TEST(PtyHarness, AnswersTerminalQueries) {
  // The shell asks for the cursor position and shows the answer with ESC
  // replaced, so that it can be read on the screen.
  PtySession session(kShell, Script("stty raw -echo; printf 'ab\\033[6n';"
                                    " answer=$(dd bs=1 count=6 2>/dev/null); stty sane;"
                                    " printf '%s' \"$answer\" | tr '\\033' E"));
  // After "ab" the cursor is at row 1, column 3, so the answer is ESC[1;3R, the six bytes dd
  // reads. It has no line end, so a cooked terminal would not hand it over; with echo off, the
  // terminal does not show it by itself.
  EXPECT_TRUE(session.WaitForText("abE[1;3R")) << session.ScreenDump();
  EXPECT_EQ(session.WaitForExit(), ExitStatus::ExitedWith(0));
}

TEST(PtyHarness, SendsKeys) {
  PtySession session(kShell, Script("printf 'ready\\r\\n'; read line; printf 'got:%s' \"$line\""));
  ASSERT_TRUE(session.WaitForText("ready"));
  ASSERT_TRUE(session.SendKeys("hello\r"));
  // The terminal echoes the typed hello too; the prefix proves that the shell received the line.
  EXPECT_TRUE(session.WaitForText("got:hello")) << session.ScreenDump();
  EXPECT_EQ(session.WaitForExit(), ExitStatus::ExitedWith(0));
  EXPECT_FALSE(session.SendKeys("late"));
}

TEST(PtyHarness, ReportsExitCodesSignalsAndTimeouts) {
  PtySession exiting(kShell, Script("exit 3"));
  EXPECT_EQ(exiting.WaitForExit(), ExitStatus::ExitedWith(3));

  // $$ is the shell's own process, so it dies by the signal, which must be reported as such and
  // not as an exit code.
  PtySession signalled(kShell, Script("kill -TERM $$"));
  EXPECT_EQ(signalled.WaitForExit(), ExitStatus::KilledBy(SIGTERM));

  // Measured past the end of the block, so the destructor's time counts: waiting for the sleep to
  // finish would take 30 s.
  auto start = std::chrono::steady_clock::now();
  {
    PtySession sleeping(kShell, Script("sleep 30"));
    EXPECT_EQ(sleeping.WaitForExit(100ms).kind, ExitStatus::Kind::kStillRunning);
    EXPECT_FALSE(sleeping.WaitForText("never", 50ms));
  }  // the destructor kills the shell and its sleep
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);

  EXPECT_THROW(PtySession("/nonexistent/program", {}), std::system_error);
}

TEST(PtyHarness, ReadsEverythingWrittenBeforeTheEnd) {
  // More than a pseudo-terminal buffers, written just before exit.
  PtySession session(kShell, Script("head -c 300000 /dev/zero | tr '\\0' x"));
  // Nothing reads the terminal before this call, so it must drain the output while it waits;
  // otherwise the writer would block on a full buffer and never exit.
  ASSERT_EQ(session.WaitForExit(), ExitStatus::ExitedWith(0));
  EXPECT_EQ(session.RawOutput(), std::string(300000, 'x'));
}

TEST(PtyHarness, NoticesChangedTerminalSettings) {
  // Raw mode is set and then undone: only the settings at the start and at the end are compared,
  // so a passing change does not count.
  PtySession unchanged(kShell, Script("saved=$(stty -g); stty raw -echo; stty \"$saved\""));
  ASSERT_EQ(unchanged.WaitForExit(), ExitStatus::ExitedWith(0));
  ASSERT_TRUE(unchanged.SettingsAtExit().has_value());
  EXPECT_EQ(*unchanged.SettingsAtExit(), unchanged.SettingsAtStart());

  PtySession changed(kShell, Script("stty raw -echo"));
  ASSERT_EQ(changed.WaitForExit(), ExitStatus::ExitedWith(0));
  ASSERT_TRUE(changed.SettingsAtExit().has_value());
  EXPECT_NE(*changed.SettingsAtExit(), changed.SettingsAtStart());
  EXPECT_FALSE(changed.CurrentSettings().has_value());

  // "set" is printed after stty has finished, so seeing it proves that the new settings are in
  // force; read then keeps the program alive while they are examined.
  PtySession waiting(kShell, Script("stty -icanon; printf 'set\\r\\n'; read line"));
  ASSERT_TRUE(waiting.WaitForText("set"));
  ASSERT_TRUE(waiting.CurrentSettings().has_value());
  EXPECT_EQ(waiting.CurrentSettings()->localFlags & ICANON, 0u);
}

TEST(PtyHarness, GivesTheProgramAControllingTerminalOfTheChosenSize) {
  PtyOptions options;
  options.columns = 100;
  options.rows = 30;
  options.environment = {{"MARK", "seen"}};
  PtySession session(kShell,
                     Script("printf '%s %s %s' \"$(stty size </dev/tty)\" \"$TERM\" "
                            "\"$MARK\""),
                     options);
  // stty prints rows before columns, the reverse of the order the options are set in. Opening
  // /dev/tty succeeds only with a controlling terminal.
  EXPECT_TRUE(session.WaitForText("30 100 xterm-256color seen")) << session.ScreenDump();
  EXPECT_EQ(session.Columns(), 100);
  EXPECT_EQ(session.Rows(), 30);
}

// The programs' locale is the test's choice, never the one the tests run in:
// C.UTF-8 unless a test names another, and the Latin-1 terminal shows its
// bytes as their characters.
TEST(PtyHarness, SetsTheLocaleOfTheChild) {
  // The grep counts the LC_ALL entries: a test's choice must replace the default, as a second
  // entry would print 2.
  const std::vector<std::string> script = Script("env | grep -c '^LC_ALL='; printf \"$LC_ALL\"");
  EXPECT_EQ(RunWithoutTerminal(kShell, script).standardOutput, "1\nC.UTF-8");
  PtyOptions options;
  options.environment = {{"LC_ALL", "C"}};
  PtySession c(kShell, script, options);
  EXPECT_TRUE(c.WaitForText("1")) << c.ScreenDump();
  // The value is printed after the count, so row 2 is read only once the shell has ended.
  EXPECT_EQ(c.WaitForExit(), ExitStatus::ExitedWith(0));
  EXPECT_EQ(c.RowText(2), "C");
  options.latin1 = true;
  // Octal 351 and 275 are the bytes E9 and BD, é and ½ in Latin-1; as UTF-8 they would be
  // malformed.
  PtySession latin1(kShell, Script("printf 'caf\\351 \\275'"), options);
  EXPECT_TRUE(latin1.WaitForText("caf\u00E9 \u00BD")) << latin1.ScreenDump();
}

TEST(PtyHarness, LeavesNoDescriptorOrChildBehind) {
  // Covers a session that showed its text, one destroyed while its program still runs, and a run
  // without a terminal. The inner blocks destroy the sessions before the second count.
  int before = OpenDescriptorCount();
  {
    PtySession session(kShell, Script("printf done"));
    ASSERT_TRUE(session.WaitForText("done"));
  }
  { PtySession killed(kShell, Script("sleep 30")); }
  RunWithoutTerminal(kShell, Script("printf x"), std::string("input"));
  EXPECT_EQ(OpenDescriptorCount(), before);
}

TEST(RunWithoutTerminal, CapturesStreamsAndStatusWithNoTerminal) {
  ProcessResult result = RunWithoutTerminal(
      kShell, Script("printf 'out\\r\\n'; printf err >&2;"
                     " if (exec 3</dev/tty) 2>/dev/null; then echo tty; else echo none; fi;"
                     " exit 4"));
  // With no terminal to translate line ends, echo's line feed stays alone. The failed open happens
  // in a subshell with its errors discarded, so the script goes on and standard error holds just
  // "err".
  EXPECT_EQ(result.standardOutput, "out\r\nnone\n");
  EXPECT_EQ(result.standardError, "err");
  EXPECT_EQ(result.status, ExitStatus::ExitedWith(4));
}

TEST(RunWithoutTerminal, FeedsInputAndEndsIt) {
  EXPECT_EQ(RunWithoutTerminal("/bin/cat", {}, std::string("abc\x1b[A")).standardOutput,
            "abc\x1b[A");
  // cat ends only at the end of its input, so with no input given it must meet that end at once.
  EXPECT_EQ(RunWithoutTerminal("/bin/cat", {}).standardOutput, "");
  // A program that ends without reading its input does not hurt the test.
  ProcessResult ignoring = RunWithoutTerminal(kShell, Script("exit 0"), std::string(1 << 20, 'k'));
  // A megabyte is more than a pipe normally holds, so the harness is still writing when the reader
  // goes away; neither a signal nor an error from that may reach the test.
  EXPECT_EQ(ignoring.status, ExitStatus::ExitedWith(0));
}

TEST(RunWithoutTerminal, KillsAProgramAtTheDeadline) {
  ProcessResult result =
      RunWithoutTerminal(kShell, Script("printf early; sleep 30"), std::nullopt, 200ms);
  // A run cut off by the deadline reports kStillRunning, not the signal that ended it, and keeps
  // the output it had collected.
  EXPECT_EQ(result.status.kind, ExitStatus::Kind::kStillRunning);
  EXPECT_EQ(result.standardOutput, "early");
}

TEST(EscapeSequences, SplitsAStreamIntoItsSequences) {
  std::string bytes = "a\x1b[0;97;40mb\x1b[?25h\x1b[0 q\x1b]0;title\a\x1b(Bc\x1b[";
  // The colon-free kinds end differently: a CSI at its final letter, the title at the bell, the
  // character set choice after one more byte. The unfinished ESC[ at the end is still returned,
  // and so is also left out of the plain text below.
  EXPECT_EQ(EscapeSequences(bytes),
            (std::vector<std::string>{"\x1b[0;97;40m", "\x1b[?25h", "\x1b[0 q", "\x1b]0;title\a",
                                      "\x1b(B", "\x1b["}));
  EXPECT_EQ(WithoutEscapeSequences(bytes), "abc");
  EXPECT_TRUE(EscapeSequences("plain").empty());
}

}  // namespace
}  // namespace e2e
