// Tests of what is read from a terminal's terminfo entry: the real entries
// of the terminals that matter (Debian's ncurses-base), and the decision for
// a terminal without an entry.
#include "console/terminfo.h"
#include "console/terminfo_reader.h"

#include <gtest/gtest.h>

#include <cctype>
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
    {"dumb", false, false, false},  // no cursor addressing
    {"vt52", false, false, false},  // cursor addressing, but not ECMA-48's
    // No entry on this machine.
    {"xterm-nosuchvariant", true, false, false},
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
}

INSTANTIATE_TEST_SUITE_P(Terminfo, TerminalKinds, ::testing::ValuesIn(kKinds),
                         [](const auto& test) {
                           std::string name = test.param.name;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name.empty() ? std::string("Unnamed") : name;
                         });

TEST(Terminfo, OnlyDumbOrNoNameAsksForPlainStreamText) {
  EXPECT_TRUE(NamesPlainTerminal(nullptr));
  EXPECT_TRUE(NamesPlainTerminal(""));
  EXPECT_TRUE(NamesPlainTerminal("dumb"));
  EXPECT_FALSE(NamesPlainTerminal("xterm"));
  EXPECT_FALSE(NamesPlainTerminal("linux"));
}

}  // namespace
}  // namespace console
