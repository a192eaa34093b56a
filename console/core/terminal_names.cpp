// Terminal families told by their names, and what each is known to do.
#include "console/core/terminal_names.h"

#include <algorithm>
#include <iterator>

namespace console {

namespace {

// How a row of the table names its terminals.
enum class Match {
  kFamily,  // the name's first part, before any '-' or '.'
  kPrefix,  // the start of the name
  kExact,   // the whole name
};

struct Family {
  std::string_view name;
  Match match;
  NameTraits traits;
};

constexpr NameTraits kEcma48{.ecma48 = true};

// The terminal families, and what they are known to do beyond their
// entries. A name takes the traits of every row it matches.
//
// ECMA-48: the families screen mode trusts without an entry, many of whose
// entries a machine often lacks (they come with extra packages); stream
// mode colours its text on them.
//
// Cursor shapes: these take DECSCUSR, but their entries (xterm-kitty,
// rxvt-unicode-256color, mlterm) have no Ss; old rxvt does not take it.
//
// ICH and DCH in the current background: no family is marked. qterminal,
// whose scrolls and erases take the current background, fills the cells
// that ICH and DCH open in its own colours, and it calls itself
// xterm-256color, so no name vouches for it.
constexpr Family kFamilies[] = {
    {"Eterm", Match::kFamily, kEcma48},
    {"alacritty", Match::kFamily, kEcma48},
    {"contour", Match::kFamily, kEcma48},
    {"foot", Match::kFamily, kEcma48},
    {"gnome", Match::kFamily, kEcma48},
    {"iterm2", Match::kFamily, kEcma48},
    {"kitty", Match::kFamily, kEcma48},
    {"konsole", Match::kFamily, kEcma48},
    {"linux", Match::kFamily, kEcma48},
    {"mintty", Match::kFamily, kEcma48},
    {"mlterm", Match::kFamily, kEcma48},
    {"putty", Match::kFamily, kEcma48},
    {"rxvt", Match::kFamily, kEcma48},
    {"screen", Match::kFamily, kEcma48},
    {"st", Match::kFamily, kEcma48},
    {"tmux", Match::kFamily, kEcma48},
    {"vte", Match::kFamily, kEcma48},
    {"wezterm", Match::kFamily, kEcma48},
    {"xterm", Match::kFamily, kEcma48},
    {"xterm-kitty", Match::kExact, {.cursorShapes = true}},
    {"kitty", Match::kPrefix, {.cursorShapes = true}},
    {"rxvt-unicode", Match::kPrefix, {.cursorShapes = true}},
    {"mlterm", Match::kPrefix, {.cursorShapes = true}},
};

bool Matches(const Family& family, std::string_view name) {
  switch (family.match) {
    case Match::kFamily:
      return name.substr(0, name.find_first_of("-.")) == family.name;
    case Match::kPrefix:
      return name.starts_with(family.name);
    case Match::kExact:
      return name == family.name;
  }
  return false;
}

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

NameTraits TraitsOfName(std::string_view name) {
  NameTraits traits;
  for (const Family& family : kFamilies) {
    if (!Matches(family, name)) continue;
    traits.ecma48 = traits.ecma48 || family.traits.ecma48;
    traits.cursorShapes = traits.cursorShapes || family.traits.cursorShapes;
    traits.shiftsFillWithBackground =
        traits.shiftsFillWithBackground || family.traits.shiftsFillWithBackground;
  }
  return traits;
}

bool NamesEcma48Family(std::string_view name) { return TraitsOfName(name).ecma48; }

bool NamesColourTerminal(const char* name) {
  return name != nullptr && NamesEcma48Family(name) && !IsMonochrome(name);
}

}  // namespace console
