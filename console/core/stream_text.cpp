// Stream mode's bytes, with line ends and wraps in the terminal's own
// colours.
#include "console/core/stream_text.h"

#include <algorithm>

#include "console/core/colours_and_glyphs.h"
#include "console/core/control_codes.h"
#include "console/core/escape_sequences.h"
#include "console/core/terminal_names.h"

namespace console {

namespace {

// Both move to column 1 of a new row: a line feed too, as the terminal's
// usual output processing (ONLCR) sends it.
bool IsLineEnd(char code) { return code == control::kCarriageReturn || code == control::kLineFeed; }

}  // namespace

bool StreamColours(const char* terminalName, const char* noColour) {
  const bool plainAsked = noColour != nullptr && *noColour != '\0';
  return !plainAsked && NamesColourTerminal(terminalName);
}

void StreamText::SetPen(std::string& out, const Attribute& attribute) {
  if (!colours_) return;
  if (!known_) {
    out += AttributeSequence(attribute);  // from whatever the terminal had
  } else {
    out += AttributeChange(pen_, attribute);
  }
  pen_ = attribute;
  known_ = true;
}

void StreamText::AppendGlyph(std::string& out, char code, const Attribute& attribute) {
  const std::string_view glyph(&code, 1);
  if (width_ > 0 && column_ > width_) {
    // The terminal wraps at this character, and fills the row it scrolls in
    // with the background in force then.
    if (colours_ && attribute.background != kDefaultColour) {
      SetPen(out, Attribute{});
      AppendStreamText(out, glyph, characterSet_);
      out += control::kBackSpace;
    }
    column_ = 1;
  }
  SetPen(out, attribute);
  AppendStreamText(out, glyph, characterSet_);
  ++column_;
}

void StreamText::Append(std::string& out, std::string_view codes, const Attribute& attribute) {
  for (const char code : codes) {
    if (IsLineEnd(code)) {
      SetPen(out, Attribute{});
      out += code;
      column_ = 1;
    } else if (code == control::kBell) {
      out += code;
    } else if (code == control::kBackSpace) {
      // Back from a wrap that is waiting, the cursor stands on the last
      // column and goes one left of it, as in xterm.
      out += code;
      if (width_ > 0 && column_ > width_) column_ = width_;
      column_ = std::max(1, column_ - 1);
    } else {
      AppendGlyph(out, code, attribute);
    }
  }
}

void StreamText::Finish(std::string& out) {
  out += LeavingBytes();
  if (colours_ && known_) pen_ = Attribute{};
}

std::string StreamText::LeavingBytes() const {
  return colours_ && known_ ? AttributeChange(pen_, Attribute{}) : std::string();
}

void StreamText::SetWidth(int width) {
  if (width == width_) return;  // only the rows changed: a waiting wrap still waits
  width_ = width;
  if (width_ > 0) column_ = std::min(column_, width_);
}

void StreamText::Forget() {
  known_ = false;
  column_ = 1;
}

}  // namespace console
