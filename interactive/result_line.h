// The result line of a conversion, the same in the interactive and the
// one-shot converters: "FF IN BASE 16 IS  255  IN BASE 10", where the
// converted value and a blank on each side of it stand in the highlight.
// Each program highlights in its own colours, so the line is written with
// the program's own HighlightOn and HighlightOff.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/services/console.h"

namespace result_line {

template <void (&highlightOn)(), void (&highlightOff)()>
void WriteResultLine(std::string_view value, std::int16_t sourceBase, std::string_view result,
                     std::int16_t targetBase) {
  console::WriteText(value);
  console::WriteText(" IN BASE ");
  console::WriteText(sourceBase);
  console::WriteText(" IS ");
  highlightOn();
  console::WriteText(" ");
  console::WriteText(result);
  console::WriteText(" ");
  highlightOff();
  console::WriteText(" IN BASE ");
  console::WriteText(targetBase);
  console::WriteLine();
}

}  // namespace result_line
