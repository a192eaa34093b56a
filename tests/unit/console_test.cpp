// The console over the fake terminal: key codes, line input, breaks, the
// clock and the command line.
#include "console/services/console.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/fake_terminal.h"
#include "tests/support/terminal_keys.h"

namespace console {
namespace {

using namespace keys;

// Runs a routine that ends the program and returns the exit code.
template <typename Routine>
int ExitCodeOf(Routine routine) {
  // Only ProgramEnded is caught, so another exception still fails the test by itself. A routine
  // that returns normally records a failure and yields -1, which matches none of the exit codes
  // expected here.
  try {
    routine();
  } catch (const ProgramEnded& ended) {
    return ended.code;
  }
  ADD_FAILURE() << "the program did not end";
  return -1;
}

TEST(ConsoleKeysTest, ExtendedKeysGiveZeroThenTheirScanCode) {
  FakeTerminal terminal;
  // The left arrow is typed in its SS3 form and must still give the same pair as on a PC, 0 and
  // then 75.
  terminal.Type(kUp + kLeftSs3 + kDel + "a");
  EXPECT_EQ(NextKey(), 0);
  EXPECT_EQ(NextKey(), 72);
  EXPECT_EQ(NextKey(), 0);
  EXPECT_EQ(NextKey(), 75);
  EXPECT_EQ(NextKey(), 0);
  EXPECT_EQ(NextKey(), 83);
  EXPECT_EQ(NextKey(), 'a');
}

TEST(ConsoleKeysTest, KeyWaitingDoesNotConsume) {
  FakeTerminal terminal;
  EXPECT_FALSE(KeyWaiting());
  // The explicit length is needed because the text begins with a NUL, at which a plain C string
  // would end.
  terminal.Type(std::string("\0x", 2));  // Ctrl-Space: the PC's Ctrl-2, 0 and then 3
  EXPECT_TRUE(KeyWaiting());
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(NextKey(), 0);
  EXPECT_EQ(NextKey(), 3);
  EXPECT_EQ(NextKey(), 'x');
  // Reading only the 0 leaves the key half delivered. KeyWaiting must then report the pending 72
  // or 80, or a caller that polls between the two reads would lose track of the pair.
  terminal.Type(kDown);
  EXPECT_EQ(NextKey(), 0);
  EXPECT_TRUE(KeyWaiting()) << "the scan code of an extended key is waiting";
  EXPECT_EQ(NextKey(), 80);
  EXPECT_FALSE(KeyWaiting());
}

TEST(ConsoleKeysTest, WaitForKeyBlocksWithoutConsuming) {
  FakeTerminal terminal;
  terminal.Type(kUp);
  WaitForKey();
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(NextKey(), 0);
  WaitForKey();  // the scan code is waiting already
  EXPECT_EQ(NextKey(), 72);
  // Both codes of the arrow key have been read by now, so the break is the only input left and
  // WaitForKey meets it while blocking.
  terminal.Type(kCtrlC);
  EXPECT_EQ(ExitCodeOf([] { WaitForKey(); }), 255) << "a break while waiting";
  EXPECT_EQ(terminal.StreamOutput(), "^C\r\n");
}

TEST(ConsoleKeysTest, CharactersArriveAsCodePage437) {
  FakeTerminal terminal;
  terminal.Type("\xc3\xa9" + kBackSpace + kEnter);  // é
  EXPECT_EQ(NextKey(), 130);
  EXPECT_EQ(NextKey(), 8);
  EXPECT_EQ(NextKey(), 13);
}

class ReadLineTest : public ::testing::Test {
 protected:
  // The terminal member is constructed before this body runs, although it is declared below, so
  // InitScreen already works on the fake.
  ReadLineTest() { InitScreen(); }
  FakeTerminal terminal;
};

TEST_F(ReadLineTest, EchoesAndReturnsTheLineWithoutItsEnd) {
  terminal.Type("ff 1\r");
  EXPECT_EQ(ReadLine(), "ff 1");
  EXPECT_EQ(terminal.Row(1), "ff 1");
  EXPECT_EQ(CursorRow(), 2) << "Enter writes 13 and 10";
  EXPECT_EQ(CursorColumn(), 1);
}

TEST_F(ReadLineTest, HoldsAtMost126Characters) {
  // Enter comes after 130 characters: the last four are dropped, yet the line still ends normally.
  terminal.Type(std::string(130, 'x') + "\r");
  EXPECT_EQ(ReadLine(), std::string(126, 'x'));
}

// A plain TEST rather than the fixture: each case makes its own terminal and screen, so its entry
// is echoed on row 1 and no earlier line can be brought back.
TEST(ReadLineKeysTest, ErasesTheLastCharacterOrAll) {
  struct Case {
    std::string keys, line, row;
  };
  const Case cases[] = {
      {"abc" + Ctrl('H') + kEnter, "ab", "ab"},
      {"abc" + kBackSpace + Ctrl('S') + "x" + kEnter, "ax", "ax"},  // 8 and 19
      {Ctrl('H') + "abc" + kEnter, "abc", "abc"},                   // nothing to erase
      {"abc" + Ctrl('A') + kEnter, "", ""},                         // and so does 1
  };
  for (const Case& c : cases) {
    FakeTerminal fresh;
    InitScreen();
    fresh.Type(c.keys);
    EXPECT_EQ(ReadLine(), c.line);
    EXPECT_EQ(fresh.Row(1), c.row);
  }
}

TEST_F(ReadLineTest, EscErasesTheWholeEntry) {
  terminal.Type("abc" + kEsc);  // a lone Esc: nothing follows it at once
  terminal.Type("d\r");
  EXPECT_EQ(ReadLine(), "d");
  EXPECT_EQ(terminal.Row(1), "d");
}

TEST_F(ReadLineTest, BringsBackThePreviousEntryBeyondTheCurrentLength) {
  // This first line is read only to become the previous entry. With XY typed, the length is 2, so
  // Ctrl-D copies the character at index 2 of abcdef, the c. Each result then replaces the
  // previous entry: after XYc, a Q of length 1 lets Ctrl-F copy Yc.
  terminal.Type("abcdef\r");
  ReadLine();
  terminal.Type("XY" + Ctrl('D') + kEnter);  // one character: c
  EXPECT_EQ(ReadLine(), "XYc");
  terminal.Type("Q" + Ctrl('F') + kEnter);  // all beyond the length of Q: Yc
  EXPECT_EQ(ReadLine(), "QYc");
  terminal.Type("QYcZ" + Ctrl('D') + Ctrl('F') + kEnter);  // nothing beyond
  EXPECT_EQ(ReadLine(), "QYcZ");
}

TEST_F(ReadLineTest, IgnoresExtendedKeysAndOtherControlCodes) {
  terminal.Type("a" + kUp + kIns + kF5 + Ctrl('B') + "\t" + "b" + kCtrlRight + kEnter);
  EXPECT_EQ(ReadLine(), "ab");
  EXPECT_EQ(terminal.Row(1), "ab");
}

TEST_F(ReadLineTest, ABreakWritesCaretCAndEndsWith255) {
  // The cd and Enter stand behind the break to show that pending keys are thrown away: they are
  // neither echoed nor left for KeyWaiting to find.
  terminal.Type("ab" + kCtrlC + "cd" + kEnter);
  EXPECT_EQ(ExitCodeOf([] { ReadLine(); }), 255);
  EXPECT_EQ(terminal.Row(1), "ab^C");
  EXPECT_EQ(CursorRow(), 2);
  EXPECT_FALSE(KeyWaiting()) << "the waiting keys are discarded";
}

TEST_F(ReadLineTest, TheEndOfInputEndsWith255) {
  // No Enter follows, so ReadLine runs out of keys in mid-line and must end the program instead of
  // returning ab.
  terminal.Type("ab");
  EXPECT_EQ(ExitCodeOf([] { ReadLine(); }), 255);
}

TEST(ConsoleTest, ABreakDuringOutputEndsTheProgram) {
  FakeTerminal terminal;
  WriteText("one");
  // The request is noticed by the next write, before its text goes out, so "two" never appears in
  // the stream.
  terminal.RequestBreak();
  EXPECT_EQ(ExitCodeOf([] { WriteText("two"); }), 255);
  EXPECT_EQ(terminal.StreamOutput(), "one^C\r\n");
}

TEST(ConsoleTest, WritesNumbersInDecimal) {
  FakeTerminal terminal;
  // The smallest int is written as a subtraction because 2147483648 does not fit a 32-bit int.
  // Negating it first would overflow, which makes it the edge case for printing numbers.
  WriteText(-2147483647 - 1);
  WriteText(" ");
  WriteLine(0);
  EXPECT_EQ(terminal.StreamOutput(), "-2147483648 0\r\n");
}

TEST(ConsoleTest, ArgumentsAreNumberedFromOne) {
  FakeTerminal terminal({"ff", "?"});
  EXPECT_EQ(ArgumentCount(), 2);
  EXPECT_EQ(Argument(1), "ff");
  EXPECT_EQ(Argument(2), "?");
  // Numbers outside 1 to ArgumentCount() give an empty string, so callers may ask without checking
  // the count.
  EXPECT_EQ(Argument(0), "");
  EXPECT_EQ(Argument(3), "");
}

TEST(ConsoleTest, TheClockIsTheTerminals) {
  FakeTerminal terminal;
  terminal.SetClock({Date{1999, 3, 3, 3}, TimeOfDayValue{13, 7, 45, 50}});
  EXPECT_EQ(TodayDate().year, 1999);
  EXPECT_EQ(TodayDate().weekday, 3);
  EXPECT_EQ(TimeOfDay().hundredths, 50);
}

TEST(ConsoleTest, EndProgramEndsWithTheCodeOnceTheLastOutputIsOut) {
  for (const int code : {0, 255}) {
    FakeTerminal terminal;
    InitScreen();
    // The bell is a countable sign of when output leaves: still 0 after the write, 1 after
    // EndProgram, so ending the program must flush before it throws.
    WriteText("bye\a");
    EXPECT_EQ(terminal.Bells(), 0) << "on the screen, output waits for a flush";
    EXPECT_EQ(ExitCodeOf([code] { EndProgram(code); }), code);
    EXPECT_EQ(terminal.Bells(), 1) << "the bell written last reaches the terminal";
    const std::string& rendered = terminal.RenderedPerKey().back();
    EXPECT_NE(rendered.find("bye"), std::string::npos);
    EXPECT_NE(rendered.find('\a'), std::string::npos);
  }
}

TEST(ConsoleTest, TheCursorShapeStartsAsThePcsUsualOne) {
  FakeTerminal terminal;
  EXPECT_EQ(GetCursorShape(), (CursorShape{6, 7}));
  // 3 | 32 is 35; bit 5 is dropped and the first line kept is 3.
  SetCursorShape(3 | 32, 7);
  EXPECT_EQ(GetCursorShape(), (CursorShape{3, 7}));
}

TEST(ConsoleTest, KeysTypedOneByOneArriveOnlyWhenTheProgramWaits) {
  FakeTerminal terminal;
  terminal.TypeOneByOne({"a", kEsc, "b"});
  InitScreen();
  EXPECT_FALSE(KeyWaiting());
  EXPECT_EQ(NextKey(), 'a');
  EXPECT_FALSE(KeyWaiting());
  EXPECT_EQ(NextKey(), keycode::kEsc);  // an Esc at the end of its bytes is the key alone
  WriteText("x");
  EXPECT_EQ(NextKey(), 'b');
  EXPECT_THROW(NextKey(), ProgramEnded);
  // One rendering is recorded for each wait: for a, Esc, b, and the last one that meets the end of
  // input. The x is written after Esc is read, so it shows in the third, index 2.
  ASSERT_EQ(terminal.RenderedPerKey().size(), 4u);
  EXPECT_NE(terminal.RenderedPerKey()[2].find('x'), std::string::npos);
  EXPECT_EQ(terminal.ScrollsPerKey().size(), 4u);
}

}  // namespace
}  // namespace console
