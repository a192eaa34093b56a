// Brings a terminal up to date from the screen model, with the sequences
// named in console/core/escape_sequences.h: colours (SGR), cursor moves (CUP,
// CHA, CUF, CUB, BS, CR), ICH and DCH, erases (EL, ED), the scroll region
// (DECSTBM) and LF at its bottom, to scroll the window or, on a terminal
// smaller than the model, the whole screen, the cursor's shape (DECSCUSR),
// a visible cursor (DECTCEM) and, at Finish, the sequence that gives the
// user's cursor shape back. The terminal's own keypad transmit sequences
// (terminfo's smkx and rmkx) start every full redraw after Invalidate and
// end Finish.
//
// Blanks that the terminal makes itself (by scrolling, erasing) are relied
// on only as far as its capabilities allow: with background colour erase
// they have the current background; without it they are taken to be in the
// terminal's own colours when the current colours are those, and to be
// unknown otherwise (such a terminal may fill either way), so that every
// blank needed in a colour is written. The blanks that ICH and DCH open are
// relied on only in the terminal's own colours, whatever the entry says:
// some terminals with background colour erase fill them in their own.
//
// Outside the model (right of its 80 columns, below its 25 rows) the
// terminal shows black blanks, as on the cleared screen, as far as column
// and row kFarthestDrawn: beyond them the renderer writes nothing.
//
// A terminal smaller than the model shows the part that holds the cursor:
// its rows start at the model's row 1 while the cursor's row fits, else end
// at the cursor's row; its columns likewise.
//
// Pure: it produces bytes and remembers what the terminal shows; the caller
// writes the bytes.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/core/capabilities.h"
#include "console/core/character_set.h"
#include "console/core/escape_sequences.h"
#include "console/core/screen_model.h"
#include "console/core/shown_cells.h"

namespace console {

struct TerminalSize {
  int columns = kScreenColumns;
  int rows = kScreenRows;
};

// No screen shows more columns or rows than this: whatever size a terminal
// claims, the renderer draws within them and writes nothing beyond.
inline constexpr int kFarthestDrawn = 1000;

// The ANSI colour of a PC colour: bits 0 and 2 swapped (PC blue 1 is ANSI 4).
int AnsiColour(int pcColour);

// The SGR sequence that selects the attribute from any previous one.
std::string AttributeSequence(const Attribute& attribute);

// The shortest SGR sequence that changes the attribute from one to another.
std::string AttributeChange(const Attribute& from, const Attribute& to);

// The DECSCUSR sequence for a shape: 4 or more scan lines show as a block.
std::string CursorShapeSequence(const CursorShape& shape);

// Appends the terminal form of codes written in stream mode: 7, 8, 10 and 13
// as control characters, every other code as its glyph in the set.
void AppendStreamText(std::string& out, std::string_view codes, CharacterSet set);

class ScreenRenderer {
 public:
  // Glyphs go out in the terminal's character set.
  ScreenRenderer() = default;
  explicit ScreenRenderer(CharacterSet characterSet) : characterSet_(characterSet) {}

  // What the terminal can do. Without background colour erase the renderer
  // relies on no fill; without cursor shapes it sends no DECSCUSR.
  void SetCapabilities(const TerminalCapabilities& capabilities) { capabilities_ = capabilities; }

  // The sequence that gives the user's own cursor shape back at Finish, when
  // a shape was shown.
  void SetCursorRestore(std::string sequence) { cursorRestore_ = std::move(sequence); }

  // The terminal's sequences that turn keypad transmit mode on (sent first
  // in the full redraw after Invalidate or Finish) and off (sent at Finish).
  void SetKeypadSequences(std::string enter, std::string leave) {
    keypadEnter_ = std::move(enter);
    keypadLeave_ = std::move(leave);
  }

  // Forgets what the terminal shows: the next Render clears it and draws
  // every cell (after InitScreen, a resize, or a resume).
  void Invalidate() { valid_ = false; }

  // The bytes that bring the terminal from what it shows to the model, with
  // the events (scrolls, bells) that happened since the last call. Only cells
  // that look different are drawn, with the cheapest cursor moves; a row
  // whose text moved sideways is shifted with ICH or DCH where
  // PlanRowShift finds that cheaper (console/core/render_cost.h); a full-width
  // window scrolls through the scroll region; nothing is drawn outside the
  // terminal's size, and columns right of the model's 80 and rows below
  // its 25 are kept black blanks (7 on 0). The model's cursor
  // shape is shown from the first Render on.
  std::string Render(const ScreenModel& model, const std::vector<ScreenEvent>& events,
                     TerminalSize size);

  // The bytes that leave the terminal clean after the last Render: keypad
  // transmit off, whole screen scroll region, default colours, the cursor at the start of a
  // fresh row below the last written one and that row and every row below
  // it erased (so that the shell's prompt starts on a clean line of the
  // terminal's own background), a visible cursor and, when a shape was
  // shown, the user's shape. The next Render draws everything again.
  std::string Finish(const ScreenModel& model, TerminalSize size);

  // The bytes that Finish would send now, with nothing forgotten: what a
  // fatal signal sends, so that every way out leaves the same terminal.
  std::string FinishSequence(const ScreenModel& model, TerminalSize size) const;

  // The terminal is another program's now (the program lost the foreground):
  // the modes set are undone with nothing drawn and the cursor left where
  // it is: keypad transmit off, the user's cursor shape, default colours,
  // and a whole-screen scroll region set between a save and a restore of
  // the cursor, only if a region was set. The next Render draws it all.
  std::string LeaveModes();

 private:
  // What the terminal's cell should show: the model's cell there, or a
  // black blank right of the model.
  Cell Wanted(const ScreenModel& model, int column, int row) const;
  // The terminal's columns that show cells of the model.
  int DrawnColumns() const { return std::min(columns_, kScreenColumns - columnOffset_); }
  // A blank that the terminal makes while its colours are these, by a
  // scroll or an erase (ShiftFill: by ICH or DCH).
  Cell Fill(const Attribute& pen) const;
  void Reset(std::string& out, const ScreenModel& model);
  void MoveTo(std::string& out, int column, int row);
  void SetPen(std::string& out, const Attribute& attribute);
  void SetRegion(std::string& out, int top, int bottom);
  void LineFeedAtBottom(std::string& out, int top, int bottom);
  void Scroll(std::string& out, const ScreenEvent& event);
  // Shifts the row's text with ICH or DCH where PlanRowShift finds that
  // cheaper than drawing it.
  void ShiftRow(std::string& out, const ScreenModel& model, int row);
  // The column from which an erase to the end of the row draws the row's
  // last cells, or 0 where they are better written.
  int ErasableTail(const ScreenModel& model, int row) const;
  void DrawRow(std::string& out, const ScreenModel& model, int row);

  // What the terminal shows: rows 1 .. rows_, columns 1 .. columns_, in the
  // terminal's coordinates.
  ShownCells shown_;
  // A row of what the terminal shows and of Wanted cells, for PlanRowShift.
  std::vector<Cell> shownRow_;
  std::vector<Cell> wantedRow_;
  // The terminal's size, as far as it is drawn (kFarthestDrawn at most).
  int columns_ = 0;
  int rows_ = 0;          // the rows that show the model: at most its 25
  int terminalRows_ = 0;
  // The model's cell shown at the terminal's top-left corner, less one.
  int columnOffset_ = 0;
  int rowOffset_ = 0;
  bool valid_ = false;
  Attribute pen_{};       // the terminal's current SGR state
  int cursorColumn_ = 0;  // the terminal's cursor; 0 when unknown
  int cursorRow_ = 0;
  int regionTop_ = 0;  // the scroll region set; 0 for the whole screen
  int regionBottom_ = 0;
  bool shapeSent_ = false;   // shape_ stands on the terminal
  bool shapeShown_ = false;  // a shape was sent since the last Finish
  CursorShape shape_{};
  CharacterSet characterSet_ = CharacterSet::kUtf8;
  TerminalCapabilities capabilities_{};
  std::string cursorRestore_{escape::kDefaultCursorStyle};
  std::string keypadEnter_;
  std::string keypadLeave_;
};

}  // namespace console
