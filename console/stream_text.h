// Stream mode's bytes: text where the terminal's cursor stands, colours as
// SGR sequences, and every line end in the terminal's own colours (SGR 0
// before it, the program's colours set again before the next text), so that
// a scroll of the terminal never brings in a coloured row.
//
// Pure: it appends bytes and remembers the terminal's colours.
#pragma once

#include <string>
#include <string_view>

#include "console/screen_model.h"

namespace console {

class StreamText {
 public:
  // Without colours (a dumb terminal) no SGR sequence is ever written.
  explicit StreamText(bool colours = true) : colours_(colours) {}

  // Appends codes written in the attribute: 7, 8, 10 and 13 as control
  // characters, every other code as its glyph.
  void Append(std::string& out, std::string_view codes, const Attribute& attribute);

  // Appends what leaves the terminal in its own colours: SGR 0 unless they
  // are already.
  void Finish(std::string& out);

  // The terminal's colours are not known any more (another program had the
  // terminal): the next text sets its colours in full.
  void Forget() { known_ = false; }

  // True when the terminal shows its own colours, as far as it is known.
  bool InOwnColours() const { return !known_ || pen_ == Attribute{}; }

 private:
  void SetPen(std::string& out, const Attribute& attribute);

  bool colours_;
  bool known_ = false;  // false: whatever the terminal had before
  Attribute pen_{};
};

}  // namespace console
