// The line editor driven by scripted keys: the row, the cursor, the bells
// and the cursor shape after each run of keys. When the keys run out, the
// fake terminal ends the program right where the editor waits for the next
// key, so the state at that point can be checked.
#include "interactive/line_editor.h"

#include <gtest/gtest.h>

#include "console/fake_terminal.h"

namespace editor {
namespace {

using console::CursorShape;
using console::FakeTerminal;
using console::ProgramEnded;

constexpr int kRow = 10;
const std::string kPrompt = "VALUE ? ";  // the text starts in column 9

// Keys as a terminal sends them.
const std::string kUp = "\x1b[A", kLeft = "\x1b[D", kRight = "\x1b[C", kHome = "\x1b[H",
                  kEnd = "\x1b[F", kIns = "\x1b[2~", kDel = "\x1b[3~", kPgUp = "\x1b[5~",
                  kBack = "\x7f", kEsc = "\x1b";

// A row as Outcome::row holds it: trailing blanks cut.
std::string Trimmed(std::string row) {
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

struct Outcome {
  bool returned = false;  // Enter was pressed; otherwise the keys ran out
  int exitCode = -1;
  std::string result;
  std::string row;  // the editor's row, trailing blanks cut
  int column = 0;   // where the cursor stands
  int bells = 0;
  CursorShape shape;
};

// Runs the editor on a fresh screen at row 10. Each piece of keys is typed
// on its own, so that an Esc at the end of a piece is the Esc key alone.
Outcome Edit(const std::string& prompt, const std::string& previous,
             const std::vector<std::string>& keys, const std::string& rowBefore = "") {
  FakeTerminal terminal;
  console::InitScreen();
  console::MoveCursor(1, kRow);
  console::WriteText(rowBefore);
  console::MoveCursor(1, kRow);
  for (const std::string& piece : keys) terminal.Type(piece);
  Outcome outcome;
  Text result;
  try {
    EDREADLN(prompt, previous, result);
    outcome.returned = true;
    outcome.result = result.str();
  } catch (const ProgramEnded& ended) {
    outcome.exitCode = ended.code;
  }
  outcome.row = terminal.Row(kRow);
  outcome.column = console::CursorColumn();
  terminal.Flush();
  outcome.bells = terminal.Bells();
  outcome.shape = console::GetCursorShape();
  return outcome;
}

TEST(LineEditorTest, EditsAndReturnsTheLine) {
  struct Case {
    std::vector<std::string> keys;
    std::string row;  // the text shown after the prompt
    int column;       // where the cursor waits
    int bells;
  };
  const Case cases[] = {
      {{"abc"}, "abc", 12, 0},
      {{"abc" + kLeft + kLeft + "X"}, "aXbc", 11, 0},        // insert in the middle
      {{kIns + "abc" + kLeft + kLeft + "X"}, "aXc", 11, 0},  // overwrite in the middle
      {{kIns + "ab" + kIns + "c"}, "abc", 12, 0},            // both append at the end
      {{"abc" + kHome}, "abc", 9, 0},
      {{"abc" + kHome + kEnd}, "abc", 12, 0},
      {{"abc" + kHome + kLeft}, "abc", 9, 0},  // Left stops, no bell
      {{"abc" + kRight}, "abc", 12, 0},        // Right stops at the end
      {{"abc" + kHome + kRight + kRight}, "abc", 11, 0},
      {{"abcd" + kLeft + kLeft + kBack}, "acd", 10, 0},  // BackSpace: left of it
      {{"abcd" + kLeft + kLeft + kDel}, "abd", 11, 0},   // Del: under it
      {{"abc" + kDel}, "abc", 12, 0},                    // Del at the end
      {{"abc" + kHome + kBack}, "abc", 9, 0},            // BackSpace at the start
      {{"abc", kEsc}, "", 9, 0},                         // Esc clears
      {{"a" + kPgUp}, "a", 10, 1},                       // PgUp rings
      {{"a\x02\t\x1b[15~"}, "a", 10, 3},                 // stray codes ring
      {{"a\xc2\xa0"}, "a", 10, 1},                       // 255 rings
      // Ctrl-Space is an extended key that nothing uses: it rings, and the
      // key after it is a key of its own.
      {{"12" + std::string(1, '\0') + "345"}, "12345", 14, 1},
      {{"a" + std::string(1, '\0') + "HK"}, "aHK", 12, 1},
      {{"\x7f"}, "", 9, 0},
  };
  for (const Case& c : cases) {
    const Outcome outcome = Edit(kPrompt, "", c.keys);
    std::string keys;
    for (const std::string& piece : c.keys) keys += piece;
    EXPECT_EQ(outcome.row, Trimmed(kPrompt + c.row)) << testing::PrintToString(keys);
    EXPECT_EQ(outcome.column, c.column) << testing::PrintToString(keys);
    EXPECT_EQ(outcome.bells, c.bells) << testing::PrintToString(keys);
  }
  const Outcome entered = Edit(kPrompt, "", {"ab" + kLeft + "X\r"});
  EXPECT_TRUE(entered.returned);
  EXPECT_EQ(entered.result, "aXb");
  EXPECT_EQ(entered.row, kPrompt + "aXb") << "the text stays on the screen";
  EXPECT_EQ(console::CursorShape{}, entered.shape);
}

TEST(LineEditorTest, EnterStraightAwayReturnsAnEmptyText) {
  const Outcome outcome = Edit(kPrompt, "old", {"\r"});
  EXPECT_TRUE(outcome.returned);
  EXPECT_EQ(outcome.result, "");
}

TEST(LineEditorTest, TheEditingAreaEndsAtColumn79) {
  const std::string prompt78(78, 'p');
  Outcome outcome = Edit(prompt78, "", {"xy"});
  EXPECT_EQ(outcome.row, prompt78 + "x") << "one column for the text";
  EXPECT_EQ(outcome.bells, 1);
  EXPECT_EQ(outcome.column, 80) << "typing may bring the cursor to column 80";
  outcome = Edit(prompt78, "", {"x" + kLeft + kEnd});
  EXPECT_EQ(outcome.column, 80) << "and so may End";
  outcome = Edit(prompt78, "", {"x" + kLeft + kRight});
  EXPECT_EQ(outcome.column, 79) << "Right never goes past 79";

  outcome = Edit("", "", {std::string(80, 'z') + "\r"});
  EXPECT_EQ(outcome.result, std::string(79, 'z')) << "an empty prompt leaves 79 columns";
  EXPECT_EQ(outcome.bells, 1);

  outcome = Edit(prompt78, "", {"x", kIns + kLeft + "y"});
  EXPECT_EQ(outcome.row, prompt78 + "x") << "full in overwrite mode too";
  EXPECT_EQ(outcome.bells, 1);
}

TEST(LineEditorTest, UpRecallsThePreviousValueCutToTheArea) {
  Outcome outcome = Edit(kPrompt, "7FF", {"zz" + kUp});
  EXPECT_EQ(outcome.row, kPrompt + "7FF");
  EXPECT_EQ(outcome.column, 12);
  const std::string prompt70(70, 'p');
  outcome = Edit(prompt70, "0123456789ABCDEF", {kUp + "\r"});
  EXPECT_EQ(outcome.result, "012345678") << "the first 80 - 71 characters";
  outcome = Edit(kPrompt, "", {"a" + kUp});
  EXPECT_EQ(outcome.bells, 1) << "nothing to recall";
  EXPECT_EQ(outcome.row, kPrompt + "a");
}

TEST(LineEditorTest, EscKeepsTheTextForUpOnlyAfterAnEdit) {
  Outcome outcome = Edit(kPrompt, "old", {"ab", kEsc, kUp});
  EXPECT_EQ(outcome.row, kPrompt + "ab") << "Esc after typing: Up brings the text back";
  outcome = Edit(kPrompt, "old", {"ab", kEsc, kEsc, kUp});
  EXPECT_EQ(outcome.row, Trimmed(kPrompt)) << "the second Esc stores the empty text";
  EXPECT_EQ(outcome.bells, 1);
  outcome = Edit(kPrompt, "old", {kEsc, kUp});
  EXPECT_EQ(outcome.row, kPrompt + "old") << "Esc before any edit keeps the recall value";
  outcome = Edit(kPrompt, "old", {kUp, kEsc, kUp});
  EXPECT_EQ(outcome.row, kPrompt + "old") << "Up is no edit";
}

TEST(LineEditorTest, TheRowIsNotClearedUntilTheFirstFullRedraw) {
  const std::string before(40, '#');
  Outcome outcome = Edit(kPrompt, "", {"ab"}, before);
  EXPECT_EQ(outcome.row, kPrompt + "ab" + before.substr(10));
  outcome = Edit(kPrompt, "", {"ab" + kBack}, before);
  EXPECT_EQ(outcome.row, kPrompt + "a");
}

TEST(LineEditorTest, TheCursorShapeFollowsTheMode) {
  FakeTerminal terminal;
  console::InitScreen();
  Text result;
  console::SetCursorShape(5, 6);
  terminal.Type("a");
  EXPECT_THROW(EDREADLN(kPrompt, "", result), ProgramEnded);
  EXPECT_EQ(console::GetCursorShape(), (CursorShape{3, 6})) << "insert: from line 3";

  console::SetCursorShape(5, 6);
  terminal.Type(kIns);
  EXPECT_THROW(EDREADLN(kPrompt, "", result), ProgramEnded);
  EXPECT_EQ(console::GetCursorShape(), (CursorShape{5, 6})) << "overwrite: the shape found";

  console::SetCursorShape(5, 6);
  terminal.Type(kIns + "\r");
  EDREADLN(kPrompt, "", result);
  EXPECT_EQ(console::GetCursorShape(), (CursorShape{5, 6})) << "after Enter: the shape found";
  terminal.Type("b");
  EXPECT_THROW(EDREADLN(kPrompt, "", result), ProgramEnded);
  EXPECT_EQ(console::GetCursorShape(), (CursorShape{3, 6})) << "every call starts inserting";
}

TEST(LineEditorTest, APromptOf79CharactersEndsTheProgram) {
  FakeTerminal terminal;
  console::InitScreen();
  console::SetCursorShape(0x20 | 6, 7);  // a hidden shape, left as it was
  Text result;
  try {
    EDREADLN(std::string(79, 'p'), "", result);
    FAIL() << "the editor went on";
  } catch (const ProgramEnded& ended) {
    EXPECT_EQ(ended.code, 0);
  }
  EXPECT_EQ(terminal.Row(1), "Out of range error during EDREADLN, Prompt too long");
  EXPECT_EQ(console::CursorRow(), 2);
  EXPECT_EQ(terminal.Bells(), 1);
  EXPECT_EQ(console::GetCursorShape(), (CursorShape{6, 7}));
}

TEST(LineEditorTest, InsertAndOverwriteAtPositions) {
  EXPECT_EQ(InsertAt('X', 1, "abc"), "Xabc");
  EXPECT_EQ(InsertAt('X', 4, "abc"), "abcX");
  EXPECT_EQ(InsertAt('X', 1, std::string(255, 'a')).size(), 255u);
  EXPECT_EQ(OverwriteAt('X', 2, "abc"), "aXc");
  EXPECT_EQ(OverwriteAt('X', 4, "abc"), "abcX");
}

}  // namespace
}  // namespace editor
