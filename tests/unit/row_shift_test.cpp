// The choice of a row shift: rows as the terminal shows them and as they
// should be, and the plan with the bytes it counts.
#include "console/core/row_shift.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace console {
namespace {

// Colours by their background: '.' for the terminal's own, a digit for a
// PC colour; the foreground is the terminal's own.
Attribute Pen(char background) {
  return Attribute{kDefaultColour,
                   static_cast<std::int8_t>(background == '.' ? kDefaultColour : background - '0'),
                   false};
}

// A row from its text and, cell by cell, its backgrounds (the terminal's
// own where they are left out).
std::vector<Cell> Row(const std::string& text, const std::string& backgrounds) {
  std::vector<Cell> cells;
  for (std::size_t i = 0; i < text.size(); ++i) {
    cells.push_back(Cell{static_cast<std::uint8_t>(text[i]),
                         Pen(i < backgrounds.size() ? backgrounds[i] : '.')});
  }
  return cells;
}

using Way = RowShift::Way;

struct ShiftCase {
  const char* name;
  const char* shown;
  const char* wanted;
  const char* shownBackgrounds;   // "" for the terminal's own throughout
  const char* wantedBackgrounds;  // likewise
  int drawn;                      // 0: every column shows the model
  int cursorColumn;
  char pen;  // the terminal's current background
  bool editable;
  Way way;
  int column;
  int count;
  char shiftPen;  // the colours of the shift: for kDelete, DCH's
  int cost;
};

void PrintTo(const ShiftCase& shift, std::ostream* out) { *out << shift.name; }

// The rows are 24 columns wide: an editor's line "VALUE ? " and its text.
const ShiftCase kShiftCases[] = {
    // Nothing to draw: no plan, nothing counted.
    {"Unchanged", "VALUE ? 0123456789      ", "VALUE ? 0123456789      ", "", "", 0, 19, '.', true,
     Way::kNone, 0, 0, '.', 0},
    // A key inserts a character: ICH 1 and the character (3 + a move and
    // a cell), where drawing would write the rest of the row.
    {"OneInserted", "VALUE ? 0123456789      ", "VALUE ? 01x23456789     ", "", "", 0, 12, '.',
     true, Way::kInsert, 11, 1, '.', 8},
    // A blank inserted: the one ICH opens is right in the terminal's own
    // colours; while the current background is another, the terminal may
    // open it in either, and it is drawn as well.
    {"BlankInserted", "VALUE ? 0123456789      ", "VALUE ? 01 23456789     ", "", "", 0, 12, '.',
     true, Way::kInsert, 11, 1, '.', 3},
    {"BlankInsertedInAColouredPen", "VALUE ? 0123456789      ", "VALUE ? 01 23456789     ", "", "",
     0, 12, '1', true, Way::kInsert, 11, 1, '1', 8},
    // A key deletes one: DCH 1, the blank it opens at the margin already
    // right in the terminal's own colours.
    {"OneDeleted", "VALUE ? 0123456789      ", "VALUE ? 013456789       ", "", "", 0, 11, '.', true,
     Way::kDelete, 11, 1, '.', 3},
    {"ThreeInserted", "VALUE ? 0123456789      ", "VALUE ? 01xyz23456789   ", "", "", 0, 14, '.',
     true, Way::kInsert, 11, 3, '.', 10},
    // Nine inserted, more than the longest shift: no shift brings the rest
    // of the row to its place, and the row is drawn.
    {"NineInserted", "VALUE ? 0123456789      ", "VALUE ? 01abcdefghi23456", "", "", 0, 20, '.',
     true, Way::kNone, 0, 0, '.', 22},
    // Two cells differ: writing them costs less than a shift's own bytes.
    {"TwoChanged", "VALUE ? 0123456789      ", "VALUE ? 01xy456789      ", "", "", 0, 13, '.', true,
     Way::kNone, 0, 0, '.', 6},
    // Text replaced, not moved: no shift makes the cells right.
    {"Replaced", "VALUE ? 0123456789      ", "VALUE ? 9876543210      ", "", "", 0, 19, '.', true,
     Way::kNone, 0, 0, '.', 14},
    // Outside the scroll region ICH and DCH do nothing: the row is drawn.
    {"OutsideTheRegion", "VALUE ? 0123456789      ", "VALUE ? 01x23456789     ", "", "", 0, 12, '.',
     false, Way::kNone, 0, 0, '.', 17},
    // The cursor stands elsewhere on the row: the move back is counted.
    {"CursorElsewhere", "VALUE ? 0123456789      ", "VALUE ? 01x23456789     ", "", "", 0, 1, '.',
     true, Way::kInsert, 11, 1, '.', 12},
    // In colours of its own the terminal may open the margin's blank in
    // either: DCH is made in the terminal's own colours, which the row
    // wants there, and SGR 0 is counted.
    {"DeletedInAColouredPen", "VALUE ? 0123456789      ", "VALUE ? 013456789       ", "", "", 0, 11,
     '1', true, Way::kDelete, 11, 1, '.', 7},
    // The row's last column differs from the text in colour (a border):
    // delete, then insert as many blanks just left of it, and the border
    // stays (3 + a move + 3), where DCH alone would pull it in.
    {"DeletedKeepingTheEnd", "VALUE ? 0123456789     |", "VALUE ? 013456789      |",
     ".......................4", ".......................4", 0, 11, '.', true,
     Way::kDeleteKeepingEnd, 11, 1, '.', 10},
    // A terminal wider than the model (20 of its 24 columns show it): DCH
    // would pull the black outside into the text and open a blank in the
    // wrong colour at the margin, two runs to draw; drawing the text is
    // cheaper.
    {"DeletedOnAWiderTerminal", "VALUE ? 0123456789      ", "VALUE ? 013456789       ",
     "....................0000", "....................0000", 20, 11, '.', true, Way::kNone, 0, 0,
     '.', 16},
};

class RowShiftTest : public testing::TestWithParam<ShiftCase> {};

TEST_P(RowShiftTest, ChoosesTheCheapestWay) {
  const ShiftCase& shift = GetParam();
  const std::vector<Cell> shown = Row(shift.shown, shift.shownBackgrounds);
  const std::vector<Cell> wanted = Row(shift.wanted, shift.wantedBackgrounds);
  ASSERT_EQ(shown.size(), wanted.size());
  const RowShift plan = PlanRowShift(ShiftableRow{
      .shown = shown,
      .wanted = wanted,
      .drawn = shift.drawn == 0 ? static_cast<int>(shown.size()) : shift.drawn,
      .cursorColumn = shift.cursorColumn,
      .pen = Pen(shift.pen),
      .editable = shift.editable,
  });
  const RowShift expected{shift.way, shift.column, shift.count,
                          shift.way == Way::kNone ? Pen(shift.pen) : Pen(shift.shiftPen),
                          shift.cost};
  EXPECT_EQ(static_cast<int>(plan.way), static_cast<int>(expected.way));
  EXPECT_EQ(plan.column, expected.column);
  EXPECT_EQ(plan.count, expected.count);
  EXPECT_EQ(plan.pen, expected.pen);
  EXPECT_EQ(plan.cost, expected.cost);
}

// A blank inserted in a colour of its own, the terminal's pen in it: the
// blank that ICH opens is relied on only where the terminal is known to
// open it in the current background; elsewhere it is written as well.
TEST(RowShiftFill, TrustsTheBlankOfAShiftOnlyWhereTheTerminalFillsWithItsPen) {
  const std::vector<Cell> shown = Row("VALUE ? 0123456789      ", "");
  const std::vector<Cell> wanted = Row("VALUE ? 01 23456789     ", "..........1");
  for (const bool fills : {false, true}) {
    const RowShift plan = PlanRowShift(ShiftableRow{
        .shown = shown,
        .wanted = wanted,
        .drawn = static_cast<int>(shown.size()),
        .cursorColumn = 12,
        .pen = Pen('1'),
        .fillsWithBackground = fills,
    });
    EXPECT_EQ(static_cast<int>(plan.way), static_cast<int>(Way::kInsert)) << fills;
    EXPECT_EQ(plan.cost, fills ? 3 : 8) << fills;
  }
}

std::string CaseName(const testing::TestParamInfo<ShiftCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Rows, RowShiftTest, testing::ValuesIn(kShiftCases), CaseName);

}  // namespace
}  // namespace console
