// Tests of what is read from a terminal's terminfo entry: the real entries
// of the terminals that matter (Debian's ncurses-base), the decision for a
// terminal without an entry, and what a terminal's name tells by itself.
#include "console/core/terminfo.h"
#include "console/posix/terminfo_reader.h"

#include "console/core/terminal_names.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

namespace console {
namespace {

struct KindCase {
  const char* name;
  bool screenMode;
  bool backgroundColourErase;
  bool cursorShapes;
};

void PrintTo(const KindCase& kind, std::ostream* out) { *out << kind.name; }

const std::vector<KindCase> kKinds = {
    {"xterm-256color", true, true, true},
    {"xterm", true, true, true},
    {"linux", true, true, false},    // prints what it cannot parse: no shapes
    {"screen", true, false, false},  // GNU screen: no background colour erase
    {"tmux-256color", true, false, true},
    {"vt100", true, false, false},
    {"kitty", true, false, true},  // Ss as an extended capability
    // Their entries have no Ss, but they take cursor shapes; old rxvt does not.
    {"rxvt-unicode", true, true, true},
    {"rxvt-unicode-256color", true, true, true},
    {"mlterm", true, true, true},
    {"rxvt", true, true, false},
    {"dumb", false, false, false},  // no cursor addressing
    {"vt52", false, false, false},  // cursor addressing, but not ECMA-48's
    // No entry on this machine.
    {"xterm-nosuchvariant", true, false, false},
    {"screen.nosuchvariant", true, false, false},
    {"xterm-kitty", true, false, true},
    {"kitty-nosuchvariant", true, false, true},
    {"rxvt-unicode-nosuchvariant", true, false, true},
    {"mlterm-nosuchvariant", true, false, true},
    {"rxvt-nosuchvariant", true, false, false},
    {"xterm-kittyish", true, false, false},
    {"nosuchterminal", false, false, false},
    {"", false, false, false},
};

class TerminalKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(TerminalKinds, AsTheirEntriesSay) {
  const KindCase& kind = GetParam();
  const TerminalDescription description = Describe(kind.name, ReadTerminfoEntry(kind.name, -1));
  EXPECT_EQ(description.screenMode, kind.screenMode);
  EXPECT_EQ(description.capabilities.backgroundColourErase, kind.backgroundColourErase);
  EXPECT_EQ(description.capabilities.cursorShapes, kind.cursorShapes);
  // No name vouches for the blanks that ICH and DCH open: qterminal calls
  // itself xterm-256color and opens them in its own colours.
  EXPECT_FALSE(description.capabilities.shiftsFillWithBackground);
}

INSTANTIATE_TEST_SUITE_P(Terminfo, TerminalKinds, ::testing::ValuesIn(kKinds),
                         [](const auto& test) {
                           std::string name = test.param.name;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name.empty() ? std::string("Unnamed") : name;
                         });

// Stream mode colours its text by the name alone: only for the families
// that speak ECMA-48, and not for their monochrome variants.
TEST(TerminalNames, ColoursOnlyForTheFamiliesThatSpeakEcma48) {
  for (const char* name : {"xterm", "xterm-256color", "xterm-kitty", "screen",
                           "screen.xterm-256color", "tmux-256color", "rxvt-unicode-256color",
                           "linux", "vte-256color", "st-256color", "kitty", "Eterm"}) {
    EXPECT_TRUE(NamesColourTerminal(name)) << name;
  }
  for (const char* name : {"vt52", "vt100", "adm3a", "hp", "dumb", "", "nosuchterminal", "xtermish",
                           "-xterm", "xterm-mono", "linux-m"}) {
    EXPECT_FALSE(NamesColourTerminal(name)) << name;
  }
  EXPECT_FALSE(NamesColourTerminal(nullptr));
}

// Keypad transmit and the editing keys, from the entries of st (which sends
// its Ins and Del as its entry names them only in that mode) and xterm.
TEST(Terminfo, KeypadTransmitAndTheEditingKeys) {
  const TerminalDescription st = Describe("st-256color", ReadTerminfoEntry("st-256color", -1));
  EXPECT_EQ(st.keypadTransmit, "\x1b[?1h\x1b=");
  EXPECT_EQ(st.keypadLocal, "\x1b[?1l\x1b>");
  const auto named = [](const TerminalDescription& description, std::string_view sequence) {
    for (const TerminalKey& key : description.editingKeys) {
      if (key.sequence == sequence) return std::optional<Key>(key.key);
    }
    return std::optional<Key>();
  };
  EXPECT_EQ(named(st, "\x1b[2~"), (Key{Key::Kind::kExtended, scan::kInsert}));
  EXPECT_EQ(named(st, "\x1b[3~"), (Key{Key::Kind::kExtended, scan::kDelete}));
  EXPECT_EQ(named(st, "\x1b[1~"), (Key{Key::Kind::kExtended, scan::kHome}));
  EXPECT_EQ(named(st, "\x1bOA"), (Key{Key::Kind::kExtended, scan::kUp}));
  EXPECT_EQ(st.editingKeys.size(), 10u) << "st names no kent";
  const TerminalDescription xterm = Describe("xterm", ReadTerminfoEntry("xterm", -1));
  EXPECT_EQ(named(xterm, "\x1bOM"), (Key{Key::Kind::kChar, 13}));
  // Plain text sends no sequence at all.
  const TerminalDescription dumb = Describe("dumb", ReadTerminfoEntry("dumb", -1));
  EXPECT_TRUE(dumb.keypadTransmit.empty() && dumb.keypadLocal.empty() && dumb.editingKeys.empty());
}

}  // namespace
}  // namespace console
