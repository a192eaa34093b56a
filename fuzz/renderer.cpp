// Fuzz target for the renderer: a screen model changed by operations from
// the input, brought to a terminal of any size from 1x1 to 120x40 (and now
// and then one of about kFarthestDrawn columns or rows, where the renderer
// stops drawing; beyond it nothing is checked) by
// ScreenRenderer as the console does it (a render at every flush, a fresh
// render after a resize, Leave when the program stops or ends), with or
// without background colour erase and cursor shapes.
//
// The bytes go to a small terminal emulator that knows only the sequences
// the renderer may send (the list at the top of renderer.h) and behaves as
// xterm does with them. Blanks made by the terminal take the current
// colours where the renderer was told of background colour erase; where it
// was not, they take the default colours (GNU screen) or, as the input
// decides, the current ones all the same (a terminal whose entry lacks a
// capability it has); and, as the input decides, the cells that ICH and DCH
// open take the default colours whatever the entry says (qterminal).
// Checked after every render:
// - Nothing else is sent: no other escape sequence, no control byte but
//   line feed, carriage return, back space and the bell, only UTF-8 glyphs
//   of the code page; no cursor movement or scroll region outside the
//   terminal; no character drawn, and no relative move made, where the
//   terminal waits to wrap to the next row; no ICH or DCH where the
//   terminal ignores them.
// - The terminal then shows the model, or on a smaller terminal the part
//   that holds the cursor (rows from the first while the cursor's row fits,
//   else ending at it; columns likewise): every cell shown looks as in the
//   model (the same glyph and colours; for a blank, the same background);
//   outside the 80x25 screen black blanks; the cursor where the model has it; the
//   model's cursor shape, or no shape at all without cursor shapes; one
//   bell per bell.
// - Leave sets the whole screen as scroll region, the default colours,
//   the cursor at the start of a row below everything written, that row and
//   every row below it blank in the default colours, and the restore shape
//   where a shape was shown (none sent otherwise).
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "console/core/cp437.h"
#include "console/core/renderer.h"
#include "console/core/screen_model.h"
#include "fuzz/fuzz_check.h"

namespace {

// The emulator and the routines that compare whole screens are left out of
// libFuzzer's coverage: their loops would cost much and guide nothing.

using console::Attribute;
using console::Cell;
using console::kDefaultColour;
using console::kScreenColumns;
using console::kScreenRows;
using console::ScreenEvent;
using console::ScreenModel;
using console::ScreenRenderer;
using console::TerminalSize;
using fuzz::Fail;
using fuzz::Printable;
using fuzz::Require;

// The code of each glyph; the glyph of code 0 is the blank, code 32.
const std::map<std::string, std::uint8_t, std::less<>> kCodeOfGlyph = [] {
  std::map<std::string, std::uint8_t, std::less<>> codes;
  for (int code = 1; code < 256; ++code) {
    codes.emplace(
        console::Cp437Glyph(static_cast<std::uint8_t>(code), console::CharacterSet::kUtf8),
        static_cast<std::uint8_t>(code));
  }
  return codes;
}();

// PC colour from ANSI colour: the same swap of bits 0 and 2.
std::int8_t PcColour(int ansi) {
  return static_cast<std::int8_t>(((ansi & 1) << 2) | (ansi & 2) | ((ansi & 4) >> 2));
}

// What a terminal that has been written over by something else shows.
const Cell kGarbage{'#', Attribute{3, 5, true}};

class Terminal {
 public:
  Terminal(int columns, int rows, bool fillsInPen, bool shiftsInDefault)
      : fillsInPen_(fillsInPen),
        shiftsInDefault_(shiftsInDefault),
        columns_(columns),
        rows_(rows),
        cells_(static_cast<std::size_t>(columns * rows), kGarbage),
        column_(columns),
        row_(rows),
        regionBottom_(rows) {}

  [[clang::no_sanitize("coverage")]] void Apply(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      const auto byte = static_cast<unsigned char>(bytes[i]);
      if (byte == 0x1B) {
        i = Sequence(bytes, i);
      } else if (byte >= 0x80) {
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
        const auto found = kCodeOfGlyph.find(bytes.substr(i, length));
        if (found == kCodeOfGlyph.end()) {
          Fail("the renderer sent bytes that are no glyph: " + Printable(bytes.substr(i, 4)));
        }
        Put(found->second);
        i += length;
      } else if (byte >= 0x20 && byte < 0x7F) {
        Put(byte);
        ++i;
      } else if (byte == '\n') {
        LineFeed();
        ++i;
      } else if (byte == '\r') {
        column_ = 1;
        pendingWrap_ = false;
        ++i;
      } else if (byte == '\b') {
        Require(!pendingWrap_, "a back space while the terminal waits to wrap");
        column_ = std::max(column_ - 1, 1);
        ++i;
      } else if (byte == '\a') {
        ++bells_;
        ++i;
      } else {
        Fail("the renderer sent the control byte " + std::to_string(byte));
      }
    }
  }

  const Cell& At(int column, int row) const {
    return cells_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)];
  }
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  int Column() const { return column_; }
  int Row() const { return row_; }
  bool PendingWrap() const { return pendingWrap_; }
  bool FullRegion() const { return regionTop_ == 1 && regionBottom_ == rows_; }
  const Attribute& Pen() const { return pen_; }
  int Shape() const { return shape_; }
  int Bells() const { return bells_; }

 private:
  Cell& CellAt(int column, int row) {
    return cells_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)];
  }

  [[clang::no_sanitize("coverage")]] void Put(std::uint8_t code) {
    Require(!pendingWrap_, "a character drawn past the last column would wrap to the next row");
    CellAt(column_, row_) = Cell{code, pen_};
    if (column_ == columns_) {
      pendingWrap_ = true;
    } else {
      ++column_;
    }
  }

  [[clang::no_sanitize("coverage")]] void LineFeed() {
    pendingWrap_ = false;
    if (row_ != regionBottom_) {
      if (row_ < rows_) ++row_;
      return;
    }
    for (int row = regionTop_; row < regionBottom_; ++row) {
      for (int column = 1; column <= columns_; ++column) {
        CellAt(column, row) = At(column, row + 1);
      }
    }
    for (int column = 1; column <= columns_; ++column) {
      CellAt(column, regionBottom_) = Fill();
    }
  }

  // A blank that the terminal makes itself, by a scroll or an erase, and
  // by ICH or DCH.
  Cell Fill() const { return fillsInPen_ ? Cell{' ', pen_} : Cell{' ', Attribute{}}; }
  Cell ShiftFill() const { return shiftsInDefault_ ? Cell{' ', Attribute{}} : Fill(); }

  static std::vector<int> Numbers(std::string_view parameters) {
    std::vector<int> numbers;
    std::size_t start = 0;
    for (;;) {
      const std::size_t end = std::min(parameters.find(';', start), parameters.size());
      const std::string_view number = parameters.substr(start, end - start);
      if (number.empty() || number.size() > 5 ||
          number.find_first_not_of("0123456789") != std::string_view::npos) {
        Fail("a sequence with the parameters \"" + std::string(parameters) + "\"");
      }
      numbers.push_back(std::stoi(std::string(number)));
      if (end == parameters.size()) return numbers;
      start = end + 1;
    }
  }

  // The count of a cursor move, ICH or DCH: 1 when left out.
  static int Count(std::string_view parameters) {
    if (parameters.empty()) return 1;
    const std::vector<int> numbers = Numbers(parameters);
    if (numbers.size() != 1 || numbers[0] < 1) {
      Fail("a count of \"" + std::string(parameters) + "\"");
    }
    return numbers[0];
  }

  void MoveTo(int column, int row, const std::string& sequence) {
    if (row < 1 || row > rows_ || column < 1 || column > columns_) {
      Fail("the cursor move " + sequence + " leads outside a terminal of " +
           std::to_string(columns_) + "x" + std::to_string(rows_));
    }
    column_ = column;
    row_ = row;
    pendingWrap_ = false;
  }

  // One control sequence from bytes[start], ESC; returns where it ends.
  [[clang::no_sanitize("coverage")]] std::size_t Sequence(std::string_view bytes,
                                                          std::size_t start) {
    std::size_t i = start + 1;
    if (i >= bytes.size() || bytes[i] != '[') Fail("an escape sequence other than CSI");
    ++i;
    const std::size_t parametersStart = i;
    while (i < bytes.size() && bytes[i] >= 0x30 && bytes[i] <= 0x3F) ++i;
    const std::string_view parameters = bytes.substr(parametersStart, i - parametersStart);
    const std::size_t intermediatesStart = i;
    while (i < bytes.size() && bytes[i] >= 0x20 && bytes[i] <= 0x2F) ++i;
    const std::string_view intermediates = bytes.substr(intermediatesStart, i - intermediatesStart);
    if (i >= bytes.size()) Fail("an unfinished escape sequence");
    const char final = bytes[i];
    const std::string sequence = Printable(bytes.substr(start, i + 1 - start));

    if (final == 'm' && intermediates.empty()) {
      for (const int number : Numbers(parameters)) {
        if (number == 0) {
          pen_ = Attribute{};
        } else if (number >= 30 && number <= 37) {
          pen_.foreground = PcColour(number - 30);
        } else if (number >= 90 && number <= 97) {
          pen_.foreground = static_cast<std::int8_t>(8 + PcColour(number - 90));
        } else if (number == 39) {
          pen_.foreground = kDefaultColour;
        } else if (number >= 40 && number <= 47) {
          pen_.background = PcColour(number - 40);
        } else if (number == 49) {
          pen_.background = kDefaultColour;
        } else if (number == 5 || number == 25) {
          pen_.blink = number == 5;
        } else {
          Fail("the SGR sequence " + sequence);
        }
      }
    } else if (final == 'H' && intermediates.empty()) {
      int row = 1;
      int column = 1;
      if (!parameters.empty()) {
        const std::vector<int> numbers = Numbers(parameters);
        if (numbers.size() != 2) Fail("the cursor placement " + sequence);
        row = numbers[0];
        column = numbers[1];
      }
      MoveTo(column, row, sequence);
    } else if ((final == 'G' || final == 'C' || final == 'D') && intermediates.empty()) {
      Require(!pendingWrap_, "a cursor move within the row while the terminal waits to wrap");
      const int count = Count(parameters);
      const int column = final == 'G' ? count : final == 'C' ? column_ + count : column_ - count;
      MoveTo(column, row_, sequence);
    } else if ((final == '@' || final == 'P') && intermediates.empty()) {
      Require(!pendingWrap_, "ICH or DCH while the terminal waits to wrap");
      if (row_ < regionTop_ || row_ > regionBottom_) {
        Fail(sequence + " on a row outside the scroll region, where terminals ignore it");
      }
      const int count = std::min(Count(parameters), columns_ - column_ + 1);
      const auto begin = cells_.begin() + (row_ - 1) * columns_;
      const auto at = [&](int column) { return begin + (column - 1); };
      if (final == '@') {
        std::move_backward(at(column_), at(columns_ + 1 - count), at(columns_ + 1));
        std::fill(at(column_), at(column_ + count), ShiftFill());
      } else {
        std::move(at(column_ + count), at(columns_ + 1), at(column_));
        std::fill(at(columns_ + 1 - count), at(columns_ + 1), ShiftFill());
      }
    } else if (final == 'K' && intermediates.empty() && parameters.empty()) {
      const auto begin = cells_.begin() + (row_ - 1) * columns_;
      std::fill(begin + (column_ - 1), begin + columns_, Fill());
      pendingWrap_ = false;
    } else if (final == 'J' && intermediates.empty() && parameters == "2") {
      std::fill(cells_.begin(), cells_.end(), Fill());
    } else if (final == 'J' && intermediates.empty() && parameters.empty()) {
      // Erase below: from the cursor to the end of the screen.
      std::fill(cells_.begin() + (row_ - 1) * columns_ + (column_ - 1), cells_.end(), Fill());
      pendingWrap_ = false;
    } else if (final == 'r' && intermediates.empty()) {
      int top = 1;
      int bottom = rows_;
      if (!parameters.empty()) {
        const std::vector<int> numbers = Numbers(parameters);
        if (numbers.size() != 2) Fail("the scroll region " + sequence);
        top = numbers[0];
        bottom = numbers[1];
        if (top < 1 || bottom > rows_) {
          Fail("the scroll region " + sequence + " lies outside a terminal of " +
               std::to_string(rows_) + " rows");
        }
        if (top >= bottom) {
          Fail("the scroll region " + sequence +
               " has fewer than two rows: terminals ignore it, and the line feed after it "
               "does not scroll");
        }
      }
      regionTop_ = top;
      regionBottom_ = bottom;
      column_ = row_ = 1;  // DECSTBM homes the cursor
      pendingWrap_ = false;
    } else if (final == 'q' && intermediates == " " && parameters.size() == 1 &&
               parameters[0] >= '0' && parameters[0] <= '6') {
      shape_ = parameters[0] - '0';
    } else if (final == 'h' && intermediates.empty() && parameters == "?25") {
      // The visible cursor.
    } else {
      Fail("the renderer sent the foreign sequence " + sequence);
    }
    return i + 1;
  }

  bool fillsInPen_;
  bool shiftsInDefault_;
  int columns_;
  int rows_;
  std::vector<Cell> cells_;
  int column_;
  int row_;
  bool pendingWrap_ = true;
  int regionTop_ = 1;
  int regionBottom_;
  Attribute pen_{2, 3, true};
  int shape_ = -1;  // no cursor shape sent yet
  int bells_ = 0;
};

bool IsBlank(std::uint8_t code) { return code == ' ' || code == 0; }

// What a viewer sees alike: the same background, and for anything but a
// blank the same glyph, foreground and blink.
[[clang::no_sanitize("coverage")]] bool LookAlike(const Cell& shown, const Cell& model) {
  if (shown.attribute.background != model.attribute.background) return false;
  if (IsBlank(shown.code) && IsBlank(model.code)) return true;
  return shown.code == model.code && shown.attribute.foreground == model.attribute.foreground &&
         shown.attribute.blink == model.attribute.blink;
}

bool BlankOnTerminal(const Cell& cell) {
  return cell.code == ' ' && cell.attribute.background == kDefaultColour;
}

// What the renderer keeps outside the model: a black blank.
bool BlackBlank(const Cell& cell) {
  return cell.code == ' ' && cell.attribute.background == console::kTextModeAttribute.background;
}

// The part of the model that a terminal of this size shows: the model's
// cell at the terminal's top-left corner, less one.
struct View {
  int columnOffset;
  int rowOffset;
};
View ViewOf(const ScreenModel& model, TerminalSize size) {
  return {std::max(model.ScreenColumn() - size.columns, 0),
          std::max(model.ScreenRow() - std::min(size.rows, kScreenRows), 0)};
}

class Session {
 public:
  Session(TerminalSize size, const console::TerminalCapabilities& capabilities, bool fillsInPen,
          bool shiftsInDefault, int restoreShape)
      : size_(size),
        capabilities_(capabilities),
        fillsInPen_(capabilities.backgroundColourErase || fillsInPen),
        shiftsInDefault_(shiftsInDefault),
        restoreShape_(restoreShape),
        terminal_(size.columns, size.rows, fillsInPen_, shiftsInDefault) {
    model_.SetRecording(true);
    renderer_.SetCapabilities(capabilities);
    renderer_.SetCursorRestore("\x1b[" + std::to_string(restoreShape) + " q");
  }

  ScreenModel& Model() { return model_; }

  void Render() {
    int bellsRung = 0;
    const std::vector<ScreenEvent> events = model_.TakeEvents();
    for (const ScreenEvent& event : events) bellsRung += event.kind == ScreenEvent::Kind::kBell;
    const int bellsBefore = terminal_.Bells();
    terminal_.Apply(renderer_.Render(model_, events, size_));
    rendered_ = size_;
    shapeShown_ = shapeShown_ || capabilities_.cursorShapes;
    Require(terminal_.Bells() - bellsBefore == bellsRung, "one bell must be sent per bell rung");
    CheckShown();
  }

  // A resize: a terminal of the new size, whose contents are unknown. The
  // console invalidates the renderer then; a renderer that sees the size
  // change by itself must redraw too.
  void Resize(TerminalSize size, bool invalidate = true) {
    // Against the size of the last render; rows below the 25th are never
    // drawn, so a change there alone is none, nor is one among widths that
    // all reach past the farthest column drawn.
    const bool changed = std::min(size.columns, console::kFarthestDrawn) !=
                             std::min(rendered_.columns, console::kFarthestDrawn) ||
                         std::min(size.rows, kScreenRows) != std::min(rendered_.rows, kScreenRows);
    size_ = size;
    terminal_ = Terminal(size.columns, size.rows, fillsInPen_, shiftsInDefault_);
    if (invalidate || !changed) renderer_.Invalidate();
  }

  // Ctrl-Z and a resume, or the end: the screen as it stands, then Leave;
  // back from the stop the terminal holds whatever the shell wrote.
  [[clang::no_sanitize("coverage")]] void Stop() {
    Render();
    const int shapeBefore = terminal_.Shape();
    terminal_.Apply(renderer_.Leave(model_, size_));
    Require(terminal_.FullRegion(), "Leave must leave the whole screen as scroll region");
    Require(terminal_.Pen() == Attribute{}, "Leave must leave the default colours");
    if (shapeShown_) {
      Require(terminal_.Shape() == restoreShape_, "Leave must give the user's cursor shape back");
    } else {
      Require(terminal_.Shape() == shapeBefore, "Leave sent a shape where none was shown");
    }
    shapeShown_ = false;
    Require(terminal_.Column() == 1, "Leave must leave the cursor at the start of a row");
    // The row below the lowest one with something on it (anything but a
    // blank on black or in the default colours), or the cursor's row if that
    // is lower; a line feed when it lies below the terminal.
    int fresh = 1;
    for (int row = kScreenRows; row >= 1 && fresh == 1; --row) {
      for (int column = 1; column <= kScreenColumns; ++column) {
        const Cell& cell = model_.At(column, row);
        if (!IsBlank(cell.code) ||
            (cell.attribute.background != 0 && cell.attribute.background != kDefaultColour)) {
          fresh = row + 1;
          break;
        }
      }
    }
    fresh = std::max(fresh, model_.ScreenRow()) - ViewOf(model_, size_).rowOffset;
    Require(terminal_.Row() == std::min(fresh, size_.rows),
            "Leave left the cursor on the wrong row");
    for (int row = terminal_.Row(); row <= size_.rows; ++row) {
      for (int column = 1; column <= size_.columns; ++column) {
        if (Undrawn(column, row)) continue;
        Require(BlankOnTerminal(terminal_.At(column, row)),
                "Leave must leave the rows from the cursor's down blank in the default colours");
      }
    }
    Resize(size_);
  }

 private:
  // Beyond the farthest column and row drawn the terminal keeps what it had.
  static bool Undrawn(int column, int row) {
    return column > console::kFarthestDrawn || row > console::kFarthestDrawn;
  }

  [[clang::no_sanitize("coverage")]] void CheckShown() const {
    const View view = ViewOf(model_, size_);
    for (int row = 1; row <= size_.rows; ++row) {
      for (int column = 1; column <= size_.columns; ++column) {
        if (Undrawn(column, row)) continue;
        const Cell& shown = terminal_.At(column, row);
        if (row + view.rowOffset > kScreenRows || column + view.columnOffset > kScreenColumns) {
          if (!BlackBlank(shown)) {
            Fail("the terminal of " + std::to_string(size_.columns) + "x" +
                 std::to_string(size_.rows) + " shows the cell " + std::to_string(column) + "," +
                 std::to_string(row) + ", outside the 80x25 screen, as " +
                 std::to_string(shown.code) + "/" + std::to_string(shown.attribute.background));
          }
          continue;
        }
        const Cell& expected = model_.At(column + view.columnOffset, row + view.rowOffset);
        if (!LookAlike(shown, expected)) {
          Fail("the terminal of " + std::to_string(size_.columns) + "x" +
               std::to_string(size_.rows) + " shows the cell " + std::to_string(column) + "," +
               std::to_string(row) + " as " + std::to_string(shown.code) + "/" +
               std::to_string(shown.attribute.foreground) + "/" +
               std::to_string(shown.attribute.background) + ", the model has " +
               std::to_string(expected.code) + "/" + std::to_string(expected.attribute.foreground) +
               "/" + std::to_string(expected.attribute.background));
        }
      }
    }
    const int column = model_.ScreenColumn() - view.columnOffset;
    const int row = model_.ScreenRow() - view.rowOffset;
    Require(terminal_.Column() == column && terminal_.Row() == row,
            "the terminal's cursor is not where the model has it");
    Require(!terminal_.PendingWrap(), "the terminal's cursor is left waiting to wrap");
    if (capabilities_.cursorShapes) {
      const console::CursorShape shape = model_.GetCursorShape();
      const int lines = shape.end - shape.start + 1;
      Require(terminal_.Shape() == (lines >= 4 ? 2 : 4),
              "the terminal shows the wrong cursor shape");
    } else {
      Require(terminal_.Shape() == -1, "a cursor shape was sent to a terminal without shapes");
    }
  }

  TerminalSize size_;
  console::TerminalCapabilities capabilities_;
  bool fillsInPen_;
  bool shiftsInDefault_;
  int restoreShape_;
  bool shapeShown_ = false;      // since the last Leave
  TerminalSize rendered_{0, 0};  // the size of the last render
  ScreenModel model_;
  ScreenRenderer renderer_;
  Terminal terminal_;
};

TerminalSize AnySize(FuzzedDataProvider& provider) {
  // Now and then a terminal that claims more columns or rows than are drawn.
  if (provider.ConsumeIntegralInRange(0, 31) == 0) {
    const int far =
        provider.ConsumeIntegralInRange(console::kFarthestDrawn - 10, console::kFarthestDrawn + 10);
    if (provider.ConsumeBool()) return TerminalSize{far, provider.ConsumeIntegralInRange(1, 40)};
    return TerminalSize{provider.ConsumeIntegralInRange(1, 120), far};
  }
  const int columns = provider.ConsumeBool() ? 80 : provider.ConsumeIntegralInRange(1, 120);
  const int rows = provider.ConsumeBool() ? 25 : provider.ConsumeIntegralInRange(1, 40);
  return TerminalSize{columns, rows};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  const TerminalSize terminalSize = AnySize(provider);
  const bool backgroundColourErase = provider.ConsumeBool();
  const bool cursorShapes = provider.ConsumeBool();
  const bool fillsInPen = provider.ConsumeBool();
  const bool shiftsInDefault = provider.ConsumeBool();
  // A terminal whose ICH and DCH fill with the current background may say
  // so; one that fills them in its own colours never does.
  const bool claimsShiftFill = provider.ConsumeBool() && !shiftsInDefault;
  const console::TerminalCapabilities capabilities{
      .backgroundColourErase = backgroundColourErase,
      .cursorShapes = cursorShapes,
      .shiftsFillWithBackground = claimsShiftFill,
  };
  Session session(terminalSize, capabilities, fillsInPen, shiftsInDefault,
                  provider.ConsumeIntegralInRange(0, 6));
  ScreenModel& model = session.Model();

  for (int step = 0; step < 200 && provider.remaining_bytes() > 0; ++step) {
    switch (provider.ConsumeIntegralInRange(0, 11)) {
      case 0: {
        const int left = provider.ConsumeIntegralInRange(0, 81);
        const int top = provider.ConsumeIntegralInRange(0, 26);
        const int right = provider.ConsumeBool() ? 80 : provider.ConsumeIntegralInRange(0, 81);
        const int bottom = provider.ConsumeIntegralInRange(0, 26);
        model.SetWindow(provider.ConsumeBool() ? 1 : left, top, right, bottom);
        break;
      }
      case 1: {
        const int column = provider.ConsumeIntegralInRange(0, 81);
        model.MoveCursor(column, provider.ConsumeIntegralInRange(0, 26));
        break;
      }
      case 2:
        model.SetForeground(provider.ConsumeIntegral<std::uint8_t>());
        break;
      case 3:
        model.SetBackground(provider.ConsumeIntegral<std::uint8_t>());
        break;
      case 4:
      case 5:
        model.Write(
            provider.ConsumeBytesAsString(provider.ConsumeIntegralInRange<std::size_t>(0, 100)));
        break;
      case 6: {
        const auto start = provider.ConsumeIntegral<std::uint8_t>();
        model.SetCursorShape(start, provider.ConsumeIntegral<std::uint8_t>());
        break;
      }
      case 7:
        model.Clear(provider.ConsumeBool() ? console::kTextModeAttribute : Attribute{});
        break;
      case 8:
      case 9:
        session.Render();
        break;
      case 10: {
        const TerminalSize newSize = AnySize(provider);
        session.Resize(newSize, provider.ConsumeBool());
        break;
      }
      default:
        session.Stop();
        break;
    }
  }
  session.Render();
  session.Stop();
  return 0;
}
