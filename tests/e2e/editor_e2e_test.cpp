// The line editor through a real terminal: keys as terminals send them, the
// row and the cursor after each, the cursor shapes reaching the terminal,
// the prompt-too-long end, and no processor time used while it waits.
#include <gtest/gtest.h>

#include "tests/support/pty_harness.h"
#include "tests/support/terminal_keys.h"

namespace e2e {
namespace {

using namespace keys;

const std::string kEditor = EDITOR_PROBE_PATH;
constexpr int kRow = 6;  // the window's first row

class EditorTest : public ::testing::Test {
 protected:
  // The underscores of the prompt argument show as blanks, and the row text compared has no
  // trailing blank. A test must pass a prompt that reads "VALUE ?", or the wait here fails.
  void Start(const std::vector<std::string>& arguments) {
    editor.emplace(kEditor, arguments);
    ASSERT_TRUE(editor->WaitUntil([&] { return editor->RowText(kRow) == "VALUE ?"; }))
        << editor->ScreenDump();
  }
  // Sends keys and waits until the row and the cursor column are as given.
  void Expect(const std::string& keys, const std::string& row, int column) {
    ASSERT_TRUE(editor->SendKeys(keys));
    // Row and cursor are checked in one condition, since output may arrive in pieces and the text
    // can be right before the cursor has moved. A mismatch is an EXPECT, so later steps still run
    // and report.
    EXPECT_TRUE(editor->WaitUntil([&] {
      return editor->RowText(kRow) == row && editor->CursorPosition() == Position{column, kRow};
    })) << testing::PrintToString(keys)
        << " gives\n"
        << editor->ScreenDump() << "cursor " << editor->CursorPosition();
  }

  // Empty until Start builds the session with the test's own arguments, so Start comes first in
  // each test.
  std::optional<PtySession> editor;
};

TEST_F(EditorTest, KeysArriveAsTheTerminalSendsThem) {
  Start({"VALUE_?_", "7ff"});
  EXPECT_EQ(editor->CursorShape(), kCursorBlock) << "insert mode shows a block";
  struct Step {
    std::string keys, row;
    int column;
  };
  // Each step goes on from the state the one before it left, so the order matters. "VALUE ? "
  // fills columns 1 to 8 and the input starts at 9: after "abc" the cursor is at 12, two Lefts
  // bring it to 10, and X goes in there, leaving it at 11.
  const Step steps[] = {
      {"abc", "VALUE ? abc", 12},
      {kLeft, "VALUE ? abc", 11},
      {kLeftSs3, "VALUE ? abc", 10},
      {"X", "VALUE ? aXbc", 11},  // inserted
      {kHome, "VALUE ? aXbc", 9},
      {kEnd, "VALUE ? aXbc", 13},
      {kHomeVt, "VALUE ? aXbc", 9},
      {kEndVt, "VALUE ? aXbc", 13},
      {kBackSpace, "VALUE ? aXb", 12},  // as 127
      {kHome + kDel, "VALUE ? Xb", 9},  // Del under the cursor
      {kRight, "VALUE ? Xb", 10},
      {kIns + "Q", "VALUE ? XQ", 11},  // Ins, then overwrite
      {kEsc, "VALUE ?", 9},            // a lone Esc clears the row
      {kUp, "VALUE ? XQ", 11},         // Up: Esc kept the edited text
      {kEsc, "VALUE ?", 9},
      {kUpSs3, "VALUE ? XQ", 11},
  };
  for (const Step& step : steps) Expect(step.keys, step.row, step.column);
  // The kIns + "Q" step left overwrite mode on. The block must be seen before Ins is sent again,
  // or the wait for the underline could be met by the old shape.
  ASSERT_TRUE(editor->SendKeys(kIns));
  ASSERT_TRUE(editor->WaitUntil([&] { return editor->CursorShape() == kCursorBlock; }))
      << "insert mode again";
  ASSERT_TRUE(editor->SendKeys(kIns));
  ASSERT_TRUE(editor->WaitUntil([&] { return editor->CursorShape() == kCursorUnderline; }))
      << "overwrite mode shows the shape found at start, an underline";
  ASSERT_TRUE(editor->SendKeys(kEnter));
  EXPECT_EQ(editor->WaitForExit(), ExitStatus::ExitedWith(0));
  EXPECT_EQ(editor->RowText(kRow + 1), "RESULT [XQ]");
  EXPECT_EQ(editor->RowText(kRow), "VALUE ? XQ") << "the text stays";
  const std::string& raw = editor->RawOutput();
  // Compares the very last bytes, so any output after the exit sequence fails too.
  EXPECT_EQ(raw.substr(raw.size() - kScreenExitSequence.size()), kScreenExitSequence)
      << "the terminal's own cursor shape after the end";
  ASSERT_TRUE(editor->SettingsAtExit().has_value());
  EXPECT_EQ(*editor->SettingsAtExit(), editor->SettingsAtStart());
}

TEST_F(EditorTest, BellsForARefusedKey) {
  Start({"VALUE_?_", ""});
  // "\x01" and "a" are separate literals because a hex escape takes every hex digit after it:
  // "\x01a" would be the single byte 0x1A.
  ASSERT_TRUE(editor->SendKeys(kUp + kPgUp + "\x01" + "a"));  // Ctrl-A, then a
  // The a is sent last, so its echo shows that the three keys before it were taken.
  ASSERT_TRUE(editor->WaitForText("VALUE ? a"));
  EXPECT_TRUE(editor->WaitUntil([&] { return editor->BellCount() == 3; })) << editor->BellCount();
}

TEST_F(EditorTest, UsesNoProcessorTimeWhileWaiting) {
  Start({"VALUE_?_", ""});
  const auto before = editor->ProcessorTime();
  // The text never comes, so this wait is the 500 ms of idling being measured.
  EXPECT_FALSE(editor->WaitForText("never shown", std::chrono::milliseconds(500)));
  const auto after = editor->ProcessorTime();
  ASSERT_TRUE(before && after);
  // Processor time is counted in steps, so a small difference may be rounding: with a 10 ms step,
  // up to 20 ms passes.
  EXPECT_LE(*after - *before, 2 * ProcessorTimeStep()) << "a busy wait would use about 500 ms";
  ASSERT_TRUE(editor->SendKeys(kCtrlC));
  EXPECT_EQ(editor->WaitForExit(), ExitStatus::ExitedWith(255));
  EXPECT_EQ(editor->RowText(kRow), "VALUE ? ^C");
  EXPECT_EQ(*editor->SettingsAtExit(), editor->SettingsAtStart());
}

// Not on the fixture, whose Start would wait for a prompt that never appears here.
TEST(EditorPromptTest, APromptTooLongEndsTheProgram) {
  PtySession editor(kEditor, {std::string(79, 'p'), ""});
  EXPECT_EQ(editor.WaitForExit(), ExitStatus::ExitedWith(0));
  EXPECT_EQ(editor.RowText(kRow), "Out of range error during EDREADLN, Prompt too long");
  EXPECT_EQ(editor.BellCount(), 1);
  const std::string& raw = editor.RawOutput();
  // The raw bytes are searched because a shape set and later undone would not show in the final
  // state. 2 is a steady block, 4 a steady underline.
  EXPECT_EQ(raw.find("\x1b[2 q"), std::string::npos) << "the shape was never changed";
  EXPECT_NE(raw.find("\x1b[4 q"), std::string::npos) << "the PC's cursor, shown from the start";
}

}  // namespace
}  // namespace e2e
