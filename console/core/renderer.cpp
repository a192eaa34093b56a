// The diffing renderer: from the screen model to terminal bytes.
#include "console/core/renderer.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "console/core/cell_look.h"
#include "console/core/cp437.h"
#include "console/core/escape_sequences.h"
#include "console/core/render_cost.h"
#include "console/core/row_shift.h"

namespace console {

namespace {

// What the terminal shows outside the model (right of its 80 columns, below
// its 25 rows): black blanks, as the cleared screen, so that the whole
// window is one colour.
constexpr Cell kOutside{' ', kTextModeAttribute};

// Appends ';' and an SGR parameter.
void AppendParameter(std::string& parameters, int parameter) {
  parameters += ';';
  parameters += std::to_string(parameter);
}

void AppendForeground(std::string& parameters, int colour) {
  if (colour == kDefaultColour) {
    AppendParameter(parameters, escape::kSgrDefaultForeground);
  } else {
    const int base = colour < 8 ? escape::kSgrForeground : escape::kSgrBrightForeground;
    AppendParameter(parameters, base + AnsiColour(colour % 8));
  }
}

void AppendBackground(std::string& parameters, int colour) {
  AppendParameter(parameters, colour == kDefaultColour
                                  ? escape::kSgrDefaultBackground
                                  : escape::kSgrBackground + AnsiColour(colour));
}

}  // namespace

int AnsiColour(int pcColour) {
  return ((pcColour & 1) << 2) | (pcColour & 2) | ((pcColour & 4) >> 2);
}

std::string AttributeSequence(const Attribute& attribute) {
  std::string parameters = std::to_string(escape::kSgrReset);
  if (attribute.foreground != kDefaultColour) AppendForeground(parameters, attribute.foreground);
  if (attribute.background != kDefaultColour) AppendBackground(parameters, attribute.background);
  if (attribute.blink) AppendParameter(parameters, escape::kSgrBlink);
  return escape::GraphicRendition(parameters);
}

std::string AttributeChange(const Attribute& from, const Attribute& to) {
  if (from == to) return {};
  if (to == Attribute{}) return std::string(escape::kDefaultRendition);
  std::string parameters;
  if (from.foreground != to.foreground) AppendForeground(parameters, to.foreground);
  if (from.background != to.background) AppendBackground(parameters, to.background);
  if (from.blink != to.blink) {
    AppendParameter(parameters, to.blink ? escape::kSgrBlink : escape::kSgrBlinkOff);
  }
  parameters.erase(0, 1);  // the leading separator
  return escape::GraphicRendition(parameters);
}

std::string CursorShapeSequence(const CursorShape& shape) {
  const int lines = shape.end - shape.start + 1;
  return std::string(lines >= 4 ? escape::kSteadyBlock : escape::kSteadyUnderline);
}

void AppendStreamText(std::string& out, std::string_view codes, CharacterSet set) {
  for (char c : codes) {
    const auto code = static_cast<std::uint8_t>(c);
    if (c == escape::kBell || c == escape::kBackSpace || c == escape::kLineFeed ||
        c == escape::kCarriageReturn) {
      out += c;
    } else {
      out += Cp437Glyph(code, set);
    }
  }
}

Cell ScreenRenderer::Wanted(const ScreenModel& model, int column, int row) const {
  if (column > DrawnColumns()) return kOutside;
  return model.At(column + columnOffset_, row + rowOffset_);
}

Cell ScreenRenderer::Fill(const Attribute& pen) const {
  if (capabilities_.backgroundColourErase || pen.background == kDefaultColour) {
    return Cell{' ', pen};
  }
  return kUnknownCell;
}

void ScreenRenderer::Reset(std::string& out, const ScreenModel& model) {
  // Start from a known terminal: whole-screen region, every cell blank. With
  // background colour erase the clear takes the colours that most cells
  // want (the foreground too: some terminals draw the cursor in it); without
  // it, the terminal's own colours.
  Attribute clear{};
  if (capabilities_.backgroundColourErase) {
    std::map<std::tuple<int, int, bool>, int> counts;
    int most = 0;
    for (int row = 1; row <= rows_; ++row) {
      for (int column = 1; column <= columns_; ++column) {
        const Attribute attribute = Wanted(model, column, row).attribute;
        const int count = ++counts[{attribute.foreground, attribute.background, attribute.blink}];
        if (count > most) {
          most = count;
          clear = attribute;
        }
      }
    }
  }
  out += escape::kWholeScreenRegion;
  out += AttributeSequence(clear);
  out += escape::kHomeAndClear;
  shown_.Reset(columns_, rows_, Cell{' ', clear});
  pen_ = clear;
  regionTop_ = regionBottom_ = 0;
  cursorColumn_ = cursorRow_ = 1;
  // Below the model's 25 rows the terminal shows black blanks: erased in
  // black where the terminal erases with the current background, else
  // written. Nothing draws there afterwards.
  if (terminalRows_ > kScreenRows && clear.background != kOutside.attribute.background) {
    MoveTo(out, 1, kScreenRows + 1);
    SetPen(out, kOutside.attribute);
    if (capabilities_.backgroundColourErase) {
      out += escape::kEraseBelow;
    } else {
      for (int row = kScreenRows + 1; row <= terminalRows_; ++row) {
        MoveTo(out, 1, row);
        out.append(static_cast<std::size_t>(columns_), ' ');
        cursorColumn_ = 0;  // waiting to wrap after the last column
      }
    }
  }
  shapeSent_ = false;
  valid_ = true;
}

void ScreenRenderer::MoveTo(std::string& out, int column, int row) {
  if (column == cursorColumn_ && row == cursorRow_) return;
  std::string move = escape::CursorPosition(row, column);
  const auto consider = [&move](std::string other) {
    if (other.size() < move.size()) move = std::move(other);
  };
  if (row == cursorRow_ && cursorColumn_ == 0) {
    // Waiting to wrap after the row's last column: only a carriage return
    // is certain to stay on the row (and ends the wait) on every terminal.
    consider(std::string(1, escape::kCarriageReturn) +
             (column == 1 ? std::string()
                          : escape::ControlSequence(column - 1, escape::kCursorForward)));
  } else if (row == cursorRow_) {
    consider(escape::ControlSequence(column, escape::kCursorColumn));
    if (column == 1) consider(std::string(1, escape::kCarriageReturn));
    if (column < cursorColumn_) {
      consider(column == cursorColumn_ - 1
                   ? std::string(1, escape::kBackSpace)
                   : escape::ControlSequence(cursorColumn_ - column, escape::kCursorBackward));
    } else {
      consider(escape::ControlSequence(column - cursorColumn_, escape::kCursorForward));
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

// The scroll region in the terminal's rows.
void ScreenRenderer::SetRegion(std::string& out, int top, int bottom) {
  if (top == 1 && bottom == terminalRows_) top = bottom = 0;  // the whole screen
  if (top == regionTop_ && bottom == regionBottom_) return;
  out += top == 0 ? std::string(escape::kWholeScreenRegion) : escape::ScrollRegion(top, bottom);
  regionTop_ = top;
  regionBottom_ = bottom;
  cursorColumn_ = cursorRow_ = 0;  // DECSTBM homes the cursor
}

// Scrolls the terminal's rows top to bottom (the scroll region set) up by
// one: the new bottom row comes in blank, as the current colours make it.
// Any column of the bottom row will do, one waiting to wrap too.
void ScreenRenderer::LineFeedAtBottom(std::string& out, int top, int bottom) {
  if (cursorRow_ != bottom) MoveTo(out, 1, bottom);
  out += escape::kLineFeed;
  shown_.ScrollUp(top, bottom, Fill(pen_));
}

void ScreenRenderer::Scroll(std::string& out, const ScreenEvent& event) {
  const Window& window = event.window;
  if (window.left != 1 || window.right != kScreenColumns) return;  // the cell diff redraws
  // The part of the window that the terminal shows scrolls as the window
  // does; a scroll region needs two rows at least (a terminal ignores a
  // smaller one).
  const int top = std::max(window.top - rowOffset_, 1);
  const int bottom = std::min(window.bottom - rowOffset_, rows_);
  if (bottom - top < 1) return;
  SetRegion(out, top, bottom);
  // With background colour erase the new row comes in the colours of the
  // model's new row; without it, its blanks are written anyway.
  if (capabilities_.backgroundColourErase) SetPen(out, event.fill);
  LineFeedAtBottom(out, top, bottom);
}

// Shifts the rest of the row with ICH or DCH where the plan says so.
void ScreenRenderer::ShiftRow(std::string& out, const ScreenModel& model, int row) {
  wantedRow_.resize(static_cast<std::size_t>(columns_));
  for (int column = 1; column <= columns_; ++column) {
    wantedRow_[static_cast<std::size_t>(column - 1)] = Wanted(model, column, row);
  }
  // Terminals ignore ICH and DCH on a row outside the scroll region.
  const bool inRegion = regionTop_ == 0 || (row >= regionTop_ && row <= regionBottom_);
  const bool fillsWithBackground =
      capabilities_.backgroundColourErase && capabilities_.shiftsFillWithBackground;
  shown_.CopyRow(row, shownRow_);
  const RowShift plan = PlanRowShift(ShiftableRow{
      .shown = shownRow_,
      .wanted = wantedRow_,
      .drawn = DrawnColumns(),
      .cursorColumn =
          model.ScreenRow() - rowOffset_ == row ? model.ScreenColumn() - columnOffset_ : 0,
      .pen = pen_,
      .fillsWithBackground = fillsWithBackground,
      .editable = inRegion,
  });
  if (plan.way == RowShift::Way::kNone) return;
  MoveTo(out, plan.column, row);
  const auto insertBlanks = [&](int column, int count) {
    out += escape::ControlSequence(count, escape::kInsertCharacters);
    shown_.Insert(row, column, count, ShiftFill(pen_, fillsWithBackground));
  };
  const auto deleteCells = [&](int column, int count, const Attribute& pen) {
    SetPen(out, pen);
    out += escape::ControlSequence(count, escape::kDeleteCharacters);
    shown_.Delete(row, column, count, ShiftFill(pen_, fillsWithBackground));
  };
  switch (plan.way) {
    case RowShift::Way::kInsert:
      insertBlanks(plan.column, plan.count);
      break;
    case RowShift::Way::kDelete:
      deleteCells(plan.column, plan.count, plan.pen);
      break;
    case RowShift::Way::kDeleteKeepingEnd:
      deleteCells(plan.column, plan.count, plan.pen);
      MoveTo(out, columns_ + 1 - 2 * plan.count, row);
      insertBlanks(columns_ + 1 - 2 * plan.count, plan.count);
      break;
    case RowShift::Way::kNone:
      break;
  }
}

int ScreenRenderer::ErasableTail(const ScreenModel& model, int row) const {
  const Attribute blank = Wanted(model, columns_, row).attribute;
  if (!IsBlank(Wanted(model, columns_, row).code) || !LooksAlike(Cell{' ', blank}, Fill(blank))) {
    return 0;
  }
  int eraseFrom = 0;
  int toDraw = 0;
  for (int column = columns_; column >= 1; --column) {
    const Cell wanted = Wanted(model, column, row);
    if (!IsBlank(wanted.code) || wanted.attribute.background != blank.background) break;
    if (LooksAlike(wanted, shown_.At(column, row))) {
      continue;
    }
    eraseFrom = column;
    ++toDraw;
  }
  return toDraw >= render_cost::kFewestErased ? eraseFrom : 0;
}

void ScreenRenderer::DrawRow(std::string& out, const ScreenModel& model, int row) {
  const int drawn = DrawnColumns();
  int first = 0;
  int last = 0;
  const auto findChanges = [&] {
    first = last = 0;
    for (int column = 1; column <= drawn; ++column) {
      if (LooksAlike(Wanted(model, column, row), shown_.At(column, row))) continue;
      if (first == 0) first = column;
      last = column;
    }
  };
  findChanges();
  if (first != 0) {
    ShiftRow(out, model, row);
    findChanges();  // a shift moves cells beyond the changes it was chosen for
  }
  const auto draw = [&](int from, int to) {
    for (int column = from; column <= to; ++column) {
      const Cell cell = Wanted(model, column, row);
      if (LooksAlike(cell, shown_.At(column, row))) continue;
      // A short gap of cells already right in the current colours is cheaper
      // to write again than to jump: fewer bytes than the shortest move.
      if (cursorRow_ == row && cursorColumn_ != 0 && cursorColumn_ < column &&
          column - cursorColumn_ <= render_cost::kLongestRewrittenGap) {
        std::string gap;
        bool rewritable = true;
        for (int between = cursorColumn_; between < column && rewritable; ++between) {
          const Cell same = Wanted(model, between, row);
          rewritable = LooksAlike(same, Cell{same.code, pen_});
          gap += Cp437Glyph(same.code, characterSet_);
        }
        if (rewritable && gap.size() < static_cast<std::size_t>(render_cost::kShortestMove)) {
          out += gap;
          for (int between = cursorColumn_; between < column; ++between) {
            shown_.Set(between, row, Cell{Wanted(model, between, row).code, pen_});
          }
          cursorColumn_ = column;
        }
      }
      MoveTo(out, column, row);
      // A blank needs only its background: the current foreground and
      // blink may stay.
      const bool keepPen = IsBlank(cell.code) && pen_.background == cell.attribute.background;
      if (!keepPen) SetPen(out, cell.attribute);
      out += Cp437Glyph(cell.code, characterSet_);
      shown_.Set(column, row, Cell{cell.code, pen_});
      // After the last column the terminal's cursor waits to wrap (column 0
      // of the row); it is placed explicitly before the next cell.
      if (column == columns_) {
        cursorColumn_ = 0;
      } else {
        ++cursorColumn_;
      }
    }
  };
  // Where the row ends in blanks of one background to the terminal's last
  // column (outside the model too) and some of them are to be drawn, an
  // erase to the end of the row makes them, on a terminal that erases in
  // that background: cheaper than writing them from a few cells on.
  const int eraseFrom = ErasableTail(model, row);
  if (eraseFrom != 0) {
    if (first != 0 && first < eraseFrom) draw(first, eraseFrom - 1);
    MoveTo(out, eraseFrom, row);
    const Attribute blank = Wanted(model, eraseFrom, row).attribute;
    if (pen_.background != blank.background) SetPen(out, blank);
    out += escape::kEraseRowEnd;
    shown_.FillToEnd(row, eraseFrom, Fill(pen_));
  } else if (first != 0) {
    // A row drawn to its last column with the cursor in it: from the
    // cursor's column to the end, then a carriage return and the start, so
    // that the drawing ends where the cursor stands.
    const int cursorColumn =
        model.ScreenRow() - rowOffset_ == row ? model.ScreenColumn() - columnOffset_ : 0;
    if (first == 1 && last == columns_ && cursorColumn > first && cursorColumn <= last) {
      draw(cursorColumn, last);
      draw(first, cursorColumn - 1);
    } else {
      draw(first, last);
    }
  }
  // Right of the model's 80 columns the terminal shows black blanks,
  // whatever a shift or a scroll brought there: erased in black where the
  // terminal erases with the current background, else written.
  if (drawn < columns_) {
    const int wrong = shown_.FirstUnlike(row, drawn + 1, kOutside);
    if (wrong == 0) return;
    if (capabilities_.backgroundColourErase) {
      MoveTo(out, wrong, row);
      if (pen_.background != kOutside.attribute.background) SetPen(out, kOutside.attribute);
      out += escape::kEraseRowEnd;
      shown_.FillToEnd(row, wrong, Cell{' ', pen_});
    } else {
      draw(drawn + 1, columns_);
    }
  }
}

std::string ScreenRenderer::Render(const ScreenModel& model, const std::vector<ScreenEvent>& events,
                                   TerminalSize size) {
  std::string out;
  if (!valid_) out += keypadEnter_;
  const int columns = std::clamp(size.columns, 1, kFarthestDrawn);
  const int terminalRows = std::clamp(size.rows, 1, kFarthestDrawn);
  const int rows = std::min(terminalRows, kScreenRows);
  const bool sameSize = columns_ == columns && rows_ == rows && terminalRows_ == terminalRows;
  columns_ = columns;
  rows_ = rows;
  terminalRows_ = terminalRows;
  // The part of the model that holds the cursor.
  const int columnOffset = std::max(model.ScreenColumn() - columns_, 0);
  const int rowOffset = std::max(model.ScreenRow() - rows_, 0);
  const int rowsUp = rowOffset - rowOffset_;
  const bool redraw =
      !valid_ || !sameSize || columnOffset != columnOffset_ || rowsUp < 0 || rowsUp >= rows_;
  columnOffset_ = columnOffset;
  rowOffset_ = rowOffset;
  if (redraw) {
    Reset(out, model);
  } else if (rowsUp > 0) {
    // The cursor went below the rows shown: the whole screen moves up.
    SetRegion(out, 1, rows_);
    if (capabilities_.backgroundColourErase) SetPen(out, model.At(1, rowOffset_ + rows_).attribute);
    for (int step = 0; step < rowsUp; ++step) LineFeedAtBottom(out, 1, rows_);
  }
  int bells = 0;
  for (const ScreenEvent& event : events) {
    if (event.kind == ScreenEvent::Kind::kBell) ++bells;
    if (event.kind == ScreenEvent::Kind::kScroll && !redraw) Scroll(out, event);
  }
  for (int row = 1; row <= rows_; ++row) DrawRow(out, model, row);

  // In screen mode the model's shape is shown throughout.
  if (capabilities_.cursorShapes && (!shapeSent_ || model.GetCursorShape() != shape_)) {
    out += CursorShapeSequence(model.GetCursorShape());
    shape_ = model.GetCursorShape();
    shapeSent_ = shapeShown_ = true;
  }
  MoveTo(out, model.ScreenColumn() - columnOffset_, model.ScreenRow() - rowOffset_);
  out.append(static_cast<std::size_t>(bells), escape::kBell);
  return out;
}

std::string ScreenRenderer::FinishSequence(const ScreenModel& model, TerminalSize size) const {
  std::string out = keypadLeave_;
  if (regionTop_ != 0) out += escape::kWholeScreenRegion;
  // The fresh row: the one below the lowest row with something on it, or
  // the cursor's row if that is lower (it is then still empty). Blanks on
  // the cleared screen's black or in the terminal's own colours are
  // nothing; blanks of any other colour are something.
  const auto empty = [](const Cell& cell) {
    return IsBlank(cell.code) && (cell.attribute.background == kTextModeAttribute.background ||
                                  cell.attribute.background == kDefaultColour);
  };
  int freshRow = 1;
  for (int row = kScreenRows; row >= 1 && freshRow == 1; --row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      if (!empty(model.At(column, row))) {
        freshRow = row + 1;
        break;
      }
    }
  }
  freshRow = std::max(freshRow, model.ScreenRow()) - rowOffset_;
  // The default colours first: the erase, and a scroll of the terminal,
  // fill with them.
  out += AttributeSequence(Attribute{});
  const int rows = std::max(size.rows, 1);
  if (freshRow <= rows) {
    out += escape::CursorPosition(freshRow, 1);
  } else {
    // Below the terminal's last row: a line feed there scrolls it up.
    out += escape::CursorPosition(rows, 1);
    out += escape::kCarriageReturn;
    out += escape::kLineFeed;
  }
  out += escape::kEraseBelow;
  out += escape::kShowCursor;
  if (shapeShown_) out += cursorRestore_;
  return out;
}

std::string ScreenRenderer::LeaveModes() {
  std::string out = keypadLeave_;
  if (shapeShown_) out += cursorRestore_;
  out += escape::kDefaultRendition;
  if (regionTop_ != 0) {
    out += escape::kSaveCursor;
    out += escape::kWholeScreenRegion;
    out += escape::kRestoreCursor;
  }
  shapeShown_ = false;
  valid_ = false;
  regionTop_ = regionBottom_ = 0;
  pen_ = Attribute{};
  cursorColumn_ = cursorRow_ = 0;
  return out;
}

std::string ScreenRenderer::Finish(const ScreenModel& model, TerminalSize size) {
  std::string out = FinishSequence(model, size);
  shapeShown_ = false;
  // The terminal is the shell's from now on: the next Render draws it all.
  valid_ = false;
  regionTop_ = regionBottom_ = 0;
  pen_ = Attribute{};
  cursorColumn_ = cursorRow_ = 0;
  return out;
}

}  // namespace console
