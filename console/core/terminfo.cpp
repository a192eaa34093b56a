// What screen mode makes of a terminal's terminfo entry, or of its name alone.
#include "console/core/terminfo.h"

#include "console/core/terminal_names.h"

namespace console {

TerminalDescription Describe(std::string_view name, const std::optional<TerminfoEntry>& entry) {
  TerminalDescription description;
  if (entry) {
    description.screenMode = entry->ecma48CursorAddressing;
    description.capabilities.backgroundColourErase = entry->backgroundColourErase;
    description.capabilities.cursorShapes = entry->cursorShapes;
    description.keypadTransmit = entry->keypadTransmit;
    description.keypadLocal = entry->keypadLocal;
    description.editingKeys = entry->editingKeys;
  } else {
    description.screenMode = NamesEcma48Family(name);
  }
  // Some terminals take cursor shapes although their entries (or the lack
  // of one) do not say so.
  description.capabilities.cursorShapes =
      description.capabilities.cursorShapes || NamesCursorShapeTerminal(name);
  if (!description.screenMode) {
    description.capabilities = TerminalCapabilities{false, false};
    description.keypadTransmit.clear();
    description.keypadLocal.clear();
    description.editingKeys.clear();
  }
  return description;
}

}  // namespace console
