// How the renderer compares the terminal's cells with the model's: by what
// a user sees, not by how they were made.
#pragma once

#include <cstdint>

#include "console/core/screen_model.h"

namespace console {

inline bool IsBlank(std::uint8_t code) { return code == ' ' || code == 0; }

// A cell of the terminal whose look is not known: it matches no cell of the
// model, so that it is always drawn.
inline constexpr std::int8_t kUnknownColour = -2;
inline constexpr Cell kUnknownCell{' ', Attribute{kDefaultColour, kUnknownColour, false}};

// Two cells look the same: the same glyph, background and, unless it is a
// blank, foreground and blink.
inline bool LooksAlike(const Cell& a, const Cell& b) {
  if (a.attribute.background != b.attribute.background) return false;
  if (IsBlank(a.code) && IsBlank(b.code)) return true;
  return a.code == b.code && a.attribute.foreground == b.attribute.foreground &&
         a.attribute.blink == b.attribute.blink;
}

}  // namespace console
