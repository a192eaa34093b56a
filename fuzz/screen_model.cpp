// Fuzz target for the screen model: any run of operations decoded from the
// input (SetWindow and MoveCursor with any integers, SetForeground and
// SetBackground with any integers, writing any codes, Clear, SetCursorShape,
// recording on and off); the events are taken after each, as a flush would.
//
// Checked after every operation:
// - The window lies inside the screen and the cursor inside the window.
// - Every colour, current and in the cells, is 0..15 (foreground) or 0..7
//   (background), or the default.
// - Only writing and Clear change cells; writing never changes a cell
//   outside the window.
// - Each operation does what the console promises: a window is taken only
//   when it fits and then homes the cursor; a cursor move only inside the
//   window; colours keep the low bits of their byte; each code written acts
//   as a bell, a back step, a carriage return, a line feed (scrolling the
//   window, and only the window, at its bottom) or a character stored with
//   the current attribute at the cursor, which then advances and wraps; a
//   text is written as its codes one after the other.
// - While recording, the events are one bell per 7 and one scroll of the
//   current window, with the current attribute, per scroll.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/core/screen_model.h"
#include "fuzz/fuzz_check.h"

namespace {

// The routines that compare whole screens are left out of libFuzzer's
// coverage: their loops would cost much and guide nothing.

using console::Attribute;
using console::Cell;
using console::kDefaultColour;
using console::kScreenColumns;
using console::kScreenRows;
using console::ScreenEvent;
using console::ScreenModel;
using console::Window;
using fuzz::Fail;
using fuzz::Require;

[[clang::no_sanitize("coverage")]] bool ValidAttribute(const Attribute& attribute) {
  const bool foreground = attribute.foreground == kDefaultColour ||
                          (attribute.foreground >= 0 && attribute.foreground <= 15);
  const bool background = attribute.background == kDefaultColour ||
                          (attribute.background >= 0 && attribute.background <= 7);
  return foreground && background;
}

[[clang::no_sanitize("coverage")]] bool InWindow(const Window& window, int column, int row) {
  return column >= window.left && column <= window.right && row >= window.top &&
         row <= window.bottom;
}

void CheckInvariants(const ScreenModel& model) {
  const Window& window = model.GetWindow();
  Require(window.left >= 1 && window.left <= window.right && window.right <= kScreenColumns,
          "the window's columns leave the screen");
  Require(window.top >= 1 && window.top <= window.bottom && window.bottom <= kScreenRows,
          "the window's rows leave the screen");
  Require(InWindow(window, model.ScreenColumn(), model.ScreenRow()),
          "the cursor is outside the window");
  Require(model.CursorColumn() == model.ScreenColumn() - window.left + 1 &&
              model.CursorRow() == model.ScreenRow() - window.top + 1,
          "the window-relative cursor is not where the cursor is");
  Require(ValidAttribute(model.CurrentAttribute()), "the current attribute has a bad colour");
}

[[clang::no_sanitize("coverage")]] bool SameCells(const ScreenModel& a, const ScreenModel& b) {
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      if (!(a.At(column, row) == b.At(column, row))) return false;
    }
  }
  return true;
}

// Whether no cell outside the window differs.
[[clang::no_sanitize("coverage")]] bool SameOutside(const Window& window, const ScreenModel& a,
                                                    const ScreenModel& b) {
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      if (!InWindow(window, column, row) && !(a.At(column, row) == b.At(column, row))) {
        return false;
      }
    }
  }
  return true;
}

bool SameCursor(const ScreenModel& a, const ScreenModel& b) {
  return a.ScreenColumn() == b.ScreenColumn() && a.ScreenRow() == b.ScreenRow();
}

// What the events must hold since they were last taken.
struct EventCount {
  int bells = 0;
  int scrolls = 0;
};

// Checks one code written: after against before.
[[clang::no_sanitize("coverage")]] void CheckCode(const ScreenModel& before,
                                                  const ScreenModel& after, std::uint8_t code,
                                                  bool recording, EventCount& events) {
  const Window& window = before.GetWindow();
  const int column = before.ScreenColumn();
  const int row = before.ScreenRow();
  const Attribute& attribute = before.CurrentAttribute();
  Require(after.GetWindow() == window && after.CurrentAttribute() == attribute,
          "writing changed the window or the attribute");

  if (!SameOutside(window, after, before)) {
    Fail("writing the code " + std::to_string(code) + " changed a cell outside the window");
  }

  // A scroll: each window row takes the one below it (with the character
  // just stored, if any), the bottom row is blank in the current attribute.
  const auto checkScrolled = [&](const Cell* stored) {
    for (int r = window.top; r <= window.bottom; ++r) {
      for (int c = window.left; c <= window.right; ++c) {
        Cell expected{' ', attribute};
        if (r < window.bottom) {
          expected =
              stored != nullptr && r + 1 == row && c == column ? *stored : before.At(c, r + 1);
        }
        Require(after.At(c, r) == expected, "the window did not scroll by one row");
      }
    }
    if (recording) ++events.scrolls;
  };
  const auto checkUnchanged = [&] {
    Require(SameCells(before, after), "a control code changed a cell");
  };
  const auto checkCursor = [&](int expectedColumn, int expectedRow) {
    if (after.ScreenColumn() != expectedColumn || after.ScreenRow() != expectedRow) {
      Fail("after the code " + std::to_string(code) + " at " + std::to_string(column) + "," +
           std::to_string(row) + " the cursor is at " + std::to_string(after.ScreenColumn()) + "," +
           std::to_string(after.ScreenRow()));
    }
  };

  switch (code) {
    case 7:
      checkUnchanged();
      checkCursor(column, row);
      if (recording) ++events.bells;
      return;
    case 8:
      checkUnchanged();
      checkCursor(column > window.left ? column - 1 : column, row);
      return;
    case 13:
      checkUnchanged();
      checkCursor(window.left, row);
      return;
    case 10:
      if (row < window.bottom) {
        checkUnchanged();
      } else {
        checkScrolled(nullptr);
      }
      checkCursor(column, row < window.bottom ? row + 1 : row);
      return;
    default:
      break;
  }

  // A character: stored at the cursor, which advances and wraps.
  const Cell written{code, attribute};
  if (column < window.right) {
    Require(after.At(column, row) == written, "the character was not stored at the cursor");
    checkCursor(column + 1, row);
  } else if (row < window.bottom) {
    Require(after.At(column, row) == written, "the character was not stored at the cursor");
    checkCursor(window.left, row + 1);
  } else {
    // The last cell of the window: stored, then the window scrolls.
    checkScrolled(&written);
    checkCursor(window.left, row);
    return;
  }
  for (int r = 1; r <= kScreenRows; ++r) {
    for (int c = 1; c <= kScreenColumns; ++c) {
      if ((c != column || r != row) && !(after.At(c, r) == before.At(c, r))) {
        Fail("writing a character changed a cell other than the cursor's");
      }
    }
  }
}

// The same, cheaply, for a code that scrolls nothing: the cursor moves as
// it must, and a character is stored where the cursor stood.
void CheckCodeQuickly(const Window& window, int column, int row, const Attribute& attribute,
                      std::uint8_t code, const ScreenModel& after, bool recording,
                      EventCount& events) {
  int expectedColumn = column;
  int expectedRow = row;
  switch (code) {
    case 7:
      if (recording) ++events.bells;
      break;
    case 8:
      expectedColumn = column > window.left ? column - 1 : column;
      break;
    case 13:
      expectedColumn = window.left;
      break;
    case 10:
      ++expectedRow;
      break;
    default:
      Require(after.At(column, row) == (Cell{code, attribute}),
              "the character was not stored at the cursor");
      if (column < window.right) {
        ++expectedColumn;
      } else {
        expectedColumn = window.left;
        ++expectedRow;
      }
  }
  if (after.ScreenColumn() != expectedColumn || after.ScreenRow() != expectedRow) {
    Fail("after the code " + std::to_string(code) + " at " + std::to_string(column) + "," +
         std::to_string(row) + " the cursor is at " + std::to_string(after.ScreenColumn()) + "," +
         std::to_string(after.ScreenRow()));
  }
}

bool IsControl(std::uint8_t code) { return code == 7 || code == 8 || code == 10 || code == 13; }

// Takes the events and compares them with what the operations must have
// recorded: a bell per bell, a scroll of the current window, filled with
// the current attribute, per scroll.
void CheckEvents(ScreenModel& model, EventCount& expected) {
  EventCount taken;
  for (const ScreenEvent& event : model.TakeEvents()) {
    if (event.kind == ScreenEvent::Kind::kBell) ++taken.bells;
    if (event.kind == ScreenEvent::Kind::kScroll) {
      ++taken.scrolls;
      Require(event.window == model.GetWindow() && event.fill == model.CurrentAttribute(),
              "a scroll event must hold the window and the attribute it scrolled with");
    }
    if (event.kind == ScreenEvent::Kind::kRowLeft) {
      Require(event.row.size() <= kScreenColumns && (event.row.empty() || event.row.back() != ' '),
              "a row left must have its trailing blanks cut");
    }
  }
  if (taken.bells != expected.bells || taken.scrolls != expected.scrolls) {
    Fail("the events hold " + std::to_string(taken.bells) + " bells and " +
         std::to_string(taken.scrolls) + " scrolls, expected " + std::to_string(expected.bells) +
         " and " + std::to_string(expected.scrolls));
  }
  expected = EventCount{};
}

// Any integer, but mostly ones near the screen's bounds.
int Coordinate(FuzzedDataProvider& provider) {
  return provider.ConsumeBool() ? provider.ConsumeIntegralInRange(-1, 82)
                                : provider.ConsumeIntegral<int>();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  ScreenModel model;
  bool recording = false;
  EventCount events;

  for (int step = 0; step < 400 && provider.remaining_bytes() > 0; ++step) {
    const ScreenModel before = model;
    bool cellsMayChange = false;
    switch (provider.ConsumeIntegralInRange(0, 9)) {
      case 0: {
        const int left = Coordinate(provider), top = Coordinate(provider);
        const int right = Coordinate(provider), bottom = Coordinate(provider);
        model.SetWindow(left, top, right, bottom);
        const bool fits = left >= 1 && left <= right && right <= kScreenColumns && top >= 1 &&
                          top <= bottom && bottom <= kScreenRows;
        if (fits) {
          Require(model.GetWindow() == (Window{left, top, right, bottom}),
                  "the window was not taken");
          Require(model.ScreenColumn() == left && model.ScreenRow() == top,
                  "a new window must home the cursor");
        } else {
          Require(model.GetWindow() == before.GetWindow() && SameCursor(model, before),
                  "a window that does not fit must be ignored");
        }
        break;
      }
      case 1: {
        const int column = Coordinate(provider), row = Coordinate(provider);
        model.MoveCursor(column, row);
        const Window& window = model.GetWindow();
        if (column >= 1 && column <= window.right - window.left + 1 && row >= 1 &&
            row <= window.bottom - window.top + 1) {
          Require(model.CursorColumn() == column && model.CursorRow() == row,
                  "the cursor did not move");
        } else {
          Require(SameCursor(model, before), "a move outside the window must be ignored");
        }
        break;
      }
      case 2: {
        const int colour = provider.ConsumeIntegral<int>();
        model.SetForeground(colour);
        const auto byte = static_cast<std::uint8_t>(colour);
        Require(model.CurrentAttribute().foreground == byte % 16 &&
                    model.CurrentAttribute().blink == (byte >= 16) &&
                    model.CurrentAttribute().background == before.CurrentAttribute().background,
                "SetForeground set the wrong attribute");
        break;
      }
      case 3: {
        const int colour = provider.ConsumeIntegral<int>();
        model.SetBackground(colour);
        Require(model.CurrentAttribute().background == (colour & 7) &&
                    model.CurrentAttribute().foreground == before.CurrentAttribute().foreground &&
                    model.CurrentAttribute().blink == before.CurrentAttribute().blink,
                "SetBackground set the wrong attribute");
        break;
      }
      case 4:
      case 5: {
        // A text, checked code by code on a copy (in full where the window
        // scrolls), and then written whole.
        const std::string codes =
            provider.ConsumeBytesAsString(provider.ConsumeIntegralInRange<std::size_t>(0, 120));
        ScreenModel copy = before;
        const Window& window = before.GetWindow();
        for (const char c : codes) {
          const auto code = static_cast<std::uint8_t>(c);
          const int column = copy.ScreenColumn();
          const int row = copy.ScreenRow();
          const bool scrolls =
              row == window.bottom && (code == 10 || (!IsControl(code) && column == window.right));
          if (scrolls) {
            const ScreenModel previous = copy;
            copy.Write(code);
            CheckCode(previous, copy, code, recording, events);
          } else {
            copy.Write(code);
            CheckCodeQuickly(window, column, row, copy.CurrentAttribute(), code, copy, recording,
                             events);
          }
        }
        model.Write(codes);
        Require(SameCells(model, copy) && SameCursor(model, copy),
                "a text must be written as its codes one after the other");
        Require(SameOutside(window, model, before), "writing changed a cell outside the window");
        cellsMayChange = true;
        break;
      }
      case 6: {
        // One code, checked in full.
        const auto code = provider.ConsumeIntegral<std::uint8_t>();
        model.Write(code);
        CheckCode(before, model, code, recording, events);
        cellsMayChange = true;
        break;
      }
      case 7: {
        // In the start-up attribute, or in the PC's text mode colours as
        // InitScreen clears; the current attribute is the start-up one both
        // ways.
        const Attribute blank = provider.ConsumeBool() ? console::kTextModeAttribute : Attribute{};
        model.Clear(blank);
        Require(model.GetWindow() == Window{} && model.ScreenColumn() == 1 &&
                    model.ScreenRow() == 1 && model.CurrentAttribute() == Attribute{},
                "Clear must reset the window, the cursor and the attribute");
        for (int row = 1; row <= kScreenRows; ++row) {
          for (int column = 1; column <= kScreenColumns; ++column) {
            Require(model.At(column, row) == (Cell{' ', blank}),
                    "Clear must blank every cell in the attribute given");
          }
        }
        events = EventCount{};
        cellsMayChange = true;
        break;
      }
      case 8: {
        const auto start = provider.ConsumeIntegral<std::uint8_t>();
        const auto end = provider.ConsumeIntegral<std::uint8_t>();
        model.SetCursorShape(start, end);
        Require(model.GetCursorShape().start == (start & ~0x20) &&
                    model.GetCursorShape().end == end,
                "SetCursorShape must set a visible shape");
        break;
      }
      default:
        recording = provider.ConsumeBool();
        model.SetRecording(recording, provider.ConsumeBool());
        events = EventCount{};
        break;
    }
    // The events are taken after every operation, as a flush would.
    CheckEvents(model, events);
    if (!cellsMayChange) Require(SameCells(model, before), "only writing and Clear change cells");
    CheckInvariants(model);
  }

  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      Require(ValidAttribute(model.At(column, row).attribute), "a cell has a bad colour");
    }
  }
  return 0;
}
