// The SGR sequences of colours, the cursor shape's sequence and stream
// text's glyphs.
#include "console/core/colours_and_glyphs.h"

#include <gtest/gtest.h>

#include <string>

namespace console {
namespace {

// Foreground 14 is 8 + 6: colour 6 is ANSI 3, and the bright half starts at 90, giving 93. The
// leading 0 resets the rendition first, so nothing of an earlier attribute survives, and blink is
// appended as 5.
TEST(ColoursAndGlyphsTest, MapsPcColoursToAnsi) {
  EXPECT_EQ(AttributeSequence(Attribute{14, 0, false}), "\x1b[0;93;40m");
  EXPECT_EQ(AttributeSequence(Attribute{0, 6, false}), "\x1b[0;30;43m");
  EXPECT_EQ(AttributeSequence(Attribute{1, 4, true}), "\x1b[0;34;41;5m");
  EXPECT_EQ(AttributeSequence(Attribute{}), "\x1b[0m");
  EXPECT_EQ(CursorShapeSequence(CursorShape{3, 7}), "\x1b[2 q");
  EXPECT_EQ(CursorShapeSequence(CursorShape{6, 7}), "\x1b[4 q");
}

// The four codes are 7, 8, 13 and 10.
TEST(ColoursAndGlyphsTest, StreamTextShowsEveryCodeButFourAsItsGlyph) {
  std::string out;
  AppendStreamText(out, std::string("\x1b[2J\a\b\r\n\x7f\x01", 10), CharacterSet::kUtf8);
  EXPECT_EQ(out, "\xe2\x86\x90[2J\a\b\r\n\xe2\x8c\x82\xe2\x98\xba");
}

}  // namespace
}  // namespace console
