// The screen model: attributes, window rules, wrapping and scrolling.
#include "console/core/screen_model.h"

#include <gtest/gtest.h>

namespace console {
namespace {

// Each test drives a fresh ScreenModel through its public calls and reads back cells, cursor and
// attributes, or the events queued once recording is on. Coordinates given to SetWindow, At and
// RowCodes are screen positions counted from 1, while MoveCursor, CursorColumn and CursorRow count
// from the window's corner. Rows are compared through a helper that drops trailing blanks, so an
// all-blank row becomes an empty string: find_last_not_of gives npos, and npos + 1 is 0.
std::string Row(const ScreenModel& screen, int row) {
  std::string codes = screen.RowCodes(row);
  codes.erase(codes.find_last_not_of(' ') + 1);
  return codes;
}

TEST(ScreenModelTest, ColoursKeepTheBitsThePcKeeps) {
  struct Case {
    int foreground, background;
    Attribute expected;
  };
  const Case cases[] = {
      {14, 0, {14, 0, false}},  // yellow on black
      {0, 14, {0, 6, false}},   // a background keeps its low three bits: brown
      {0, 15, {0, 7, false}},   // light grey
      {20, 9, {4, 1, true}},    // 16 and above: colour mod 16 with blink
      {31, 8, {15, 0, true}},  {-1, -1, {15, 7, true}},  // taken as a byte, 255
  };
  for (const Case& c : cases) {
    ScreenModel screen;
    screen.SetForeground(c.foreground);
    screen.SetBackground(c.background);
    EXPECT_EQ(screen.CurrentAttribute(), c.expected) << c.foreground << " on " << c.background;
  }
  ScreenModel screen;
  // Blink has to be on first, or the second call would have nothing to clear.
  screen.SetForeground(20);
  screen.SetForeground(3);
  EXPECT_FALSE(screen.CurrentAttribute().blink) << "0..15 clears blink";
}

TEST(ScreenModelTest, SetWindowIgnoresRectanglesOffTheScreen) {
  // Each rectangle breaks one rule: left or top below 1, right past 80, bottom past 25, left
  // beyond right, top beyond bottom.
  const Window bad[] = {{0, 1, 80, 25}, {1, 0, 80, 25}, {1, 1, 81, 25},
                        {1, 1, 80, 26}, {10, 1, 9, 25}, {1, 10, 80, 9}};
  for (const Window& window : bad) {
    ScreenModel screen;
    // The cursor leaves the corner first because an accepted window sends it to 1,1; still finding
    // column 5 shows that the refused call changed nothing.
    screen.MoveCursor(5, 5);
    screen.SetWindow(window.left, window.top, window.right, window.bottom);
    EXPECT_EQ(screen.GetWindow(), Window{}) << window.left << ',' << window.top;
    EXPECT_EQ(screen.CursorColumn(), 5);
  }
  ScreenModel screen;
  screen.SetWindow(1, 6, 80, 24);
  EXPECT_EQ(screen.ScreenRow(), 6);
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorColumn(), 1);
}

TEST(ScreenModelTest, MoveCursorIsWindowRelativeAndStaysInside) {
  ScreenModel screen;
  screen.SetWindow(11, 6, 30, 10);
  screen.MoveCursor(3, 2);
  EXPECT_EQ(screen.ScreenColumn(), 13);
  EXPECT_EQ(screen.ScreenRow(), 7);
  // The window is 20 columns by 5 rows, so 21 and 6 are each one too far. Such a move is dropped
  // whole, not clamped: the cursor stays at 3,2.
  screen.MoveCursor(21, 1);  // right of the window
  screen.MoveCursor(1, 6);   // below it
  screen.MoveCursor(0, 1);
  EXPECT_EQ(screen.CursorColumn(), 3);
  EXPECT_EQ(screen.CursorRow(), 2);
}

TEST(ScreenModelTest, ControlCodesMoveTheCursorWithinTheWindow) {
  ScreenModel screen;
  screen.SetWindow(11, 6, 30, 10);
  screen.SetRecording(true);
  screen.Write("\b");
  EXPECT_EQ(screen.CursorColumn(), 1) << "8 stops at the left edge";
  // After "abc" the cursor is in column 4; two steps back put it on the b, which X replaces.
  screen.Write("abc\b\bX");
  EXPECT_EQ(Row(screen, 6), std::string(10, ' ') + "aXc") << "8 erases nothing";
  screen.Write("\rY");
  EXPECT_EQ(Row(screen, 6), std::string(10, ' ') + "YXc");
  screen.Write("\nZ");
  EXPECT_EQ(screen.CursorRow(), 2);
  EXPECT_EQ(screen.CursorColumn(), 3) << "10 alone keeps the column";

  const std::string before = screen.RowCodes(7);
  const int column = screen.CursorColumn();
  screen.Write("\a");
  EXPECT_EQ(screen.RowCodes(7), before);
  EXPECT_EQ(screen.CursorColumn(), column);
  const auto events = screen.TakeEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, ScreenEvent::Kind::kBell);
}

TEST(ScreenModelTest, TextWrapsAtTheWindowsRightEdge) {
  ScreenModel screen;
  screen.SetWindow(5, 2, 8, 4);
  screen.Write("abcdef");
  EXPECT_EQ(Row(screen, 2), "    abcd");
  EXPECT_EQ(Row(screen, 3), "    ef");
  EXPECT_EQ(screen.CursorColumn(), 3);
}

TEST(ScreenModelTest, TheLastCellOfTheWindowScrollsOnlyTheWindow) {
  ScreenModel screen;
  for (int row = 1; row <= 25; ++row) {
    screen.MoveCursor(1, row);
    screen.Write(static_cast<std::uint8_t>('A' + row - 1));
  }
  screen.SetWindow(1, 6, 80, 24);
  screen.SetRecording(true);
  screen.SetBackground(1);
  // Window row 19 is screen row 6 + 19 - 1 = 24.
  screen.MoveCursor(80, 19);  // the last cell of the window's bottom row
  // Filling the last cell scrolls at once, without waiting for another character, so z is already
  // one row up, beside the X that began in row 24.
  screen.Write("z");

  EXPECT_EQ(Row(screen, 5), "E") << "rows above the window never move";
  EXPECT_EQ(Row(screen, 25), "Y") << "rows below the window never move";
  EXPECT_EQ(Row(screen, 6), "G");
  EXPECT_EQ(Row(screen, 23), std::string("X") + std::string(78, ' ') + "z");
  EXPECT_EQ(Row(screen, 24), "");
  EXPECT_EQ(screen.At(40, 24).attribute.background, 1) << "the new row has the current attribute";
  EXPECT_EQ(screen.CursorRow(), 19);
  EXPECT_EQ(screen.CursorColumn(), 1);
  const auto events = screen.TakeEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, ScreenEvent::Kind::kScroll);
  EXPECT_EQ(events[0].window, (Window{1, 6, 80, 24}));
}

TEST(ScreenModelTest, ANarrowWindowScrollsOnlyItsColumns) {
  ScreenModel screen;
  screen.Write(std::string(80, '#'));
  screen.SetWindow(10, 1, 20, 2);
  // SetWindow put the cursor in the window's first row, so the first line feed only reaches its
  // second row and the next one scrolls.
  screen.Write("\n\n");
  EXPECT_EQ(Row(screen, 1), std::string(9, '#') + std::string(11, ' ') + std::string(60, '#'));
}

TEST(ScreenModelTest, ClearRestoresTheStartUpState) {
  ScreenModel screen;
  screen.SetForeground(14);
  screen.SetWindow(1, 6, 80, 24);
  screen.Write("text");
  screen.Clear();
  EXPECT_EQ(screen.GetWindow(), Window{});
  EXPECT_EQ(screen.CurrentAttribute(), Attribute{});
  EXPECT_EQ(screen.ScreenRow(), 1);
  EXPECT_EQ(screen.At(1, 6), Cell{});
  screen.SetForeground(14);
  screen.Clear(kTextModeAttribute);  // as InitScreen clears it
  EXPECT_EQ(screen.At(80, 25), (Cell{' ', Attribute{7, 0, false}}));
  EXPECT_EQ(screen.CurrentAttribute(), Attribute{}) << "the start-up attribute all the same";
}

TEST(ScreenModelTest, EveryCursorShapeSetIsVisible) {
  ScreenModel screen;
  EXPECT_EQ(screen.GetCursorShape(), (CursorShape{6, 7})) << "the PC's usual cursor first";
  screen.SetCursorShape(0x20 | 3, 7);
  EXPECT_EQ(screen.GetCursorShape(), (CursorShape{3, 7}));
}

TEST(ScreenModelTest, ATranscriptHasEachRowTheCursorLeaves) {
  ScreenModel screen;
  screen.SetWindow(1, 24, 80, 25);
  screen.SetRecording(true, true);
  screen.Write("first  \r\nsec");
  // This move stays in the row, so it reports nothing; the row is reported once, when the line
  // feed leaves it, with the text it holds by then. "third" is missing from the lines because the
  // cursor never leaves its row.
  screen.MoveCursor(1, 2);
  screen.Write("\b\b\bSECOND\r\nthird\a");
  std::vector<std::string> lines;
  int bells = 0;
  for (const ScreenEvent& event : screen.TakeEvents()) {
    if (event.kind == ScreenEvent::Kind::kRowLeft) lines.push_back(event.row);
    bells += event.kind == ScreenEvent::Kind::kBell;
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"first", "SECOND"}));
  EXPECT_EQ(bells, 1);
}

}  // namespace
}  // namespace console
