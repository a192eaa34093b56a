// KORMANTA run in this process on the fake terminal, which brings a terminal
// of 80x24 up to date with the renderer, as the terminal device does, and
// keeps the bytes instead of writing them: so that both ways of drawing
// (with and without background colour erase) can be measured on the same
// keys, with no terminal that has or lacks the capability.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "console/core/capabilities.h"

namespace bench {

// What one key cost: the bytes rendered from the key to the next wait for a
// key, and the scrolls of the window meanwhile.
struct RenderedKey {
  std::string output;  // the bytes themselves
  std::size_t bytes = 0;
  int scrolls = 0;
  // The codes of the cursor's row afterwards, trailing blanks cut: for the
  // last key only.
  std::string cursorRow;
};

// Runs KORMANTA on the keys, one key (as a terminal sends it) per entry,
// until they are used up.
std::vector<RenderedKey> RenderKormanta(const console::TerminalCapabilities& capabilities,
                                        const std::vector<std::string>& keys);

}  // namespace bench
