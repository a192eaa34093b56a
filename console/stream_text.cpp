// Stream mode's bytes, with line ends in the terminal's own colours.
#include "console/stream_text.h"

#include <algorithm>

#include "console/renderer.h"

namespace console {

namespace {

bool IsLineEnd(char code) { return code == '\r' || code == '\n'; }

// Neither moves to a new row nor shows a colour.
bool IsColourless(char code) { return code == '\a' || code == '\b'; }

}  // namespace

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

void StreamText::Append(std::string& out, std::string_view codes, const Attribute& attribute) {
  while (!codes.empty()) {
    // A run of codes that go out in one set of colours.
    const bool lineEnds = IsLineEnd(codes.front());
    std::size_t length = 0;
    while (length < codes.size() &&
           (IsColourless(codes[length]) || IsLineEnd(codes[length]) == lineEnds)) {
      ++length;
    }
    const std::string_view run = codes.substr(0, length);
    if (lineEnds) {
      SetPen(out, Attribute{});
    } else if (std::any_of(run.begin(), run.end(), [](char code) { return !IsColourless(code); })) {
      SetPen(out, attribute);
    }
    AppendStreamText(out, run);
    codes.remove_prefix(length);
  }
}

void StreamText::Finish(std::string& out) {
  if (colours_ && known_ && pen_ != Attribute{}) SetPen(out, Attribute{});
}

}  // namespace console
