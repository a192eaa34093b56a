// The diffing renderer: from the screen model to terminal bytes.
#include "console/renderer.h"

#include <algorithm>

#include "console/cp437.h"

namespace console {

namespace {

// The most characters one ICH or DCH may move a row by.
constexpr int kLongestShift = 8;

std::string Csi(int number, char final) {
  return "\x1b[" + (number == 1 ? std::string() : std::to_string(number)) + final;
}

bool IsBlank(std::uint8_t code) { return code == ' ' || code == 0; }

// Two cells look the same: the same glyph, background and, unless it is a
// blank, foreground and blink.
bool LooksAlike(const Cell& a, const Cell& b) {
  if (a.attribute.background != b.attribute.background) return false;
  if (IsBlank(a.code) && IsBlank(b.code)) return true;
  return a.code == b.code && a.attribute.foreground == b.attribute.foreground &&
         a.attribute.blink == b.attribute.blink;
}

void AppendForeground(std::string& parameters, int colour) {
  if (colour == kDefaultColour) {
    parameters += ";39";
  } else {
    parameters += (colour < 8 ? ";3" : ";9") + std::to_string(AnsiColour(colour % 8));
  }
}

void AppendBackground(std::string& parameters, int colour) {
  parameters += colour == kDefaultColour ? ";49" : ";4" + std::to_string(AnsiColour(colour));
}

}  // namespace

int AnsiColour(int pcColour) {
  return ((pcColour & 1) << 2) | (pcColour & 2) | ((pcColour & 4) >> 2);
}

std::string AttributeSequence(const Attribute& attribute) {
  std::string parameters = "0";
  if (attribute.foreground != kDefaultColour) AppendForeground(parameters, attribute.foreground);
  if (attribute.background != kDefaultColour) AppendBackground(parameters, attribute.background);
  if (attribute.blink) parameters += ";5";
  return "\x1b[" + parameters + 'm';
}

std::string AttributeChange(const Attribute& from, const Attribute& to) {
  if (from == to) return {};
  if (to == Attribute{}) return "\x1b[0m";
  std::string parameters;
  if (from.foreground != to.foreground) AppendForeground(parameters, to.foreground);
  if (from.background != to.background) AppendBackground(parameters, to.background);
  if (from.blink != to.blink) parameters += to.blink ? ";5" : ";25";
  parameters.erase(0, 1);  // the leading separator
  return "\x1b[" + parameters + 'm';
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

void ScreenRenderer::Reset(std::string& out, TerminalSize size) {
  // Start from a known terminal: whole-screen region, default colours,
  // every cell blank.
  out += "\x1b[r\x1b[0m\x1b[H\x1b[2J";
  columns_ = std::max(size.columns, 1);
  rows_ = std::clamp(size.rows, 1, kScreenRows);
  front_.assign(static_cast<std::size_t>(columns_ * rows_), Cell{});
  pen_ = Attribute{};
  regionTop_ = regionBottom_ = 0;
  cursorColumn_ = cursorRow_ = 1;
  shapeSent_ = false;
  valid_ = true;
}

void ScreenRenderer::MoveTo(std::string& out, int column, int row) {
  if (column == cursorColumn_ && row == cursorRow_) return;
  std::string move = "\x1b[" + std::to_string(row) + ';' + std::to_string(column) + 'H';
  if (row == cursorRow_ && cursorColumn_ != 0) {
    const auto consider = [&move](std::string other) {
      if (other.size() < move.size()) move = std::move(other);
    };
    consider(Csi(column, 'G'));
    if (column == 1) consider("\r");
    if (column < cursorColumn_) {
      consider(column == cursorColumn_ - 1 ? std::string("\b") : Csi(cursorColumn_ - column, 'D'));
    } else {
      consider(Csi(column - cursorColumn_, 'C'));
    }
  }
  out += move;
  cursorColumn_ = column;
  cursorRow_ = row;
}

void ScreenRenderer::SetPen(std::string& out, const Attribute& attribute) {
  out += AttributeChange(pen_, attribute);
  pen_ = attribute;
}

void ScreenRenderer::ScrollRegion(std::string& out, const Window& window) {
  if (window.top == regionTop_ && window.bottom == regionBottom_) return;
  out += "\x1b[" + std::to_string(window.top) + ';' + std::to_string(window.bottom) + 'r';
  regionTop_ = window.top;
  regionBottom_ = window.bottom;
  cursorColumn_ = cursorRow_ = 0;  // DECSTBM homes the cursor
}

void ScreenRenderer::Scroll(std::string& out, const ScreenEvent& event) {
  const Window& window = event.window;
  // A scroll region needs two rows at least; a terminal ignores a smaller one.
  if (window.left != 1 || window.right != kScreenColumns || window.bottom > rows_ ||
      window.bottom == window.top) {
    return;  // the cell diff redraws the moved rows
  }
  // The terminal scrolls the rows itself; the new bottom row comes in blank
  // in the current colours, those of the model's new row.
  ScrollRegion(out, window);
  SetPen(out, event.fill);
  MoveTo(out, cursorRow_ == window.bottom ? cursorColumn_ : 1, window.bottom);
  out += '\n';
  std::move(ShownRow(window.top + 1), ShownRow(window.bottom + 1), ShownRow(window.top));
  std::fill(ShownRow(window.bottom), ShownRow(window.bottom + 1), Cell{' ', event.fill});
}

// Where the row's text has moved sideways (a character inserted or deleted
// in the middle of a line), shifts the rest of the row with ICH or DCH
// instead of drawing it again, when that is cheaper.
void ScreenRenderer::ShiftRow(std::string& out, const ScreenModel& model, int row, int first,
                              int last) {
  const int drawn = std::min(columns_, kScreenColumns);
  // About what drawing the row costs once a shift is made: from the first
  // change to the end of the row (a shift moves cells right of the last
  // change too), a cursor move for every run of cells to draw and a byte a
  // cell, and a move back to the cursor's place if the last run ends
  // elsewhere.
  constexpr int kMoveCost = 4;
  const int cursorColumn = model.ScreenRow() == row ? model.ScreenColumn() : 0;
  const auto mismatches = [&](auto shownAt) {
    int cost = 0;
    int runEnd = 0;
    for (int column = first; column <= drawn; ++column) {
      if (LooksAlike(model.At(column, row), shownAt(column))) continue;
      cost += column == runEnd + 1 ? 1 : kMoveCost + 1;
      runEnd = column;
    }
    if (cursorColumn != 0 && runEnd != 0 && runEnd + 1 != cursorColumn) cost += kMoveCost;
    return cost;
  };
  const int before = mismatches([&](int column) { return Shown(column, row); });
  // A DCH fills the right margin with the current colours: those the model
  // has there, or the default ones right of the model's 80 columns.
  const Attribute fill =
      columns_ <= kScreenColumns ? model.At(columns_, row).attribute : Attribute{};
  // The third way: delete, then insert as many blanks just left of the last
  // ones, so that the right end of the row keeps what it had (a row whose
  // last column differs from the text area in colour, as an edited row of
  // the window's first rows does).
  enum class Way { kNone, kInsert, kDelete, kDeleteKeepingEnd };
  int best = before;
  Way bestWay = Way::kNone;
  int bestShift = 0;
  const auto consider = [&](int cost, Way way, int shift) {
    if (cost < best) {
      best = cost;
      bestWay = way;
      bestShift = shift;
    }
  };
  for (int shift = 1; shift <= std::min(kLongestShift, last - first); ++shift) {
    consider(3 + mismatches([&](int column) {
               return column < first + shift ? Cell{' ', pen_} : Shown(column - shift, row);
             }),
             Way::kInsert, shift);
    consider(3 + static_cast<int>(AttributeChange(pen_, fill).size()) + mismatches([&](int column) {
               return column + shift <= columns_ ? Shown(column + shift, row) : Cell{' ', fill};
             }),
             Way::kDelete, shift);
    const int keptFrom = columns_ + 1 - shift;  // the first column that keeps its cell
    if (keptFrom - shift > first) {
      consider(3 + 4 + 3 + mismatches([&](int column) {
                 if (column >= keptFrom) return Shown(column, row);
                 if (column >= keptFrom - shift) return Cell{' ', pen_};
                 return Shown(column + shift, row);
               }),
               Way::kDeleteKeepingEnd, shift);
    }
  }
  if (bestWay == Way::kNone) return;

  MoveTo(out, first, row);
  const auto at = [&](int column) { return ShownRow(row, column); };
  const auto insertBlanks = [&](int column, int count) {
    out += Csi(count, '@');
    std::move_backward(at(column), at(columns_ + 1 - count), at(columns_ + 1));
    std::fill(at(column), at(column + count), Cell{' ', pen_});
  };
  const auto deleteCells = [&](int column, int count, const Attribute& margin) {
    SetPen(out, margin);
    out += Csi(count, 'P');
    std::move(at(column + count), at(columns_ + 1), at(column));
    std::fill(at(columns_ + 1 - count), at(columns_ + 1), Cell{' ', margin});
  };
  switch (bestWay) {
    case Way::kInsert:
      insertBlanks(first, bestShift);
      break;
    case Way::kDelete:
      deleteCells(first, bestShift, fill);
      break;
    case Way::kDeleteKeepingEnd:
      deleteCells(first, bestShift, pen_);
      MoveTo(out, columns_ + 1 - 2 * bestShift, row);
      insertBlanks(columns_ + 1 - 2 * bestShift, bestShift);
      break;
    case Way::kNone:
      break;
  }
}

void ScreenRenderer::DrawRow(std::string& out, const ScreenModel& model, int row) {
  const int drawn = std::min(columns_, kScreenColumns);
  int first = 0;
  int last = 0;
  const auto findChanges = [&] {
    first = last = 0;
    for (int column = 1; column <= drawn; ++column) {
      if (LooksAlike(model.At(column, row), Shown(column, row))) continue;
      if (first == 0) first = column;
      last = column;
    }
  };
  findChanges();
  // Terminals ignore ICH and DCH on a row outside the scroll region.
  const bool inRegion = regionTop_ == 0 || (row >= regionTop_ && row <= regionBottom_);
  if (first != 0 && last - first >= 2 && inRegion) {
    ShiftRow(out, model, row, first, last);
    findChanges();  // a shift moves cells beyond the changes it was chosen for
  }
  for (int column = first; first != 0 && column <= last; ++column) {
    const Cell& cell = model.At(column, row);
    Cell& shown = Shown(column, row);
    if (LooksAlike(cell, shown)) continue;
    // A short gap of cells already right in the current colours is cheaper
    // to write again than to jump.
    if (cursorRow_ == row && cursorColumn_ != 0 && cursorColumn_ < column &&
        column - cursorColumn_ <= 3) {
      std::string gap;
      bool rewritable = true;
      for (int between = cursorColumn_; between < column && rewritable; ++between) {
        const Cell& same = model.At(between, row);
        rewritable = LooksAlike(same, Cell{same.code, pen_});
        gap += Cp437Glyph(same.code);
      }
      if (rewritable && gap.size() < 3) {
        out += gap;
        cursorColumn_ = column;
      }
    }
    MoveTo(out, column, row);
    SetPen(out, cell.attribute);
    out += Cp437Glyph(cell.code);
    shown = cell;
    // After the last column the terminal's cursor waits to wrap; it is
    // placed explicitly before the next cell.
    if (column == columns_) {
      cursorColumn_ = cursorRow_ = 0;
    } else {
      ++cursorColumn_;
    }
  }
  // Right of the model's 80 columns the terminal stays blank, whatever a
  // shift or a scroll brought there.
  if (columns_ > kScreenColumns) {
    const auto begin = ShownRow(row);
    if (std::any_of(begin + kScreenColumns, begin + columns_,
                    [](const Cell& cell) { return !(cell == Cell{}); })) {
      MoveTo(out, kScreenColumns + 1, row);
      SetPen(out, Attribute{});
      out += "\x1b[K";
      std::fill(begin + kScreenColumns, begin + columns_, Cell{});
    }
  }
}

std::string ScreenRenderer::Render(const ScreenModel& model, const std::vector<ScreenEvent>& events,
                                   TerminalSize size) {
  std::string out;
  const bool sameSize =
      columns_ == std::max(size.columns, 1) && rows_ == std::clamp(size.rows, 1, kScreenRows);
  const bool redraw = !valid_ || !sameSize;
  if (redraw) Reset(out, size);
  int bells = 0;
  for (const ScreenEvent& event : events) {
    if (event.kind == ScreenEvent::Kind::kBell) ++bells;
    if (event.kind == ScreenEvent::Kind::kScroll && !redraw) Scroll(out, event);
  }
  for (int row = 1; row <= rows_; ++row) DrawRow(out, model, row);

  if (model.CursorShapeSet() && (!shapeSent_ || model.GetCursorShape() != shape_)) {
    out += CursorShapeSequence(model.GetCursorShape());
    shape_ = model.GetCursorShape();
    shapeSent_ = true;
  }
  MoveTo(out, std::min(model.ScreenColumn(), columns_), std::min(model.ScreenRow(), rows_));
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
      blank = IsBlank(cell.code) && cell.attribute.background == kDefaultColour;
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
