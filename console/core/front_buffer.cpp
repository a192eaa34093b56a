// The terminal's state as the renderer left it, and the bytes that change it.
#include "console/core/front_buffer.h"

#include "console/core/colours_and_glyphs.h"
#include "console/core/escape_sequences.h"

namespace console {

void FrontBuffer::Clear(int columns, int rows, int terminalHeight, const Attribute& colours) {
  cells.Reset(columns, rows, Cell{' ', colours});
  pen = colours;
  regionTop = regionBottom = 0;
  cursorColumn = cursorRow = 1;
  terminalRows = terminalHeight;
}

void FrontBuffer::Forget() {
  regionTop = regionBottom = 0;
  pen = Attribute{};
  cursorColumn = cursorRow = 0;
}

void FrontBuffer::MoveTo(std::string& out, int column, int row) {
  if (column == cursorColumn && row == cursorRow) return;
  std::string move = escape::CursorPosition(row, column);
  const auto consider = [&move](std::string other) {
    if (other.size() < move.size()) move = std::move(other);
  };
  if (row == cursorRow && cursorColumn == 0) {
    // Waiting to wrap after the row's last column: only a carriage return
    // is certain to stay on the row (and ends the wait) on every terminal.
    consider(std::string(1, escape::kCarriageReturn) +
             (column == 1 ? std::string()
                          : escape::ControlSequence(column - 1, escape::kCursorForward)));
  } else if (row == cursorRow) {
    consider(escape::ControlSequence(column, escape::kCursorColumn));
    if (column == 1) consider(std::string(1, escape::kCarriageReturn));
    if (column < cursorColumn) {
      consider(column == cursorColumn - 1
                   ? std::string(1, escape::kBackSpace)
                   : escape::ControlSequence(cursorColumn - column, escape::kCursorBackward));
    } else {
      consider(escape::ControlSequence(column - cursorColumn, escape::kCursorForward));
    }
  }
  out += move;
  cursorColumn = column;
  cursorRow = row;
}

void FrontBuffer::SetPen(std::string& out, const Attribute& attribute) {
  out += AttributeChange(pen, attribute);
  pen = attribute;
}

void FrontBuffer::SetRegion(std::string& out, int top, int bottom) {
  if (top == 1 && bottom == terminalRows) top = bottom = 0;  // the whole screen
  if (top == regionTop && bottom == regionBottom) return;
  out += top == 0 ? std::string(escape::kWholeScreenRegion) : escape::ScrollRegion(top, bottom);
  regionTop = top;
  regionBottom = bottom;
  cursorColumn = cursorRow = 0;  // DECSTBM homes the cursor
}

}  // namespace console
