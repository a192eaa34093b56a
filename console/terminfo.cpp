// What screen mode makes of a terminal's terminfo entry, or of its name alone.
#include "console/terminfo.h"

#include <algorithm>
#include <cstring>

namespace console {

namespace {

// Families of terminals that speak ECMA-48 and whose entries a machine often
// lacks (they come with extra packages): the part of TERM before its first
// '-'.
constexpr std::string_view kTrustedFamilies[] = {
    "alacritty", "contour", "foot",   "gnome", "iterm2", "kitty", "konsole", "linux", "mintty",
    "putty",     "rxvt",    "screen", "st",    "tmux",   "vte",   "wezterm", "xterm",
};

}  // namespace

TerminalDescription Describe(std::string_view name, const std::optional<TerminfoEntry>& entry) {
  TerminalDescription description;
  if (entry) {
    description.screenMode = entry->ecma48CursorAddressing;
    description.capabilities.backgroundColourErase = entry->backgroundColourErase;
    description.capabilities.cursorShapes = entry->cursorShapes;
  } else {
    const std::string_view family = name.substr(0, name.find('-'));
    description.screenMode =
        !family.empty() && std::find(std::begin(kTrustedFamilies), std::end(kTrustedFamilies),
                                     family) != std::end(kTrustedFamilies);
  }
  if (!description.screenMode) description.capabilities = TerminalCapabilities{false, false};
  return description;
}

bool NamesPlainTerminal(const char* name) {
  return name == nullptr || *name == '\0' || std::strcmp(name, "dumb") == 0;
}

}  // namespace console
