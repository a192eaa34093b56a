// The diffing renderer: from the screen model to terminal bytes.
#include "console/renderer.h"

#include <algorithm>

#include "console/cp437.h"

namespace console {

int AnsiColour(int pcColour) {
  return ((pcColour & 1) << 2) | (pcColour & 2) | ((pcColour & 4) >> 2);
}

std::string AttributeSequence(const Attribute& attribute) {
  std::string sequence = "\x1b[0";
  if (attribute.foreground != kDefaultColour) {
    const int colour = attribute.foreground;
    sequence += colour < 8 ? ";3" : ";9";
    sequence += std::to_string(AnsiColour(colour % 8));
  }
  if (attribute.background != kDefaultColour) {
    sequence += ";4" + std::to_string(AnsiColour(attribute.background));
  }
  if (attribute.blink) sequence += ";5";
  sequence += 'm';
  return sequence;
}

std::string CursorShapeSequence(const CursorShape& shape) {
  const int lines = shape.end - shape.start + 1;
  return lines >= 4 ? "\x1b[2 q" : "\x1b[4 q";
}

void AppendStreamText(std::string& out, std::string_view codes) {
  for (char c : codes) {
    const auto code = static_cast<std::uint8_t>(c);
    if (code == 7 || code == 8 || code == 10 || code == 13) {
      out += c;
    } else {
      out += Cp437Glyph(code);
    }
  }
}

void ScreenRenderer::MoveTo(std::string& out, int column, int row) {
  if (column == cursorColumn_ && row == cursorRow_) return;
  out += "\x1b[" + std::to_string(row) + ';' + std::to_string(column) + 'H';
  cursorColumn_ = column;
  cursorRow_ = row;
}

void ScreenRenderer::SetPen(std::string& out, const Attribute& attribute) {
  if (attribute == pen_) return;
  out += AttributeSequence(attribute);
  pen_ = attribute;
}

void ScreenRenderer::ScrollRegion(std::string& out, const Window& window) {
  if (window.top == regionTop_ && window.bottom == regionBottom_) return;
  out += "\x1b[" + std::to_string(window.top) + ';' + std::to_string(window.bottom) + 'r';
  regionTop_ = window.top;
  regionBottom_ = window.bottom;
  cursorColumn_ = cursorRow_ = 0;  // DECSTBM homes the cursor
}

std::string ScreenRenderer::Render(const ScreenModel& model, const std::vector<ScreenEvent>& events,
                                   TerminalSize size) {
  std::string out;
  int bells = 0;
  if (!valid_) {
    // Start from a known terminal: whole-screen region, default colours,
    // every cell blank. The loop below then draws what the model holds.
    out += "\x1b[r\x1b[0m\x1b[H\x1b[2J";
    for (auto& row : front_) row.fill(Cell{});
    pen_ = Attribute{};
    regionTop_ = regionBottom_ = 0;
    cursorColumn_ = cursorRow_ = 1;
    shapeSent_ = false;
    valid_ = true;
    for (const ScreenEvent& event : events) bells += event.kind == ScreenEvent::Kind::kBell;
  } else {
    for (const ScreenEvent& event : events) {
      if (event.kind == ScreenEvent::Kind::kBell) ++bells;
      if (event.kind != ScreenEvent::Kind::kScroll) continue;
      const Window& window = event.window;
      const bool fullWidth = window.left == 1 && window.right == kScreenColumns;
      if (!fullWidth || size.columns < kScreenColumns || window.bottom > size.rows) {
        continue;  // the cell diff below redraws the moved rows
      }
      // The terminal scrolls the rows itself. The new bottom row comes in
      // blank in the default colours, which the diff then corrects.
      ScrollRegion(out, window);
      SetPen(out, Attribute{});
      MoveTo(out, 1, window.bottom);
      out += '\n';
      std::move(front_.begin() + window.top, front_.begin() + window.bottom,
                front_.begin() + window.top - 1);
      front_[window.bottom - 1].fill(Cell{});
    }
  }

  const int rows = std::min(size.rows, kScreenRows);
  const int columns = std::min(size.columns, kScreenColumns);
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      const Cell& cell = model.At(column, row);
      Cell& shown = front_[row - 1][column - 1];
      if (cell == shown) continue;
      MoveTo(out, column, row);
      SetPen(out, cell.attribute);
      out += Cp437Glyph(cell.code);
      shown = cell;
      // After the last column the terminal's cursor waits to wrap; place it
      // explicitly before the next cell.
      if (column == size.columns) {
        cursorColumn_ = cursorRow_ = 0;
      } else {
        ++cursorColumn_;
      }
    }
  }

  if (model.CursorShapeSet() && (!shapeSent_ || model.GetCursorShape() != shape_)) {
    out += CursorShapeSequence(model.GetCursorShape());
    shape_ = model.GetCursorShape();
    shapeSent_ = true;
  }
  MoveTo(out, std::min(model.ScreenColumn(), std::max(size.columns, 1)),
         std::min(model.ScreenRow(), std::max(size.rows, 1)));
  out.append(static_cast<std::size_t>(bells), '\a');
  return out;
}

std::string ScreenRenderer::Finish(const ScreenModel& model, TerminalSize size) {
  std::string out;
  if (regionTop_ != 0) {
    out += "\x1b[r";
    regionTop_ = regionBottom_ = 0;
  }
  // The fresh row: the one below the lowest row with something visible on
  // it, or the cursor's row if that is lower (it is then still empty).
  int freshRow = 1;
  for (int row = kScreenRows; row >= 1; --row) {
    bool blank = true;
    for (int column = 1; column <= kScreenColumns && blank; ++column) {
      const Cell& cell = model.At(column, row);
      blank = (cell.code == ' ' || cell.code == 0) && cell.attribute.background == kDefaultColour;
    }
    if (!blank) {
      freshRow = row + 1;
      break;
    }
  }
  freshRow = std::max(freshRow, model.ScreenRow());
  out += AttributeSequence(Attribute{});
  const int rows = std::max(size.rows, 1);
  if (freshRow <= rows) {
    out += "\x1b[" + std::to_string(freshRow) + ";1H";
  } else {
    // Below the terminal's last row: a line feed there scrolls it up.
    out += "\x1b[" + std::to_string(rows) + ";1H\r\n";
  }
  out += kExitSequence;
  cursorColumn_ = cursorRow_ = 0;
  return out;
}

}  // namespace console
