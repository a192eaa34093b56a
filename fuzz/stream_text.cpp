// Fuzz target for stream mode's bytes (StreamText): codes in any colours,
// with or without colours, in every character set, on a terminal of any
// width (or of a width not known), with resizes, line ends, back spaces,
// bells, Finish, and other programs writing to the terminal in between
// (Forget).
//
// The bytes go to a small terminal emulator that knows only what stream
// mode may send and behaves as xterm does with it: it wraps a character
// that comes while it waits at the last column, a back space then goes
// left of the last column, and every row it moves to may be one it
// scrolls in, filled with the background in force. Checked for every
// input:
// - Nothing else is sent: SGR sequences only (none at all without
//   colours), no control byte but 7, 8, 10 and 13, only glyphs of the
//   code page in the terminal's set (no byte 0x80 to 0x9F outside UTF-8).
// - Every line end, and every row the terminal wraps to, is in the
//   terminal's own background, so that no scroll brings in a coloured row;
//   at a line end all the terminal's own colours are in force.
// - The terminal shows what a terminal given the codes themselves would:
//   every row and every cell written, each the code's glyph in its colours
//   (with colours).
// - Finish leaves the terminal's own colours where anything was written.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/core/character_set.h"
#include "console/core/cp437.h"
#include "console/core/screen_model.h"
#include "console/core/stream_text.h"
#include "fuzz/fuzz_check.h"

namespace {

using console::Attribute;
using console::CharacterSet;
using console::kDefaultColour;
using fuzz::Fail;
using fuzz::Printable;
using fuzz::Require;

// What a cell shows: a glyph's bytes in colours; nothing for a cell that
// was never written.
struct Shown {
  std::string glyph;
  Attribute attribute;
  friend bool operator==(const Shown&, const Shown&) = default;
};
using Row = std::vector<std::optional<Shown>>;

// PC colour from ANSI colour: the same swap of bits 0 and 2.
std::int8_t PcColour(int ansi) {
  return static_cast<std::int8_t>(((ansi & 1) << 2) | (ansi & 2) | ((ansi & 4) >> 2));
}

// Rows of cells and a cursor that moves as a terminal's does with text,
// line ends and back spaces; a width of 0 never wraps.
class Rows {
 public:
  explicit Rows(int width) : width_(width) { rows_.emplace_back(); }

  // Draws a cell; returns true when the terminal wrapped to a new row first.
  bool Put(const Shown& cell) {
    bool wrapped = false;
    if (pendingWrap_) {
      NewRow();
      wrapped = true;
    }
    Row& row = rows_.back();
    if (row.size() < static_cast<std::size_t>(column_)) row.resize(column_);
    row[static_cast<std::size_t>(column_ - 1)] = cell;
    if (width_ > 0 && column_ >= width_) {
      pendingWrap_ = true;
    } else {
      ++column_;
    }
    return wrapped;
  }
  void CarriageReturn() {
    column_ = 1;
    pendingWrap_ = false;
  }
  void NewRow() {
    rows_.emplace_back();
    CarriageReturn();
  }
  void BackSpace() {
    if (pendingWrap_) {
      pendingWrap_ = false;
      column_ = width_;
    }
    column_ = std::max(1, column_ - 1);
  }
  void SetWidth(int width) {
    width_ = width;
    if (width_ > 0) column_ = std::min(column_, width_);
  }

  bool PendingWrap() const { return pendingWrap_; }
  const std::vector<Row>& All() const { return rows_; }

 private:
  int width_;
  int column_ = 1;
  bool pendingWrap_ = false;
  std::vector<Row> rows_;
};

class Terminal {
 public:
  Terminal(int width, CharacterSet set, const Attribute& pen)
      : set_(set), rows_(width), pen_(pen) {}

  [[clang::no_sanitize("coverage")]] void Apply(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      const auto byte = static_cast<unsigned char>(bytes[i]);
      if (byte == 0x1B) {
        i = Sequence(bytes, i);
      } else if (byte == '\r' || byte == '\n') {
        Require(pen_ == Attribute{}, "a line end must be in the terminal's own colours");
        if (byte == '\r') {
          rows_.CarriageReturn();
        } else {
          rows_.NewRow();  // ONLCR: a carriage return too
        }
        ++i;
      } else if (byte == '\b') {
        rows_.BackSpace();
        ++i;
      } else if (byte == '\a') {
        ++i;
      } else if (byte < 0x20 || byte == 0x7F) {
        Fail("stream mode sent the control byte " + std::to_string(byte));
      } else {
        std::size_t length = 1;
        if (byte >= 0x80) {
          if (set_ != CharacterSet::kUtf8) {
            Require(byte >= 0xA0, "a C1 control byte went to an 8-bit terminal");
            Require(set_ != CharacterSet::kAscii, "a byte above 127 went to an ASCII terminal");
          } else {
            const console::Utf8Char character = console::DecodeUtf8Char(bytes.substr(i));
            if (character.status != console::Utf8Char::Status::kValid) {
              Fail("stream mode sent bad UTF-8: " + Printable(bytes.substr(i, 4)));
            }
            length = character.length;
          }
        }
        if (rows_.Put({std::string(bytes.substr(i, length)), pen_})) {
          Require(pen_.background == kDefaultColour,
                  "the terminal wrapped to a row in a background of the program's");
        }
        i += length;
      }
    }
  }

  const Rows& Cells() const { return rows_; }
  Rows& Cells() { return rows_; }
  const Attribute& Pen() const { return pen_; }

  // Another program wrote to the terminal, and left it in its colours, the
  // cursor at the start of a new row.
  void WrittenOver(const Attribute& pen) {
    pen_ = pen;
    rows_.NewRow();
  }

 private:
  // One SGR sequence from bytes[start], ESC; returns where it ends.
  [[clang::no_sanitize("coverage")]] std::size_t Sequence(std::string_view bytes,
                                                          std::size_t start) {
    std::size_t i = start + 1;
    if (i >= bytes.size() || bytes[i] != '[') Fail("an escape sequence other than CSI");
    ++i;
    const std::size_t parametersStart = i;
    while (i < bytes.size() && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';')) ++i;
    if (i >= bytes.size() || bytes[i] != 'm') {
      Fail("stream mode sent a sequence other than SGR: " + Printable(bytes.substr(start, 12)));
    }
    std::string_view parameters = bytes.substr(parametersStart, i - parametersStart);
    for (;;) {
      const std::size_t end = std::min(parameters.find(';'), parameters.size());
      const std::string_view number = parameters.substr(0, end);
      if (number.empty() || number.size() > 3)
        Fail("an SGR parameter \"" + std::string(number) + "\"");
      const int value = std::stoi(std::string(number));
      if (value == 0) {
        pen_ = Attribute{};
      } else if (value >= 30 && value <= 37) {
        pen_.foreground = PcColour(value - 30);
      } else if (value >= 90 && value <= 97) {
        pen_.foreground = static_cast<std::int8_t>(8 + PcColour(value - 90));
      } else if (value == 39) {
        pen_.foreground = kDefaultColour;
      } else if (value >= 40 && value <= 47) {
        pen_.background = PcColour(value - 40);
      } else if (value == 49) {
        pen_.background = kDefaultColour;
      } else if (value == 5 || value == 25) {
        pen_.blink = value == 5;
      } else {
        Fail("the SGR parameter " + std::to_string(value));
      }
      if (end == parameters.size()) break;
      parameters.remove_prefix(end + 1);
    }
    return i + 1;
  }

  CharacterSet set_;
  Rows rows_;
  Attribute pen_;
};

Attribute AnyAttribute(FuzzedDataProvider& provider) {
  Attribute attribute;
  if (provider.ConsumeBool()) {
    attribute.foreground = provider.ConsumeIntegralInRange<std::int8_t>(0, 15);
  }
  if (provider.ConsumeBool()) {
    attribute.background = provider.ConsumeIntegralInRange<std::int8_t>(0, 7);
  }
  attribute.blink = provider.ConsumeBool();
  return attribute;
}

int AnyWidth(FuzzedDataProvider& provider) {
  return provider.ConsumeBool() ? provider.ConsumeIntegralInRange(0, 4)
                                : provider.ConsumeIntegralInRange(0, 100);
}

// The terminal against a terminal given the codes themselves.
[[clang::no_sanitize("coverage")]] void CheckShown(const Terminal& terminal, const Rows& expected,
                                                   bool colours) {
  const std::vector<Row>& shown = terminal.Cells().All();
  const std::vector<Row>& wanted = expected.All();
  if (shown.size() != wanted.size()) {
    Fail("the terminal shows " + std::to_string(shown.size()) + " rows, the codes make " +
         std::to_string(wanted.size()));
  }
  for (std::size_t row = 0; row < shown.size(); ++row) {
    const std::size_t columns = std::max(shown[row].size(), wanted[row].size());
    for (std::size_t column = 0; column < columns; ++column) {
      const auto at = [column](const Row& cells) {
        return column < cells.size() ? cells[column] : std::nullopt;
      };
      std::optional<Shown> cell = at(shown[row]);
      std::optional<Shown> want = at(wanted[row]);
      if (!colours && cell && want) cell->attribute = want->attribute;
      if (cell != want) {
        Fail("row " + std::to_string(row + 1) + " column " + std::to_string(column + 1) +
             " shows \"" + (cell ? Printable(cell->glyph) : "nothing") + "\", the codes make \"" +
             (want ? Printable(want->glyph) : "nothing") + "\" (or other colours)");
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  const bool colours = provider.ConsumeBool();
  const auto set = static_cast<CharacterSet>(provider.ConsumeIntegralInRange(0, 3));
  const int width = AnyWidth(provider);
  console::StreamText text(colours, width, set);
  // What the terminal has in force at first: another program's colours, or
  // on a terminal that takes none its own.
  const Attribute before = AnyAttribute(provider);
  Terminal terminal(width, set, colours ? before : Attribute{});
  Rows expected(width);
  bool written = false;  // since the terminal's colours were last unknown

  for (int step = 0; step < 100 && provider.remaining_bytes() > 0; ++step) {
    switch (provider.ConsumeIntegralInRange(0, 7)) {
      case 0: {
        std::string out;
        text.Finish(out);
        terminal.Apply(out);
        if (colours && written) {
          Require(terminal.Pen() == Attribute{}, "Finish must leave the terminal's own colours");
        }
        break;
      }
      case 1: {
        // A resize; while the terminal waits to wrap, what it does then
        // differs from one terminal to another, and none is checked.
        const int newWidth = AnyWidth(provider);
        if (terminal.Cells().PendingWrap()) break;
        text.SetWidth(newWidth);
        terminal.Cells().SetWidth(newWidth);
        expected.SetWidth(newWidth);
        break;
      }
      case 2:
        text.Forget();
        {
          const Attribute pen = AnyAttribute(provider);
          terminal.WrittenOver(colours ? pen : Attribute{});
        }
        expected.NewRow();
        written = false;
        break;
      default: {
        const Attribute attribute = AnyAttribute(provider);
        const std::string codes =
            provider.ConsumeBytesAsString(provider.ConsumeIntegralInRange<std::size_t>(0, 40));
        std::string out;
        text.Append(out, codes, attribute);
        terminal.Apply(out);
        for (const char c : codes) {
          const auto code = static_cast<std::uint8_t>(c);
          if (c == '\r') {
            expected.CarriageReturn();
          } else if (c == '\n') {
            expected.NewRow();
          } else if (c == '\b') {
            expected.BackSpace();
          } else if (c != '\a') {
            expected.Put({std::string(console::Cp437Glyph(code, set)), attribute});
          }
          written = written || (c != '\a' && c != '\b');
        }
        if (!colours) Require(out.find('\x1b') == std::string::npos, "colours where none go");
        break;
      }
    }
    CheckShown(terminal, expected, colours);
  }
  return 0;
}
