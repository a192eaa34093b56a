// The terminal's cells as runs beyond the model's columns: every operation
// must leave the same cells as on a plain grid of cells.
#include "console/core/shown_cells.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "console/core/cell_look.h"

namespace console {
namespace {

// The same operations on one cell per column, as a terminal does them.
class Grid {
 public:
  Grid(int columns, int rows, const Cell& cell)
      : columns_(columns), cells_(static_cast<std::size_t>(rows), Row(columns, cell)) {}
  Cell At(int column, int row) const { return RowAt(row)[Index(column)]; }
  void Set(int column, int row, const Cell& cell) { RowAt(row)[Index(column)] = cell; }
  void FillToEnd(int row, int column, const Cell& cell) {
    std::fill(RowAt(row).begin() + Index(column), RowAt(row).end(), cell);
  }
  void Insert(int row, int column, int count, const Cell& fill) {
    Row& cells = RowAt(row);
    cells.insert(cells.begin() + Index(column), static_cast<std::size_t>(count), fill);
    cells.resize(static_cast<std::size_t>(columns_));
  }
  void Delete(int row, int column, int count, const Cell& fill) {
    Row& cells = RowAt(row);
    cells.erase(cells.begin() + Index(column), cells.begin() + Index(column + count));
    cells.resize(static_cast<std::size_t>(columns_), fill);
  }
  void ScrollUp(int top, int bottom, const Cell& fill) {
    for (int row = top; row < bottom; ++row) RowAt(row) = RowAt(row + 1);
    RowAt(bottom).assign(static_cast<std::size_t>(columns_), fill);
  }

 private:
  using Row = std::vector<Cell>;
  static std::ptrdiff_t Index(int column) { return column - 1; }
  Row& RowAt(int row) { return cells_[static_cast<std::size_t>(row - 1)]; }
  const Row& RowAt(int row) const { return cells_[static_cast<std::size_t>(row - 1)]; }

  int columns_;
  std::vector<Row> cells_;
};

// Random operations of every kind, both sides compared cell by cell after
// each: on terminals narrower than the model (no runs), as wide, and wider
// (the operations reach into the runs and across their start).
TEST(ShownCellsTest, KeepsWhatAGridOfCellsKeeps) {
  const Cell cells[] = {{' ', kTextModeAttribute},
                        {' ', Attribute{}},
                        {'x', Attribute{2, 4, true}},
                        kUnknownCell,
                        {'y', kTextModeAttribute}};
  for (const int columns : {50, 80, 81, 100, 1000}) {
    SCOPED_TRACE("columns " + std::to_string(columns));
    constexpr int kRows = 6;
    std::mt19937 random(static_cast<unsigned>(columns));
    const auto number = [&](int from, int to) {
      return from + static_cast<int>(random() % static_cast<unsigned>(to - from + 1));
    };
    const auto anyCell = [&] { return cells[random() % std::size(cells)]; };
    // Mostly near the model's right edge, where the runs begin.
    const auto anyColumn = [&] {
      return random() % 2 || columns < 75 ? number(1, columns) : number(75, std::min(columns, 90));
    };
    ShownCells shown;
    shown.Reset(columns, kRows, cells[0]);
    Grid grid(columns, kRows, cells[0]);
    for (int step = 0; step < 3000; ++step) {
      const int row = number(1, kRows);
      const int column = anyColumn();
      const int count = number(1, std::min(8, columns + 1 - column));
      const Cell cell = anyCell();
      switch (step % 5) {
        case 0:
          shown.Set(column, row, cell);
          grid.Set(column, row, cell);
          break;
        case 1:
          shown.FillToEnd(row, column, cell);
          grid.FillToEnd(row, column, cell);
          break;
        case 2:
          shown.Insert(row, column, count, cell);
          grid.Insert(row, column, count, cell);
          break;
        case 3:
          shown.Delete(row, column, count, cell);
          grid.Delete(row, column, count, cell);
          break;
        default: {
          const int top = number(1, kRows - 1);
          const int bottom = number(top + 1, kRows);
          shown.ScrollUp(top, bottom, cell);
          grid.ScrollUp(top, bottom, cell);
        }
      }
      SCOPED_TRACE("step " + std::to_string(step));
      std::vector<Cell> copied;
      for (int r = 1; r <= kRows; ++r) {
        shown.CopyRow(r, copied);
        ASSERT_EQ(copied.size(), static_cast<std::size_t>(columns));
        for (int c = 1; c <= columns; ++c) {
          ASSERT_EQ(shown.At(c, r), grid.At(c, r)) << "column " << c << ", row " << r;
          ASSERT_EQ(copied[static_cast<std::size_t>(c - 1)], grid.At(c, r)) << c << ',' << r;
        }
        // The first cell from a column on that looks unlike a black blank.
        const int from = anyColumn();
        int expected = 0;
        for (int c = from; c <= columns && expected == 0; ++c) {
          if (!LooksAlike(grid.At(c, r), cells[0])) expected = c;
        }
        ASSERT_EQ(shown.FirstUnlike(r, from, cells[0]), expected) << "from " << from;
      }
    }
  }
}

}  // namespace
}  // namespace console
