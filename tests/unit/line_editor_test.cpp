// The line editor driven by scripted keys: the row, the cursor, the bells
// and the cursor shape after each run of keys. When the keys run out, the
// fake terminal ends the program right where the editor waits for the next
// key, so the state at that point can be checked.
#include "interactive/line_editor.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "console/core/key_decoder.h"
#include "tests/support/fake_terminal.h"
#include "tests/support/terminal_keys.h"

namespace editor {
namespace {

using console::CursorShape;
using console::FakeTerminal;
using console::ProgramEnded;

constexpr int kRow = 10;
const std::string kPrompt = "VALUE ? ";  // the text starts in column 9

using namespace keys;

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
      {{"abcd" + kLeft + kLeft + kBackSpace}, "acd", 10, 0},  // BackSpace: left of it
      {{"abcd" + kLeft + kLeft + kDel}, "abd", 11, 0},        // Del: under it
      {{"abc" + kDel}, "abc", 12, 0},                         // Del at the end
      {{"abc" + kHome + kBackSpace}, "abc", 9, 0},            // BackSpace at the start
      {{"abc", kEsc}, "", 9, 0},                              // Esc clears
      {{"a" + kPgUp}, "a", 10, 1},                            // PgUp rings
      {{"a\x02\t" + kF5}, "a", 10, 3},                        // stray codes ring
      {{"a\xc2\xa0"}, "a", 10, 1},                            // 255 rings
      // Ctrl-Space is an extended key that nothing uses: it rings, and the
      // key after it is a key of its own.
      {{"12" + std::string(1, '\0') + "345"}, "12345", 14, 1},
      {{"a" + std::string(1, '\0') + "HK"}, "aHK", 12, 1},
      {{kBackSpace}, "", 9, 0},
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

// BackSpace and Del leave the text as it then stands for Esc to keep, also
// when nothing went. Up is no edit, so after it only they can set the copy.
TEST(LineEditorTest, BackSpaceAndDelAreEditsForEsc) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    std::string row;  // after the prompt
    int bells;
  };
  const Case cases[] = {
      {"BackSpace", {kUp + kBackSpace, kEsc, kUp}, "7", 0},
      {"Del", {kUp + kHome + kDel, kEsc, kUp}, "F", 0},
      // Nothing erased, yet the copy holds the text: the second Esc keeps
      // the empty text, and Up has nothing to bring back.
      {"BackSpaceAtTheStart", {kUp + kHome + kBackSpace, kEsc, kEsc, kUp}, "", 1},
      {"DelPastTheText", {kUp + kDel, kEsc, kEsc, kUp}, "", 1},
  };
  for (const Case& c : cases) {
    const Outcome outcome = Edit(kPrompt, "7F", c.keys);
    EXPECT_EQ(outcome.row, Trimmed(kPrompt + c.row)) << c.name;
    EXPECT_EQ(outcome.bells, c.bells) << c.name;
  }
}

TEST(LineEditorTest, TheRowIsNotClearedUntilTheFirstFullRedraw) {
  const std::string before(40, '#');
  Outcome outcome = Edit(kPrompt, "", {"ab"}, before);
  EXPECT_EQ(outcome.row, kPrompt + "ab" + before.substr(10));
  outcome = Edit(kPrompt, "", {"ab" + kBackSpace}, before);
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

// ApplyKey alone: the state before a key, the key, the state after it and
// what must be drawn. The prompt is 8 characters long unless a case says
// otherwise, so that the text starts in column 9.
struct Step {
  const char* name;
  EditState before;
  EditorKey key;
  EditState after;
  Drawing drawing;
};

// A state behind the 8-character prompt: the text, the cursor column, then
// the last-edit copy and the recall value.
EditState At(const std::string& text, std::int16_t column, const std::string& lastEdit = "",
             const std::string& recall = "") {
  EditState state;
  state.startColumn = 9;
  state.cursorColumn = column;
  state.text = text;
  state.lastEdit = lastEdit;
  state.recall = recall;
  return state;
}

EditState Overwriting(EditState state) {
  state.insertMode = false;
  return state;
}

EditState Done(EditState state) {
  state.done = true;
  return state;
}

// Behind a prompt of 78 characters: one column, 79, for the text.
EditState AtColumn79(const std::string& text, std::int16_t column, const std::string& lastEdit) {
  EditState state = At(text, column, lastEdit);
  state.startColumn = 79;
  return state;
}

// Behind a prompt of 70 characters: columns 71 to 79, nine characters.
EditState AtColumn71(const std::string& text, std::int16_t column, const std::string& recall) {
  EditState state = At(text, column, "", recall);
  state.startColumn = 71;
  return state;
}

EditorKey Extended(int scan) { return EditorKey{0, scan}; }
EditorKey Code(int code) { return EditorKey{code, std::nullopt}; }

namespace scan = console::scan;

const Step kSteps[] = {
    {"HomeGoesToTheStart", At("abc", 12), Extended(scan::kHome), At("abc", 9), Drawing::kNothing},
    {"EndGoesPastTheText", At("abc", 9), Extended(scan::kEnd), At("abc", 12), Drawing::kNothing},
    {"LeftMovesBack", At("abc", 11), Extended(scan::kLeft), At("abc", 10), Drawing::kNothing},
    {"LeftStopsAtTheStart", At("abc", 9), Extended(scan::kLeft), At("abc", 9), Drawing::kNothing},
    {"RightMoves", At("abc", 10), Extended(scan::kRight), At("abc", 11), Drawing::kNothing},
    {"RightStopsPastTheText", At("abc", 12), Extended(scan::kRight), At("abc", 12),
     Drawing::kNothing},
    {"RightStopsAt79", AtColumn79("x", 79, "x"), Extended(scan::kRight), AtColumn79("x", 79, "x"),
     Drawing::kNothing},
    {"UpRecalls", At("zz", 11, "zz", "7FF"), Extended(scan::kUp), At("7FF", 12, "zz", "7FF"),
     Drawing::kRow},
    {"UpRecallsWhatFits", AtColumn71("", 71, "0123456789ABCDEF"), Extended(scan::kUp),
     AtColumn71("012345678", 80, "0123456789ABCDEF"), Drawing::kRow},
    {"UpWithNothingRings", At("a", 10, "a"), Extended(scan::kUp), At("a", 10, "a"), Drawing::kBell},
    {"InsSwitchesToOverwrite", At("a", 10), Extended(scan::kInsert), Overwriting(At("a", 10)),
     Drawing::kCursorShape},
    {"InsSwitchesBack", Overwriting(At("a", 10)), Extended(scan::kInsert), At("a", 10),
     Drawing::kCursorShape},
    // BackSpace and Del are their routines' (TheEraseRoutinesRedrawTheRow).
    {"DelIsEraseAtCursors", At("abcd", 11), Extended(scan::kDelete), At("abcd", 11),
     Drawing::kEraseAtCursor},
    {"PgUpRings", At("a", 10), Extended(scan::kPageUp), At("a", 10), Drawing::kBell},
    {"ALoneZeroDoesNothing", At("a", 10), Code(0), At("a", 10), Drawing::kNothing},
    {"BackSpaceIsEraseLefts", At("abcd", 11), Code(8), At("abcd", 11), Drawing::kEraseLeft},
    {"EnterEnds", At("ab", 10, "ab"), Code(13), Done(At("ab", 10, "ab")), Drawing::kNothing},
    {"EscAfterAnEditKeepsIt", At("ab", 11, "ab", "old"), Code(27), At("", 9, "ab", "ab"),
     Drawing::kRow},
    {"EscBeforeAnEditKeepsRecall", At("7F", 11, "", "old"), Code(27), At("", 9, "", "old"),
     Drawing::kRow},
    {"TypingInserts", At("abc", 10), Code('X'), At("aXbc", 11, "aXbc"), Drawing::kText},
    {"TypingOverwrites", Overwriting(At("abc", 10)), Code('X'), Overwriting(At("aXc", 11, "aXc")),
     Drawing::kText},
    {"OverwritingAtTheEndAppends", Overwriting(At("ab", 11)), Code('c'),
     Overwriting(At("abc", 12, "abc")), Drawing::kText},
    {"Code127IsTyped", At("a", 10), Code(127), At("a\x7f", 11, "a\x7f"), Drawing::kText},
    {"AFullTextRings", AtColumn79("x", 80, "x"), Code('y'), AtColumn79("x", 80, "x"),
     Drawing::kBell},
    {"AFullTextRingsOverwriting", Overwriting(AtColumn79("x", 79, "x")), Code('y'),
     Overwriting(AtColumn79("x", 79, "x")), Drawing::kBell},
    {"Code255Rings", At("a", 10), Code(255), At("a", 10), Drawing::kBell},
    {"ControlCodesRing", At("a", 10), Code(2), At("a", 10), Drawing::kBell},
};

std::string Describe(const EditState& state) {
  return "text \"" + state.text.str() + "\" column " + std::to_string(state.cursorColumn) +
         (state.insertMode ? " inserting" : " overwriting") + (state.done ? " done" : "") +
         " last edit \"" + state.lastEdit.str() + "\" recall \"" + state.recall.str() + "\"";
}

void PrintTo(const Step& step, std::ostream* out) { *out << step.name; }

class ApplyKeyTest : public ::testing::TestWithParam<Step> {};

TEST_P(ApplyKeyTest, ChangesTheState) {
  const Step& step = GetParam();
  EditState state = step.before;
  EXPECT_EQ(ApplyKey(state, step.key), step.drawing);
  EXPECT_TRUE(state == step.after) << Describe(state) << "\nexpected " << Describe(step.after);
}

INSTANTIATE_TEST_SUITE_P(LineEditor, ApplyKeyTest, ::testing::ValuesIn(kSteps),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(LineEditorTest, EditingStartsInsertingBehindThePrompt) {
  EXPECT_TRUE(StartEditing(8, "old") == At("", 9, "", "old"));
  EXPECT_TRUE(StartEditing(0, "").startColumn == 1);
}

// The routines that BackSpace and Del are made of, each on a row that
// already shows the prompt and the text, with rubbish right of it.
TEST(LineEditorTest, TheEraseRoutinesRedrawTheRow) {
  struct Case {
    const char* name;
    bool atCursor;  // EraseAtCursor; otherwise EraseLeft
    std::int16_t column;
    std::string text;    // after the call
    std::string row;     // right of the prompt, after the call
    std::int16_t after;  // the cursor column after the call
  };
  const Case cases[] = {
      {"BackSpace", false, 11, "acd", "acd", 10},
      {"BackSpaceAtTheStart", false, 9, "abcd", "abcd   ##", 9},  // nothing drawn
      {"Del", true, 11, "abd", "abd", 11},
      {"DelPastTheText", true, 13, "abcd", "abcd", 13},  // redrawn all the same
  };
  for (const Case& c : cases) {
    FakeTerminal terminal;
    console::InitScreen();
    console::MoveCursor(1, kRow);
    console::WriteText(kPrompt + "abcd   ##");
    std::int16_t column = c.column;
    Text text = "abcd";
    if (c.atCursor) {
      EraseAtCursor(kPrompt, 9, 79, column, text);
    } else {
      EraseLeft(kPrompt, 9, 79, column, text);
    }
    EXPECT_EQ(text.str(), c.text) << c.name;
    EXPECT_EQ(terminal.Row(kRow), kPrompt + c.row) << c.name;
    EXPECT_EQ(column, c.after) << c.name;
    EXPECT_EQ(console::CursorColumn(), c.after) << c.name;
    EXPECT_EQ(console::CursorRow(), kRow) << c.name;
  }
}

TEST(LineEditorTest, BlankEditLineBlanksFromColumnOne) {
  FakeTerminal terminal;
  console::InitScreen();
  console::MoveCursor(1, kRow);
  console::WriteText(std::string(79, '#'));
  console::MoveCursor(40, kRow);
  BlankEditLine(79);
  EXPECT_EQ(terminal.Row(kRow), "");
  EXPECT_EQ(console::CursorColumn(), 80);
  BlankEditLine(0);
  EXPECT_EQ(console::CursorColumn(), 1);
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
