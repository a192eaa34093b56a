// The choice of a row shift: where a row's text moved sideways (a character
// inserted or deleted in the middle of a line), whether the terminal moves
// the rest of the row with ICH or DCH before the cells that still differ
// are drawn, or the row is drawn as it is. The way with the fewest bytes
// by the renderer's cost model (console/core/render_cost.h) wins; drawing alone
// wins ties.
//
// Pure: it reads two rows and returns the plan; the renderer carries it
// out.
#pragma once

#include <span>

#include "console/core/screen_model.h"

namespace console {

// The blank that an ICH or DCH opens while the terminal's colours are these.
// Some terminals that erase and scroll with the current background still
// fill those cells in their own colours, so the blank is known only when the
// current background is the terminal's own, unless the terminal is known to
// fill them with the current one (TerminalCapabilities::
// shiftsFillWithBackground, which also takes background colour erase).
Cell ShiftFill(const Attribute& pen, bool fillsWithBackground);

// A row of the terminal as the renderer sees it.
struct ShiftableRow {
  std::span<const Cell> shown;   // what it shows, every column of the terminal
  std::span<const Cell> wanted;  // what it should show, as many cells
  int drawn = 0;                 // columns 1 .. drawn show the model's cells
  int cursorColumn = 0;          // where the cursor ends on it; 0: elsewhere
  Attribute pen{};               // the terminal's current colours
  // The blanks that ICH and DCH open take pen's background (ShiftFill).
  bool fillsWithBackground = false;
  // ICH and DCH take effect: terminals ignore them on a row outside the
  // scroll region.
  bool editable = true;
};

struct RowShift {
  enum class Way {
    kNone,    // draw the row as it is
    kInsert,  // ICH of count at the first change
    kDelete,  // DCH of count at the first change, in the colours pen
    // DCH of count at the first change, then ICH of as many blanks just
    // left of the last count columns, so that the end of the row keeps
    // what it had (a last column in other colours than the text's)
    kDeleteKeepingEnd,
  };
  Way way = Way::kNone;
  int column = 0;  // where the shift is made: the first change
  int count = 0;
  Attribute pen{};
  // The bytes counted: the shift and the drawing after it.
  int cost = 0;

  friend bool operator==(const RowShift&, const RowShift&) = default;
};

RowShift PlanRowShift(const ShiftableRow& row);

}  // namespace console
