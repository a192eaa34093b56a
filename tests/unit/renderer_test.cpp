// The renderer: what it sends, and that a real terminal emulator (libvterm)
// fed with it shows exactly the model, through writes, scrolls and resizes.
#include "console/core/renderer.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <random>
#include <tuple>

#include "console/core/colours_and_glyphs.h"
#include "console/core/cp437.h"

namespace console {
namespace {

// The terminal most tests draw for: background colour erase and cursor
// shapes, as xterm.
constexpr TerminalCapabilities kEraseAndShapes{.backgroundColourErase = true, .cursorShapes = true};

// How a terminal makes the blanks of a scroll, an erase, ICH and DCH.
enum class Fills {
  kCurrentColours,  // background colour erase, as libvterm does it
  kDefaultColours,  // without it, as GNU screen with "defbce off"
  // Erases and scrolls in the current colours, the cells that ICH and DCH
  // open in the default ones (qterminal).
  kShiftsInDefaultColours,
};

// A libvterm screen that is fed what the renderer sends. To be a terminal
// without background colour erase, it makes every fill in the default
// colours: each sequence that fills is wrapped in SGR 0 and the colours set
// before; for one that shifts in the default colours, ICH and DCH alone.
class EmulatedTerminal {
 public:
  EmulatedTerminal(int rows, int columns, Fills fills = Fills::kCurrentColours)
      : vt_(vterm_new(rows, columns)), rows_(rows), fills_(fills) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
  }
  ~EmulatedTerminal() { vterm_free(vt_); }
  EmulatedTerminal(const EmulatedTerminal&) = delete;
  EmulatedTerminal& operator=(const EmulatedTerminal&) = delete;

  void Feed(const std::string& bytes) {
    if (fills_ == Fills::kCurrentColours) return Write(bytes);
    for (std::size_t i = 0; i < bytes.size();) {
      if (bytes[i] == '\n') {
        // A line feed on the bottom row of the scroll region scrolls it.
        const bool scrolls = fills_ == Fills::kDefaultColours &&
                             Cursor().row + 1 == (regionBottom_ == 0 ? rows_ : regionBottom_);
        Write(scrolls ? "\x1b[0m\n" + pen_ : "\n");
        ++i;
        continue;
      }
      if (bytes[i] != '\x1b') {
        const std::size_t next = std::min(bytes.find_first_of("\x1b\n", i), bytes.size());
        Write(bytes.substr(i, next - i));
        i = next;
        continue;
      }
      // CSI parameters intermediates final: all the renderer sends.
      std::size_t end = i + 2;
      while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7e)) ++end;
      const std::string sequence = bytes.substr(i, end + 1 - i);
      const std::string parameters = sequence.substr(2, sequence.size() - 3);
      const char final = sequence.back();
      if (final == 'm') {
        pen_ = parameters.empty() || parameters[0] == '0' ? sequence : pen_ + sequence;
        Write(sequence);
      } else if (final == '@' || final == 'P' ||
                 ((final == 'K' || final == 'J') && fills_ == Fills::kDefaultColours)) {
        Write("\x1b[0m" + sequence + pen_);
      } else {
        if (final == 'r') {
          regionBottom_ =
              parameters.empty() ? 0 : std::stoi(parameters.substr(parameters.find(';') + 1));
        }
        Write(sequence);
      }
      i = end + 1;
    }
  }

  VTermScreenCell CellAt(int column, int row) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    return cell;
  }
  VTermPos Cursor() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &position);
    return position;
  }

 private:
  void Write(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

  VTerm* vt_;
  VTermScreen* screen_;
  int rows_;
  Fills fills_;
  std::string pen_;       // the SGR sequences that make the current colours
  int regionBottom_ = 0;  // 0: the whole screen
};

// Bytes with the escape character spelt out, for failure messages.
std::string Visible(const std::string& bytes) {
  std::string text;
  for (char byte : bytes) text += byte == '\x1b' ? std::string("<ESC>") : std::string(1, byte);
  return text;
}

std::uint32_t CodePointOf(std::string_view utf8) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(utf8[i]) & 0xff; };
  if (utf8.size() == 1) return byte(0);
  if (utf8.size() == 2) return ((byte(0) & 0x1f) << 6) | (byte(1) & 0x3f);
  return ((byte(0) & 0x0f) << 12) | ((byte(1) & 0x3f) << 6) | (byte(2) & 0x3f);
}

int PcColour(const VTermColor& colour, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
    return kDefaultColour;
  }
  const int index = colour.indexed.idx;
  return (index & 8) | AnsiColour(index & 7);
}

// Every cell that the terminal shows looks as the model has it: the glyph
// and the background, and for anything but a blank the foreground and blink.
// A terminal smaller than the model shows the part that holds the cursor;
// on a larger one every cell outside the model is a black blank.
void ExpectShows(const EmulatedTerminal& terminal, const ScreenModel& model, TerminalSize size) {
  const int rows = std::min(size.rows, kScreenRows);
  const int columns = std::min(size.columns, kScreenColumns);
  const int rowOffset = std::max(model.ScreenRow() - rows, 0);
  const int columnOffset = std::max(model.ScreenColumn() - columns, 0);
  const Cell outside{' ', kTextModeAttribute};
  for (int row = 1; row <= size.rows; ++row) {
    for (int column = 1; column <= size.columns; ++column) {
      const Cell& cell = row > rows || column > columns
                             ? outside
                             : model.At(column + columnOffset, row + rowOffset);
      const VTermScreenCell shown = terminal.CellAt(column, row);
      const std::uint32_t expected = CodePointOf(Cp437Glyph(cell.code, CharacterSet::kUtf8));
      ASSERT_EQ(shown.chars[0] == 0 ? ' ' : shown.chars[0], expected)
          << "column " << column << ", row " << row;
      ASSERT_EQ(PcColour(shown.bg, false), cell.attribute.background) << column << ',' << row;
      if (expected == ' ') continue;
      ASSERT_EQ(PcColour(shown.fg, true), cell.attribute.foreground) << column << ',' << row;
      ASSERT_EQ(shown.attrs.blink != 0, cell.attribute.blink) << column << ',' << row;
    }
  }
  const VTermPos cursor = terminal.Cursor();
  EXPECT_EQ(cursor.row + 1, model.ScreenRow() - rowOffset);
  EXPECT_EQ(cursor.col + 1, model.ScreenColumn() - columnOffset);
}

TEST(RendererTest, SendsOnlyTheCellsThatChanged) {
  ScreenModel model;
  model.SetRecording(true);
  ScreenRenderer renderer;
  renderer.SetCapabilities(kEraseAndShapes);
  renderer.Invalidate();
  model.Write("hello");
  renderer.Render(model, model.TakeEvents(), {});
  EXPECT_EQ(renderer.Render(model, model.TakeEvents(), {}), "") << "nothing changed";
  model.MoveCursor(2, 1);
  model.Write("a");
  EXPECT_EQ(renderer.Render(model, model.TakeEvents(), {}), "\x1b[2Ga") << "a column move";
}

TEST(RendererTest, AFullWidthWindowScrollsThroughTheScrollRegion) {
  ScreenModel model;
  model.SetRecording(true);
  ScreenRenderer renderer;
  renderer.SetCapabilities(kEraseAndShapes);
  renderer.Invalidate();
  model.SetWindow(1, 6, 80, 24);
  renderer.Render(model, model.TakeEvents(), {});
  model.Write(std::string(19, '\n'));
  const std::string out = renderer.Render(model, model.TakeEvents(), {});
  EXPECT_NE(out.find("\x1b[6;24r"), std::string::npos);

  ScreenModel narrow;
  narrow.SetRecording(true);
  ScreenRenderer other;
  other.SetCapabilities(kEraseAndShapes);
  other.Invalidate();
  narrow.SetWindow(2, 6, 80, 24);
  other.Render(narrow, narrow.TakeEvents(), {});
  narrow.Write(std::string(19, '\n'));
  EXPECT_EQ(other.Render(narrow, narrow.TakeEvents(), {}).find('r'), std::string::npos);
}

TEST(RendererTest, FinishLeavesTheCursorOnAFreshRowInTheTerminalsColours) {
  struct Case {
    std::string text;
    std::string place;
  };
  const Case cases[] = {
      {"", "\x1b[6;1H"},      // the cursor's own row is still empty
      {"last", "\x1b[7;1H"},  // the row below the last written one
      {"last\r\n", "\x1b[7;1H"},
      {std::string(19, '\n') + "x", "\x1b[25;1H"},
  };
  for (const Case& c : cases) {
    ScreenModel model;
    model.Clear(kTextModeAttribute);
    model.SetRecording(true);
    ScreenRenderer renderer;
    renderer.SetCapabilities(kEraseAndShapes);
    renderer.Invalidate();
    model.SetForeground(14);
    model.SetWindow(1, 6, 80, 24);
    renderer.Render(model, model.TakeEvents(), {});
    model.Write(c.text);
    renderer.Render(model, model.TakeEvents(), {});
    const std::string region = c.text.size() > 19 ? "\x1b[r" : "";
    const std::string expected = region + "\x1b[0m" + c.place + "\x1b[J\x1b[?25h\x1b[0 q";
    // What a fatal signal sends, asked for first: the same, and it forgets
    // nothing that Leave needs.
    EXPECT_EQ(renderer.LeavingBytes(model, {}), expected) << c.text;
    EXPECT_EQ(renderer.Leave(model, {}), expected) << c.text;
  }
  ScreenModel full;
  ScreenRenderer renderer;
  renderer.SetCapabilities(kEraseAndShapes);
  renderer.Invalidate();
  full.MoveCursor(1, 25);
  full.Write("bottom");
  renderer.Render(full, {}, {});
  EXPECT_EQ(renderer.Leave(full, {}), "\x1b[0m\x1b[25;1H\r\n\x1b[J\x1b[?25h\x1b[0 q")
      << "scrolls up one row";
}

// A character deleted in mid-line costs one DCH and the blank that it opens
// at the right margin, written in the row's colours: with background colour
// erase too, for the terminals that open it in their own colours.
TEST(RendererTest, ACharacterDeletedInMidLineCostsADelete) {
  for (const bool erase : {true, false}) {
    ScreenModel model;
    model.Clear(kTextModeAttribute);
    model.SetForeground(14);
    model.SetBackground(0);
    ScreenRenderer renderer;
    renderer.SetCapabilities({.backgroundColourErase = erase});
    renderer.Invalidate();
    model.MoveCursor(1, 9);
    model.Write("VALUE                ? 0123456789ABCDEF");
    model.MoveCursor(30, 9);
    renderer.Render(model, {}, {});
    model.Write("789ABCDEF \b\b\b\b\b\b\b\b\b\b");  // as the line editor does it
    const std::string out = renderer.Render(model, {}, {});
    EXPECT_EQ(out, "\x1b[P\x1b[80G \r\x1b[29C") << Visible(out);
  }
}

// A row blanked from the cursor to its end (Esc in the line editor) costs
// one erase to the end of the row where the terminal erases in the current
// background, and the blanks written where it may not; on a terminal wider
// than the model the erase covers the columns right of it too.
TEST(RendererTest, ARowBlankedToItsEndCostsOneErase) {
  for (const bool erase : {true, false}) {
    for (const int columns : {80, 100}) {
      ScreenModel model;
      model.Clear(kTextModeAttribute);
      model.SetForeground(14);
      model.SetBackground(0);
      ScreenRenderer renderer;
      renderer.SetCapabilities({.backgroundColourErase = erase});
      renderer.Invalidate();
      model.MoveCursor(1, 9);
      model.Write("VALUE                ? 0123456789");
      renderer.Render(model, {}, {columns, 25});
      model.MoveCursor(24, 9);
      model.Write(std::string(10, ' '));
      model.MoveCursor(24, 9);
      const std::string out = renderer.Render(model, {}, {columns, 25});
      EXPECT_EQ(out, erase ? "\x1b[24G\x1b[K" : "\x1b[24G" + std::string(10, ' ') + "\x1b[24G")
          << Visible(out) << ", " << columns << " columns";
    }
  }
}

// The model's shape is shown from the first render on, an underline at
// first; Leave gives the user's shape back only where a shape was shown.
TEST(RendererTest, TheCursorShapeIsShownFromTheStartAndGivenBack) {
  for (const bool shapes : {true, false}) {
    ScreenModel model;
    ScreenRenderer renderer;
    renderer.SetCapabilities({.backgroundColourErase = true, .cursorShapes = shapes});
    renderer.SetCursorRestore("\x1b[3 q");
    renderer.Invalidate();
    std::string out = renderer.Render(model, {}, {});
    EXPECT_EQ(out.find("\x1b[4 q") != std::string::npos, shapes) << out;
    model.SetCursorShape(3, 7);
    out = renderer.Render(model, {}, {});
    EXPECT_EQ(out, shapes ? "\x1b[2 q" : "");
    out = renderer.Leave(model, {});
    EXPECT_EQ(out.ends_with("\x1b[?25h\x1b[3 q"), shapes) << out;
    // No shape but the user's own, and that only where shapes are shown.
    EXPECT_EQ(out.find(" q"), shapes ? out.size() - 2 : std::string::npos) << out;
  }
}

// Keypad transmit is turned on first in every full redraw (at the start, and
// after a stop and a continue) and off at Leave.
TEST(RendererTest, KeypadTransmitIsOnWhileTheScreenIsDrawn) {
  ScreenModel model;
  ScreenRenderer renderer;
  renderer.SetCapabilities(kEraseAndShapes);
  renderer.SetKeypadSequences("<on>", "<off>");
  renderer.Invalidate();
  EXPECT_TRUE(renderer.Render(model, {}, {}).starts_with("<on>\x1b[r"));
  model.Write("x");
  EXPECT_EQ(renderer.Render(model, {}, {}).find("<on>"), std::string::npos);
  std::string out = renderer.Leave(model, {});
  EXPECT_TRUE(out.starts_with("<off>")) << out;
  EXPECT_EQ(out.find("<off>", 1), std::string::npos) << out;
  EXPECT_TRUE(renderer.Render(model, {}, {}).starts_with("<on>")) << "drawn again after Leave";
  renderer.Invalidate();
  EXPECT_TRUE(renderer.Render(model, {}, {}).starts_with("<on>"));
}

// The kinds of terminal: what its entry says, and how it fills.
struct TerminalKind {
  const char* name;
  bool backgroundColourErase;
  Fills fills;
};
const TerminalKind kTerminalKinds[] = {
    {"Bce", true, Fills::kCurrentColours},
    {"NoBce", false, Fills::kDefaultColours},
    // An entry without bce for a terminal that has it (tmux's own entries):
    // the renderer must not rely on a fill in the default colours either.
    {"NoBceInEntry", false, Fills::kCurrentColours},
    // An entry with bce for a terminal that fills ICH and DCH in its own
    // colours (qterminal).
    {"BceShiftsInDefault", true, Fills::kShiftsInDefaultColours},
};
const TerminalSize kTerminalSizes[] = {{80, 25}, {80, 24}, {50, 12}, {100, 30}};
void PrintTo(const TerminalKind& kind, std::ostream* out) { *out << kind.name; }

// One random change of the model: a window, colours, a cursor move, line
// feeds, a row's text shifted at one place as a line editor does, or codes
// written.
void ChangeAtRandom(ScreenModel& model, std::mt19937& random) {
  switch (random() % 9) {
    case 0: {
      const int left = 1 + static_cast<int>(random() % 3) * 20;
      const int top = 1 + static_cast<int>(random() % 10);
      model.SetWindow(random() % 2 ? 1 : left, top, 80, top + static_cast<int>(random() % 15));
      break;
    }
    case 1:
      model.SetForeground(static_cast<int>(random() % 32));
      model.SetBackground(static_cast<int>(random() % 16));
      break;
    case 2:
      model.MoveCursor(1 + static_cast<int>(random() % 80), 1 + static_cast<int>(random() % 25));
      break;
    case 3:
      model.Write(std::string(random() % 4, '\n'));
      break;
    case 4: {
      // Text of the cursor's row inserted into or cut at one place, as a
      // line editor does: what ICH and DCH are for.
      const Window& window = model.GetWindow();
      const int width = window.right - window.left + 1;
      std::string text = model.RowCodes(model.ScreenRow())
                             .substr(static_cast<std::size_t>(window.left - 1),
                                     static_cast<std::size_t>(width - 1));
      const auto at = static_cast<std::size_t>(random() % text.size() + 0);
      const auto count = static_cast<std::size_t>(1 + random() % 3);
      if (random() % 2) {
        text.insert(at, count, static_cast<char>('a' + random() % 26));
      } else {
        text.erase(at, count);
      }
      text.resize(static_cast<std::size_t>(width - 1), ' ');
      for (char& c : text) {
        if (c == 7 || c == 8 || c == 10 || c == 13) c = '.';
      }
      model.MoveCursor(1, model.CursorRow());
      model.Write(text);
      break;
    }
    default: {
      std::string codes;
      for (unsigned i = random() % 120; i > 0; --i) codes += static_cast<char>(random() % 256);
      model.Write(codes);
    }
  }
}

// One kind of terminal at one size; its parts run in parallel.
class EmulatedTerminalTest : public testing::TestWithParam<std::tuple<TerminalKind, TerminalSize>> {
};

// Random writes in random windows and colours, rendered now and then: the
// emulated terminal must show the model after every render, on a full-size
// terminal, on one smaller than the model and on one larger.
TEST_P(EmulatedTerminalTest, ShowsTheModel) {
  const auto& [kind, size] = GetParam();
  for (const unsigned seed : {20261222u, 7u, 1998u, 1u, 2u, 3u, 4u, 5u}) {
    std::mt19937 random(seed);
    ScreenModel model;
    if (seed % 2 == 0) model.Clear(kTextModeAttribute);
    model.SetRecording(true);
    ScreenRenderer renderer;
    renderer.SetCapabilities({.backgroundColourErase = kind.backgroundColourErase});
    renderer.Invalidate();
    EmulatedTerminal terminal(size.rows, size.columns, kind.fills);
    for (int step = 0; step < 3000; ++step) {
      ChangeAtRandom(model, random);
      if (random() % 4 == 0) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", step " + std::to_string(step));
        terminal.Feed(renderer.Render(model, model.TakeEvents(), size));
        ExpectShows(terminal, model, size);
        if (HasFatalFailure()) return;
      }
    }
  }
}

// A terminal that claims the largest size a window can have is drawn as one
// of 1000x1000 would be, and nothing is written beyond column or row 1000,
// through writes, shifts and scrolls: the emulated terminal has a column and
// a row more, to show what reaches them.
TEST(RendererTest, AClaimedSizeBeyondAnyScreenIsDrawnToColumnAndRow1000) {
  const TerminalSize claimed{65535, 65535};
  const TerminalSize drawn{kFarthestDrawn, kFarthestDrawn};
  const int beyond = kFarthestDrawn + 1;
  for (const TerminalKind& kind : kTerminalKinds) {
    SCOPED_TRACE(kind.name);
    std::mt19937 random(2027);
    ScreenModel model;
    model.SetRecording(true);
    ScreenRenderer renderer;
    renderer.SetCapabilities({.backgroundColourErase = kind.backgroundColourErase});
    renderer.Invalidate();
    EmulatedTerminal terminal(beyond, beyond, kind.fills);
    for (int render = 0; render < 200; ++render) {
      for (int change = 0; change < 4; ++change) ChangeAtRandom(model, random);
      terminal.Feed(renderer.Render(model, model.TakeEvents(), claimed));
      if (render % 50 != 0 && render != 199) continue;
      SCOPED_TRACE("render " + std::to_string(render));
      ExpectShows(terminal, model, drawn);
      for (int at = 1; at <= beyond; ++at) {
        // An ICH moves the row's cells beyond the last column drawn: those
        // are blanks. No row beyond is touched; without bce only the clear
        // at the start reached it.
        const VTermScreenCell right = terminal.CellAt(beyond, at);
        ASSERT_TRUE(right.chars[0] == 0 || right.chars[0] == ' ') << "row " << at;
        const VTermScreenCell below = terminal.CellAt(at, beyond);
        ASSERT_EQ(below.chars[0], 0u) << "column " << at;
        if (!kind.backgroundColourErase) {
          ASSERT_EQ(PcColour(below.bg, false), kDefaultColour) << "column " << at;
        }
      }
    }
  }
}

// The renderer's cells and stream text go out in the character set they
// are given.
TEST(RendererTest, WritesInItsCharacterSet) {
  ScreenModel model;
  model.SetRecording(true);
  ScreenRenderer renderer(CharacterSet::kLatin1);
  renderer.SetCapabilities(kEraseAndShapes);
  renderer.Invalidate();
  model.Write("\xCD\x82\xFE");  // double line, e acute, small square
  const std::string cells = renderer.Render(model, model.TakeEvents(), {});
  std::string stream;
  AppendStreamText(stream, "\xCD\x82\x01\r\n", CharacterSet::kLatin1);
  EXPECT_NE(cells.find("=\xE9#"), std::string::npos) << testing::PrintToString(cells);
  EXPECT_EQ(stream, "=\xE9?\r\n");
}

// "NoBce_100x30": the kind of terminal and its size.
std::string KindAndSize(const testing::TestParamInfo<EmulatedTerminalTest::ParamType>& info) {
  const TerminalKind& kind = std::get<0>(info.param);
  const TerminalSize& size = std::get<1>(info.param);
  return std::string(kind.name) + '_' + std::to_string(size.columns) + 'x' +
         std::to_string(size.rows);
}

INSTANTIATE_TEST_SUITE_P(Random, EmulatedTerminalTest,
                         testing::Combine(testing::ValuesIn(kTerminalKinds),
                                          testing::ValuesIn(kTerminalSizes)),
                         KindAndSize);

}  // namespace
}  // namespace console
