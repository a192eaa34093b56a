// The 80x25 screen of the console as a pure model: cells of a code page 437
// code and an attribute, the window, the window-relative cursor, the current
// attribute and the cursor shape. Writing, wrapping and scrolling happen here
// exactly as on the PC console; the terminal is only brought up to date from
// the model afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/core/control_codes.h"

namespace console {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;

// A colour of -1 is the terminal's own default colour: the attribute found on
// the screen at start-up.
inline constexpr std::int8_t kDefaultColour = -1;

struct Attribute {
  std::int8_t foreground = kDefaultColour;  // PC colour 0..15, or default
  std::int8_t background = kDefaultColour;  // PC colour 0..7, or default
  bool blink = false;

  friend bool operator==(const Attribute&, const Attribute&) = default;
};

// What setting the PC's text mode clears the screen to: light grey on black.
inline constexpr Attribute kTextModeAttribute{7, 0, false};

struct Cell {
  std::uint8_t code = ' ';
  Attribute attribute;

  friend bool operator==(const Cell&, const Cell&) = default;
};

// A rectangle in 1-based screen coordinates.
struct Window {
  int left = 1;
  int top = 1;
  int right = kScreenColumns;
  int bottom = kScreenRows;

  friend bool operator==(const Window&, const Window&) = default;
};

// First and last scan line of the text cursor.
struct CursorShape {
  std::uint8_t start = 6;  // the PC's usual colour-text cursor
  std::uint8_t end = 7;

  friend bool operator==(const CursorShape&, const CursorShape&) = default;
};

// The line end that WriteLine writes.
using control::kLineEnd;

// Codes as far as they hold more than blanks: their trailing blanks cut.
std::string_view WithoutTrailingBlanks(std::string_view codes);

// Something that happened while writing, for whoever brings a terminal up to
// date: the window scrolled, the bell sounded, or the cursor left a row.
struct ScreenEvent {
  enum class Kind : std::uint8_t { kScroll, kBell, kRowLeft };
  Kind kind;
  Window window;    // kScroll: the window that scrolled up by one row
  Attribute fill;   // kScroll: the attribute of the blanks of the new row
  std::string row;  // kRowLeft: the codes of the row, trailing blanks cut
};

class ScreenModel {
 public:
  ScreenModel() = default;

  // Blanks every cell in the attribute given (the start-up one when left
  // out); the window becomes the whole screen, the current attribute the
  // start-up one, the cursor goes home.
  void Clear(const Attribute& blank = Attribute{});

  // Ignored unless 1 <= left <= right <= 80 and 1 <= top <= bottom <= 25;
  // otherwise the cursor goes to the new window's top-left cell.
  void SetWindow(int left, int top, int right, int bottom);
  const Window& GetWindow() const { return window_; }

  // Window-relative, 1-based; ignored when the cell lies outside the window.
  void MoveCursor(int column, int row);
  int CursorColumn() const { return column_ - window_.left + 1; }
  int CursorRow() const { return row_ - window_.top + 1; }
  int ScreenColumn() const { return column_; }
  int ScreenRow() const { return row_; }

  // 0..15 sets the foreground and clears blink; 16 and above set colour mod
  // 16 with blink. The colour is taken as a byte, as the PC routines take it.
  void SetForeground(int colour);
  // Only the low three bits count: 14 gives 6 (brown), 15 gives 7.
  void SetBackground(int colour);
  const Attribute& CurrentAttribute() const { return attribute_; }

  // Writes codes at the cursor: 7 rings, 8 backs up within the window, 13
  // returns to the window's left edge, 10 moves down or scrolls the window;
  // every other code is stored and the cursor advances, wrapping at the
  // window's right edge.
  void Write(std::string_view codes);
  void Write(std::uint8_t code);

  const Cell& At(int column, int row) const { return cells_[row - 1][column - 1]; }
  // The codes of a screen row, all 80 of them.
  std::string RowCodes(int row) const;
  // The codes of a screen row as far as it holds more than blanks: its
  // trailing blanks cut.
  std::string TrimmedRowCodes(int row) const;

  // Sets the shape with bit 5 of the first line cleared: that bit hides the
  // cursor, and every shape that is set must be a visible cursor.
  void SetCursorShape(std::uint8_t start, std::uint8_t end);
  const CursorShape& GetCursorShape() const { return shape_; }

  // Events are kept only while recording (screen mode); rows left only while
  // keeping a transcript (plain text without a terminal).
  void SetRecording(bool recording, bool transcript = false);
  std::vector<ScreenEvent> TakeEvents();

 private:
  void LineFeed();
  void ScrollWindow();
  void LeaveRow();

  std::array<std::array<Cell, kScreenColumns>, kScreenRows> cells_{};
  Window window_{};
  int column_ = 1;  // screen coordinates of the cursor
  int row_ = 1;
  Attribute attribute_{};
  CursorShape shape_{};
  bool recording_ = false;
  bool transcript_ = false;
  std::vector<ScreenEvent> events_;
};

}  // namespace console
