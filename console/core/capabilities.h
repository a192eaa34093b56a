// What a terminal can do, as far as the renderer and the terminal layer need
// to know. Every flag is false unless the terminal is known to do it, so
// that a terminal nobody has described is drawn on the safe way; callers
// name the flags they set (designated initialisers).
#pragma once

namespace console {

struct TerminalCapabilities {
  // Scrolls, erases and inserted or deleted characters fill with the
  // current background colour.
  bool backgroundColourErase = false;
  // The terminal understands DECSCUSR (cursor shapes).
  bool cursorShapes = false;
  // With background colour erase, the blanks that ICH and DCH open take the
  // current background too. Without it the renderer relies on those blanks
  // only where the current background is the terminal's own.
  bool shiftsFillWithBackground = false;
};

}  // namespace console
