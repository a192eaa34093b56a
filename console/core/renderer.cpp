// The diffing renderer: from the screen model to terminal bytes.
#include "console/core/renderer.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "console/core/cell_look.h"
#include "console/core/colours_and_glyphs.h"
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

// The row below the lowest row with something on it, or the cursor's row if
// that is lower (it is then still empty), in the model's rows. Blanks on the
// cleared screen's black or in the terminal's own colours are nothing;
// blanks of any other colour are something.
int FreshRow(const ScreenModel& model) {
  const auto empty = [](const Cell& cell) {
    return IsBlank(cell.code) && (cell.attribute.background == kTextModeAttribute.background ||
                                  cell.attribute.background == kDefaultColour);
  };
  for (int row = kScreenRows; row >= 1; --row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      if (!empty(model.At(column, row))) return std::max(row + 1, model.ScreenRow());
    }
  }
  return model.ScreenRow();
}

int Bells(const std::vector<ScreenEvent>& events) {
  return static_cast<int>(std::count_if(events.begin(), events.end(), [](const ScreenEvent& event) {
    return event.kind == ScreenEvent::Kind::kBell;
  }));
}

}  // namespace

ScreenRenderer::View ScreenRenderer::ViewOf(const ScreenModel& model, TerminalSize size) {
  View view;
  view.columns = std::clamp(size.columns, 1, kFarthestDrawn);
  view.terminalRows = std::clamp(size.rows, 1, kFarthestDrawn);
  view.rows = std::min(view.terminalRows, kScreenRows);
  // The part of the model that holds the cursor.
  view.columnOffset = std::max(model.ScreenColumn() - view.columns, 0);
  view.rowOffset = std::max(model.ScreenRow() - view.rows, 0);
  return view;
}

Cell ScreenRenderer::Wanted(const ScreenModel& model, int column, int row) const {
  if (column > view_.DrawnColumns()) return kOutside;
  return model.At(column + view_.columnOffset, row + view_.rowOffset);
}

int ScreenRenderer::CursorColumnOn(const ScreenModel& model, int row) const {
  return model.ScreenRow() - view_.rowOffset == row ? model.ScreenColumn() - view_.columnOffset : 0;
}

Cell ScreenRenderer::Fill(const Attribute& pen) const {
  if (capabilities_.backgroundColourErase || pen.background == kDefaultColour) {
    return Cell{' ', pen};
  }
  return kUnknownCell;
}

std::string ScreenRenderer::Render(const ScreenModel& model, const std::vector<ScreenEvent>& events,
                                   TerminalSize size) {
  std::string out;
  if (!valid_) out += modes_.keypadEnter;
  const View view = ViewOf(model, size);
  const int rowsUp = view.rowOffset - view_.rowOffset;
  const bool redraw = !valid_ || !view.SameSize(view_) || view.columnOffset != view_.columnOffset ||
                      rowsUp < 0 || rowsUp >= view.rows;
  view_ = view;
  if (redraw) {
    Reset(out, model);
  } else {
    if (rowsUp > 0) ScrollScreenUp(out, model, rowsUp);
    for (const ScreenEvent& event : events) {
      if (event.kind == ScreenEvent::Kind::kScroll) ScrollWindow(out, event);
    }
  }
  for (int row = 1; row <= view_.rows; ++row) DrawRow(out, model, row);
  ShowCursorShape(out, model);
  front_.MoveTo(out, model.ScreenColumn() - view_.columnOffset,
                model.ScreenRow() - view_.rowOffset);
  out.append(static_cast<std::size_t>(Bells(events)), escape::kBell);
  return out;
}

void ScreenRenderer::Reset(std::string& out, const ScreenModel& model) {
  // Start from a known terminal: whole-screen region, every cell blank. With
  // background colour erase the clear takes the colours that most cells
  // want (the foreground too: some terminals draw the cursor in it); without
  // it, the terminal's own colours.
  const Attribute clear = capabilities_.backgroundColourErase ? MostWanted(model) : Attribute{};
  out += escape::kWholeScreenRegion;
  out += AttributeSequence(clear);
  out += escape::kHomeAndClear;
  front_.Clear(view_.columns, view_.rows, view_.terminalRows, clear);
  if (view_.terminalRows > kScreenRows && clear.background != kOutside.attribute.background) {
    BlackenBelowModel(out);
  }
  shape_.sent = false;
  valid_ = true;
}

Attribute ScreenRenderer::MostWanted(const ScreenModel& model) const {
  Attribute most{};
  std::map<std::tuple<int, int, bool>, int> counts;
  int mostCount = 0;
  for (int row = 1; row <= view_.rows; ++row) {
    for (int column = 1; column <= view_.columns; ++column) {
      const Attribute attribute = Wanted(model, column, row).attribute;
      const int count = ++counts[{attribute.foreground, attribute.background, attribute.blink}];
      if (count > mostCount) {
        mostCount = count;
        most = attribute;
      }
    }
  }
  return most;
}

// Below the model's 25 rows the terminal shows black blanks: erased in black
// where the terminal erases with the current background, else written.
// Nothing draws there afterwards.
void ScreenRenderer::BlackenBelowModel(std::string& out) {
  front_.MoveTo(out, 1, kScreenRows + 1);
  front_.SetPen(out, kOutside.attribute);
  if (capabilities_.backgroundColourErase) {
    out += escape::kEraseBelow;
    return;
  }
  for (int row = kScreenRows + 1; row <= view_.terminalRows; ++row) {
    front_.MoveTo(out, 1, row);
    out.append(static_cast<std::size_t>(view_.columns), ' ');
    front_.cursorColumn = 0;  // waiting to wrap after the last column
  }
}

// The cursor went below the rows shown: the whole screen moves up.
void ScreenRenderer::ScrollScreenUp(std::string& out, const ScreenModel& model, int rows) {
  front_.SetRegion(out, 1, view_.rows);
  if (capabilities_.backgroundColourErase) {
    front_.SetPen(out, model.At(1, view_.rowOffset + view_.rows).attribute);
  }
  for (int step = 0; step < rows; ++step) LineFeedAtBottom(out, 1, view_.rows);
}

void ScreenRenderer::ScrollWindow(std::string& out, const ScreenEvent& event) {
  const Window& window = event.window;
  if (window.left != 1 || window.right != kScreenColumns) return;  // the cell diff redraws
  // The part of the window that the terminal shows scrolls as the window
  // does; a scroll region needs two rows at least (a terminal ignores a
  // smaller one).
  const int top = std::max(window.top - view_.rowOffset, 1);
  const int bottom = std::min(window.bottom - view_.rowOffset, view_.rows);
  if (bottom - top < 1) return;
  front_.SetRegion(out, top, bottom);
  // With background colour erase the new row comes in the colours of the
  // model's new row; without it, its blanks are written anyway.
  if (capabilities_.backgroundColourErase) front_.SetPen(out, event.fill);
  LineFeedAtBottom(out, top, bottom);
}

// Scrolls the terminal's rows top to bottom (the scroll region set) up by
// one: the new bottom row comes in blank, as the current colours make it.
// Any column of the bottom row will do, one waiting to wrap too.
void ScreenRenderer::LineFeedAtBottom(std::string& out, int top, int bottom) {
  if (front_.cursorRow != bottom) front_.MoveTo(out, 1, bottom);
  out += escape::kLineFeed;
  front_.cells.ScrollUp(top, bottom, Fill(front_.pen));
}

// The row's changes, after a shift where one is cheaper; the end of the row
// erased where that is cheaper than writing it; the rest of the changes
// drawn; the columns right of the model made black again.
void ScreenRenderer::DrawRow(std::string& out, const ScreenModel& model, int row) {
  Changes changes = FindChanges(model, row);
  if (changes.first != 0) {
    ShiftRow(out, model, row);
    changes = FindChanges(model, row);  // a shift moves cells beyond the changes it was chosen for
  }
  const int eraseFrom = ErasableTail(model, row);
  if (eraseFrom != 0) {
    if (changes.first != 0 && changes.first < eraseFrom) {
      DrawCells(out, model, row, changes.first, eraseFrom - 1);
    }
    EraseTail(out, model, row, eraseFrom);
  } else if (changes.first != 0) {
    DrawChanges(out, model, row, changes);
  }
  if (view_.DrawnColumns() < view_.columns) KeepOutsideBlack(out, model, row);
}

ScreenRenderer::Changes ScreenRenderer::FindChanges(const ScreenModel& model, int row) const {
  Changes changes;
  for (int column = 1; column <= view_.DrawnColumns(); ++column) {
    if (LooksAlike(Wanted(model, column, row), front_.cells.At(column, row))) continue;
    if (changes.first == 0) changes.first = column;
    changes.last = column;
  }
  return changes;
}

// Shifts the rest of the row with ICH or DCH where the plan says so.
void ScreenRenderer::ShiftRow(std::string& out, const ScreenModel& model, int row) {
  wantedRow_.resize(static_cast<std::size_t>(view_.columns));
  for (int column = 1; column <= view_.columns; ++column) {
    wantedRow_[static_cast<std::size_t>(column - 1)] = Wanted(model, column, row);
  }
  front_.cells.CopyRow(row, shownRow_);
  const RowShift plan = PlanRowShift(ShiftableRow{
      .shown = shownRow_,
      .wanted = wantedRow_,
      .drawn = view_.DrawnColumns(),
      .cursorColumn = CursorColumnOn(model, row),
      .pen = front_.pen,
      .fillsWithBackground = ShiftsFillWithBackground(),
      .editable = front_.InRegion(row),
  });
  if (plan.way == RowShift::Way::kNone) return;
  front_.MoveTo(out, plan.column, row);
  switch (plan.way) {
    case RowShift::Way::kInsert:
      InsertBlanks(out, row, plan.column, plan.count);
      break;
    case RowShift::Way::kDelete:
      DeleteCells(out, row, plan.column, plan.count, plan.pen);
      break;
    case RowShift::Way::kDeleteKeepingEnd: {
      DeleteCells(out, row, plan.column, plan.count, plan.pen);
      const int keptEnd = view_.columns + 1 - 2 * plan.count;
      front_.MoveTo(out, keptEnd, row);
      InsertBlanks(out, row, keptEnd, plan.count);
      break;
    }
    case RowShift::Way::kNone:
      break;
  }
}

void ScreenRenderer::InsertBlanks(std::string& out, int row, int column, int count) {
  out += escape::ControlSequence(count, escape::kInsertCharacters);
  front_.cells.Insert(row, column, count, ShiftFill(front_.pen, ShiftsFillWithBackground()));
}

void ScreenRenderer::DeleteCells(std::string& out, int row, int column, int count,
                                 const Attribute& pen) {
  front_.SetPen(out, pen);
  out += escape::ControlSequence(count, escape::kDeleteCharacters);
  front_.cells.Delete(row, column, count, ShiftFill(front_.pen, ShiftsFillWithBackground()));
}

// Where the row ends in blanks of one background to the terminal's last
// column (outside the model too) and some of them are to be drawn, an erase
// to the end of the row makes them, on a terminal that erases in that
// background: cheaper than writing them from a few cells on.
int ScreenRenderer::ErasableTail(const ScreenModel& model, int row) const {
  const Cell last = Wanted(model, view_.columns, row);
  if (!IsBlank(last.code) || !LooksAlike(Cell{' ', last.attribute}, Fill(last.attribute))) {
    return 0;
  }
  int eraseFrom = 0;
  int toDraw = 0;
  for (int column = view_.columns; column >= 1; --column) {
    const Cell wanted = Wanted(model, column, row);
    if (!IsBlank(wanted.code) || wanted.attribute.background != last.attribute.background) break;
    if (LooksAlike(wanted, front_.cells.At(column, row))) continue;
    eraseFrom = column;
    ++toDraw;
  }
  return toDraw >= render_cost::kFewestErased ? eraseFrom : 0;
}

void ScreenRenderer::EraseTail(std::string& out, const ScreenModel& model, int row, int column) {
  front_.MoveTo(out, column, row);
  const Attribute blank = Wanted(model, column, row).attribute;
  if (front_.pen.background != blank.background) front_.SetPen(out, blank);
  out += escape::kEraseRowEnd;
  front_.cells.FillToEnd(row, column, Fill(front_.pen));
}

// A row drawn to its last column with the cursor in it: from the cursor's
// column to the end, then a carriage return and the start, so that the
// drawing ends where the cursor stands.
void ScreenRenderer::DrawChanges(std::string& out, const ScreenModel& model, int row,
                                 Changes changes) {
  const int cursorColumn = CursorColumnOn(model, row);
  if (changes.first == 1 && changes.last == view_.columns && cursorColumn > changes.first &&
      cursorColumn <= changes.last) {
    DrawCells(out, model, row, cursorColumn, changes.last);
    DrawCells(out, model, row, changes.first, cursorColumn - 1);
  } else {
    DrawCells(out, model, row, changes.first, changes.last);
  }
}

void ScreenRenderer::DrawCells(std::string& out, const ScreenModel& model, int row, int from,
                               int to) {
  for (int column = from; column <= to; ++column) DrawCell(out, model, row, column);
}

void ScreenRenderer::DrawCell(std::string& out, const ScreenModel& model, int row, int column) {
  const Cell cell = Wanted(model, column, row);
  if (LooksAlike(cell, front_.cells.At(column, row))) return;
  RewriteGapBefore(out, model, row, column);
  front_.MoveTo(out, column, row);
  // A blank needs only its background: the current foreground and blink
  // may stay.
  if (!IsBlank(cell.code) || front_.pen.background != cell.attribute.background) {
    front_.SetPen(out, cell.attribute);
  }
  out += Cp437Glyph(cell.code, characterSet_);
  front_.cells.Set(column, row, Cell{cell.code, front_.pen});
  // After the last column the terminal's cursor waits to wrap (column 0 of
  // the row); it is placed explicitly before the next cell.
  front_.cursorColumn = column == view_.columns ? 0 : column + 1;
}

// A short gap of cells already right in the current colours is cheaper to
// write again than to jump: fewer bytes than the shortest move.
void ScreenRenderer::RewriteGapBefore(std::string& out, const ScreenModel& model, int row,
                                      int column) {
  const int from = front_.cursorColumn;
  if (front_.cursorRow != row || from == 0 || from >= column ||
      column - from > render_cost::kLongestRewrittenGap) {
    return;
  }
  std::string gap;
  for (int between = from; between < column; ++between) {
    const Cell same = Wanted(model, between, row);
    if (!LooksAlike(same, Cell{same.code, front_.pen})) return;
    gap += Cp437Glyph(same.code, characterSet_);
  }
  if (gap.size() >= static_cast<std::size_t>(render_cost::kShortestMove)) return;
  out += gap;
  for (int between = from; between < column; ++between) {
    front_.cells.Set(between, row, Cell{Wanted(model, between, row).code, front_.pen});
  }
  front_.cursorColumn = column;
}

// Right of the model's 80 columns the terminal shows black blanks, whatever
// a shift or a scroll brought there: erased in black where the terminal
// erases with the current background, else written.
void ScreenRenderer::KeepOutsideBlack(std::string& out, const ScreenModel& model, int row) {
  const int drawn = view_.DrawnColumns();
  const int wrong = front_.cells.FirstUnlike(row, drawn + 1, kOutside);
  if (wrong == 0) return;
  if (!capabilities_.backgroundColourErase) {
    DrawCells(out, model, row, drawn + 1, view_.columns);
    return;
  }
  front_.MoveTo(out, wrong, row);
  if (front_.pen.background != kOutside.attribute.background) {
    front_.SetPen(out, kOutside.attribute);
  }
  out += escape::kEraseRowEnd;
  front_.cells.FillToEnd(row, wrong, Cell{' ', front_.pen});
}

// In screen mode the model's shape is shown throughout.
void ScreenRenderer::ShowCursorShape(std::string& out, const ScreenModel& model) {
  const CursorShape& shape = model.GetCursorShape();
  if (!capabilities_.cursorShapes || (shape_.sent && shape == shape_.shape)) return;
  out += CursorShapeSequence(shape);
  shape_.shape = shape;
  shape_.sent = shape_.shown = true;
}

std::string ScreenRenderer::LeavingBytes(const ScreenModel& model, TerminalSize size) const {
  std::string out = modes_.keypadLeave;
  if (front_.regionTop != 0) out += escape::kWholeScreenRegion;
  const int freshRow = FreshRow(model) - view_.rowOffset;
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
  if (shape_.shown) out += modes_.cursorRestore;
  return out;
}

std::string ScreenRenderer::LeaveModes() {
  std::string out = modes_.keypadLeave;
  if (shape_.shown) out += modes_.cursorRestore;
  out += escape::kDefaultRendition;
  if (front_.regionTop != 0) {
    out += escape::kSaveCursor;
    out += escape::kWholeScreenRegion;
    out += escape::kRestoreCursor;
  }
  shape_.shown = false;
  valid_ = false;
  front_.Forget();
  return out;
}

std::string ScreenRenderer::Leave(const ScreenModel& model, TerminalSize size) {
  std::string out = LeavingBytes(model, size);
  shape_.shown = false;
  // The terminal is the shell's from now on: the next Render draws it all.
  valid_ = false;
  front_.Forget();
  return out;
}

}  // namespace console
