// The choice between shifting a row with ICH or DCH and drawing it.
#include "console/core/row_shift.h"

#include <algorithm>

#include "console/core/cell_look.h"
#include "console/core/render_cost.h"
#include "console/core/renderer.h"

namespace console {

namespace {

using namespace render_cost;

// A cell of the row by its column, from 1.
const Cell& At(std::span<const Cell> cells, int column) {
  return cells[static_cast<std::size_t>(column - 1)];
}

}  // namespace

Cell ShiftFill(const Attribute& pen, bool fillsWithBackground) {
  return fillsWithBackground || pen.background == kDefaultColour ? Cell{' ', pen} : kUnknownCell;
}

RowShift PlanRowShift(const ShiftableRow& row) {
  const int columns = static_cast<int>(row.shown.size());
  int first = 0;
  int last = 0;
  for (int column = 1; column <= row.drawn; ++column) {
    if (LooksAlike(At(row.wanted, column), At(row.shown, column))) continue;
    if (first == 0) first = column;
    last = column;
  }
  if (first == 0) return RowShift{.pen = row.pen};

  // What drawing the row costs once a shift is made: from the first change
  // to the end of the terminal's row (a shift moves cells right of the last
  // change too, and right of the model), a move to each run of cells to
  // draw, or the cells of a short gap written again, a cell each, and a
  // move back to the cursor if the last run does not end just left of it.
  const auto drawing = [&](auto shownAt) {
    int cost = 0;
    int runEnd = 0;
    for (int column = first; column <= columns; ++column) {
      if (LooksAlike(At(row.wanted, column), shownAt(column))) continue;
      const int gap = column - runEnd - 1;
      cost +=
          runEnd == 0 || gap > kLongestRewrittenGap ? kMoveCost + kCellCost : (gap + 1) * kCellCost;
      runEnd = column;
    }
    if (row.cursorColumn != 0 && runEnd != 0 && runEnd + 1 != row.cursorColumn) {
      cost += kMoveCost;
    }
    return cost;
  };
  RowShift best{.pen = row.pen, .cost = drawing([&](int column) { return At(row.shown, column); })};
  if (!row.editable || (last - first + 1) < kFewestShiftedCells) return best;

  // A DCH fills the right margin with blanks, and an ICH the cells at the
  // cursor, that are relied on only in the terminal's own colours unless the
  // terminal is known to fill them with the current ones (see ShiftFill): a
  // DCH is made in the terminal's own colours when the model wants them at
  // the margin, and in the current colours otherwise, its blanks then drawn.
  const Attribute margin = At(row.wanted, columns).attribute;
  const bool marginFilled = margin.background == kDefaultColour;
  const Attribute deletePen =
      !marginFilled || LooksAlike(Cell{' ', margin}, ShiftFill(row.pen, row.fillsWithBackground))
          ? row.pen
          : margin;
  const Cell deleteFill = ShiftFill(deletePen, row.fillsWithBackground);
  const Cell insertFill = ShiftFill(row.pen, row.fillsWithBackground);
  const int deletePenCost = static_cast<int>(AttributeChange(row.pen, deletePen).size());
  const auto consider = [&best, first](RowShift::Way way, int count, const Attribute& pen,
                                       int cost) {
    if (cost < best.cost) best = RowShift{way, first, count, pen, cost};
  };
  for (int shift = 1; shift <= std::min(kLongestShift, last - first); ++shift) {
    consider(RowShift::Way::kInsert, shift, row.pen,
             kShiftCost + drawing([&](int column) {
               return column < first + shift ? insertFill : At(row.shown, column - shift);
             }));
    consider(RowShift::Way::kDelete, shift, deletePen,
             kShiftCost + deletePenCost + drawing([&](int column) {
               return column + shift <= columns ? At(row.shown, column + shift) : deleteFill;
             }));
    const int keptFrom = columns + 1 - shift;  // the first column that keeps its cell
    if (keptFrom - shift > first) {
      consider(RowShift::Way::kDeleteKeepingEnd, shift, row.pen,
               kShiftCost + kMoveCost + kShiftCost + drawing([&](int column) {
                 if (column >= keptFrom) return At(row.shown, column);
                 if (column >= keptFrom - shift) return insertFill;
                 return At(row.shown, column + shift);
               }));
    }
  }
  return best;
}

}  // namespace console
