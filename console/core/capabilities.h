// What a terminal can do, as far as the renderer and the terminal layer need
// to know.
#pragma once

namespace console {

struct TerminalCapabilities {
  // Scrolls, erases and inserted or deleted characters fill with the
  // current background colour.
  bool backgroundColourErase = true;
  // The terminal understands DECSCUSR (cursor shapes).
  bool cursorShapes = true;
};

}  // namespace console
