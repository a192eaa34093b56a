// The console's screen mode on a real terminal emulator: drawing, the window
// scrolling through the scroll region, keys, and every way out leaving the
// terminal as it was found. Driven through a small probe program.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <cstdio>

#include "tests/support/pty_harness.h"
#include "tests/support/terminal_keys.h"

// AddressSanitizer reserves far more address space than a program uses.
#if defined(__SANITIZE_ADDRESS__)
#define UNDER_ADDRESS_SANITIZER
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UNDER_ADDRESS_SANITIZER
#endif
#endif

namespace e2e {
namespace {

// Runs the probe in a pseudo-terminal and compares the emulated screen, the raw output bytes and
// the terminal settings with what each step should leave. The probe numbers its prompts, and the
// tests use those numbers to know when a command has been handled. The fixture gives each test a
// fresh session already at prompt 1, while the signal test starts one session per signal. The last
// two tests run the probe without a terminal and check its plain output and exit code.
const std::string kProbe = CONSOLE_PROBE_PATH;

class ConsoleScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(probe.WaitForText("[1] ")) << probe.ScreenDump(); }

  // Types a line and waits for the prompt after it.
  void Line(const std::string& line) {
    ASSERT_TRUE(probe.SendKeys(line + "\r"));
    ++prompts;
    // The count must stay in step with the probe's own: from 1, the first call waits for "[2] ". A
    // command sent without Line has to be counted by hand.
    ASSERT_TRUE(probe.WaitForText('[' + std::to_string(prompts) + "] ")) << probe.ScreenDump();
  }
  void ExpectBannerAndLastRowIntact() {
    EXPECT_EQ(probe.RowText(1), "PROBE banner row 1");
    EXPECT_EQ(probe.RowText(4), "banner row 4");
    EXPECT_EQ(probe.RowText(5), DoubleRule());
    EXPECT_EQ(probe.RowText(25), "");
  }
  // The settings must equal those at the start, and the exit sequence must be the very last
  // output. The size check keeps the subtraction below from wrapping round.
  void ExpectCleanExit(const ExitStatus& expected) {
    EXPECT_EQ(probe.WaitForExit(), expected);
    ASSERT_TRUE(probe.SettingsAtExit().has_value());
    EXPECT_EQ(*probe.SettingsAtExit(), probe.SettingsAtStart());
    const std::string& raw = probe.RawOutput();
    ASSERT_GE(raw.size(), kScreenExitSequence.size());
    EXPECT_EQ(raw.substr(raw.size() - kScreenExitSequence.size()), kScreenExitSequence);
  }

  PtySession probe{kProbe, {}};
  int prompts = 1;
};

TEST_F(ConsoleScreenTest, DrawsInColourAndScrollsOnlyTheWindow) {
  EXPECT_EQ(probe.CellAt(1, 1).foreground, 14);
  EXPECT_EQ(probe.CellAt(1, 1).background, 0);
  EXPECT_EQ(probe.CursorPosition(), (Position{5, 6}));
  // Each line takes two rows, prompt and echo, so 30 of them overflow the 19-row window (rows 6 to
  // 24). The last echo ends on row 23 and prompt 31 on row 24.
  for (int i = 1; i <= 30; ++i) Line("line " + std::to_string(i));
  ExpectBannerAndLastRowIntact();
  EXPECT_EQ(probe.RowText(23), "echo: line 30");
  EXPECT_EQ(probe.RowText(24), "[31]");
  EXPECT_NE(probe.RawOutput().find("\x1b[6;24r"), std::string::npos)
      << "the window scrolls through the terminal's scroll region";
  ASSERT_TRUE(probe.SendKeys("quit\r"));
  ExpectCleanExit(ExitStatus::ExitedWith(0));
}

TEST_F(ConsoleScreenTest, ReadsExtendedKeysAndALoneEsc) {
  struct Case {
    std::string keys, shown;
  };
  const Case cases[] = {
      {keys::kUp, "keys 0 72"},   {keys::kLeftSs3, "keys 0 75"},   {keys::kDel, "keys 0 83"},
      {keys::kEsc, "keys 27 -1"}, {keys::kBackSpace, "keys 8 -1"}, {"\xe2\x95\x90", "keys 205 -1"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(probe.SendKeys("key\r"));
    ASSERT_TRUE(probe.SendKeys(c.keys));
    EXPECT_TRUE(probe.WaitForText(c.shown)) << c.shown << '\n' << probe.ScreenDump();
    ++prompts;
    ASSERT_TRUE(probe.WaitForText('[' + std::to_string(prompts) + "] "));
  }
}

TEST_F(ConsoleScreenTest, CtrlCWritesCaretCAndRestoresTheTerminal) {
  ASSERT_TRUE(probe.SendKeys("abc"));
  ASSERT_TRUE(probe.WaitForText("[1] abc"));
  ASSERT_TRUE(probe.SendKeys(keys::kCtrlC));
  ExpectCleanExit(ExitStatus::ExitedWith(255));
  EXPECT_EQ(probe.RowText(6), "[1] abc^C");
  EXPECT_EQ(probe.CursorPosition(), (Position{1, 7})) << "the shell's prompt starts on a fresh row";
}

TEST_F(ConsoleScreenTest, TheCursorShapeIsSetAndPutBack) {
  Line("shape");
  EXPECT_EQ(probe.CursorShape(), kCursorBlock);
  EXPECT_NE(probe.RawOutput().find("\x1b[2 q"), std::string::npos);
  ASSERT_TRUE(probe.SendKeys("end\r"));
  ExpectCleanExit(ExitStatus::ExitedWith(0));
  // The shape command prints no echo: prompt 2 is on row 7, so this text lands on row 8.
  EXPECT_EQ(probe.RowText(8), "last row");
  EXPECT_EQ(probe.CursorPosition(), (Position{1, 9}));
}

TEST_F(ConsoleScreenTest, TheBellChangesNothingOnTheScreen) {
  Line("bell");
  EXPECT_EQ(probe.BellCount(), 1);
  EXPECT_EQ(probe.RowText(7), "[2]");
  EXPECT_EQ(probe.CursorPosition(), (Position{5, 7}));
}

TEST_F(ConsoleScreenTest, AResizeRedrawsFromTheModel) {
  for (int i = 1; i <= 3; ++i) Line("line " + std::to_string(i));
  // Three lines fill rows 6 to 11, so "small" is typed on row 12 and prompt 5 is on row 14. Twelve
  // rows ending there show the model's rows 3 to 14, which puts row 12 on screen row 10.
  probe.Resize(40, 12);
  ASSERT_TRUE(probe.SendKeys("small\r"));
  ASSERT_TRUE(probe.WaitForText("[5] ")) << probe.ScreenDump();
  // The prompt is on the model's row 14: the rows shown end there.
  EXPECT_EQ(probe.RowText(1), "banner row 3");
  // A rule character takes three bytes in UTF-8, so 40 columns are 120 bytes.
  EXPECT_EQ(probe.RowText(3), DoubleRule().substr(0, 40 * 3)) << "what fits, and no more";
  EXPECT_EQ(probe.RowText(10), "[4] small");
  EXPECT_EQ(probe.CursorPosition(), (Position{5, 12}));
  probe.Resize(80, 25);
  // "small" went out without Line, which left the count at 4.
  prompts = 5;
  Line("big");
  ExpectBannerAndLastRowIntact();
  EXPECT_EQ(probe.RowText(7), "echo: line 1");
  EXPECT_EQ(probe.RowText(13), "echo: small");
  EXPECT_EQ(probe.RowText(15), "echo: big");
}

TEST_F(ConsoleScreenTest, AStopAndContinueRedrawsAndKeepsRawMode) {
  Line("before");
  // SIGSTOP cannot be caught, so the probe can react only once SIGCONT arrives.
  probe.SendSignal(SIGSTOP);
  probe.SendSignal(SIGCONT);
  Line("after");
  EXPECT_EQ(probe.RowText(7), "echo: before");
  EXPECT_EQ(probe.RowText(9), "echo: after");
  const auto settings = probe.CurrentSettings();
  ASSERT_TRUE(settings.has_value());
  EXPECT_EQ(settings->localFlags & ECHO, 0u) << "keys are still read raw";
}

// A terminal that claims the largest window there is, without bce, so that
// every black blank outside the model is written: the program draws as far
// as column and row 1000 and no farther, and goes on as before. Outside the
// sanitizers its address space is limited, so that a program that grows
// with the claimed size fails here at once.
TEST(ConsoleWindowSizeTest, AClaimOf65535x65535IsDrawnOnlyTo1000x1000) {
  PtyOptions options;
  options.terminalType = "screen";
  PtySession probe{kProbe, {}, options};
  ASSERT_TRUE(probe.WaitForText("[1] ")) << probe.ScreenDump();
#ifndef UNDER_ADDRESS_SANITIZER
  const rlimit limit{256 << 20, 256 << 20};
  ASSERT_EQ(prlimit(probe.Pid(), RLIMIT_AS, &limit, nullptr), 0);
#endif
  const std::size_t start = probe.RawOutput().size();
  probe.ClaimSize(65535, 65535);
  ASSERT_TRUE(probe.SendKeys("huge\r"));
  // The redraw and the line are out once the output stops and the program
  // waits for a key again (the screen read here stays 80x25, so its text
  // says nothing until the size is true again).
  std::size_t seen = 0;
  do {
    seen = probe.RawOutput().size();
    probe.WaitUntil([] { return false; }, std::chrono::milliseconds(300));
  } while (!probe.Ended() && probe.RawOutput().size() != seen);
  ASSERT_TRUE(probe.WaitUntilAsleep()) << "the program ended: " << probe.WaitForExit();
  const std::string drawn = probe.RawOutput().substr(start);
  // The 975 rows below the model and the 920 columns right of it as black
  // blanks, row by row, with the model and the line: about a million bytes.
  EXPECT_LT(drawn.size(), 1'100'000u);
  for (std::size_t at = drawn.find("\x1b["); at != std::string::npos;
       at = drawn.find("\x1b[", at + 1)) {
    int row = 0;
    int column = 0;
    char final = 0;
    if (std::sscanf(drawn.c_str() + at, "\x1b[%d;%d%c", &row, &column, &final) == 3 &&
        final == 'H') {
      ASSERT_LE(row, 1000) << "a move to row " << row;
      ASSERT_LE(column, 1000) << "a move to column " << column;
    }
  }
  probe.Resize(80, 25);
  ASSERT_TRUE(probe.SendKeys("back\r"));
  ASSERT_TRUE(probe.WaitForText("[3] ")) << probe.ScreenDump();
  EXPECT_EQ(probe.RowText(7), "echo: huge");
  EXPECT_EQ(probe.RowText(9), "echo: back");
}

TEST(ConsoleSignalTest, TerminateAndHangUpRestoreAndEndBySignal) {
  for (const int signal : {SIGTERM, SIGHUP}) {
    PtySession probe{kProbe, {}};
    ASSERT_TRUE(probe.WaitForText("[1] "));
    ASSERT_TRUE(probe.SendKeys("ab"));
    ASSERT_TRUE(probe.WaitForText("[1] ab"));
    probe.SendSignal(signal);
    // The parent must see the signal itself as the cause of death, yet the terminal has to be
    // restored before that.
    EXPECT_EQ(probe.WaitForExit(), ExitStatus::KilledBy(signal));
    ASSERT_TRUE(probe.SettingsAtExit().has_value());
    EXPECT_EQ(*probe.SettingsAtExit(), probe.SettingsAtStart()) << signal;
    const std::string& raw = probe.RawOutput();
    EXPECT_EQ(raw.substr(raw.size() - kScreenExitSequence.size()), kScreenExitSequence) << signal;
    EXPECT_EQ(probe.CursorPosition(), (Position{1, 7})) << signal;
  }
}

TEST(ConsolePlainTextTest, WithoutATerminalEachRowIsALineOfText) {
  const ProcessResult result =
      RunWithoutTerminal(kProbe, {}, "hello\nbell\n" + keys::kUp + "end\n");
  EXPECT_EQ(result.status, ExitStatus::ExitedWith(0));
  EXPECT_EQ(result.standardOutput,
            "PROBE banner row 1\r\nbanner row 2\r\nbanner row 3\r\nbanner row 4\r\n" +
                DoubleRule() +
                "\r\n[1] hello\r\necho: hello\r\n[2] bell\r\n\a[3] end\r\nlast row\r\n");
  EXPECT_EQ(result.standardOutput.find('\x1b'), std::string::npos);
}

TEST(ConsolePlainTextTest, TheEndOfInputEndsWith255) {
  // The input stops in the middle of a line, with no line end after "abc".
  const ProcessResult result = RunWithoutTerminal(kProbe, {}, "abc");
  EXPECT_EQ(result.status, ExitStatus::ExitedWith(255));
}

}  // namespace
}  // namespace e2e
