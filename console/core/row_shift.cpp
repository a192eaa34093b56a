// The choice between shifting a row with ICH or DCH and drawing it.
#include "console/core/row_shift.h"

#include <algorithm>

#include "console/core/cell_look.h"
#include "console/core/colours_and_glyphs.h"
#include "console/core/render_cost.h"

namespace console {

namespace {

using namespace render_cost;

// A cell of the row by its column, from 1.
const Cell& At(std::span<const Cell> cells, int column) {
  return cells[static_cast<std::size_t>(column - 1)];
}

// The first and last of the model's columns that the row shows otherwise
// than wanted; 0 and 0 where none.
struct Changes {
  int first = 0;
  int last = 0;
};

Changes FindChanges(const ShiftableRow& row) {
  Changes changes;
  for (int column = 1; column <= row.drawn; ++column) {
    if (LooksAlike(At(row.wanted, column), At(row.shown, column))) continue;
    if (changes.first == 0) changes.first = column;
    changes.last = column;
  }
  return changes;
}

// What drawing the row costs once a shift is made, with shownAt(column) the
// cell the terminal then shows: from the first change to the end of the
// terminal's row (a shift moves cells right of the last change too, and
// right of the model), a move to each run of cells to draw, or the cells of
// a short gap written again, a cell each, and a move back to the cursor if
// the last run does not end just left of it.
template <typename ShownAt>
int DrawingCost(const ShiftableRow& row, int first, const ShownAt& shownAt) {
  const int columns = static_cast<int>(row.shown.size());
  int cost = 0;
  int runEnd = 0;
  for (int column = first; column <= columns; ++column) {
    if (LooksAlike(At(row.wanted, column), shownAt(column))) continue;
    const int gap = column - runEnd - 1;
    cost +=
        runEnd == 0 || gap > kLongestRewrittenGap ? kMoveCost + kCellCost : (gap + 1) * kCellCost;
    runEnd = column;
  }
  if (row.cursorColumn != 0 && runEnd != 0 && runEnd + 1 != row.cursorColumn) cost += kMoveCost;
  return cost;
}

// A DCH fills the right margin with blanks, and an ICH the cells at the
// cursor, that are relied on only in the terminal's own colours unless the
// terminal is known to fill them with the current ones (see ShiftFill): a
// DCH is made in the terminal's own colours when the model wants them at
// the margin, and in the current colours otherwise, its blanks then drawn.
struct ShiftColours {
  Attribute deletePen;
  int deletePenCost = 0;  // the SGR change to deletePen
  Cell deleteFill;
  Cell insertFill;
};

ShiftColours ColoursOf(const ShiftableRow& row) {
  const Attribute margin = row.wanted.back().attribute;
  const bool marginFilled = margin.background == kDefaultColour;
  ShiftColours colours;
  colours.deletePen =
      !marginFilled || LooksAlike(Cell{' ', margin}, ShiftFill(row.pen, row.fillsWithBackground))
          ? row.pen
          : margin;
  colours.deletePenCost = static_cast<int>(AttributeChange(row.pen, colours.deletePen).size());
  colours.deleteFill = ShiftFill(colours.deletePen, row.fillsWithBackground);
  colours.insertFill = ShiftFill(row.pen, row.fillsWithBackground);
  return colours;
}

// The costs of the three shifts by count cells at the first change.
struct ShiftCosts {
  const ShiftableRow& row;
  const ShiftColours& colours;
  int first;
  int columns;

  int Insert(int count) const {
    return kShiftCost + DrawingCost(row, first, [&](int column) {
             return column < first + count ? colours.insertFill : At(row.shown, column - count);
           });
  }
  int Delete(int count) const {
    return kShiftCost + colours.deletePenCost + DrawingCost(row, first, [&](int column) {
             return column + count <= columns ? At(row.shown, column + count) : colours.deleteFill;
           });
  }
  // The last count columns keep their cells: the DCH's blanks are pushed
  // back out by an ICH just left of them.
  bool CanKeepEnd(int count) const { return columns + 1 - 2 * count > first; }
  int DeleteKeepingEnd(int count) const {
    const int keptFrom = columns + 1 - count;  // the first column that keeps its cell
    return kShiftCost + kMoveCost + kShiftCost + DrawingCost(row, first, [&](int column) {
             if (column >= keptFrom) return At(row.shown, column);
             if (column >= keptFrom - count) return colours.insertFill;
             return At(row.shown, column + count);
           });
  }
};

}  // namespace

Cell ShiftFill(const Attribute& pen, bool fillsWithBackground) {
  return fillsWithBackground || pen.background == kDefaultColour ? Cell{' ', pen} : kUnknownCell;
}

RowShift PlanRowShift(const ShiftableRow& row) {
  const Changes changes = FindChanges(row);
  const int first = changes.first;
  if (first == 0) return RowShift{.pen = row.pen};
  RowShift best{.pen = row.pen,
                .cost = DrawingCost(row, first, [&](int column) { return At(row.shown, column); })};
  if (!row.editable || (changes.last - first + 1) < kFewestShiftedCells) return best;

  const ShiftColours colours = ColoursOf(row);
  const ShiftCosts costs{row, colours, first, static_cast<int>(row.shown.size())};
  const auto consider = [&best, first](RowShift::Way way, int count, const Attribute& pen,
                                       int cost) {
    if (cost < best.cost) best = RowShift{way, first, count, pen, cost};
  };
  for (int shift = 1; shift <= std::min(kLongestShift, changes.last - first); ++shift) {
    consider(RowShift::Way::kInsert, shift, row.pen, costs.Insert(shift));
    consider(RowShift::Way::kDelete, shift, colours.deletePen, costs.Delete(shift));
    if (costs.CanKeepEnd(shift)) {
      consider(RowShift::Way::kDeleteKeepingEnd, shift, row.pen, costs.DeleteKeepingEnd(shift));
    }
  }
  return best;
}

}  // namespace console
