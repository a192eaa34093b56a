// SGR colours, the cursor's shape and stream text's glyphs.
#include "console/core/colours_and_glyphs.h"

#include "console/core/cp437.h"
#include "console/core/escape_sequences.h"

namespace console {

namespace {

// Appends ';' and an SGR parameter.
void AppendParameter(std::string& parameters, int parameter) {
  // Each parameter brings its own leading separator, so a list must either begin with a number
  // already or have its first character removed before it is sent.
  parameters += ';';
  parameters += std::to_string(parameter);
}

void AppendForeground(std::string& parameters, int colour) {
  if (colour == kDefaultColour) {
    AppendParameter(parameters, escape::kSgrDefaultForeground);
  } else {
    // Colours 0 to 7 start from 30 and the bright ones from 90; colour 9 gives 90 + AnsiColour(1)
    // = 94.
    const int base = colour < 8 ? escape::kSgrForeground : escape::kSgrBrightForeground;
    AppendParameter(parameters, base + AnsiColour(colour % 8));
  }
}

void AppendBackground(std::string& parameters, int colour) {
  // AnsiColour keeps just the low three bits, so a background other than the default comes out as
  // 40 to 47.
  AppendParameter(parameters, colour == kDefaultColour
                                  ? escape::kSgrDefaultBackground
                                  : escape::kSgrBackground + AnsiColour(colour));
}

}  // namespace

int AnsiColour(int pcColour) {
  // Bit 1 stays in place: 6 (binary 110) becomes 3 (011).
  return ((pcColour & 1) << 2) | (pcColour & 2) | ((pcColour & 4) >> 2);
}

std::string AttributeSequence(const Attribute& attribute) {
  // The leading reset clears whatever was set before, so default colours and no blink need no
  // parameter: foreground 1 with blink gives 0;34;5.
  std::string parameters = std::to_string(escape::kSgrReset);
  if (attribute.foreground != kDefaultColour) AppendForeground(parameters, attribute.foreground);
  if (attribute.background != kDefaultColour) AppendBackground(parameters, attribute.background);
  if (attribute.blink) AppendParameter(parameters, escape::kSgrBlink);
  return escape::GraphicRendition(parameters);
}

std::string AttributeChange(const Attribute& from, const Attribute& to) {
  // Without this return the parameter list would stay empty, and ESC [ m acts as a reset.
  if (from == to) return {};
  if (to == Attribute{}) return std::string(escape::kDefaultRendition);
  std::string parameters;
  if (from.foreground != to.foreground) AppendForeground(parameters, to.foreground);
  if (from.background != to.background) AppendBackground(parameters, to.background);
  if (from.blink != to.blink) {
    AppendParameter(parameters, to.blink ? escape::kSgrBlink : escape::kSgrBlinkOff);
  }
  parameters.erase(0, 1);  // the leading separator
  return escape::GraphicRendition(parameters);
}

std::string CursorShapeSequence(const CursorShape& shape) {
  const int lines = shape.end - shape.start + 1;
  return std::string(lines >= 4 ? escape::kSteadyBlock : escape::kSteadyUnderline);
}

void AppendStreamText(std::string& out, std::string_view codes, CharacterSet set) {
  for (char c : codes) {
    const auto code = static_cast<std::uint8_t>(c);
    if (c == escape::kBell || c == escape::kBackSpace || c == escape::kLineFeed ||
        c == escape::kCarriageReturn) {
      // Other control codes, 27 among them, go out as glyphs, so the text cannot start an escape
      // sequence.
      out += c;
    } else {
      out += Cp437Glyph(code, set);
    }
  }
}

}  // namespace console
