// Terminal capabilities from the terminfo database (ncurses' libtinfo).
#include "console/posix/terminfo_reader.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

// Last: term.h defines a macro for every capability name (lines, columns,
// bell, ...).
#include <curses.h>
#include <term.h>

namespace console {

namespace {

// tigetstr's answer for a capability that is missing or not a string.
bool Present(const char* capability) {
  return capability != nullptr && capability != reinterpret_cast<char*>(-1);
}

std::string StringCapability(const char* name) {
  const char* value = tigetstr(name);
  return Present(value) ? std::string(value) : std::string();
}

// The editing keys read from an entry, and the keys they are.
struct EditingKey {
  const char* capability;
  Key key;
};
constexpr EditingKey kEditingKeys[] = {
    {"kich1", {Key::Kind::kExtended, scan::kInsert}},
    {"kdch1", {Key::Kind::kExtended, scan::kDelete}},
    {"khome", {Key::Kind::kExtended, scan::kHome}},
    {"kend", {Key::Kind::kExtended, scan::kEnd}},
    {"kcuu1", {Key::Kind::kExtended, scan::kUp}},
    {"kcud1", {Key::Kind::kExtended, scan::kDown}},
    {"kcub1", {Key::Kind::kExtended, scan::kLeft}},
    {"kcuf1", {Key::Kind::kExtended, scan::kRight}},
    {"kpp", {Key::Kind::kExtended, scan::kPageUp}},
    {"knp", {Key::Kind::kExtended, scan::kPageDown}},
    {"kent", {Key::Kind::kChar, 13}},
};

}  // namespace

std::optional<TerminfoEntry> ReadTerminfoEntry(const char* name, int fd) {
  if (name == nullptr || *name == '\0') return std::nullopt;
  int error = 0;
  if (setupterm(name, fd, &error) != OK) return std::nullopt;
  // The renderer writes ECMA-48 sequences only: an entry that places the
  // cursor differently (a VT52, an ADM-3A) cannot be drawn on.
  const char* cup = tigetstr("cup");
  TerminfoEntry entry{
      .ecma48CursorAddressing = Present(cup) && std::strncmp(cup, "\x1b[", 2) == 0,
      .backgroundColourErase = tigetflag("bce") > 0,
      .cursorShapes = Present(tigetstr("Ss")),
      .keypadTransmit = StringCapability("smkx"),
      .keypadLocal = StringCapability("rmkx"),
      .editingKeys = {},
  };
  for (const EditingKey& key : kEditingKeys) {
    if (std::string sequence = StringCapability(key.capability); !sequence.empty()) {
      entry.editingKeys.push_back(TerminalKey{std::move(sequence), key.key});
    }
  }
  del_curterm(cur_term);
  return entry;
}

TerminalDescription DescribeTerminal(int fd) {
  const char* name = std::getenv("TERM");
  return Describe(name == nullptr ? "" : name, ReadTerminfoEntry(name, fd));
}

}  // namespace console
