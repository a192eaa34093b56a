// The one-line editor with which the interactive converter reads a value:
// cursor movement, insert and overwrite with a matching cursor shape,
// deletion left of and under the cursor, clearing, and recall of one
// previous value, all on the row where the cursor stands, behind a prompt.
#pragma once

#include <cstdint>

#include "console/bounded_string.h"

namespace editor {

using Text = console::BoundedString<255>;

// Reads one line behind the prompt (at most 78 characters; a longer one ends
// the program with a message). Up brings back previous. On Enter the row is
// ended and result receives the text as it stands.
void EDREADLN(Text prompt, Text previous, Text& result);

// The editor's own operations, for its tests.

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
