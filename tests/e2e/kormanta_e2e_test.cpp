// KORMANTA through a real terminal: the traced conversion with its colours,
// the help and the refusals, the window scrolling under the banner, the
// closing row, a break and a termination, and the terminal left as it was.
#include <gtest/gtest.h>

#include <csignal>

#include "tests/support/pty_harness.h"
#include "tests/support/terminal_keys.h"

namespace e2e {
namespace {

const std::string kKormanta = KORMANTA_PATH;
// Compared with the whole of row 1, so a banner with another version or date needs the same change
// here.
const std::string kTitle = "KORMANTA, Ver 2.6, by the Radix Suite developers, Sat 1-Aug-98";

// Each test calls Start first, then steps through the dialogue with Answer, which returns once the
// next question is on the screen, so rows above it can be read without another wait. The last
// keys, or a signal, are sent directly, because no question follows them; ExpectCleanExit then
// waits for the end. The screen can still be read after that.
class KormantaTest : public ::testing::Test {
 protected:
  void Start(PtyOptions options = {}) {
    program.emplace(kKormanta, std::vector<std::string>{}, options);
    ASSERT_TRUE(program->WaitForText("FROM BASE (RETURN=10)? ")) << program->ScreenDump();
  }
  // Types an answer and waits until the question that follows it stands
  // alone on the row given, with the cursor right after it.
  void Answer(const std::string& keys, const std::string& next, int row) {
    ASSERT_TRUE(program->SendKeys(keys));
    // The question's trailing blank counts for the cursor but not for the row's text, which is
    // compared without it. "AGAIN (n,Y)? " has 13 characters, so the cursor must be in column 14,
    // while the row must read as the 12 characters up to the question mark.
    std::string shown = next;
    shown.erase(shown.find_last_not_of(' ') + 1);
    ASSERT_TRUE(program->WaitUntil([&] {
      return program->CursorPosition() == Position{static_cast<int>(next.size()) + 1, row} &&
             program->RowText(row) == shown;
    })) << "after "
        << testing::PrintToString(keys) << ":\n"
        << program->ScreenDump();
  }
  // Waits for the end first, since the settings at exit and the complete output are known only
  // then. The exit sequence must be the very last output: anything the program writes after it
  // fails the comparison.
  void ExpectCleanExit(const ExitStatus& expected) {
    EXPECT_EQ(program->WaitForExit(), expected);
    ASSERT_TRUE(program->SettingsAtExit().has_value());
    EXPECT_EQ(*program->SettingsAtExit(), program->SettingsAtStart());
    const std::string& raw = program->RawOutput();
    // Without this check a shorter output would make the unsigned subtraction below wrap round.
    ASSERT_GE(raw.size(), kScreenExitSequence.size());
    EXPECT_EQ(raw.substr(raw.size() - kScreenExitSequence.size()), kScreenExitSequence);
  }

  // Empty until Start, so that a test can choose the terminal's options before the program runs.
  std::optional<PtySession> program;
};

TEST_F(KormantaTest, TheTracedConversionRowByRow) {
  Start();
  EXPECT_EQ(program->RowText(1), kTitle);
  EXPECT_EQ(program->RowText(5), DoubleRule());
  EXPECT_EQ(program->CellAt(1, 1).foreground, 14);
  EXPECT_EQ(program->CellAt(1, 1).background, 0);
  EXPECT_EQ(program->CursorShape(), kCursorUnderline) << "the PC's cursor from the first question";
  Answer("16\r", "TO BASE   (RETURN=10)? ", 8);
  Answer("\r", "VALUE                ? ", 9);
  Answer("ff\r", "AGAIN (n,Y)? ", 11);
  EXPECT_EQ(program->RowText(6), "");
  EXPECT_EQ(program->RowText(7), "FROM BASE (RETURN=10)? 16");
  EXPECT_EQ(program->RowText(8), "TO BASE   (RETURN=10)?");
  EXPECT_EQ(program->RowText(9), "VALUE                ? ff");
  EXPECT_EQ(program->RowText(10), "FF IN BASE 16 IS  255  IN BASE 10");
  EXPECT_EQ(program->RowText(11), "AGAIN (n,Y)?");
  for (int column = 1; column <= 33; ++column) {
    // The highlight takes in the result and one blank on either side: "FF IN BASE 16 IS" ends in
    // column 16, column 17 is a plain blank, 255 stands in columns 19 to 21, and 18 and 22 are its
    // highlighted margins.
    const bool highlighted = column >= 18 && column <= 22;
    const Cell cell = program->CellAt(column, 10);
    if (cell.text != " ") {  // a blank's foreground does not show
      EXPECT_EQ(cell.foreground, highlighted ? 0 : 14) << column;
    }
    EXPECT_EQ(cell.background, highlighted ? 6 : 0) << column;
  }
  EXPECT_EQ(program->CursorPosition(), (Position{14, 11}));

  // The bases of the first pass come back as defaults, here 16 in place of 10. The question is two
  // rows below the last one because a blank row parts the passes.
  Answer("\r", "FROM BASE (RETURN=16)? ", 13);
  EXPECT_EQ(program->RowText(12), "") << "Enter alone starts another pass";
  EXPECT_EQ(program->CursorShape(), kCursorUnderline) << "the same cursor in every pass";
  Answer("\r", "TO BASE   (RETURN=10)? ", 14);
  Answer("2\r", "VALUE (CrUp recalls) ? ", 15);
  // Cursor up brings back the ff of the first pass, which Enter then converts to base 2.
  Answer(keys::kUp + "\r", "AGAIN (n,Y)? ", 17);
  EXPECT_EQ(program->RowText(16), "FF IN BASE 16 IS  1111 1111  IN BASE 2");
  ASSERT_TRUE(program->SendKeys("n\r"));
  ExpectCleanExit(ExitStatus::ExitedWith(0));
  EXPECT_TRUE(IsClosingRow(program->RowText(18))) << program->RowText(18);
  EXPECT_EQ(program->CursorPosition(), (Position{1, 19})) << "the shell starts on a fresh row";
}

TEST_F(KormantaTest, ADefaultBelowTenHasABlankBeforeTheQuestionMark) {
  Start();
  Answer("16\r", "TO BASE   (RETURN=10)? ", 8);
  Answer("2\r", "VALUE                ? ", 9);
  Answer("ff\r", "AGAIN (n,Y)? ", 11);
  Answer("\r", "FROM BASE (RETURN=16)? ", 13);
  // The blank makes up for the missing digit: with RETURN=2 or RETURN=10 the question mark stays
  // in column 22 and the answer starts in column 24.
  Answer("\r", "TO BASE   (RETURN=2) ? ", 14);
}

TEST_F(KormantaTest, RefusedAnswersAndValues) {
  Start();
  // A refusal takes one row for its message and asks the same question on the next, so the
  // question moves from row 7 to row 9.
  Answer("37\r", "FROM BASE (RETURN=10)? ", 9);
  EXPECT_EQ(program->RowText(8), "MINIMUM 2 MAXIMUM 36");
  Answer("ten\r", "FROM BASE (RETURN=10)? ", 11);
  EXPECT_EQ(program->RowText(10), "ERROR IN INTEGER VALUE");
  Answer("16\r", "TO BASE   (RETURN=10)? ", 12);
  Answer("\r", "VALUE                ? ", 13);
  // The value is refused, yet the repeated question already offers the recall.
  Answer("12-3\r", "VALUE (CrUp recalls) ? ", 15);
  EXPECT_EQ(program->RowText(14), "ERROR IN VALUE, - NOT ACCEPTABLE");
  Answer("1g\r", "AGAIN (n,Y)? ", 17);
  EXPECT_EQ(program->RowText(16), "DIGIT G IS NOT ACCEPTABLE IN BASE 16") << "no result line";
  // One for each refused entry so far: 37, ten, 12-3 and 1g.
  EXPECT_EQ(program->BellCount(), 4);
  ASSERT_TRUE(program->SendKeys("yes\r"));
  EXPECT_TRUE(program->WaitUntil([&] { return program->BellCount() == 5; }));
  // No keys are typed; this only waits for the repeated question. It comes on row 18, right below
  // the one on row 17, as this refusal rings the bell without a message row.
  Answer("", "AGAIN (n,Y)? ", 18);
  ASSERT_TRUE(program->SendKeys("N\r"));
  ExpectCleanExit(ExitStatus::ExitedWith(0));
}

TEST_F(KormantaTest, OnlyTheWindowScrolls) {
  Start();
  for (int pass = 1; pass <= 5; ++pass) {
    // A pass writes six rows; once the window is full, every row is the 24th.
    const int base = 6 * (pass - 1);
    // Offsets 2, 3, 5 and 7 are the rows of the four questions waited for; 4 is the result and 6
    // the blank row. Pass 1 gives rows 8, 9, 11 and 13. Pass 3 has base 12 and gives 20, 21, 23
    // and then 24 instead of 25, the first row held by the limit; in passes 4 and 5 all four are
    // 24.
    const auto row = [base](int offset) { return std::min(6 + base + offset, 24); };
    Answer("\r", "TO BASE   (RETURN=10)? ", row(2));
    Answer("\r", pass == 1 ? "VALUE                ? " : "VALUE (CrUp recalls) ? ", row(3));
    Answer(std::to_string(pass) + "\r", "AGAIN (n,Y)? ", row(5));
    Answer("\r", "FROM BASE (RETURN=10)? ", row(7));
  }
  EXPECT_EQ(program->RowText(1), kTitle);
  EXPECT_EQ(program->RowText(5), DoubleRule());
  EXPECT_EQ(program->RowText(25), "");
  EXPECT_EQ(program->RowText(24), "FROM BASE (RETURN=10)?");
  // This sequence sets the scrolling region to rows 6 to 24, which keeps the banner above and row
  // 25 below in place.
  EXPECT_NE(program->RawOutput().find("\x1b[6;24r"), std::string::npos);
  ASSERT_TRUE(program->SendKeys(keys::kCtrlC));
  ExpectCleanExit(ExitStatus::ExitedWith(255));
  // The question stood on row 24 when the break came, so the line end after ^C moved it up by one
  // row.
  EXPECT_EQ(program->RowText(23), "FROM BASE (RETURN=10)? ^C") << "its line end scrolled";
  EXPECT_EQ(program->RowText(1), kTitle);
  EXPECT_EQ(program->CursorPosition(), (Position{1, 24})) << "the empty row the line end made";
}

TEST_F(KormantaTest, An80By24TerminalShowsEverything) {
  PtyOptions options;
  options.rows = 24;
  Start(options);
  Answer("16\r", "TO BASE   (RETURN=10)? ", 8);
  Answer("\r", "VALUE                ? ", 9);
  Answer("ff\r", "AGAIN (n,Y)? ", 11);
  ASSERT_TRUE(program->SendKeys("n\r"));
  ExpectCleanExit(ExitStatus::ExitedWith(0));
  EXPECT_EQ(program->RowText(1), kTitle);
  // AGAIN was answered on row 11, so the closing row comes right below it.
  EXPECT_TRUE(IsClosingRow(program->RowText(12))) << program->RowText(12);
}

TEST_F(KormantaTest, ATerminationRestoresTheTerminal) {
  Start();
  program->SendSignal(SIGTERM);
  // The status must be a death by the signal itself, not an ordinary exit, and the terminal must
  // still have been restored before it.
  ExpectCleanExit(ExitStatus::KilledBy(SIGTERM));
}

// Runs the program from a shell between two echoes, so that the rows show exactly what it added to
// a screen already in use.
TEST(KormantaArgumentsTest, HelpAndRefusalsLeaveTheScreenAsItWas) {
  struct Case {
    std::string arguments;
    std::vector<std::string> rows;  // after the marker
  };
  // The quotes are for the shell: '? ?' reaches the program as one argument with a blank in it, a
  // b as two.
  const Case cases[] = {
      {"'?'",
       {"", "KORMANTA (Ver 2.6)", "Converts a positive integer value from one base to another.",
        "The valid bases are from 2 to 36.", "The valid integers are from 0 to 2147483647.",
        "Line editing is available in giving the value to be converted."}},
      {"/?", {"One ? is the only acceptable parameter."}},
      {"'? ?'", {"One ? is the only acceptable parameter."}},
      {"a b", {"One ? is the only acceptable parameter."}},
  };
  for (const Case& c : cases) {
    PtySession shell("/bin/sh",
                     {"-c", "echo MARKER; " + kKormanta + " " + c.arguments + "; echo END"});
    // This is the shell's status, that of its last command, echo END, and not the program's own.
    EXPECT_EQ(shell.WaitForExit(), ExitStatus::ExitedWith(0));
    EXPECT_EQ(shell.RowText(1), "MARKER") << "the screen is not cleared";
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(shell.RowText(static_cast<int>(i) + 2), c.rows[i]) << c.arguments;
      EXPECT_EQ(shell.CellAt(1, static_cast<int>(i) + 2).foreground, kDefaultColour);
    }
    // END directly below the expected rows shows that nothing more was printed: row 8 after the
    // six rows of help, row 3 after a refusal.
    EXPECT_EQ(shell.RowText(static_cast<int>(c.rows.size()) + 2), "END");
    EXPECT_EQ(*shell.SettingsAtExit(), shell.SettingsAtStart());
  }
}

}  // namespace
}  // namespace e2e
