// Fuzz target for the line editor EDREADLN: any key bytes typed on the fake
// terminal, with a prompt of 0 to 80 characters, any previous value and any
// starting cursor shape, on a row of a full-width window of the screen.
//
// Before the call every cell of the screen holds a sentinel that the editor
// cannot write (code 255: typing it rings the bell). The editor runs until
// Enter or until the keys run out; the fake terminal then ends the program
// right where the editor waits for the next key, so that state can be
// looked at. In that case the same keys are typed again on a fresh terminal
// with Enter after them, which hands over the text as it stood.
//
// Checked:
// - A prompt of 79 characters or more ends the program with exit code 0,
//   the message and the bell, and nothing else drawn.
// - The text never holds more than 80 - start column characters, and the
//   cursor column stays between the start column and the end of the text.
// - The row shows the prompt, then the text, then only blanks or the
//   sentinel; column 80 is never written; no other row changes; the cursor
//   never leaves the row until Enter, and Enter moves it to the next row.
// - The cursor shape is the insert or the overwrite shape while editing,
//   and the one found at start after Enter.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/services/console.h"
#include "fuzz/fuzz_check.h"
#include "interactive/line_editor.h"
#include "tests/support/fake_terminal.h"

namespace {

using console::CursorShape;
using console::FakeTerminal;
using console::ProgramEnded;
using console::ScreenModel;
using fuzz::Fail;
using fuzz::Printable;
using fuzz::Require;

constexpr std::uint8_t kSentinel = 255;
constexpr int kColumns = 80;
constexpr int kRows = 25;

struct Setup {
  std::string prompt;
  std::string previous;
  std::string keys;
  int top = 1;  // the window's rows
  int bottom = 25;
  int row = 1;     // the editor's row in the window, above its bottom row
  int column = 1;  // where the cursor stands before the call
  CursorShape shape;
};

// Printable codes 32 to 254: the editor's texts never hold others.
std::string PrintableCodes(FuzzedDataProvider& provider, std::size_t most) {
  std::string codes =
      provider.ConsumeBytesAsString(provider.ConsumeIntegralInRange<std::size_t>(0, most));
  for (char& c : codes) c = static_cast<char>(32 + static_cast<unsigned char>(c) % 223);
  return codes;
}

struct Outcome {
  bool returned = false;  // Enter was pressed
  int exitCode = -1;
  std::string result;
  ScreenModel before;  // the screen just before the call
  ScreenModel after;
  int bells = 0;
};

// Runs the editor on a fresh fake terminal. More keys, if any, are typed on
// their own after the setup's, so that an Esc or an unfinished sequence at
// the end of those stays what it was.
Outcome Run(const Setup& setup, std::string_view moreKeys = {}) {
  FakeTerminal terminal;
  terminal.SkipRendering();  // the checks read the screen model; the renderer has its own fuzzer
  console::InitScreen();
  // The sentinel in every cell: 24 full rows and 79 cells of the last (one
  // more would scroll the screen); the editor's row is never the last.
  console::WriteText(
      std::string(kColumns * (kRows - 1) + kColumns - 1, static_cast<char>(kSentinel)));
  console::SetWindow(1, setup.top, kColumns, setup.bottom);
  console::MoveCursor(setup.column, setup.row);
  console::SetCursorShape(setup.shape.start, setup.shape.end);
  terminal.Type(setup.keys);
  if (!moreKeys.empty()) terminal.Type(moreKeys);

  Outcome outcome;
  outcome.before = terminal.Screen();
  editor::Text result;
  try {
    editor::EDREADLN(setup.prompt, setup.previous, result);
    outcome.returned = true;
    outcome.result = result.str();
  } catch (const ProgramEnded& ended) {
    outcome.exitCode = ended.code;
  }
  outcome.after = terminal.Screen();
  terminal.Flush();
  outcome.bells = terminal.Bells();
  return outcome;
}

void CheckOtherRows(const Outcome& outcome, int screenRow) {
  for (int row = 1; row <= kRows; ++row) {
    if (row == screenRow) continue;
    Require(outcome.after.RowCodes(row) == outcome.before.RowCodes(row),
            "the editor changed a row other than its own");
  }
  Require(outcome.after.At(kColumns, screenRow).code == kSentinel,
          "the editor wrote into column 80");
}

// The row shows the prompt, the text, and after it only blanks or the
// sentinel up to column 79.
void CheckRow(const Outcome& outcome, const Setup& setup, int screenRow, const std::string& text) {
  const std::string row = outcome.after.RowCodes(screenRow);
  const std::string shown = setup.prompt + text;
  if (row.substr(0, shown.size()) != shown) {
    Fail("the row shows \"" + Printable(row) + "\", expected it to begin with \"" +
         Printable(shown) + "\"");
  }
  for (std::size_t i = shown.size(); i < kColumns - 1; ++i) {
    if (row[i] != ' ' && static_cast<std::uint8_t>(row[i]) != kSentinel) {
      Fail("the row shows \"" + Printable(row) + "\" after the text \"" + Printable(text) + "\"");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  Setup setup;
  setup.top = provider.ConsumeIntegralInRange(1, kRows - 1);
  setup.bottom = provider.ConsumeIntegralInRange(setup.top + 1, kRows);
  setup.row = provider.ConsumeIntegralInRange(1, setup.bottom - setup.top);
  setup.column = provider.ConsumeIntegralInRange(1, kColumns);
  setup.shape.start = provider.ConsumeIntegral<std::uint8_t>() & ~0x20;  // as set: visible
  setup.shape.end = provider.ConsumeIntegral<std::uint8_t>();
  setup.prompt = PrintableCodes(provider, 80);
  setup.previous = PrintableCodes(provider, 100);
  setup.keys = provider.ConsumeRemainingBytesAsString();
  // Ctrl-C would end the program as a break, which is not the editor's.
  setup.keys.erase(std::remove(setup.keys.begin(), setup.keys.end(), '\x03'), setup.keys.end());

  const int screenRow = setup.top + setup.row - 1;
  const auto startColumn = static_cast<int>(setup.prompt.size()) + 1;
  const Outcome outcome = Run(setup);
  const CursorShape shape = outcome.after.GetCursorShape();

  if (startColumn > 79) {
    Require(!outcome.returned && outcome.exitCode == 0,
            "a prompt that is too long must end the program with exit code 0");
    Require(shape == setup.shape, "a prompt that is too long must leave the cursor shape");
    Require(outcome.bells == 1, "a prompt that is too long must ring the bell once");
    // The message stands at the cursor and may wrap onto the next row; with
    // a row below that for the line end, the window does not scroll it away.
    if (screenRow + 2 <= setup.bottom) {
      std::string screen;
      for (int row = 1; row <= kRows; ++row) screen += outcome.after.RowCodes(row);
      Require(
          screen.find("Out of range error during EDREADLN, Prompt too long") != std::string::npos,
          "the message for a prompt that is too long is missing");
      for (int row = 1; row <= kRows; ++row) {
        if (row != screenRow && row != screenRow + 1) {
          Require(outcome.after.RowCodes(row) == outcome.before.RowCodes(row),
                  "a prompt that is too long must draw nothing but the message");
        }
      }
    }
    return 0;
  }

  // The text as it stood: the result, or what Enter hands over now. A
  // Ctrl-Space at the end takes the first Enter as its scan code, hence two.
  std::string text = outcome.result;
  if (!outcome.returned) {
    Require(outcome.exitCode == 255, "running out of keys must end the program with 255");
    const Outcome finished = Run(setup, "\r\r");
    Require(finished.returned, "Enter must end the editor");
    text = finished.result;
  }
  if (text.size() > static_cast<std::size_t>(kColumns - startColumn)) {
    Fail("the text holds " + std::to_string(text.size()) + " characters behind a prompt of " +
         std::to_string(setup.prompt.size()));
  }
  for (const char c : text) {
    Require(static_cast<std::uint8_t>(c) >= 32 && static_cast<std::uint8_t>(c) != kSentinel,
            "the text holds a code that cannot be typed");
  }

  CheckOtherRows(outcome, screenRow);
  CheckRow(outcome, setup, screenRow, text);
  if (outcome.returned) {
    Require(outcome.after.ScreenRow() == screenRow + 1 && outcome.after.CursorColumn() == 1,
            "after Enter the cursor must stand at the start of the next row");
    Require(shape == setup.shape, "after Enter the cursor shape must be the one found at start");
  } else {
    Require(outcome.after.ScreenRow() == screenRow, "the cursor left the editor's row");
    const int column = outcome.after.CursorColumn();
    if (column < startColumn || column > startColumn + static_cast<int>(text.size())) {
      Fail("the cursor stands in column " + std::to_string(column) + ", the text \"" +
           Printable(text) + "\" starts in column " + std::to_string(startColumn));
    }
    const CursorShape insert{3, setup.shape.end};
    Require(shape == insert || shape == setup.shape,
            "the cursor shape must be the insert or the overwrite shape");
  }
  return 0;
}
