// The line editor.
#include "interactive/line_editor.h"

#include <string>

#include "console/bell.h"
#include "console/console.h"
#include "console/key_decoder.h"

namespace editor {

namespace {

using console::CursorRow;
using console::MoveCursor;
using console::SoundBell;
using console::WriteText;

// The editor takes its window to be 80 columns wide and never writes into
// the last one, so that its output never wraps or scrolls.
constexpr int kLastColumn = 79;
constexpr int kEditWidth = 79;

// The insert-mode cursor starts at this scan line: a taller block.
constexpr std::uint8_t kInsertShapeStart = 3;

void PlaceCursor(int column) { MoveCursor(column, CursorRow()); }

// Clears the row and writes the prompt and the text again.
void RedrawRow(const Text& prompt, const Text& text, int width) {
  BlankEditLine(width);
  PlaceCursor(1);
  WriteText(prompt);
  WriteText(text);
}

Text WithoutCharacter(const Text& text, std::size_t position) {
  std::string shorter = text.str();
  if (position >= 1 && position <= shorter.size()) shorter.erase(position - 1, 1);
  return shorter;
}

}  // namespace

void BlankEditLine(int width) {
  PlaceCursor(1);
  WriteText(std::string(static_cast<std::size_t>(width), ' '));
}

void EraseLeft(const Text& prompt, std::int16_t startColumn, int width, std::int16_t& cursorColumn,
               Text& text) {
  if (cursorColumn > startColumn) {
    text = WithoutCharacter(text, static_cast<std::size_t>(cursorColumn - startColumn));
    RedrawRow(prompt, text, width);
    --cursorColumn;
  }
  PlaceCursor(cursorColumn);
}

void EraseAtCursor(const Text& prompt, std::int16_t startColumn, int width,
                   std::int16_t& cursorColumn, Text& text) {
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
  const auto startColumn = static_cast<std::int16_t>(prompt.size() + 1);
  if (startColumn > kLastColumn) {
    console::WriteLine("Out of range error during EDREADLN, Prompt too long");
    SoundBell();
    console::EndProgram(0);
  }
  // The most characters the text may hold: up to column 79.
  const std::size_t capacity = static_cast<std::size_t>(80 - startColumn);

  const console::CursorShape initialShape = console::GetCursorShape();
  console::SetCursorShape(kInsertShapeStart, initialShape.end);
  bool insertMode = true;

  Text recall = previous;
  Text text;
  Text lastEdit;
  PlaceCursor(1);
  WriteText(prompt);
  std::int16_t cursorColumn = startColumn;
  const auto textEnd = [&] { return static_cast<std::int16_t>(startColumn + text.size()); };

  // Nothing is drawn until the first key; the wait uses no processor time.
  console::WaitForKey();

  for (bool done = false; !done;) {
    PlaceCursor(cursorColumn);
    const int key = console::NextKey();
    if (key == 0) {
      if (!console::KeyWaiting()) continue;  // Ctrl-Space: a 0 and nothing more
      switch (console::NextKey()) {
        case console::scan::kHome:
          cursorColumn = startColumn;
          break;
        case console::scan::kUp:
          if (recall.empty()) {
            SoundBell();
            break;
          }
          BlankEditLine(kEditWidth);
          PlaceCursor(1);
          WriteText(prompt);
          cursorColumn = startColumn;
          PlaceCursor(cursorColumn);
          text = recall.view().substr(0, capacity);
          WriteText(text);
          cursorColumn = textEnd();
          break;
        case console::scan::kLeft:
          if (cursorColumn > startColumn) --cursorColumn;
          break;
        case console::scan::kRight:
          if (cursorColumn < kLastColumn && cursorColumn < textEnd()) ++cursorColumn;
          break;
        case console::scan::kEnd:
          cursorColumn = textEnd();
          break;
        case console::scan::kInsert:
          insertMode = !insertMode;
          console::SetCursorShape(insertMode ? kInsertShapeStart : initialShape.start,
                                  initialShape.end);
          break;
        case console::scan::kDelete:
          EraseAtCursor(prompt, startColumn, kEditWidth, cursorColumn, text);
          lastEdit = text;
          break;
        default:  // PgUp, PgDn, the function keys, ...
          SoundBell();
      }
    } else if (key == 8) {
      EraseLeft(prompt, startColumn, kEditWidth, cursorColumn, text);
      lastEdit = text;
    } else if (key == 13) {
      done = true;
    } else if (key == 27) {
      if (!lastEdit.empty()) recall = text;
      BlankEditLine(kEditWidth);
      PlaceCursor(1);
      WriteText(prompt);
      cursorColumn = startColumn;
      PlaceCursor(cursorColumn);
      text = Text();
    } else if (key >= 32 && key <= 254) {
      if (text.size() >= capacity) {
        SoundBell();  // full, in overwrite mode too
        continue;
      }
      ++cursorColumn;
      const char c = static_cast<char>(key);
      const auto position = static_cast<std::size_t>(cursorColumn - startColumn);
      text = insertMode ? InsertAt(c, position, text) : OverwriteAt(c, position, text);
      lastEdit = text;
      PlaceCursor(startColumn);
      WriteText(text);
    } else {
      SoundBell();  // the other control codes, and 255
    }
  }

  console::WriteLine();
  result = text;
  console::SetCursorShape(initialShape.start, initialShape.end);
}

}  // namespace editor
