// Stream mode's bytes: text where the terminal's cursor stands, colours as
// SGR sequences, and every line end in the terminal's own colours (SGR 0
// before it, the program's colours set again before the next text), so that
// a scroll of the terminal never brings in a coloured row.
//
// A line longer than the terminal is wide wraps at its right margin, and a
// wrap on the bottom row scrolls too. So the columns are counted, from
// column 1 (where a program started from a shell prompt begins, and where
// every line end leaves the cursor): the character that wraps is written
// first in the terminal's own colours, which makes the terminal wrap (and
// scroll) in them, and then, after a BackSpace, again in the program's
// colours. It then stands on the new row in those colours, and the rest of
// that row is the terminal's own.
//
// Pure: it appends bytes and remembers the terminal's colours and column.
#pragma once

#include <string>
#include <string_view>

#include "console/core/character_set.h"
#include "console/core/screen_model.h"

namespace console {

// Whether stream mode colours its text: the terminal's name (TERM) is of a
// family known to take colours, and the user has not asked for plain text
// (NO_COLOR set and not empty). Either may be null, as getenv gives it.
bool StreamColours(const char* terminalName, const char* noColour);

class StreamText {
 public:
  // Without colours (a terminal that cannot take them) no SGR sequence is
  // ever written. A width of 0 is a terminal whose width is not known: its
  // wraps are not looked for. Glyphs go out in the terminal's character set.
  explicit StreamText(bool colours = true, int width = 0,
                      CharacterSet characterSet = CharacterSet::kUtf8)
      : colours_(colours), width_(width), characterSet_(characterSet) {}

  // Appends codes written in the attribute: 7, 8, 10 and 13 as control
  // characters, every other code as its glyph.
  void Append(std::string& out, std::string_view codes, const Attribute& attribute);

  // Appends what leaves the terminal in its own colours: SGR 0 unless they
  // are already.
  void Finish(std::string& out);

  // The bytes that Finish would append now.
  std::string LeavingBytes() const;

  // The terminal is now this many columns wide (a resize). The terminal
  // keeps its cursor where it was, within the new width.
  void SetWidth(int width);

  // The terminal's colours are not known any more (another program had the
  // terminal): the next text sets its colours in full. The column is taken
  // to be 1 again, where the shell's echo of the job it brings back to the
  // foreground leaves the cursor.
  void Forget();

 private:
  void SetPen(std::string& out, const Attribute& attribute);
  void AppendGlyph(std::string& out, char code, const Attribute& attribute);

  bool colours_;
  int width_;
  CharacterSet characterSet_;
  int column_ = 1;      // where the next character goes; width_ + 1: a wrap waits
  bool known_ = false;  // false: whatever the terminal had before
  Attribute pen_{};
};

}  // namespace console
