// What a terminal's name (TERM) tells by itself, without its terminfo entry:
// whether the terminal is of a family that speaks ECMA-48 sequences and
// colours. Stream mode judges by the name alone, so that the one-shot
// converters never read the terminfo database; screen mode falls back on it
// for a terminal whose entry this machine lacks.
#pragma once

#include <string_view>

namespace console {

// True when the name is of a family known to speak ECMA-48 (xterm, VTE,
// tmux, GNU screen, rxvt, the Linux console, ...): its first part, before
// any '-' or '.' (xterm-256color, screen.xterm-256color).
bool NamesEcma48Family(std::string_view name);

// True when the terminal takes cursor shapes (DECSCUSR) although its
// terminfo entry has no Ss: xterm-kitty and kitty*, rxvt-unicode* and
// mlterm*. Old rxvt does not take them.
bool NamesCursorShapeTerminal(std::string_view name);

// True when stream mode may colour its text there: a family that speaks
// ECMA-48, and not a monochrome variant of it (xterm-mono, linux-m).
// Unset, empty, dumb, vt52, vt100, adm3a and unknown names get none.
bool NamesColourTerminal(const char* name);

}  // namespace console
