// The cells that the terminal shows, as the renderer last made them: rows
// 1 .. at most the model's 25, every column of the terminal that the
// renderer draws. The columns that can hold the model's cells (1 .. 80) are
// kept cell by cell; those right of them, which show black blanks nearly
// always, as runs (a cell and how many columns show it), so that what is
// kept does not grow with the width a terminal claims.
//
// Columns and rows are 1-based, as on the terminal.
#pragma once

#include <vector>

#include "console/core/screen_model.h"

namespace console {

class ShownCells {
 public:
  // Every cell of a terminal of this size shows the cell.
  void Reset(int columns, int rows, const Cell& cell);

  Cell At(int column, int row) const {
    const Row& shown = RowAt(row);
    if (column <= kept_) return shown.cells[static_cast<std::size_t>(column - 1)];
    return InRuns(shown, column);
  }
  void Set(int column, int row, const Cell& cell);

  // The row shows the cell from the column to its end (an erase).
  void FillToEnd(int row, int column, const Cell& cell);
  // ICH: count cells from the column on move right, the last count fall off
  // the row, and the cells opened show fill.
  void Insert(int row, int column, int count, const Cell& fill);
  // DCH: count cells from the column go, the rest of the row moves left,
  // and the count cells opened at its end show fill.
  void Delete(int row, int column, int count, const Cell& fill);
  // A line feed at the bottom of a scroll region: rows top + 1 .. bottom move
  // up by one and the bottom row shows fill.
  void ScrollUp(int top, int bottom, const Cell& fill);

  // The first column from the given one on whose cell does not look like
  // the cell (LooksAlike), or 0 when all do.
  int FirstUnlike(int row, int column, const Cell& cell) const;

  // The row, cell by cell: for a planner that compares whole rows.
  void CopyRow(int row, std::vector<Cell>& cells) const;

 private:
  struct Run {
    Cell cell;
    int count = 0;
  };
  struct Row {
    std::vector<Cell> cells;  // the columns 1 .. kept_
    std::vector<Run> runs;    // the columns after them, left to right
  };
  using Runs = std::vector<Run>;

  // The cell of a column right of those kept cell by cell.
  Cell InRuns(const Row& row, int column) const;
  // The whole row as runs, and back.
  Runs AsRuns(const Row& row) const;
  void FromRuns(Row& row, const Runs& runs) const;
  Row& RowAt(int row) { return rows_[static_cast<std::size_t>(row - 1)]; }
  const Row& RowAt(int row) const { return rows_[static_cast<std::size_t>(row - 1)]; }

  std::vector<Row> rows_;
  int columns_ = 0;
  int kept_ = 0;  // the columns kept cell by cell
};

}  // namespace console
