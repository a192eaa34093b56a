// The colour and cursor-shape tables value by value: what SetForeground and
// SetBackground keep of every value, the SGR colours each PC colour is sent
// as (read back through libvterm, a real terminal's parser), a change from
// one attribute to any other, and the shape every pair of scan lines shows.
#include <gtest/gtest.h>
#include <vterm.h>

#include <string>
#include <vector>

#include "console/core/colours_and_glyphs.h"
#include "console/core/escape_sequences.h"
#include "console/core/screen_model.h"

namespace console {
namespace {

// The ANSI colour of each PC colour 0..7: bits 0 and 2 swapped (PC blue 1
// is ANSI 4, cyan 3 is 6, red 4 is 1, brown 6 is 3).
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The palette index a terminal paints a PC colour in: 8..15 are the bright
// half, SGR 90 to 97.
int PaletteIndex(int pcColour) { return (pcColour & 8) + kAnsiOfPc[pcColour & 7]; }

// What a terminal shows for the bytes: the colours and blink of the last
// character written.
struct Shown {
  int foreground = -1;  // palette index, -1 for the terminal's default
  int background = -1;
  bool blink = false;
  friend bool operator==(const Shown&, const Shown&) = default;
};

std::ostream& operator<<(std::ostream& out, const Shown& shown) {
  return out << shown.foreground << " on " << shown.background << (shown.blink ? " blink" : "");
}

class Terminal {
 public:
  Terminal() : vt_(vterm_new(2, 10)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
  }
  ~Terminal() { vterm_free(vt_); }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // The bytes, then a character at the top-left cell.
  Shown Show(const std::string& bytes) {
    const std::string all = std::string(escape::kDefaultRendition) + "\x1b[H" + bytes + "x";
    vterm_input_write(vt_, all.data(), all.size());
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{0, 0}, &cell);
    Shown shown;
    if (VTERM_COLOR_IS_INDEXED(&cell.fg) && !VTERM_COLOR_IS_DEFAULT_FG(&cell.fg)) {
      shown.foreground = cell.fg.indexed.idx;
    }
    if (VTERM_COLOR_IS_INDEXED(&cell.bg) && !VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) {
      shown.background = cell.bg.indexed.idx;
    }
    shown.blink = cell.attrs.blink != 0;
    return shown;
  }

 private:
  VTerm* vt_;
  VTermScreen* screen_;
};

// Every attribute a program can set: 16 foregrounds, 8 backgrounds, blink.
std::vector<Attribute> EveryAttribute() {
  std::vector<Attribute> all;
  for (int foreground = 0; foreground < 16; ++foreground) {
    for (int background = 0; background < 8; ++background) {
      for (const bool blink : {false, true}) {
        all.push_back(Attribute{static_cast<std::int8_t>(foreground),
                                static_cast<std::int8_t>(background), blink});
      }
    }
  }
  return all;
}

Shown Expected(const Attribute& attribute) {
  return Shown{PaletteIndex(attribute.foreground), PaletteIndex(attribute.background),
               attribute.blink};
}

// 0..15 set the foreground and clear blink, 16 and more set colour mod 16
// with blink; a background keeps its low three bits.
TEST(ColourTable, SetForegroundAndSetBackgroundKeepWhatThePcKeeps) {
  for (int colour = 0; colour <= 255; ++colour) {
    ScreenModel screen;
    screen.SetForeground(colour);
    screen.SetBackground(colour);
    EXPECT_EQ(screen.CurrentAttribute(), (Attribute{static_cast<std::int8_t>(colour % 16),
                                                    static_cast<std::int8_t>(colour % 8),
                                                    colour >= 16}))
        << colour;
  }
}

TEST(ColourTable, EveryAttributeShowsInItsAnsiColours) {
  Terminal terminal;
  for (const Attribute& attribute : EveryAttribute()) {
    EXPECT_EQ(terminal.Show(AttributeSequence(attribute)), Expected(attribute))
        << static_cast<int>(attribute.foreground) << " on "
        << static_cast<int>(attribute.background) << (attribute.blink ? " blink" : "");
  }
  EXPECT_EQ(terminal.Show(AttributeSequence(Attribute{})), Shown{})
      << "the terminal's own colours";
}

// A change sends only what differs; from any attribute to any other, the
// terminal must end in the new one.
TEST(ColourTable, EveryChangeEndsInTheNewAttribute) {
  Terminal terminal;
  const std::vector<Attribute> all = EveryAttribute();
  std::vector<Attribute> from = all;
  from.push_back(Attribute{});
  std::vector<Attribute> to = all;
  to.push_back(Attribute{});
  for (const Attribute& before : from) {
    for (const Attribute& after : to) {
      const Shown shown =
          terminal.Show(AttributeSequence(before) + AttributeChange(before, after));
      const Shown expected = after == Attribute{} ? Shown{} : Expected(after);
      ASSERT_EQ(shown, expected) << static_cast<int>(before.foreground) << "/"
                                 << static_cast<int>(before.background) << " to "
                                 << static_cast<int>(after.foreground) << "/"
                                 << static_cast<int>(after.background);
    }
  }
}

// A shape of 4 or more scan lines is a steady block, a shorter one a steady
// underline; bit 5 of the first line (which hides the PC's cursor) is
// cleared, so every shape set is a visible one.
TEST(ColourTable, EveryCursorShapeIsABlockOrAnUnderline) {
  for (int start = 0; start < 64; ++start) {
    for (int end = 0; end < 32; ++end) {
      ScreenModel screen;
      screen.SetCursorShape(static_cast<std::uint8_t>(start), static_cast<std::uint8_t>(end));
      const int first = start & ~32;
      ASSERT_EQ(screen.GetCursorShape(), (CursorShape{static_cast<std::uint8_t>(first),
                                                      static_cast<std::uint8_t>(end)}))
          << start << ".." << end;
      const bool block = end - first + 1 >= 4;
      EXPECT_EQ(CursorShapeSequence(screen.GetCursorShape()), block ? "\x1b[2 q" : "\x1b[4 q")
          << start << ".." << end;
    }
  }
}

}  // namespace
}  // namespace console
