// The interactive converter's main program against the fake terminal and
// its fixed clock: the help parameter, the banner, passes and the close.
#include "interactive/kormanta.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "tests/support/fake_terminal.h"
#include "tests/support/terminal_keys.h"

namespace kormanta {
namespace {

using console::Attribute;
using console::FakeTerminal;
using console::ProgramEnded;

const Attribute kNormal{14, 0, false};
const Attribute kHighlight{0, 6, false};

// The program ends by throwing ProgramEnded, so its exit code is caught here. The -1 stands for
// RunKormanta returning normally, which makes an expected 0 also prove that the program ended
// itself.
int RunToEnd() {
  try {
    RunKormanta();
  } catch (const ProgramEnded& ended) {
    return ended.code;
  }
  return -1;
}

// The rows of the window from row 6 to the cursor's row.
std::vector<std::string> WindowRows(const FakeTerminal& terminal) {
  std::vector<std::string> rows;
  // CursorRow counts from the top of the window, whose first row is screen row 6, hence the 5
  // added: a cursor in window row 7 gives screen rows 6 to 12, seven entries.
  for (int row = 6; row <= 5 + console::CursorRow(); ++row) rows.push_back(terminal.Row(row));
  return rows;
}

TEST(KormantaTest, TheTracedConversion) {
  FakeTerminal terminal;
  // The answers in order: from base 16, Enter for the offered base 10, the value ff, then n to
  // stop.
  terminal.Type("16\r\rff\rn\r");
  EXPECT_EQ(RunToEnd(), 0);
  EXPECT_EQ(terminal.Row(1), "KORMANTA, Ver 2.6, by the Radix Suite developers, Sat 1-Aug-98");
  for (int row = 2; row <= 4; ++row) {
    EXPECT_EQ(terminal.Screen().RowCodes(row).size(), 80u);
    EXPECT_EQ(terminal.Screen().At(80, row).attribute, console::kTextModeAttribute)
        << "79 characters wide, on the cleared screen";
    EXPECT_EQ(terminal.Screen().At(79, row).attribute, kNormal);
  }
  EXPECT_EQ(terminal.Row(5), std::string(79, static_cast<char>(205)));
  EXPECT_EQ(WindowRows(terminal), (std::vector<std::string>{
                                      "",
                                      "FROM BASE (RETURN=10)? 16",
                                      "TO BASE   (RETURN=10)?",
                                      "VALUE                ? ff",
                                      "FF IN BASE 16 IS  255  IN BASE 10",
                                      "AGAIN (n,Y)? n",
                                      " DATE: Sun 5-January-2003 09:05:03   ELAPSED: 00:00:00.00",
                                  }));
  const auto& screen = terminal.Screen();
  // The result stands in screen row 10, the fifth of the window, and is 33 characters long. "FF IN
  // BASE 16 IS " fills columns 1 to 17, so the highlight covers 255 and one blank on either side
  // of it.
  for (int column = 1; column <= 33; ++column) {
    const bool highlighted = column >= 18 && column <= 22;  // " 255 "
    EXPECT_EQ(screen.At(column, 10).attribute, highlighted ? kHighlight : kNormal) << column;
  }
  // The closing line is 57 characters long, so a cursor left right behind it stands in column 58.
  EXPECT_EQ(console::CursorColumn(), 58) << "no line end after the elapsed time";
  EXPECT_EQ(terminal.Row(25), "");
}

TEST(KormantaTest, TheDefaultsAndTheRecallCarryOver) {
  FakeTerminal terminal;
  // After ff come four Enters: one ends the value, one asks for another pass, and two take the
  // bases now offered, 16 and 2. Up then brings back ff as the value.
  terminal.Type("16\r2\rff\r\r\r\r" + keys::kUp + "\rn\r");
  EXPECT_EQ(RunToEnd(), 0);
  const auto rows = WindowRows(terminal);
  // The checks below index up to rows[11], so a shorter window has to stop the test here.
  ASSERT_GE(rows.size(), 12u);
  EXPECT_EQ(rows[4], "FF IN BASE 16 IS  1111 1111  IN BASE 2");
  EXPECT_EQ(rows[5], "AGAIN (n,Y)?") << "Enter alone: another pass";
  EXPECT_EQ(rows[6], "");
  EXPECT_EQ(rows[7], "FROM BASE (RETURN=16)?");
  EXPECT_EQ(rows[8], "TO BASE   (RETURN=2) ?");
  EXPECT_EQ(rows[9], "VALUE (CrUp recalls) ? ff");
  EXPECT_EQ(rows[10], "FF IN BASE 16 IS  1111 1111  IN BASE 2");
  EXPECT_EQ(rows[11], "AGAIN (n,Y)? n");
}

// A refused value rings once and its message takes the place of the result, after which the AGAIN
// question follows as usual. The limit is tried from both sides: 80000000 in base 16 is
// 2147483648, one too many, while zik0zj in base 36 is exactly 2147483647 and is converted.
TEST(KormantaTest, ARefusedValueLeavesOutTheResultLine) {
  struct Case {
    std::string keys;
    std::vector<std::string> rows;  // from the FROM BASE row on
    int bells;
  };
  const Case cases[] = {
      {"16\r\r1g\rn\r",
       {"FROM BASE (RETURN=10)? 16", "TO BASE   (RETURN=10)?", "VALUE                ? 1g",
        "DIGIT G IS NOT ACCEPTABLE IN BASE 16", "AGAIN (n,Y)? n"},
       1},
      {"16\r\r80000000\rN\r",
       {"FROM BASE (RETURN=10)? 16", "TO BASE   (RETURN=10)?", "VALUE                ? 80000000",
        "VALUE OVERFLOWS 2147483647 (DECIMAL)", "AGAIN (n,Y)? N"},
       1},
      {"16\r\r000FF\rn\r",
       {"FROM BASE (RETURN=10)? 16", "TO BASE   (RETURN=10)?", "VALUE                ? 000FF",
        "000FF IN BASE 16 IS  255  IN BASE 10", "AGAIN (n,Y)? n"},
       0},
      {"36\r\rzik0zj\rn\r",
       {"FROM BASE (RETURN=10)? 36", "TO BASE   (RETURN=10)?", "VALUE                ? zik0zj",
        "ZIK0ZJ IN BASE 36 IS  2 147 483 647  IN BASE 10", "AGAIN (n,Y)? n"},
       0},
      {"\r16\r0\rn\r",
       {"FROM BASE (RETURN=10)?", "TO BASE   (RETURN=10)? 16", "VALUE                ? 0",
        "0 IN BASE 10 IS  0  IN BASE 16", "AGAIN (n,Y)? n"},
       0},
  };
  for (const Case& c : cases) {
    // A fresh terminal for each case keeps the rows and the bell count of one case out of the
    // next.
    FakeTerminal terminal;
    terminal.Type(c.keys);
    EXPECT_EQ(RunToEnd(), 0);
    auto rows = WindowRows(terminal);
    // The two extra rows are the blank one at the top and the DATE line at the bottom. The size is
    // checked first because the next line cuts one row off each end.
    ASSERT_EQ(rows.size(), c.rows.size() + 2) << c.keys;
    EXPECT_EQ(std::vector<std::string>(rows.begin() + 1, rows.end() - 1), c.rows) << c.keys;
    EXPECT_EQ(terminal.Bells(), c.bells) << c.keys;
  }
}

TEST(KormantaTest, OnlyASingleQuestionMarkIsAccepted) {
  struct Case {
    std::vector<std::string> arguments;
    std::string output;
  };
  const Case cases[] = {
      {{"?"},
       "\r\nKORMANTA (Ver 2.6)\r\nConverts a positive integer value from one base to another.\r\n"
       "The valid bases are from 2 to 36.\r\nThe valid integers are from 0 to 2147483647.\r\n"
       "Line editing is available in giving the value to be converted.\r\n"},
      {{"/?"}, "One ? is the only acceptable parameter.\r\n"},
      {{"?", "?"}, "One ? is the only acceptable parameter.\r\n"},
  };
  // No keys are typed: with a parameter the program prints its text and ends before it asks
  // anything. The exit code is 0 for a refused parameter too.
  for (const Case& c : cases) {
    FakeTerminal terminal(c.arguments);
    EXPECT_EQ(RunToEnd(), 0);
    EXPECT_EQ(terminal.StreamOutput(), c.output);
    EXPECT_FALSE(terminal.InScreenMode()) << "nothing cleared";
    ASSERT_EQ(terminal.StreamPieces().size(), 1u);
    EXPECT_EQ(terminal.StreamPieces()[0].attribute, Attribute{}) << "in the colours found";
  }
}

TEST(KormantaTest, TheBannerAndTheLastRowStayWhileTheWindowScrolls) {
  FakeTerminal terminal;
  std::string keys;
  // Each pass takes both offered bases, converts one digit and answers AGAIN with Enter. It fills
  // six rows, so seven passes and the DATE line need 43, far more than fit between the banner and
  // row 25.
  for (int pass = 0; pass < 6; ++pass) keys += "\r\r" + std::to_string(pass) + "\r\r";
  terminal.Type(keys + "\r\r7\rn\r");
  EXPECT_EQ(RunToEnd(), 0);
  EXPECT_GT(terminal.Scrolls(), 0);
  EXPECT_EQ(terminal.Row(1), "KORMANTA, Ver 2.6, by the Radix Suite developers, Sat 1-Aug-98");
  EXPECT_EQ(terminal.Row(5), std::string(79, static_cast<char>(205)));
  EXPECT_EQ(terminal.Row(25), "");
  EXPECT_EQ(terminal.Row(22), "7 IN BASE 10 IS  7  IN BASE 10");
  EXPECT_EQ(terminal.Row(24).substr(0, 7), " DATE: ");
}

// The break is given with 16 typed but not entered; the ^C appears right behind that text.
TEST(KormantaTest, ABreakAtAQuestionEndsWith255) {
  FakeTerminal terminal;
  terminal.Type("16" + keys::kCtrlC);
  EXPECT_EQ(RunToEnd(), 255);
  EXPECT_EQ(terminal.Row(7), "FROM BASE (RETURN=10)? 16^C");
}

// The bytes that the value editor sends a terminal per key, rendered by the
// real renderer: the figures of the README's table "Bytes to the terminal
// per key", which the bench measures through a pseudo-terminal on the same
// keys. KORMANTA on an 80x24 terminal with background colour erase, the two
// bases taken as offered, then the keys in the order of that table. A
// renderer change that moves a figure here moves the README's figure too.
struct KeyBytes {
  // Also the suffix of the test's name, so it must be unique in the table and made of letters,
  // digits or underscores.
  const char* name;
  std::vector<std::string> keys;
  // Bytes per key averaged over the keys of the row; the field below is the largest count for a
  // single key. Where the two are equal, every key of the row must cost the same.
  double mean;
  std::size_t most;
};

std::vector<std::string> Times(int count, const std::string& key) {
  return std::vector<std::string>(static_cast<std::size_t>(count), key);
}

// The bench's 40 appended characters, each a key of its own.
std::vector<std::string> Appended() {
  std::vector<std::string> keys;
  for (const char c : std::string("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ0123")) {
    keys.emplace_back(1, c);
  }
  return keys;
}

// The rows form one editing session, so their order matters: each starts from the text and cursor
// the one before left. After 40 characters and ten Lefts, the five x go in with ten characters to
// their right, BackSpace removes those same five, and Enter submits the original 40.
const KeyBytes kKeyBytes[] = {
    {"AppendACharacter", Appended(), 1, 1},
    {"Left", Times(10, keys::kLeft), 1, 1},
    {"InsertMidLine", Times(5, "x"), 4, 4},
    {"BackSpaceMidLine", Times(5, keys::kBackSpace), 16, 16},
    {"Home", {keys::kHome}, 5, 5},
    {"End", {keys::kEnd}, 5, 5},
    {"EnterAnsweredByTheProgram", {keys::kEnter}, 71, 71},
};

// The bytes rendered after each key of the table, in its order.
const std::vector<std::string>& RenderedEditorKeys() {
  // Built on first use and then shared, so the session runs once however many rows are checked.
  static const std::vector<std::string> rendered = [] {
    FakeTerminal terminal;
    terminal.SetTerminal({80, 24}, {.backgroundColourErase = true, .cursorShapes = true});
    std::vector<std::string> keys = {"\r", "\r"};
    for (const KeyBytes& figure : kKeyBytes) {
      for (const std::string& key : figure.keys) keys.push_back(key);
    }
    // Keys queued together are read without a flush between them, which would run their output
    // together. Typed one by one, each key gets an entry of its own.
    terminal.TypeOneByOne(keys);
    // No key is left for the question after the last Enter, so the terminal ends the program
    // there. The exit code doesn't matter here.
    RunToEnd();
    // Entry 0 comes before the first key; the two bases' Enters follow.
    return std::vector<std::string>(terminal.RenderedPerKey().begin() + 3,
                                    terminal.RenderedPerKey().end());
  }();
  return rendered;
}

// GoogleTest finds this overload by the argument's namespace and shows the row's name when it
// prints a parameter.
void PrintTo(const KeyBytes& figure, std::ostream* out) { *out << figure.name; }

class EditorBytesPerKey : public ::testing::TestWithParam<KeyBytes> {};

TEST_P(EditorBytesPerKey, OnAn80By24Terminal) {
  const std::vector<std::string>& rendered = RenderedEditorKeys();
  std::size_t first = 0;
  // Adds up the keys of the rows before this one: for InsertMidLine 40 + 10 = 50, so its entries
  // are 50 to 54. The names are compared as pointers and the loop has no end check, so the
  // parameter must be a copy of a row of kKeyBytes, as ValuesIn provides.
  for (const KeyBytes* figure = kKeyBytes; figure->name != GetParam().name; ++figure) {
    first += figure->keys.size();
  }
  const KeyBytes& figure = GetParam();
  // Stops the test if the session ended early, before the loop below could index past the recorded
  // entries.
  ASSERT_LE(first + figure.keys.size(), rendered.size());
  std::size_t total = 0;
  std::size_t most = 0;
  for (std::size_t i = first; i < first + figure.keys.size(); ++i) {
    total += rendered[i].size();
    most = std::max(most, rendered[i].size());
  }
  EXPECT_DOUBLE_EQ(static_cast<double>(total) / static_cast<double>(figure.keys.size()),
                   figure.mean);
  EXPECT_EQ(most, figure.most);
}

INSTANTIATE_TEST_SUITE_P(Kormanta, EditorBytesPerKey, ::testing::ValuesIn(kKeyBytes),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace kormanta
