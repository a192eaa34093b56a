// What the terminal can do, as read from its terminfo entry when screen mode
// starts: whether screen mode can place the cursor at all, whether the
// terminal erases with the current background and whether it takes cursor
// shapes, how keypad transmit mode is turned on and off, and the sequences
// of its editing keys; with what the terminal's family is known to do
// besides. The decision itself, free of ncurses; the reading of the entry is
// in console/posix/terminfo_reader.h.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/core/capabilities.h"
#include "console/core/key_decoder.h"

namespace console {

// The facts of an entry that the decision needs.
struct TerminfoEntry {
  bool ecma48CursorAddressing = false;  // cup is there and is ESC [ row ; column H
  bool backgroundColourErase = false;   // bce
  bool cursorShapes = false;            // Ss
  std::string keypadTransmit;           // smkx
  std::string keypadLocal;              // rmkx
  // kich1, kdch1, khome, kend, kcuu1, kcud1, kcub1, kcuf1, kpp, knp and
  // kent, as the keys they are; only those the entry has.
  std::vector<TerminalKey> editingKeys;
};

struct TerminalDescription {
  // False: the plain-text form on the terminal (rows as lines, no escape
  // sequence), for a terminal that cannot place the cursor or that cannot be
  // trusted to.
  bool screenMode = false;
  TerminalCapabilities capabilities;
  // Screen mode only: sent when it starts and on every way out. Some
  // terminals (st) send their editing keys as the entry names them only in
  // keypad transmit mode.
  std::string keypadTransmit;
  std::string keypadLocal;
  std::vector<TerminalKey> editingKeys;  // for the key decoder
};

// The decision for the terminal named name (TERM), from its entry or the lack
// of one, and what its family is known to do beyond its entry (TraitsOfName
// in console/core/terminal_names.h: cursor shapes without Ss, say). A
// terminal with no entry on this machine is trusted when its name is of a
// family that speaks ECMA-48: it is drawn without relying on fills. An
// unnamed or unknown terminal, or one whose entry places the cursor in some
// other way (or not at all: dumb), gets the plain-text form.
TerminalDescription Describe(std::string_view name, const std::optional<TerminfoEntry>& entry);

// How screen mode learns what the terminal open on fd can do. Reading the
// terminfo database takes ncurses' library, which only the programs that draw
// screens link (console_terminfo): they hand DescribeTerminal from
// console/posix/terminfo_reader.h to their ConsoleSession. Without one, Describe
// decides from TERM's name alone.
using TerminalDescriber = TerminalDescription (*)(int fd);

}  // namespace console
