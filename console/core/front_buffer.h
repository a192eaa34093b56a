// What the terminal shows and how it is set, as the renderer's bytes have
// left it: its cells, its colours (the pen), its cursor and its scroll
// region; and the cheapest bytes that move the cursor, change the colours
// or set the region, each keeping the record true. The cells are read one
// way: cells.At.
//
// Columns and rows are the terminal's, 1-based.
#pragma once

#include <string>

#include "console/core/screen_model.h"
#include "console/core/shown_cells.h"

namespace console {

struct FrontBuffer {
  // A terminal of the size, just cleared in the colours: every cell a blank
  // in them, the pen those colours, the whole screen the scroll region and
  // the cursor home. rows (at most the model's 25) are kept; terminalHeight is
  // the terminal's own height, which the whole-screen region spans.
  void Clear(int columns, int rows, int terminalHeight, const Attribute& colours);
  // The terminal is left to others: its pen is taken to be the default one,
  // its region the whole screen, its cursor unknown.
  void Forget();

  // Moves the cursor there with the shortest sequence.
  void MoveTo(std::string& out, int column, int row);
  void SetPen(std::string& out, const Attribute& attribute);
  // Sets the scroll region to rows top .. bottom (DECSTBM homes the cursor).
  void SetRegion(std::string& out, int top, int bottom);
  // ICH and DCH take effect on the row: terminals ignore them outside the
  // scroll region.
  bool InRegion(int row) const {
    return regionTop == 0 || (row >= regionTop && row <= regionBottom);
  }

  ShownCells cells;
  Attribute pen{};  // the terminal's current SGR state
  // The terminal's cursor; 0 when unknown. A column of 0 on a known row: the
  // cursor waits to wrap after the row's last column.
  int cursorColumn = 0;
  int cursorRow = 0;
  int regionTop = 0;  // the scroll region set; 0 for the whole screen
  int regionBottom = 0;
  int terminalRows = 0;
};

}  // namespace console
