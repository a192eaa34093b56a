// The terminal's cells: the model's columns cell by cell, the rest as runs.
#include "console/core/shown_cells.h"

#include <algorithm>

#include "console/core/cell_look.h"

namespace console {

namespace {

// Adds count cells at the end, in the last run when it holds the same cell.
template <typename Runs>
void Append(Runs& runs, const Cell& cell, int count) {
  // Callers pass plain differences as the count, and these come out zero or negative for a run
  // outside a slice or a terminal with nothing right of the kept columns. Dropping them here means
  // no empty run is stored.
  if (count <= 0) return;
  if (!runs.empty() && runs.back().cell == cell) {
    runs.back().count += count;
  } else {
    runs.push_back({cell, count});
  }
}

// Adds the cells from .. to (1-based, inclusive) of the runs at the end.
template <typename Runs>
void AppendSlice(Runs& out, const Runs& runs, int from, int to) {
  int start = 1;  // the first cell of the run
  for (const auto& run : runs) {
    const int end = start + run.count - 1;
    // The overlap of the run with from .. to. For runs of 10 and 5 cells and the slice 8 .. 12,
    // this gives 10 - 8 + 1 = 3 and 12 - 11 + 1 = 2. An empty slice (to = from - 1) adds nothing.
    Append(out, run.cell, std::min(end, to) - std::max(start, from) + 1);
    if (end >= to) return;
    start = end + 1;
  }
}

}  // namespace

void ShownCells::Reset(int columns, int rows, const Cell& cell) {
  columns_ = columns;
  // A terminal of 200 columns keeps 80 cells and one run of 120; one of 80 or fewer has no runs.
  kept_ = std::min(columns, kScreenColumns);
  rows_.assign(static_cast<std::size_t>(rows), Row{});
  for (Row& row : rows_) {
    row.cells.assign(static_cast<std::size_t>(kept_), cell);
    Append(row.runs, cell, columns_ - kept_);
  }
}

Cell ShownCells::InRuns(const Row& row, int column) const {
  int start = kept_ + 1;
  for (const Run& run : row.runs) {
    if (column < start + run.count) return run.cell;
    start += run.count;
  }
  return row.runs.back().cell;  // not reached: the runs cover the row
}

void ShownCells::Set(int column, int row, const Cell& cell) {
  Row& shown = RowAt(row);
  if (column <= kept_) {
    shown.cells[static_cast<std::size_t>(column - 1)] = cell;
    return;
  }
  if (At(column, row) == cell) return;
  // Runs count from 1 at column kept_ + 1. With 80 kept of 200, column 85 is index 5, and a single
  // run of 120 splits into 4, 1 and 115.
  const int index = column - kept_;
  Runs runs;
  AppendSlice(runs, shown.runs, 1, index - 1);
  Append(runs, cell, 1);
  AppendSlice(runs, shown.runs, index + 1, columns_ - kept_);
  shown.runs = std::move(runs);
}

void ShownCells::FillToEnd(int row, int column, const Cell& cell) {
  Row& shown = RowAt(row);
  if (column <= kept_) {
    std::fill(shown.cells.begin() + (column - 1), shown.cells.end(), cell);
    shown.runs.clear();
    Append(shown.runs, cell, columns_ - kept_);
    return;
  }
  const int index = column - kept_;
  Runs runs;
  AppendSlice(runs, shown.runs, 1, index - 1);
  Append(runs, cell, columns_ - kept_ - index + 1);
  shown.runs = std::move(runs);
}

void ShownCells::Insert(int row, int column, int count, const Cell& fill) {
  Row& shown = RowAt(row);
  // The shift can carry cells across the border between cells and runs (column 80 to 81), so the
  // whole row is treated as runs and split again afterwards.
  const Runs whole = AsRuns(shown);
  Runs runs;
  AppendSlice(runs, whole, 1, column - 1);
  Append(runs, fill, count);
  // The pieces must add up to columns_, so column + count - 1 may not exceed it. With 100 columns,
  // 3 cells inserted at column 10 give 9 + 3 + 88.
  AppendSlice(runs, whole, column, columns_ - count);
  FromRuns(shown, runs);
}

void ShownCells::Delete(int row, int column, int count, const Cell& fill) {
  Row& shown = RowAt(row);
  const Runs whole = AsRuns(shown);
  Runs runs;
  AppendSlice(runs, whole, 1, column - 1);
  AppendSlice(runs, whole, column + count, columns_);
  Append(runs, fill, count);
  FromRuns(shown, runs);
}

void ShownCells::ScrollUp(int top, int bottom, const Cell& fill) {
  const auto first = rows_.begin() + (top - 1);
  const auto last = rows_.begin() + bottom;
  // The old top row lands at the bottom, where its storage is reused and its content overwritten
  // below.
  std::rotate(first, first + 1, last);
  Row& fresh = RowAt(bottom);
  std::fill(fresh.cells.begin(), fresh.cells.end(), fill);
  fresh.runs.clear();
  Append(fresh.runs, fill, columns_ - kept_);
}

int ShownCells::FirstUnlike(int row, int column, const Cell& cell) const {
  const Row& shown = RowAt(row);
  for (; column <= kept_; ++column) {
    if (!LooksAlike(shown.cells[static_cast<std::size_t>(column - 1)], cell)) return column;
  }
  int start = kept_ + 1;
  for (const Run& run : shown.runs) {
    const int end = start + run.count - 1;
    // The run may begin left of the column asked for, which is then itself the answer.
    if (end >= column && !LooksAlike(run.cell, cell)) return std::max(start, column);
    start = end + 1;
  }
  return 0;
}

void ShownCells::CopyRow(int row, std::vector<Cell>& cells) const {
  const Row& shown = RowAt(row);
  cells.assign(shown.cells.begin(), shown.cells.end());
  for (const Run& run : shown.runs) {
    cells.insert(cells.end(), static_cast<std::size_t>(run.count), run.cell);
  }
}

ShownCells::Runs ShownCells::AsRuns(const Row& row) const {
  Runs runs;
  for (const Cell& cell : row.cells) Append(runs, cell, 1);
  for (const Run& run : row.runs) Append(runs, run.cell, run.count);
  return runs;
}

void ShownCells::FromRuns(Row& row, const Runs& runs) const {
  row.cells.clear();
  row.runs.clear();
  int start = 1;
  for (const Run& run : runs) {
    // How much of the run still belongs to the cells. With 80 kept, a run of 10 from column 78
    // puts 3 there and 7 in the runs; one starting past column 80 clamps to 0.
    const int inKept = std::clamp(kept_ - start + 1, 0, run.count);
    row.cells.insert(row.cells.end(), static_cast<std::size_t>(inKept), run.cell);
    Append(row.runs, run.cell, run.count - inKept);
    start += run.count;
  }
}

}  // namespace console
