// Input that can never act as a control, and arguments that never give a
// silently wrong result: Enter typed ahead through a shell, glyphs of control
// codes, X10 mouse reports and C1 controls, huge argument counts and long
// arguments, and a plain-text session answered question by question.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/pty_harness.h"
#include "tests/support/terminal_keys.h"

namespace e2e {
namespace {

const std::string kKormanta = KORMANTA_PATH;
const std::string kTalvesko = TALVESKO_PATH;
const std::string kPirellan = PIRELLAN_PATH;
const std::string kSovandri = SOVANDRI_PATH;
const std::string kGelmar = GELMAR_PATH;

const std::string kFromBase = "FROM BASE (RETURN=10)? ";
const std::string kAgain = "AGAIN (n,Y)? ";
// The placeholder, code page 437's small square.
const std::string kSquare = "\u25A0";

std::string Repeat(char c, std::size_t count) { return std::string(count, c); }

// "1" to "count", as $(seq count) gives them.
std::vector<std::string> Sequence(int count, std::vector<std::string> before = {}) {
  for (int i = 1; i <= count; ++i) before.push_back(std::to_string(i));
  return before;
}

std::string TitleLine(const std::string& name) {
  return name + " by the Radix Suite developers (Ver. 1.2)\r\n";
}

// Test names come from the cases' own names.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

// The Enters typed while a shell still runs the command before KORMANTA come
// through the cooked terminal as 10; KORMANTA takes each as Enter. Its last
// answer ends with Ctrl-J, which raw mode leaves 10.
TEST(InputEndToEndTest, EntersTypedAheadThroughAShellAreEnters) {
  PtySession session("/bin/sh", {"-c", "sleep 1; \"$0\"", kKormanta});
  ASSERT_TRUE(session.SendKeys("16\r\rff\r"));
  ASSERT_TRUE(session.WaitForText(kAgain)) << session.ScreenDump();
  EXPECT_EQ(session.RowText(7), "FROM BASE (RETURN=10)? 16");
  EXPECT_EQ(session.RowText(8), "TO BASE   (RETURN=10)?");
  EXPECT_EQ(session.RowText(9), "VALUE                ? ff");
  EXPECT_EQ(session.RowText(10), "FF IN BASE 16 IS  255  IN BASE 10");
  ASSERT_TRUE(session.SendKeys("n\n"));
  EXPECT_EQ(session.WaitForExit(), ExitStatus::ExitedWith(0)) << session.ScreenDump();
  ASSERT_TRUE(session.SettingsAtExit().has_value());
  EXPECT_EQ(*session.SettingsAtExit(), session.SettingsAtStart());
}

// What a user types or passes in a terminal, and what must stand on the
// screen afterwards: a glyph whose code is below 32 is the placeholder on the
// command line and a refused key at the keyboard; an X10 mouse report is one
// refused key, however it is split; GELMAR echoes a C1 control as "?".
struct InputCase {
  const char* name;
  const std::string* program;
  std::vector<std::string> arguments;
  std::vector<std::string> keys;  // KORMANTA: sent one piece after another at FROM BASE
  std::vector<std::pair<int, std::string>> rows;
  int bells;
};

void PrintTo(const InputCase& input, std::ostream* out) { *out << input.name; }

const std::vector<InputCase> kInputCases = {
    {"TalveskoEighthNote",  // code 13, a carriage return
     &kTalvesko,
     {"\u266A"},
     {},
     {{2, "ERROR IN VALUE: " + kSquare + " NOT ACCEPTABLE IN BASE 16"}, {3, ""}},
     1},
    {"PirellanInverseCircle",  // code 10, a line feed
     &kPirellan,
     {"1\u25D9"},
     {},
     {{2, "ERROR IN VALUE: " + kSquare + " NOT ACCEPTABLE IN BASE 2"}, {3, ""}},
     1},
    {"SovandriBullet",  // code 7, the bell
     &kSovandri,
     {"\u2022"},
     {},
     {{2, "ERROR IN VALUE: " + kSquare + " NOT ACCEPTABLE IN BASE 10"}, {3, ""}},
     1},
    {"KormantaGlyphsAndAMouseReport",
     &kKormanta,
     {},
     // Eighth note (Enter), left arrow (Esc), inverse bullet (BackSpace)
     // and a click: ReadLine ignores them, the editor refuses them.
     {"1\u266A"
      "6\r\rf\u2190f\u25D8\x1b[M !!\r"},
     {{7, "FROM BASE (RETURN=10)? 16"},
      {9, "VALUE                ? ff"},
      {10, "FF IN BASE 16 IS  255  IN BASE 10"}},
     3},
    {"KormantaMouseReportSplit",
     &kKormanta,
     {},
     {"1\x1b[", "M", " ", "!!6\r\r", "f\x1b[M#", "$%f\r"},
     {{7, "FROM BASE (RETURN=10)? 16"},
      {9, "VALUE                ? ff"},
      {10, "FF IN BASE 16 IS  255  IN BASE 10"}},
     1},
    {"GelmarCsiAsUtf8",
     &kGelmar,
     {"/b",
      "\xC2\x9B"
      "2J",
      "1"},
     {},
     {{1, "ERROR IN VALUE"}, {2, "?2J"}, {3, "^"}},
     0},
    {"GelmarLoneCsiByte",
     &kGelmar,
     {"/x\x9B"
      "2J"},
     {},
     {{2, "Invalid switch /x?2J"}},
     1},
};

class InputNeverActs : public ::testing::TestWithParam<InputCase> {};

TEST_P(InputNeverActs, ShowsWhatWasTypedOrPassed) {
  const InputCase& input = GetParam();
  PtySession session(*input.program, input.arguments);
  const auto rowsShown = [&] {
    for (const auto& [row, text] : input.rows) {
      if (session.RowText(row) != text) return false;
    }
    return true;
  };
  if (!input.keys.empty()) {
    ASSERT_TRUE(session.WaitForText(kFromBase)) << session.ScreenDump();
    for (const std::string& piece : input.keys) ASSERT_TRUE(session.SendKeys(piece));
    ASSERT_TRUE(session.WaitForText(kAgain)) << session.ScreenDump();
    EXPECT_TRUE(rowsShown()) << session.ScreenDump();
    ASSERT_TRUE(session.SendKeys("n\r"));
  }
  EXPECT_EQ(session.WaitForExit(), ExitStatus::ExitedWith(0)) << session.ScreenDump();
  EXPECT_TRUE(rowsShown()) << session.ScreenDump();
  EXPECT_EQ(session.BellCount(), input.bells);
  EXPECT_EQ(session.RawOutput().find("\xC2\x9B"), std::string::npos) << "U+009B, CSI";
  if (input.program == &kGelmar) {
    EXPECT_EQ(session.RawOutput().find('\x9B'), std::string::npos) << "the byte 0x9B, CSI";
  }
  ASSERT_TRUE(session.SettingsAtExit().has_value());
  EXPECT_EQ(*session.SettingsAtExit(), session.SettingsAtStart());
}

INSTANTIATE_TEST_SUITE_P(Cases, InputNeverActs, ::testing::ValuesIn(kInputCases),
                         CaseName<InputCase>);

// Argument counts that do not fit in 16 bits, and arguments longer than the
// texts that hold them: the exact output, without a terminal.
struct ArgumentCase {
  const char* name;
  const std::string* program;
  std::vector<std::string> arguments;
  std::string output;
};

void PrintTo(const ArgumentCase& argument, std::ostream* out) { *out << argument.name; }

const std::string kRefusal = "One ? is the only acceptable parameter.\r\n";

std::string GelmarReport(const std::string& text, std::size_t position) {
  return "ERROR IN VALUE\r\n" + text + "\r\n" + Repeat(' ', position - 1) + "^\r\n";
}

const std::vector<ArgumentCase> kArgumentCases = {
    {"KormantaCountAbove32767", &kKormanta, Sequence(32768), kRefusal},
    {"KormantaCountOf65536", &kKormanta, Sequence(65536), kRefusal},
    {"KormantaHelpAnd65536More", &kKormanta, Sequence(65536, {"?"}), kRefusal},
    {"TalveskoCountOf65537", &kTalvesko, Sequence(65537),
     TitleLine("TALVESKO") + "Usage: TALVESKO HexadecimalValue\r\n"},
    {"GelmarCountOf65537", &kGelmar, Sequence(65537, {"/b"}), "1\r\n"},
    {"TalveskoHundredZerosBeforeFf",
     &kTalvesko,
     {Repeat('0', 100) + "ff"},
     TitleLine("TALVESKO") + Repeat('0', 77) + "FF IN BASE 16 IS  255  IN BASE 10\r\n"},
    {"SovandriBadCharacterBeyondTheBound",
     &kSovandri,
     {Repeat('0', 100) + "12x"},
     TitleLine("SOVANDRI") + "ERROR IN VALUE: X NOT ACCEPTABLE IN BASE 10\r\n\a"},
    {"PirellanMoreDigitsThanTheBound",
     &kPirellan,
     {"1" + Repeat('0', 100)},
     TitleLine("PIRELLAN") + "VALUE OVERFLOWS 2147483647 (DECIMAL)\r\n\a"},
    {"GelmarThreeHundredZerosBefore18", &kGelmar, {"/b", "12", Repeat('0', 300) + "18"}, "6\r\n"},
    {"GelmarZerosBeforeHexadecimal",
     &kGelmar,
     {"/b", "-$" + Repeat('0', 300) + "ff", "$18"},
     "3\r\n"},
    {"GelmarBadCharacterBeyondTheBound",
     &kGelmar,
     {"/b", Repeat('0', 300) + "x", "1"},
     GelmarReport(Repeat('0', 254) + "x", 255)},
    {"GelmarMoreDigitsThanTheBound",
     &kGelmar,
     {"/b", "1", "1" + Repeat('0', 300)},
     GelmarReport("1" + Repeat('0', 254), 11)},
};

class LongArguments : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(LongArguments, NeverGiveASilentlyWrongResult) {
  const ArgumentCase& argument = GetParam();
  const ProcessResult result = RunWithoutTerminal(*argument.program, argument.arguments);
  EXPECT_EQ(result.status, ExitStatus::ExitedWith(0));
  EXPECT_EQ(result.standardOutput, argument.output);
  EXPECT_EQ(result.standardError, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, LongArguments, ::testing::ValuesIn(kArgumentCases),
                         CaseName<ArgumentCase>);

// A script without a terminal waits for each question before it answers: the
// question must be out while the program waits, and the whole session still
// reads as clean lines.
TEST(InputEndToEndTest, APlainTextSessionAnsweredQuestionByQuestion) {
  PlainSession session(kKormanta, {});
  ASSERT_TRUE(session.WaitForOutput(kFromBase)) << Visible(session.Output());
  ASSERT_TRUE(session.Send("16\n"));
  ASSERT_TRUE(session.WaitForOutput("TO BASE   (RETURN=10)? ")) << Visible(session.Output());
  ASSERT_TRUE(session.Send("\n"));
  ASSERT_TRUE(session.WaitForOutput("VALUE                ? ")) << Visible(session.Output());
  ASSERT_TRUE(session.Send("f\x1b[M !!f\n"));  // a click, refused with the bell
  ASSERT_TRUE(session.WaitForOutput(kAgain)) << Visible(session.Output());
  ASSERT_TRUE(session.Send("n\n"));
  session.CloseInput();
  EXPECT_EQ(session.WaitForExit(), ExitStatus::ExitedWith(0));

  const std::string& output = session.Output();
  EXPECT_EQ(output.find('\x1b'), std::string::npos) << Visible(output);
  const std::size_t from = output.find(kFromBase);
  ASSERT_NE(from, std::string::npos);
  const std::regex sessionLines(
      "FROM BASE \\(RETURN=10\\)\\? 16\r\n"
      "TO BASE   \\(RETURN=10\\)\\? \r\n"
      "VALUE                \\? \aff\r\n"
      "FF IN BASE 16 IS  255  IN BASE 10\r\n"
      "AGAIN \\(n,Y\\)\\? n\r\n"
      " DATE: [A-Z][a-z]{2} \\d{1,2}-[A-Z][a-z]+-\\d{4} \\d\\d:\\d\\d:\\d\\d   "
      "ELAPSED: \\d\\d:\\d\\d:\\d\\d\\.\\d\\d\r\n");
  EXPECT_TRUE(std::regex_match(output.substr(from), sessionLines)) << Visible(output.substr(from));
}

// Without a terminal the last line ends too, the closing report's or that
// of the question that the end of input cut short, so that what comes next
// starts a line of its own.
TEST(InputEndToEndTest, WithoutATerminalTheLastLineEnds) {
  struct Case {
    std::string input;
    std::string lastLine;
    int code;
  };
  for (const Case& c :
       {Case{"16\r\rff\rn\r", "", 0}, Case{"16\r\rf", "VALUE                ? f", 255},
        Case{"", "FROM BASE (RETURN=10)? ", 255}}) {
    SCOPED_TRACE(Visible(c.input));
    const ProcessResult result = RunWithoutTerminal(kKormanta, {}, c.input);
    EXPECT_EQ(result.status, ExitStatus::ExitedWith(c.code));
    const std::string& output = result.standardOutput;
    ASSERT_TRUE(output.ends_with("\r\n")) << Visible(output);
    const std::size_t start = output.rfind("\r\n", output.size() - 3);
    ASSERT_NE(start, std::string::npos) << Visible(output);
    const std::string last = output.substr(start + 2, output.size() - start - 4);
    if (c.lastLine.empty()) {
      EXPECT_TRUE(IsClosingRow(last)) << Visible(output);
    } else {
      EXPECT_EQ(last, c.lastLine) << Visible(output);
    }
  }
}

// Nothing is read past the last key needed: the rest of a script's input is
// left for the next program that reads it.
TEST(InputEndToEndTest, WithoutATerminalTheInputAfterTheLastAnswerIsLeft) {
  const ProcessResult result = RunWithoutTerminal(
      "/bin/sh", {"-c", "\"$0\" >/dev/null; cat", kKormanta}, std::string("16\r\rff\rn\rREST\n"));
  EXPECT_EQ(result.status, ExitStatus::ExitedWith(0));
  EXPECT_EQ(result.standardOutput, "REST\n");
}

// A file written on another system ends its lines with 13 10: each line end
// is one Enter, so the answers land on the questions they were written for.
TEST(InputEndToEndTest, LinesFromAFileEndWithLineFeedOrCarriageReturnLineFeed) {
  for (const std::string lineEnd : {"\n", "\r\n"}) {
    SCOPED_TRACE(Visible(lineEnd));
    const ProcessResult result = RunWithoutTerminal(
        kKormanta, {}, "16" + lineEnd + lineEnd + "ff" + lineEnd + "n" + lineEnd);
    EXPECT_EQ(result.status, ExitStatus::ExitedWith(0));
    const std::string& output = result.standardOutput;
    const std::size_t from = output.find(kFromBase);
    ASSERT_NE(from, std::string::npos) << Visible(output);
    EXPECT_EQ(output.substr(from, output.find(" DATE: ") - from),
              kFromBase +
                  "16\r\n"
                  "TO BASE   (RETURN=10)?\r\n"
                  "VALUE                ? ff\r\n"
                  "FF IN BASE 16 IS  255  IN BASE 10\r\n" +
                  kAgain + "n\r\n")
        << Visible(output);
  }
}

// Plain text on a cooked terminal, from an interactive shell: standard input
// is the terminal, which shows what is typed itself (no controlling terminal
// after setsid; /dev/tty not to be opened with ulimit -n 3; TERM=dumb on the
// controlling terminal). Each answer shows once, a stop and fg bring the
// question back on a fresh line, and the terminal's settings are as found.
struct CookedCase {
  std::string name;
  std::string command;
  bool stops;                     // Ctrl-Z reaches the program
  bool threeDescriptors = false;  // runs with ulimit -n 3
};

// A dynamically linked build (the sanitizers' one) cannot even load its
// libraries with three descriptors.
bool StartsWithThreeDescriptors() {
  static const bool starts =
      RunWithoutTerminal("/bin/sh", {"-c", "ulimit -n 3; exec \"$0\"", kKormanta})
          .standardError.find("error while loading") == std::string::npos;
  return starts;
}

void PrintTo(const CookedCase& run, std::ostream* out) { *out << run.name; }

const std::vector<CookedCase> kCookedCases = {
    {"Setsid", "setsid -w \"$K\"", false},
    {"NoDeviceTty", "(ulimit -n 3; \"$K\")", true, true},
    {"DumbTerminal", "TERM=dumb \"$K\"", true},
};

class PlainTextOnACookedTerminal : public ::testing::TestWithParam<CookedCase> {
 protected:
  // The first row at or after from whose text is text; 0 when there is none.
  int RowOf(std::string_view text, int from = 1) const {
    for (int row = from; row <= shell.Rows(); ++row) {
      if (shell.RowText(row) == text) return row;
    }
    return 0;
  }

  // The program waits at a question shown on a row after row from.
  bool AtQuestion(const std::string& question, int from = 1) {
    return shell.WaitUntil([&] {
      const int row = RowOf(question, from);
      return row != 0 &&
             shell.CursorPosition() == Position{static_cast<int>(question.size()) + 2, row};
    });
  }

  PtySession shell{kInteractiveShell, kInteractiveShellArguments,
                   InteractiveShellOptions(PtyOptions{.environment = {{"K", kKormanta}}})};
};

TEST_P(PlainTextOnACookedTerminal, EachAnswerShowsOnceAndTheQuestionComesBackAfterFg) {
  if (GetParam().threeDescriptors && !StartsWithThreeDescriptors()) {
    GTEST_SKIP() << "this build cannot load its libraries with three descriptors";
  }
  ASSERT_TRUE(shell.WaitForText("$ ")) << shell.ScreenDump();
  ASSERT_TRUE(shell.SendKeys("clear; S=$(stty -g); " + GetParam().command + "\r"));
  ASSERT_TRUE(AtQuestion("FROM BASE (RETURN=10)?")) << shell.ScreenDump();
  ASSERT_TRUE(shell.SendKeys("16\r"));
  ASSERT_TRUE(AtQuestion("TO BASE   (RETURN=10)?")) << shell.ScreenDump();
  const int answered = RowOf("FROM BASE (RETURN=10)? 16");
  ASSERT_NE(answered, 0) << shell.ScreenDump();
  EXPECT_EQ(shell.RowText(answered + 1), "TO BASE   (RETURN=10)?") << shell.ScreenDump();
  int from = answered + 1;
  if (GetParam().stops) {
    ASSERT_TRUE(shell.SendKeys(keys::kCtrlZ));
    ASSERT_TRUE(shell.WaitForText("Stopped")) << shell.ScreenDump();
    ASSERT_TRUE(shell.WaitUntil([&] { return RowOf("$", from) != 0; })) << shell.ScreenDump();
    from = RowOf("$", from) + 1;
    ASSERT_TRUE(shell.SendKeys("fg\r"));
    ASSERT_TRUE(AtQuestion("TO BASE   (RETURN=10)?", from + 1))
        << "the question not shown again after fg\n"
        << shell.ScreenDump();
  }
  ASSERT_TRUE(shell.SendKeys("2\r"));
  ASSERT_TRUE(AtQuestion("VALUE                ?", from)) << shell.ScreenDump();
  ASSERT_TRUE(shell.SendKeys("f\r"));
  ASSERT_TRUE(AtQuestion("AGAIN (n,Y)?", from)) << shell.ScreenDump();
  ASSERT_TRUE(shell.SendKeys("n\r"));
  // The shell's prompt on a row of its own, under the closing report, once
  // the program has ended.
  ASSERT_TRUE(shell.WaitUntil([&] {
    const Position cursor = shell.CursorPosition();
    return RowOf("AGAIN (n,Y)? n", from) != 0 && shell.RowText(cursor.row) == "$" &&
           cursor.column == 3 && cursor.row > 1 && IsClosingRow(shell.RowText(cursor.row - 1));
  })) << shell.ScreenDump();
  ASSERT_TRUE(shell.SendKeys("[ \"$S\" = \"$(stty -g)\" ] && echo SA\"\"ME\r"));
  ASSERT_TRUE(shell.WaitForText("SAME")) << "settings changed\n" << shell.ScreenDump();
  const int converted = RowOf("TO BASE   (RETURN=10)? 2", from);
  ASSERT_NE(converted, 0) << shell.ScreenDump();
  EXPECT_EQ(shell.RowText(converted + 1), "VALUE                ? f") << shell.ScreenDump();
  EXPECT_EQ(shell.RowText(converted + 2), "F IN BASE 16 IS  1111  IN BASE 2") << shell.ScreenDump();
  EXPECT_EQ(shell.RowText(converted + 3), "AGAIN (n,Y)? n") << shell.ScreenDump();
}

INSTANTIATE_TEST_SUITE_P(Forms, PlainTextOnACookedTerminal, ::testing::ValuesIn(kCookedCases),
                         CaseName<CookedCase>);

}  // namespace
}  // namespace e2e
