// What a terminal's name (TERM) tells by itself, without its terminfo entry:
// the family it belongs to, and what that family is known to do that its
// entry (or the lack of one) does not say. Stream mode judges by the name
// alone, so that the one-shot converters never read the terminfo database;
// screen mode falls back on it for a terminal whose entry this machine
// lacks, and takes from it what the entries leave out. The families and
// their traits are one table, in terminal_names.cpp.
#pragma once

#include <string_view>

namespace console {

// What a name says about its terminal. Every trait is false unless a family
// of the table has it.
struct NameTraits {
  // Speaks ECMA-48 sequences and colours: screen mode draws on it even
  // without an entry (relying on no fill), stream mode colours its text.
  bool ecma48 = false;
  // Takes cursor shapes (DECSCUSR) although its entry has no Ss.
  bool cursorShapes = false;
  // ICH and DCH open their blanks in the current background, as its erases
  // do where the entry has bce.
  bool shiftsFillWithBackground = false;
};

// The traits of every row of the table that the name matches.
NameTraits TraitsOfName(std::string_view name);

// True when the name is of a family known to speak ECMA-48 (xterm, VTE,
// tmux, GNU screen, rxvt, the Linux console, ...): its first part, before
// any '-' or '.' (xterm-256color, screen.xterm-256color).
bool NamesEcma48Family(std::string_view name);

// True when stream mode may colour its text there: a family that speaks
// ECMA-48, and not a monochrome variant of it (xterm-mono, linux-m).
// Unset, empty, dumb, vt52, vt100, adm3a and unknown names get none.
bool NamesColourTerminal(const char* name);

}  // namespace console
