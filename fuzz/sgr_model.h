// What the SGR parameters that the suite sends do to a terminal's colours,
// worked out here on their own (not with the renderer's helpers), for the
// fuzz targets that follow the renderer's and stream mode's bytes as a
// terminal would.
#pragma once

#include <cstdint>

#include "console/core/screen_model.h"

namespace fuzz {

// PC colour from ANSI colour: the same swap of bits 0 and 2.
inline std::int8_t PcColour(int ansi) {
  return static_cast<std::int8_t>(((ansi & 1) << 2) | (ansi & 2) | ((ansi & 4) >> 2));
}

// Applies one SGR parameter to the pen: reset (0), foreground (30-37, 90-97,
// 39), background (40-47, 49), blink (5, 25). False, the pen untouched, for
// any other parameter, which the suite never sends.
inline bool ApplySgr(int parameter, console::Attribute& pen) {
  if (parameter == 0) {
    pen = console::Attribute{};
  } else if (parameter >= 30 && parameter <= 37) {
    pen.foreground = PcColour(parameter - 30);
  } else if (parameter >= 90 && parameter <= 97) {
    pen.foreground = static_cast<std::int8_t>(8 + PcColour(parameter - 90));
  } else if (parameter == 39) {
    pen.foreground = console::kDefaultColour;
  } else if (parameter >= 40 && parameter <= 47) {
    pen.background = PcColour(parameter - 40);
  } else if (parameter == 49) {
    pen.background = console::kDefaultColour;
  } else if (parameter == 5 || parameter == 25) {
    pen.blink = parameter == 5;
  } else {
    return false;
  }
  return true;
}

}  // namespace fuzz
