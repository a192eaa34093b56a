// Brings a terminal up to date from the screen model, with the sequences
// named in console/core/escape_sequences.h: colours (SGR), cursor moves (CUP,
// CHA, CUF, CUB, BS, CR), ICH and DCH, erases (EL, ED), the scroll region
// (DECSTBM) and LF at its bottom, to scroll the window or, on a terminal
// smaller than the model, the whole screen, the cursor's shape (DECSCUSR),
// a visible cursor (DECTCEM) and, at Leave, the sequence that gives the
// user's cursor shape back. The terminal's own keypad transmit sequences
// (terminfo's smkx and rmkx) start every full redraw after Invalidate and
// end Leave.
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
#include <utility>
#include <vector>

#include "console/core/capabilities.h"
#include "console/core/character_set.h"
#include "console/core/escape_sequences.h"
#include "console/core/front_buffer.h"
#include "console/core/screen_model.h"

namespace console {

struct TerminalSize {
  int columns = kScreenColumns;
  int rows = kScreenRows;
};

// No screen shows more columns or rows than this: whatever size a terminal
// claims, the renderer draws within them and writes nothing beyond.
inline constexpr int kFarthestDrawn = 1000;

class ScreenRenderer {
 public:
  // Glyphs go out in the terminal's character set.
  ScreenRenderer() = default;
  explicit ScreenRenderer(CharacterSet characterSet) : characterSet_(characterSet) {}

  // What the terminal can do. Without background colour erase the renderer
  // relies on no fill; without cursor shapes it sends no DECSCUSR.
  void SetCapabilities(const TerminalCapabilities& capabilities) { capabilities_ = capabilities; }

  // The sequence that gives the user's own cursor shape back at Leave, when
  // a shape was shown.
  void SetCursorRestore(std::string sequence) { modes_.cursorRestore = std::move(sequence); }

  // The terminal's sequences that turn keypad transmit mode on (sent first
  // in the full redraw after Invalidate or Leave) and off (sent at Leave).
  void SetKeypadSequences(std::string enter, std::string leave) {
    modes_.keypadEnter = std::move(enter);
    modes_.keypadLeave = std::move(leave);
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
  // transmit off, whole screen scroll region, default colours, the cursor at
  // the start of a fresh row below the last written one and that row and
  // every row below it erased (so that the shell's prompt starts on a clean
  // line of the terminal's own background), a visible cursor and, when a
  // shape was shown, the user's shape. The next Render draws everything
  // again.
  std::string Leave(const ScreenModel& model, TerminalSize size);

  // The bytes that Leave would send now, with nothing forgotten: what a
  // fatal signal sends, so that every way out leaves the same terminal.
  std::string LeavingBytes(const ScreenModel& model, TerminalSize size) const;

  // The terminal is another program's now (the program lost the foreground):
  // the modes set are undone with nothing drawn and the cursor left where
  // it is: keypad transmit off, the user's cursor shape, default colours,
  // and a whole-screen scroll region set between a save and a restore of
  // the cursor, only if a region was set. The next Render draws it all.
  std::string LeaveModes();

 private:
  // Where the terminal stands over the model: its size as far as it is
  // drawn (kFarthestDrawn at most), and the model's cell shown at its
  // top-left corner, less one.
  struct View {
    int columns = 0;
    int rows = 0;  // the rows that show the model: at most its 25
    int terminalRows = 0;
    int columnOffset = 0;
    int rowOffset = 0;
    // The terminal's columns that show cells of the model.
    int DrawnColumns() const { return std::min(columns, kScreenColumns - columnOffset); }
    bool SameSize(const View& other) const {
      return columns == other.columns && rows == other.rows && terminalRows == other.terminalRows;
    }
  };
  static View ViewOf(const ScreenModel& model, TerminalSize size);

  // The first and last of the model's columns whose cells the terminal
  // shows otherwise than wanted; 0 and 0 where none.
  struct Changes {
    int first = 0;
    int last = 0;
  };

  // The user's own modes, given back on the way out.
  struct UserModes {
    std::string cursorRestore{escape::kDefaultCursorStyle};
    std::string keypadEnter;
    std::string keypadLeave;
  };

  // The cursor shape on the terminal.
  struct ShapeShown {
    CursorShape shape{};
    bool sent = false;   // shape stands on the terminal
    bool shown = false;  // a shape was sent since the last Leave
  };

  // What the terminal's cell should show: the model's cell there, or a
  // black blank right of the model.
  Cell Wanted(const ScreenModel& model, int column, int row) const;
  // The terminal's column that the model's cursor ends in on the row; 0
  // when it ends on another row.
  int CursorColumnOn(const ScreenModel& model, int row) const;
  // A blank that the terminal makes while its colours are these, by a
  // scroll or an erase (ShiftFill: by ICH or DCH).
  Cell Fill(const Attribute& pen) const;
  // The blanks that ICH and DCH open take the current background.
  bool ShiftsFillWithBackground() const {
    return capabilities_.backgroundColourErase && capabilities_.shiftsFillWithBackground;
  }

  // A full redraw: the terminal cleared, the rows below the model blackened.
  void Reset(std::string& out, const ScreenModel& model);
  // The colours that most cells want: the clear's, with background colour
  // erase.
  Attribute MostWanted(const ScreenModel& model) const;
  void BlackenBelowModel(std::string& out);

  // Scrolls: the whole screen when the cursor went below the rows shown,
  // the full-width windows that scrolled.
  void ScrollScreenUp(std::string& out, const ScreenModel& model, int rows);
  void ScrollWindow(std::string& out, const ScreenEvent& event);
  void LineFeedAtBottom(std::string& out, int top, int bottom);

  // A row brought up to date, in steps.
  void DrawRow(std::string& out, const ScreenModel& model, int row);
  Changes FindChanges(const ScreenModel& model, int row) const;
  // Shifts the row's text with ICH or DCH where PlanRowShift finds that
  // cheaper than drawing it.
  void ShiftRow(std::string& out, const ScreenModel& model, int row);
  void InsertBlanks(std::string& out, int row, int column, int count);
  void DeleteCells(std::string& out, int row, int column, int count, const Attribute& pen);
  // The column from which an erase to the end of the row draws the row's
  // last cells, or 0 where they are better written.
  int ErasableTail(const ScreenModel& model, int row) const;
  void EraseTail(std::string& out, const ScreenModel& model, int row, int column);
  void DrawChanges(std::string& out, const ScreenModel& model, int row, Changes changes);
  void DrawCells(std::string& out, const ScreenModel& model, int row, int from, int to);
  void DrawCell(std::string& out, const ScreenModel& model, int row, int column);
  void RewriteGapBefore(std::string& out, const ScreenModel& model, int row, int column);
  void KeepOutsideBlack(std::string& out, const ScreenModel& model, int row);

  void ShowCursorShape(std::string& out, const ScreenModel& model);

  FrontBuffer front_;
  View view_;
  bool valid_ = false;  // front_ is what the terminal shows
  ShapeShown shape_;
  CharacterSet characterSet_ = CharacterSet::kUtf8;
  TerminalCapabilities capabilities_{};
  UserModes modes_;
  // A row of what the terminal shows and of Wanted cells, for PlanRowShift.
  std::vector<Cell> shownRow_;
  std::vector<Cell> wantedRow_;
};

}  // namespace console
