// The renderer's cost model: the bytes it counts to choose between ways of
// bringing a row of the terminal up to date. Only the choice needs them;
// they are estimates where the exact figure would need the drawing itself.
//
//   a cell          kCellCost: its glyph (one byte in ASCII; a glyph of
//                   UTF-8 is counted as one too)
//   a cursor move   kMoveCost: a jump within the row to a run of cells to
//                   draw, or back to where the cursor stands; ESC [ n G
//                   (CHA) or ESC [ n C (CUF) with a one-digit n is four
//                   bytes, and ESC [ C, the shortest move right, three
//   ICH, DCH        kShiftCost: ESC [ n @ or ESC [ n P; ESC [ @ is three
//                   bytes, with a count of 2 to kLongestShift four
//   an SGR change   its own bytes (AttributeChange), where a shift needs
//                   other colours
//   EL              kEraseCost: ESC [ K
//
// A gap between two cells to draw is written again (its cells in the
// current colours) when its bytes are fewer than the shortest move, so at
// most kLongestRewrittenGap cells; a longer gap is jumped.
#pragma once

namespace console::render_cost {

inline constexpr int kCellCost = 1;
inline constexpr int kMoveCost = 4;
inline constexpr int kShortestMove = 3;  // ESC [ C
inline constexpr int kShiftCost = 3;
inline constexpr int kEraseCost = 3;

inline constexpr int kLongestRewrittenGap = (kShortestMove - 1) / kCellCost;

// The most characters one ICH or DCH may move a row by: a line editor's
// key inserts or deletes one, and each shift tried costs a pass over the
// row.
inline constexpr int kLongestShift = 8;

// A change of fewer cells than a shift's own bytes is written: the move to
// it is needed either way.
inline constexpr int kFewestShiftedCells = kShiftCost / kCellCost;

// Blanks to the end of a row are erased with EL when there are more of them
// to draw than EL's bytes; fewer are written.
inline constexpr int kFewestErased = kEraseCost / kCellCost + 1;

}  // namespace console::render_cost
