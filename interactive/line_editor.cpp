// The editor's key table (ApplyKey), the drawing of what it asks for, the
// erase routines, and the loop that reads keys until Enter.
#include "interactive/line_editor.h"

#include <algorithm>
#include <string>

#include "console/core/key_decoder.h"
#include "console/services/bell.h"
#include "console/services/console.h"

namespace editor {

namespace {

using console::CursorRow;
using console::MoveCursor;
using console::SoundBell;
using console::WriteText;

// BlankEditLine is always asked for this many blanks: every column but the
// last.
constexpr int kEditWidth = kLastColumn;

// Codes from the blank up to here are characters that can be typed; 127 is
// one of them, 255 is not.
constexpr int kLastTypable = 254;

// The insert-mode cursor starts at this scan line: a taller block.
constexpr std::uint8_t kInsertShapeStart = 3;

// The most characters the text may hold: up to the last column.
std::size_t Capacity(std::int16_t startColumn) {
  return static_cast<std::size_t>(kWindowColumns - startColumn);
}

std::int16_t TextEnd(const EditState& state) {
  return static_cast<std::int16_t>(state.startColumn + state.text.size());
}

Text WithoutCharacter(const Text& text, std::size_t position) {
  std::string shorter = text.str();
  if (position >= 1 && position <= shorter.size()) shorter.erase(position - 1, 1);
  return shorter;
}

Drawing ApplyExtendedKey(EditState& state, int scanCode) {
  switch (scanCode) {
    case console::scan::kHome:
      state.cursorColumn = state.startColumn;
      return Drawing::kNothing;
    case console::scan::kUp:
      if (state.recall.empty()) return Drawing::kBell;
      state.text = state.recall.view().substr(0, Capacity(state.startColumn));
      state.cursorColumn = TextEnd(state);
      return Drawing::kRow;
    case console::scan::kLeft:
      if (state.cursorColumn > state.startColumn) --state.cursorColumn;
      return Drawing::kNothing;
    case console::scan::kRight:
      // Right stops at the last column, although End and typing may bring
      // the cursor just past it.
      if (state.cursorColumn < kLastColumn && state.cursorColumn < TextEnd(state)) {
        ++state.cursorColumn;
      }
      return Drawing::kNothing;
    case console::scan::kEnd:
      state.cursorColumn = TextEnd(state);
      return Drawing::kNothing;
    case console::scan::kInsert:
      state.insertMode = !state.insertMode;
      return Drawing::kCursorShape;
    case console::scan::kDelete:
      return Drawing::kEraseAtCursor;
    default:  // PgUp, PgDn, the function keys, ...
      return Drawing::kBell;
  }
}

Drawing TypeCharacter(EditState& state, char c) {
  if (state.text.size() >= Capacity(state.startColumn)) return Drawing::kBell;  // overwriting too
  ++state.cursorColumn;
  // The new cursor column gives the position of the character that stood
  // under the cursor.
  const auto position = static_cast<std::size_t>(state.cursorColumn - state.startColumn);
  state.text =
      state.insertMode ? InsertAt(c, position, state.text) : OverwriteAt(c, position, state.text);
  state.lastEdit = state.text;
  return Drawing::kText;
}

void PlaceCursor(int column) { MoveCursor(column, CursorRow()); }

// Clears the row and writes the prompt and the text again.
void RedrawRow(const Text& prompt, const Text& text, int width) {
  BlankEditLine(width);
  PlaceCursor(1);
  WriteText(prompt);
  WriteText(text);
}

// Reads a key; after a 0, the scan code only if a key waits for it
// (Ctrl-Space gives a 0 and nothing more).
EditorKey ReadKey() {
  EditorKey key{console::NextKey(), std::nullopt};
  if (key.code == console::keycode::kExtended && console::KeyWaiting()) {
    key.scan = console::NextKey();
  }
  return key;
}

// Draws what ApplyKey asked for; BackSpace and Del are deleted here too,
// by their routines, and then the last-edit copy is the text (also when
// nothing went).
void Draw(Drawing drawing, const Text& prompt, EditState& state,
          const console::CursorShape& initialShape) {
  switch (drawing) {
    case Drawing::kNothing:
      break;
    case Drawing::kBell:
      SoundBell();
      break;
    case Drawing::kRow:
      RedrawRow(prompt, state.text, kEditWidth);
      break;
    case Drawing::kText:
      PlaceCursor(state.startColumn);
      WriteText(state.text);
      break;
    case Drawing::kCursorShape:
      console::SetCursorShape(state.insertMode ? kInsertShapeStart : initialShape.start,
                              initialShape.end);
      break;
    case Drawing::kEraseLeft:
      EraseLeft(prompt, state.startColumn, kEditWidth, state.cursorColumn, state.text);
      state.lastEdit = state.text;
      break;
    case Drawing::kEraseAtCursor:
      EraseAtCursor(prompt, state.startColumn, kEditWidth, state.cursorColumn, state.text);
      state.lastEdit = state.text;
      break;
  }
}

}  // namespace

EditState StartEditing(std::size_t promptLength, const Text& previous) {
  EditState state;
  state.startColumn = static_cast<std::int16_t>(promptLength + 1);
  state.cursorColumn = state.startColumn;
  state.recall = previous;
  return state;
}

Drawing ApplyKey(EditState& state, const EditorKey& key) {
  switch (key.code) {
    case console::keycode::kExtended:
      return key.scan ? ApplyExtendedKey(state, *key.scan) : Drawing::kNothing;
    case console::keycode::kBackSpace:
      return Drawing::kEraseLeft;
    case console::keycode::kEnter:
      state.done = true;
      return Drawing::kNothing;
    case console::keycode::kEsc:
      // What Esc clears can be brought back by Up, once it has been edited.
      if (!state.lastEdit.empty()) state.recall = state.text;
      state.text = Text();
      state.cursorColumn = state.startColumn;
      return Drawing::kRow;
    default:
      if (key.code >= console::keycode::kFirstPrintable && key.code <= kLastTypable) {
        return TypeCharacter(state, static_cast<char>(key.code));
      }
      return Drawing::kBell;  // the other control codes, and 255
  }
}

void BlankEditLine(int width) {
  PlaceCursor(1);
  WriteText(std::string(static_cast<std::size_t>(width), ' '));
}

void EraseLeft(const Text& prompt, std::int16_t startColumn, int width, std::int16_t& cursorColumn,
               Text& text) {
  // At the start nothing goes and nothing is drawn.
  if (cursorColumn > startColumn) {
    text = WithoutCharacter(text, static_cast<std::size_t>(cursorColumn - startColumn));
    RedrawRow(prompt, text, width);
    --cursorColumn;
  }
  PlaceCursor(cursorColumn);
}

void EraseAtCursor(const Text& prompt, std::int16_t startColumn, int width,
                   std::int16_t& cursorColumn, Text& text) {
  // The cursor always stands in the editing area between keys; just past
  // the text there is nothing under it, and the row is redrawn all the same.
  if (cursorColumn >= startColumn) {
    text = WithoutCharacter(text, static_cast<std::size_t>(cursorColumn - startColumn + 1));
    RedrawRow(prompt, text, width);
  }
  PlaceCursor(cursorColumn);
}

Text InsertAt(char c, std::size_t position, Text text) {
  std::string longer = text.str();
  longer.insert(std::min(position - 1, longer.size()), 1, c);
  return longer;
}

Text OverwriteAt(char c, std::size_t position, Text text) {
  if (text.size() < position) {
    text += c;
  } else {
    text[position - 1] = c;
  }
  return text;
}

void EDREADLN(Text prompt, Text previous, Text& result) {
  EditState state = StartEditing(prompt.size(), previous);
  if (state.startColumn > kLastColumn) {
    console::WriteLine("Out of range error during EDREADLN, Prompt too long");
    SoundBell();
    console::EndProgram(0);
  }
  const console::CursorShape initialShape = console::GetCursorShape();
  console::SetCursorShape(kInsertShapeStart, initialShape.end);
  // The row is not cleared: what stood right of the prompt stays until the
  // first full redraw.
  PlaceCursor(1);
  WriteText(prompt);

  // Nothing is drawn until the first key; the wait uses no processor time.
  console::WaitForKey();

  while (!state.done) {
    PlaceCursor(state.cursorColumn);
    const EditorKey key = ReadKey();
    Draw(ApplyKey(state, key), prompt, state, initialShape);
  }

  console::WriteLine();
  result = state.text;
  console::SetCursorShape(initialShape.start, initialShape.end);
}

}  // namespace editor
