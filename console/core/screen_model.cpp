// The pure screen model: writing, wrapping and scrolling inside the window.
#include "console/core/screen_model.h"

namespace console {

// Applies character codes to a grid of cells through a cursor confined to a window. The cursor is
// kept in whole-screen coordinates counted from 1, and Write indexes the cells with it unchecked,
// relying on SetWindow and MoveCursor ignoring out-of-range requests. Line feeds and moves to
// another row call LeaveRow first, while row_ still names the finished row. Events gather in order
// until TakeEvents; Clear and SetRecording drop those pending.
void ScreenModel::Clear(const Attribute& blank) {
  for (auto& row : cells_) row.fill(Cell{' ', blank});
  window_ = Window{};
  column_ = 1;
  row_ = 1;
  attribute_ = Attribute{};
  events_.clear();
}

void ScreenModel::SetWindow(int left, int top, int right, int bottom) {
  if (left < 1 || left > right || right > kScreenColumns) return;
  if (top < 1 || top > bottom || bottom > kScreenRows) return;
  if (top != row_) LeaveRow();
  window_ = Window{left, top, right, bottom};
  column_ = left;
  row_ = top;
}

// Coordinates count from the window's corner: with the window's left at 10, column 3 puts column_
// at 12.
void ScreenModel::MoveCursor(int column, int row) {
  if (column < 1 || column > window_.right - window_.left + 1) return;
  if (row < 1 || row > window_.bottom - window_.top + 1) return;
  const int screenRow = window_.top + row - 1;
  if (screenRow != row_) LeaveRow();
  column_ = window_.left + column - 1;
  row_ = screenRow;
}

void ScreenModel::SetForeground(int colour) {
  const auto byte = static_cast<std::uint8_t>(colour);
  // Values from 16 up blink: 20 gives foreground 4, blinking.
  attribute_.foreground = static_cast<std::int8_t>(byte % 16);
  attribute_.blink = byte >= 16;
}

void ScreenModel::SetBackground(int colour) {
  attribute_.background = static_cast<std::int8_t>(static_cast<std::uint8_t>(colour) % 8);
}

void ScreenModel::Write(std::string_view codes) {
  for (char c : codes) Write(static_cast<std::uint8_t>(c));
}

void ScreenModel::Write(std::uint8_t code) {
  switch (code) {
    case 7:
      if (recording_) events_.push_back({ScreenEvent::Kind::kBell, {}, {}, {}});
      return;
    case 8:
      if (column_ > window_.left) --column_;
      return;
    case 13:
      column_ = window_.left;
      return;
    case 10:
      LineFeed();
      return;
    default:
      cells_[row_ - 1][column_ - 1] = Cell{code, attribute_};
      // The wrap comes right after the last column is written, so filling the window's bottom
      // right cell scrolls at once.
      if (++column_ > window_.right) {
        column_ = window_.left;
        LineFeed();
      }
  }
}

void ScreenModel::LineFeed() {
  LeaveRow();
  if (row_ < window_.bottom) {
    ++row_;
  } else {
    ScrollWindow();
  }
}

void ScreenModel::ScrollWindow() {
  // Going downwards, each row is copied up before it is overwritten; a window of one row is only
  // blanked.
  for (int row = window_.top; row < window_.bottom; ++row) {
    for (int column = window_.left; column <= window_.right; ++column) {
      cells_[row - 1][column - 1] = cells_[row][column - 1];
    }
  }
  for (int column = window_.left; column <= window_.right; ++column) {
    cells_[window_.bottom - 1][column - 1] = Cell{' ', attribute_};
  }
  if (recording_) events_.push_back({ScreenEvent::Kind::kScroll, window_, attribute_, {}});
}

void ScreenModel::LeaveRow() {
  if (!transcript_) return;
  events_.push_back({ScreenEvent::Kind::kRowLeft, {}, {}, TrimmedRowCodes(row_)});
}

std::string ScreenModel::RowCodes(int row) const {
  std::string codes;
  codes.reserve(kScreenColumns);
  for (const Cell& cell : cells_[row - 1]) codes.push_back(static_cast<char>(cell.code));
  return codes;
}

std::string_view WithoutTrailingBlanks(std::string_view codes) {
  // With nothing but blanks, npos + 1 wraps to 0 and the result is empty.
  return codes.substr(0, codes.find_last_not_of(' ') + 1);
}

std::string ScreenModel::TrimmedRowCodes(int row) const {
  // The view points into a temporary string, so it is copied before the statement ends.
  return std::string(WithoutTrailingBlanks(RowCodes(row)));
}

void ScreenModel::SetCursorShape(std::uint8_t start, std::uint8_t end) {
  // Bit 5 of start is dropped: 0x2D becomes 0x0D.
  shape_ = CursorShape{static_cast<std::uint8_t>(start & ~0x20), end};
}

void ScreenModel::SetRecording(bool recording, bool transcript) {
  recording_ = recording;
  transcript_ = recording && transcript;
  events_.clear();
}

std::vector<ScreenEvent> ScreenModel::TakeEvents() {
  std::vector<ScreenEvent> taken;
  taken.swap(events_);
  return taken;
}

}  // namespace console
