// The yes/no question with every kind of answer and default.
#include "interactive/yes_no.h"

#include <gtest/gtest.h>

#include "tests/support/fake_terminal.h"

namespace yesno {
namespace {

using console::FakeTerminal;

TEST(AskYesNoTest, AcceptsOneLetterAnswersAndTheDefault) {
  struct Case {
    char defaultLetter;
    std::string typed;  // lines, each ended with Enter
    bool answer;
    std::string hint;
    int bells;
  };
  const Case cases[] = {
      {'Y', "\r", true, " (n,Y)? ", 0},
      {'y', "\r", true, " (n,Y)? ", 0},  // the default letter in either case
      {'N', "\r", false, " (N,y)? ", 0},
      {'n', "\r", false, " (N,y)? ", 0},
      {'Y', "n\r", false, " (n,Y)? ", 0},
      {'N', "Y\r", true, " (N,y)? ", 0},
      {'X', "\ry\r", true, " (n,y)? ", 1},  // no valid default: Enter rings
      {' ', "\rN\r", false, " (n,y)? ", 1},
      {'Y', "yes\rn\r", false, " (n,Y)? ", 1},
      {'Y', " y\ry \rx\rN\r", false, " (n,Y)? ", 3},
      {'\x82', "\r\x82\rY\r", true, " (n,y)? ", 2},  // é is no letter of the answer
  };
  for (const Case& c : cases) {
    FakeTerminal terminal;
    terminal.Type(c.typed);
    EXPECT_EQ(AskYesNo("AGAIN", c.defaultLetter), c.answer) << testing::PrintToString(c.typed);
    EXPECT_EQ(terminal.Bells(), c.bells) << testing::PrintToString(c.typed);
    EXPECT_EQ(terminal.StreamOutput().substr(0, 13), "AGAIN" + c.hint);
  }
}

TEST(AskYesNoTest, AsksAgainAtTheStartOfTheNextRow) {
  FakeTerminal terminal;
  console::InitScreen();
  terminal.Type("yes\rn\r");
  EXPECT_FALSE(AskYesNo("AGAIN", 'Y'));
  EXPECT_EQ(terminal.Row(1), "AGAIN (n,Y)? yes");
  EXPECT_EQ(terminal.Row(2), "AGAIN (n,Y)? n");
  EXPECT_EQ(console::CursorRow(), 3);
  EXPECT_EQ(console::CursorColumn(), 1);
}

TEST(AskYesNoTest, CutsAQuestionTooLongAt255) {
  FakeTerminal terminal;
  terminal.Type("\r");
  EXPECT_TRUE(AskYesNo(std::string(250, 'q'), 'Y'));
  EXPECT_EQ(terminal.StreamOutput(), std::string(250, 'q') + " (n,Y\r\n");
}

}  // namespace
}  // namespace yesno
