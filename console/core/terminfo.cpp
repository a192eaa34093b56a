// What screen mode makes of a terminal's terminfo entry, or of its name alone.
#include "console/core/terminfo.h"

#include "console/core/terminal_names.h"

namespace console {

TerminalDescription Describe(std::string_view name, const std::optional<TerminfoEntry>& entry) {
  const NameTraits known = TraitsOfName(name);
  // An entry, when there is one, decides alone: a known name does not rescue an entry without the
  // right cursor addressing. The name counts only when the entry is absent.
  if (!(entry ? entry->ecma48CursorAddressing : known.ecma48)) return TerminalDescription{};
  // Without an entry this stays false, and with it shiftsFillWithBackground below, whatever the
  // name says; cursor shapes need just one of the two sources.
  const bool erase = entry && entry->backgroundColourErase;
  return TerminalDescription{
      .screenMode = true,
      .capabilities =
          {
              .backgroundColourErase = erase,
              .cursorShapes = (entry && entry->cursorShapes) || known.cursorShapes,
              .shiftsFillWithBackground = erase && known.shiftsFillWithBackground,
          },
      .keypadTransmit = entry ? entry->keypadTransmit : std::string(),
      .keypadLocal = entry ? entry->keypadLocal : std::string(),
      .editingKeys = entry ? entry->editingKeys : std::vector<TerminalKey>(),
  };
}

}  // namespace console
