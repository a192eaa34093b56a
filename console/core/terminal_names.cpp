// Terminal families told by their names.
#include "console/core/terminal_names.h"

#include <algorithm>
#include <iterator>

namespace console {

namespace {

// Families of terminals that speak ECMA-48, colours included, many of whose
// entries a machine often lacks (they come with extra packages).
constexpr std::string_view kEcma48Families[] = {
    "Eterm",   "alacritty", "contour", "foot",    "gnome", "iterm2", "kitty",
    "konsole", "linux",     "mintty",  "mlterm",  "putty", "rxvt",   "screen",
    "st",      "tmux",      "vte",     "wezterm", "xterm",
};

// Terminals that take DECSCUSR though their entries do not say so: a name
// that is one of these, or begins with one ending in '*'.
constexpr std::string_view kCursorShapeNames[] = {"xterm-kitty", "kitty*", "rxvt-unicode*",
                                                  "mlterm*"};

// The parts of a name that ask for a terminal without colours, by the
// terminfo naming convention.
constexpr std::string_view kMonochromeParts[] = {"m", "mono"};

bool IsMonochrome(std::string_view name) {
  for (std::size_t start = name.find('-'); start != std::string_view::npos;
       start = name.find('-', start + 1)) {
    const std::string_view part = name.substr(start + 1, name.find('-', start + 1) - start - 1);
    if (std::find(std::begin(kMonochromeParts), std::end(kMonochromeParts), part) !=
        std::end(kMonochromeParts)) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool NamesEcma48Family(std::string_view name) {
  const std::string_view family = name.substr(0, name.find_first_of("-."));
  return !family.empty() && std::find(std::begin(kEcma48Families), std::end(kEcma48Families),
                                      family) != std::end(kEcma48Families);
}

bool NamesCursorShapeTerminal(std::string_view name) {
  return std::any_of(
      std::begin(kCursorShapeNames), std::end(kCursorShapeNames), [name](std::string_view pattern) {
        return pattern.ends_with('*') ? name.starts_with(pattern.substr(0, pattern.size() - 1))
                                      : name == pattern;
      });
}

bool NamesColourTerminal(const char* name) {
  return name != nullptr && NamesEcma48Family(name) && !IsMonochrome(name);
}

}  // namespace console
