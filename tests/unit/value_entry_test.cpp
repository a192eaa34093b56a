// The value entry: the integer texts, the base questions and the value
// question, against the fake terminal.
#include "interactive/value_entry.h"

#include <gtest/gtest.h>

#include "tests/support/fake_terminal.h"
#include "tests/support/terminal_keys.h"

namespace kormanta {
namespace {

using console::FakeTerminal;

// The cases take both ends of the 16-bit range. -32768 has no positive counterpart in 16 bits, so
// a conversion that negated the value in that type first could not write it.
TEST(IntegerToTextTest, WritesDecimalWithNoPadding) {
  const std::pair<std::int16_t, std::string> cases[] = {
      {0, "0"}, {10, "10"}, {-5, "-5"}, {32767, "32767"}, {-32768, "-32768"}};
  for (const auto& [value, text] : cases) {
    // Starts with other text, so that digits added to the old contents instead of replacing them
    // would fail.
    Text written = "old";
    IntegerToText(value, written);
    EXPECT_EQ(written, text);
  }
}

// Length counts as well as value. 38 zeros pass and 39 do not; a plus may stand before 37 digits,
// but a minus before 36 at most, though all those zeros would fit in 16 bits.
TEST(TextToIntegerTest, AcceptsOnlyASignedDecimalIn16Bits) {
  const std::pair<std::string, std::int16_t> accepted[] = {
      {"+7", 7},
      {"-0", 0},
      {"007", 7},
      {"32767", 32767},
      {"-32768", -32768},
      {std::string(38, '0'), 0},
      {"-" + std::string(36, '0'), 0},
      {"+" + std::string(36, '0') + "9", 9},
  };
  for (const auto& [text, value] : accepted) {
    // Both results start at what no accepted case gives, so the call must set each of them.
    std::int16_t number = 99;
    bool ok = false;
    TextToInteger(text, number, ok);
    EXPECT_TRUE(ok) << text;
    EXPECT_EQ(number, value) << text;
  }
  const std::string rejected[] = {
      "32768",
      "-32769",
      "",
      "+",
      "-",
      "+-7",
      "--7",
      "7-",
      "1e3",
      " 7",
      "7 ",
      "12 345",
      std::string(39, '0'),
      "-" + std::string(37, '0'),
      std::string(38, '9'),
  };
  for (const std::string& text : rejected) {
    std::int16_t number = 99;
    // Starts true, so a refusal has to clear it, while the number must keep its 99.
    bool ok = true;
    TextToInteger(text, number, ok);
    EXPECT_FALSE(ok) << text;
    EXPECT_EQ(number, 99) << "unchanged: " << text;
  }
}

// A default below 10 gets a blank after the bracket, which makes up for its missing digit:
// "(RETURN=2) ?" is as wide as "(RETURN=10)?". The test is on the value, not the width, so -5 gets
// the blank too and its question mark stands one column further right.
TEST(AskBaseTest, ShowsTheDefaultWithTheQuestionMarkInOneColumn) {
  struct Case {
    std::string prompt;
    std::int16_t defaultValue;
    std::string question;
  };
  const Case cases[] = {
      {"FROM BASE", 10, "FROM BASE (RETURN=10)? "},
      {"FROM BASE", 2, "FROM BASE (RETURN=2) ? "},
      {"TO BASE  ", 10, "TO BASE   (RETURN=10)? "},
      {"TO BASE  ", -5, "TO BASE   (RETURN=-5) ? "},  // negative: below 10
  };
  for (const Case& c : cases) {
    FakeTerminal terminal;
    terminal.Type("\r");
    std::int16_t number = 0;
    AskInteger(c.prompt, number, c.defaultValue);
    EXPECT_EQ(number, c.defaultValue) << "Enter alone takes the default";
    EXPECT_EQ(terminal.StreamOutput(), c.question + "\r\n");
    EXPECT_EQ(terminal.Bells(), 0);
  }
}

TEST(AskBaseTest, RingsThenExplainsAndAsksAgain) {
  struct Case {
    std::string typed;  // lines; the last one is accepted
    std::string shown;  // everything written, the echoed lines included
    std::int16_t base;
  };
  const std::string q = "FROM BASE (RETURN=16)? ";
  const Case cases[] = {
      {"\r", q + "\r\n", 16},
      {"37\r2\r", q + "37\r\n\aMINIMUM 2 MAXIMUM 36\r\n" + q + "2\r\n", 2},
      {"1\r36\r", q + "1\r\n\aMINIMUM 2 MAXIMUM 36\r\n" + q + "36\r\n", 36},
      {"ten\r+8\r", q + "ten\r\n\aERROR IN INTEGER VALUE\r\n" + q + "+8\r\n", 8},
  };
  for (const Case& c : cases) {
    FakeTerminal terminal;
    terminal.Type(c.typed);
    std::int16_t number = 0;
    AskBase("FROM BASE", number, 2, 36, 16);
    EXPECT_EQ(number, c.base);
    EXPECT_EQ(terminal.StreamOutput(), c.shown);
  }
  // Enter alone gives 40, above the maximum of 36, which rings once; the 5 already typed answers
  // the repeated question.
  FakeTerminal terminal;
  terminal.Type("\r5\r");
  std::int16_t number = 0;
  AskBase("FROM BASE", number, 2, 36, 40);
  EXPECT_EQ(number, 5) << "a default outside the range is refused like a typed number";
  EXPECT_EQ(terminal.Bells(), 1);
}

class AskValueTest : public ::testing::Test {
 protected:
  // PreviousValue is a global that outlives each test. Left filled, it would let one test's value
  // reach the next, so it is emptied here. The terminal member is constructed before this body
  // runs, so the screen calls come after it.
  AskValueTest() {
    console::InitScreen();
    console::SetWindow(1, 6, 80, 24);
    PreviousValue = Text();
  }
  // The rows of the window written so far, trailing blanks cut.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    // The window begins at screen row 6 and CursorRow counts from 1 within it, so the cursor's own
    // row comes last: on window row 2, rows 6 and 7 are returned. After an accepted value that
    // last row is empty.
    for (int row = 6; row < 6 + console::CursorRow(); ++row) rows.push_back(terminal.Row(row));
    return rows;
  }
  FakeTerminal terminal;
};

TEST_F(AskValueTest, UpperCasesTheValueAndRemembersItAsTyped) {
  terminal.Type("ff1\r");
  Text value;
  AskValue(value);
  EXPECT_EQ(value, "FF1");
  EXPECT_EQ(PreviousValue, "ff1");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"VALUE                ? ff1", ""}));
}

TEST_F(AskValueTest, ReportsTheLeftmostBadCharacter) {
  // "a.b,c" has two bad characters and only the dot is named. " ?" is not the lone question mark
  // that asks for help, so its leading blank is reported.
  terminal.Type("12-3\ra.b,c\r ?\r" + keys::kEsc);
  terminal.Type("7\r");
  Text value;
  AskValue(value);
  EXPECT_EQ(value, "7");
  EXPECT_EQ(Rows(), (std::vector<std::string>{
                        "VALUE                ? 12-3",
                        "ERROR IN VALUE, - NOT ACCEPTABLE",
                        "VALUE (CrUp recalls) ? a.b,c",
                        "ERROR IN VALUE, . NOT ACCEPTABLE",
                        "VALUE (CrUp recalls) ?  ?",
                        "ERROR IN VALUE,   NOT ACCEPTABLE",
                        "VALUE (CrUp recalls) ? 7",
                        "",
                    }));
  terminal.Flush();  // the bells are counted as they go out
  EXPECT_EQ(terminal.Bells(), 3);
  EXPECT_EQ(PreviousValue, "7");
}

// Neither the question mark nor the empty line is kept for recall, so the prompt stays without
// "CrUp recalls". The help is 79 characters long and just fits one row of the 80-column window.
TEST_F(AskValueTest, AQuestionMarkShowsTheEditingKeysAndAnEmptyLineRings) {
  terminal.Type("?\r\rab\r");
  Text value;
  AskValue(value);
  EXPECT_EQ(value, "AB");
  EXPECT_EQ(Rows(), (std::vector<std::string>{
                        "VALUE                ? ?",
                        "Line editing: Keys BackSpace, Del, CrLf, CrRg, PgUp, Home, End, Insert, "
                        "and Esc",
                        "VALUE                ?",
                        "VALUE                ? ab",
                        "",
                    }));
  terminal.Flush();
  EXPECT_EQ(terminal.Bells(), 1) << "the empty line only";
}

TEST_F(AskValueTest, ARejectedLineStaysForRecall) {
  // Up brings back "1-2", and two BackSpaces remove the 2 and the minus, leaving "1".
  terminal.Type("1-2\r" + keys::kUp + keys::kBackSpace + keys::kBackSpace + "\r");
  Text value;
  AskValue(value);
  EXPECT_EQ(value, "1");
  EXPECT_EQ(terminal.Row(8), "VALUE (CrUp recalls) ? 1");
}

TEST(AskValueOrderTest, TheBellComesBeforeTheMessage) {
  FakeTerminal terminal;  // stream mode keeps the order of everything written
  // This test runs without the fixture, so it must empty the global itself.
  PreviousValue = Text();
  terminal.Type("x!\r1\r");
  Text value;
  AskValue(value);
  const std::string& out = terminal.StreamOutput();
  EXPECT_LT(out.find('\a'), out.find("ERROR IN VALUE, ! NOT ACCEPTABLE"));
}

}  // namespace
}  // namespace kormanta
