// The terminal's terminfo entry, read through ncurses' terminfo library
// (libtinfo). Only the programs that draw screens link it (console_terminfo):
// the one-shot converters and GELMAR start without loading it.
#pragma once

#include <optional>

#include "console/core/terminfo.h"

namespace console {

// The entry of the terminal named name, through setupterm; empty when there
// is none (or no terminfo database).
std::optional<TerminfoEntry> ReadTerminfoEntry(const char* name, int fd);

// What $TERM's entry says, as Describe decides it: the TerminalDescriber of
// the programs that draw screens.
TerminalDescription DescribeTerminal(int fd);

}  // namespace console
