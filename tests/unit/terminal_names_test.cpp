// What a terminal's name (TERM) tells by itself, name by name: each family
// known to speak ECMA-48 with the names its terminals set, their monochrome
// variants, and names just outside the families.
#include "console/core/terminal_names.h"

#include <gtest/gtest.h>

namespace console {
namespace {

struct Name {
  const char* name;
  bool family;   // screen mode trusts it without an entry
  bool colours;  // stream mode colours its text
};

TEST(TerminalNamesTable, EveryFamilyAndTheNamesJustOutside) {
  const Name names[] = {
      // The families, as their terminals set TERM.
      {"xterm", true, true},
      {"xterm-256color", true, true},
      {"xterm-direct", true, true},
      {"xterm-kitty", true, true},
      {"vte", true, true},
      {"vte-256color", true, true},
      {"gnome-256color", true, true},
      {"tmux", true, true},
      {"tmux-256color", true, true},
      {"screen", true, true},
      {"screen-256color", true, true},
      {"screen.xterm-256color", true, true},
      {"screen.linux", true, true},
      {"rxvt", true, true},
      {"rxvt-unicode", true, true},
      {"rxvt-unicode-256color", true, true},
      {"linux", true, true},
      {"linux-16color", true, true},
      {"kitty", true, true},
      {"kitty-direct", true, true},
      {"mlterm", true, true},
      {"mlterm-256color", true, true},
      {"Eterm", true, true},
      {"Eterm-color", true, true},
      {"alacritty", true, true},
      {"contour", true, true},
      {"foot", true, true},
      {"foot-extra", true, true},
      {"iterm2", true, true},
      {"konsole", true, true},
      {"konsole-256color", true, true},
      {"mintty", true, true},
      {"putty", true, true},
      {"putty-256color", true, true},
      {"st", true, true},
      {"st-256color", true, true},
      {"wezterm", true, true},
      // Monochrome variants: drawn on, but not coloured.
      {"xterm-mono", true, false},
      {"linux-m", true, false},
      {"screen-m", true, false},
      {"vte-mono", true, false},
      // Just outside: terminals of other kinds, and names that only look like
      // a family's.
      {"vt100", false, false},
      {"vt220", false, false},
      {"vt52", false, false},
      {"adm3a", false, false},
      {"dumb", false, false},
      {"", false, false},
      {"nosuchterminal", false, false},
      {"xtermish", false, false},
      {"xter", false, false},
      {"XTERM", false, false},
      {"-xterm", false, false},
      {".screen", false, false},
      {"sterm", false, false},
      {"screens", false, false},
  };
  for (const Name& name : names) {
    EXPECT_EQ(NamesEcma48Family(name.name), name.family) << '"' << name.name << '"';
    EXPECT_EQ(NamesColourTerminal(name.name), name.colours) << '"' << name.name << '"';
  }
  EXPECT_FALSE(NamesColourTerminal(nullptr)) << "TERM unset";
}

}  // namespace
}  // namespace console
