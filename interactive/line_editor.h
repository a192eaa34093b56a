// The one-line editor with which the interactive converter reads a value:
// cursor movement, insert and overwrite with a matching cursor shape,
// deletion left of and under the cursor, clearing, and recall of one
// previous value, all on the row where the cursor stands, behind a prompt.
//
// What a key does to the line is decided by ApplyKey, which draws nothing;
// EDREADLN reads each key, applies it and draws what ApplyKey asks for.
// BackSpace and Del ApplyKey leaves to EraseLeft and EraseAtCursor, which
// delete and draw together.
#pragma once

#include <cstdint>
#include <optional>

#include "console/core/bounded_string.h"

namespace editor {

using console::Text;

// The editor takes its window to be 80 columns wide and never writes into
// the last one, so that its output never wraps or scrolls.
inline constexpr std::int16_t kWindowColumns = 80;
inline constexpr std::int16_t kLastColumn = kWindowColumns - 1;

// Reads one line behind the prompt (at most 78 characters; a longer one ends
// the program with a message). Up brings back previous. On Enter the row is
// ended and result receives the text as it stands.
void EDREADLN(Text prompt, Text previous, Text& result);

// A key as the editor reads it: the code NextKey gave and, after a code of
// 0, the scan code that followed, if a key was waiting for it.
struct EditorKey {
  int code = 0;
  std::optional<int> scan;
};

// The editor's state between keys. Nothing of it outlives the call.
struct EditState {
  std::int16_t startColumn = 1;   // the first column of the text: prompt length + 1
  std::int16_t cursorColumn = 1;  // from startColumn to the end of the text
  bool insertMode = true;
  bool done = false;  // Enter was pressed
  Text text;
  Text lastEdit;  // the text after the latest BackSpace, Del or typed character
  Text recall;    // what Up brings back; Esc may replace it

  friend bool operator==(const EditState&, const EditState&) = default;
};

// What the row needs after a key, besides the cursor placed at its column.
enum class Drawing : std::uint8_t {
  kNothing,
  kBell,
  kRow,            // the row blanked, then the prompt and the text written again
  kText,           // the text written from the start column (it has not become shorter)
  kCursorShape,    // the cursor shape of the mode now in force
  kEraseLeft,      // BackSpace: EraseLeft deletes and draws
  kEraseAtCursor,  // Del: EraseAtCursor deletes and draws
};

// The state in which editing begins behind a prompt of promptLength
// characters, with previous to recall.
EditState StartEditing(std::size_t promptLength, const Text& previous);

// The edit that a key makes: changes the state as the key says and tells
// what must be drawn for it. Draws nothing itself. BackSpace and Del leave
// the state as it is and name their routine.
Drawing ApplyKey(EditState& state, const EditorKey& key);

// The editor's own operations. BlankEditLine draws every full redraw of the
// row. EraseLeft and EraseAtCursor are BackSpace and Del as one routine each,
// deletion and drawing together, called by EDREADLN for those keys.

// Moves the cursor to column 1 of the current row and writes width blanks.
void BlankEditLine(int width);

// BackSpace: deletes the character left of the cursor and redraws the row.
void EraseLeft(const Text& prompt, std::int16_t startColumn, int width, std::int16_t& cursorColumn,
               Text& text);

// Del: deletes the character under the cursor, if any, and redraws the row.
void EraseAtCursor(const Text& prompt, std::int16_t startColumn, int width,
                   std::int16_t& cursorColumn, Text& text);

// Inserts c before the character at the 1-based position; a position just
// past the end appends.
Text InsertAt(char c, std::size_t position, Text text);

// Replaces the character at the 1-based position with c, or appends c when
// the text is shorter than the position.
Text OverwriteAt(char c, std::size_t position, Text text);

}  // namespace editor
