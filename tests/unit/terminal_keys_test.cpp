// The tests' key names press the keys they name: each, typed on the fake
// terminal, gives the program the code (and, for an extended key, the scan
// code) of that key. A wrong entry would have every test that presses it
// press another key, or none.
#include "tests/support/terminal_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "console/core/key_decoder.h"
#include "console/services/console.h"
#include "tests/support/fake_terminal.h"

namespace keys {
namespace {

namespace scan = console::scan;

struct Named {
  const char* name;
  const std::string& bytes;
  int code;                 // what NextKey gives first
  std::optional<int> scan;  // and then, for an extended key
};

const Named kNamed[] = {
    {"Enter", kEnter, 13, std::nullopt},
    {"Esc", kEsc, 27, std::nullopt},
    {"BackSpace", kBackSpace, 8, std::nullopt},
    {"Up", kUp, 0, scan::kUp},
    {"Down", kDown, 0, scan::kDown},
    {"Right", kRight, 0, scan::kRight},
    {"Left", kLeft, 0, scan::kLeft},
    {"Home", kHome, 0, scan::kHome},
    {"End", kEnd, 0, scan::kEnd},
    {"Ins", kIns, 0, scan::kInsert},
    {"Del", kDel, 0, scan::kDelete},
    {"PgUp", kPgUp, 0, scan::kPageUp},
    {"PgDn", kPgDn, 0, scan::kPageDown},
    {"UpSs3", kUpSs3, 0, scan::kUp},
    {"DownSs3", kDownSs3, 0, scan::kDown},
    {"RightSs3", kRightSs3, 0, scan::kRight},
    {"LeftSs3", kLeftSs3, 0, scan::kLeft},
    {"HomeSs3", kHomeSs3, 0, scan::kHome},
    {"EndSs3", kEndSs3, 0, scan::kEnd},
    {"HomeVt", kHomeVt, 0, scan::kHome},
    {"EndVt", kEndVt, 0, scan::kEnd},
    {"F1", kF1, 0, scan::kF1},
    {"F2", kF2, 0, scan::kF1 + 1},
    {"F3", kF3, 0, scan::kF1 + 2},
    {"F4", kF4, 0, scan::kF1 + 3},
    {"F5", kF5, 0, scan::kF1 + 4},
    {"F6", kF6, 0, scan::kF1 + 5},
    {"F7", kF7, 0, scan::kF1 + 6},
    {"F8", kF8, 0, scan::kF1 + 7},
    {"F9", kF9, 0, scan::kF1 + 8},
    {"F10", kF10, 0, scan::kF1 + 9},
    {"F11", kF11, 0, scan::kF11},
    {"F12", kF12, 0, scan::kF12},
    {"CtrlRight", kCtrlRight, 0, scan::kUnknown},
};

TEST(TerminalKeysTest, EachNameGivesItsKey) {
  for (const Named& key : kNamed) {
    console::FakeTerminal terminal;
    terminal.Type(key.bytes);
    terminal.Type("z");  // a letter after it: the key is consumed whole
    EXPECT_EQ(console::NextKey(), key.code) << key.name;
    if (key.scan) {
      EXPECT_EQ(console::NextKey(), *key.scan) << key.name;
    }
    EXPECT_EQ(console::NextKey(), 'z') << key.name;
  }
}

TEST(TerminalKeysTest, CtrlGivesTheControlCodeOfItsLetter) {
  console::FakeTerminal terminal;
  terminal.Type(Ctrl('A') + Ctrl('d') + Ctrl('S'));  // either case
  EXPECT_EQ(console::NextKey(), 1);
  EXPECT_EQ(console::NextKey(), 4);
  EXPECT_EQ(console::NextKey(), 19);
}

TEST(TerminalKeysTest, CtrlCIsABreak) {
  console::FakeTerminal terminal;
  terminal.Type(kCtrlC);
  try {
    console::NextKey();
    ADD_FAILURE() << "Ctrl-C gave a key";
  } catch (const console::ProgramEnded& ended) {
    EXPECT_EQ(ended.code, 255);
  }
}

}  // namespace
}  // namespace keys
