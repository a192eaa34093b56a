// End-to-end tests of the one-shot converters TALVESKO, PIRELLAN and
// SOVANDRI: each runs in a pseudo-terminal and is judged by the screen,
// the colours, the bells and the bytes it sent; and once without a terminal,
// judged by the exact bytes of its standard output.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/pty_harness.h"

namespace e2e {
namespace {

struct Program {
  const char* name;
  const char* path;
  const char* usageWord;
  int sourceBase;
  int targetBase;
};

const Program kTalvesko{"TALVESKO", TALVESKO_PATH, " HexadecimalValue", 16, 10};
const Program kPirellan{"PIRELLAN", PIRELLAN_PATH, " BinaryValue", 2, 10};
const Program kSovandri{"SOVANDRI", SOVANDRI_PATH, " DecimalValue", 10, 16};

constexpr const char* kShell = "/bin/sh";
constexpr const char* kMarker = "MARKER written before the program";

// Colour classes of a cell, one letter each, so that a row's colours read
// as a string in a failure message.
constexpr char kNormal = 'N';     // white on black: PC 15 on 0
constexpr char kHighlight = 'H';  // black on light grey: PC 0 on 7
constexpr char kDefault = 'd';    // the terminal's own colours
constexpr char kOther = '?';

std::string TitleLine(const Program& program) {
  return std::string(program.name) + " by the Radix Suite developers (Ver. 1.2)";
}

std::string UsageLine(const Program& program) {
  return std::string("Usage: ") + program.name + program.usageWord;
}

std::string BadDigitLine(const Program& program, const std::string& glyph) {
  return "ERROR IN VALUE: " + glyph + " NOT ACCEPTABLE IN BASE " +
         std::to_string(program.sourceBase);
}

const std::string kOverflowLine = "VALUE OVERFLOWS 2147483647 (DECIMAL)";

// The placeholder for a character the code page lacks: U+25A0, in UTF-8.
const std::string kSquare = "\u25a0";
// The C1 control CSI, as a lone byte (invalid UTF-8) and as the character
// U+009B in UTF-8: neither may reach the terminal.
const std::string kLoneCsiByte = "\x9b";
const std::string kCsiCharacter = "\xc2\x9b";

std::string Repeat(char character, int count) { return std::string(count, character); }

char ColourClass(const Cell& cell) {
  if (cell.blink || cell.reverse) return kOther;
  if (cell.foreground == 15 && cell.background == 0) return kNormal;
  if (cell.foreground == 0 && cell.background == 7) return kHighlight;
  if (cell.foreground == kDefaultColour && cell.background == kDefaultColour) return kDefault;
  return kOther;
}

// The colour classes of the first count cells of a row.
std::string RowColours(const PtySession& session, int row, int count) {
  std::string classes;
  for (int column = 1; column <= count; ++column) {
    classes += ColourClass(session.CellAt(column, row));
  }
  return classes;
}

// The display width of UTF-8 text whose characters all take one cell.
int CellCount(const std::string& text) {
  return static_cast<int>(std::count_if(text.begin(), text.end(), [](char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
  }));
}

bool IsOwnSequence(const std::string& sequence) {
  if (sequence.size() < 3 || sequence.compare(0, 2, "\x1b[") != 0) return false;
  if (sequence.back() != 'm') return false;  // SGR
  std::string parameters = sequence.substr(2, sequence.size() - 3);
  return parameters.find_first_not_of("0123456789;") == std::string::npos;
}

// The converters send colours and nothing else: no cursor shape (they never
// set one), no clearing, no cursor movement, no queries.
void ExpectOnlyOwnSequences(const std::string& raw) {
  for (const std::string& sequence : EscapeSequences(raw)) {
    EXPECT_TRUE(IsOwnSequence(sequence)) << "unexpected escape sequence " << Visible(sequence);
  }
}

PtyOptions WithColumns(int columns) {
  PtyOptions options;
  options.columns = columns;
  return options;
}

// Runs a converter directly in a fresh 80x25 terminal, or wider, so that
// an overlong line stays on one row.
class ConverterRun {
 public:
  ConverterRun(const Program& program, const std::vector<std::string>& arguments, int columns = 80)
      : session_(program.path, arguments, WithColumns(columns)) {
    status_ = session_.WaitForExit();
  }
  PtySession& Session() { return session_; }
  ExitStatus Status() const { return status_; }

 private:
  PtySession session_;
  ExitStatus status_;
};

// Runs a converter after a shell has written a marker line, and has the
// shell write "AFTER" once it has ended: what the program leaves on the
// screen and in the terminal shows around it.
std::vector<std::string> FramedCommand(const Program& program,
                                       const std::vector<std::string>& arguments) {
  std::vector<std::string> command = {"-c",
                                      std::string("printf '%s\\r\\n' '") + kMarker +
                                          "'; \"$@\"; status=$?; printf AFTER; exit $status",
                                      "sh", program.path};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

// Test names come from the cases' own names.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

// ---------------------------------------------------------------------------
// The result line.

struct Conversion {
  const char* name;
  const Program* program;
  std::string argument;
  std::string echo;    // the value as the program shows it
  std::string result;  // grouped, in the target base
};

void PrintTo(const Conversion& conversion, std::ostream* out) { *out << conversion.name; }

const std::vector<Conversion> kConversions = {
    {"TalveskoFf", &kTalvesko, "ff", "FF", "255"},
    {"TalveskoLargest", &kTalvesko, "7fffffff", "7FFFFFFF", "2 147 483 647"},
    {"TalveskoLowerCase", &kTalvesko, "abc", "ABC", "2 748"},
    {"TalveskoMixedCase", &kTalvesko, "fFfFf", "FFFFF", "1 048 575"},
    {"TalveskoZero", &kTalvesko, "0", "0", "0"},
    {"PirellanThirtyOneOnes", &kPirellan, Repeat('1', 31), Repeat('1', 31), "2 147 483 647"},
    {"PirellanLeadingZeros", &kPirellan, "0001", "0001", "1"},
    {"PirellanThousand", &kPirellan, "1111101000", "1111101000", "1 000"},
    {"SovandriZero", &kSovandri, "0", "0", "0"},
    {"SovandriFourDigits", &kSovandri, "65535", "65535", "FFFF"},
    {"SovandriFiveDigits", &kSovandri, "65536", "65536", "1 0000"},
    {"SovandriPartialGroup", &kSovandri, "12345678", "12345678", "BC 614E"},
    {"SovandriLargest", &kSovandri, "2147483647", "2147483647", "7FFF FFFF"},
    {"SovandriZerosBeforeLargest", &kSovandri, "0000000000002147483647", "0000000000002147483647",
     "7FFF FFFF"},
};

// A value longer than 79 characters loses as many leading zeros as it takes
// to fit, and never a digit.
const std::vector<Conversion> kCutArguments = {
    {"PirellanOneBeyondTheBound", &kPirellan, Repeat('0', 79) + "1", Repeat('0', 78) + "1", "1"},
    {"SovandriManyZeros", &kSovandri, Repeat('0', 100) + "255", Repeat('0', 76) + "255", "FF"},
    {"TalveskoLastDigits", &kTalvesko, Repeat('0', 78) + "ff", Repeat('0', 77) + "FF", "255"},
    {"SovandriWholeValue", &kSovandri, Repeat('0', 77) + "100", Repeat('0', 76) + "100", "64"},
};

class ResultLine : public ::testing::TestWithParam<Conversion> {};

TEST_P(ResultLine, ShowsTheValueAndTheHighlightedResult) {
  const Conversion& conversion = GetParam();
  const Program& program = *conversion.program;
  std::string before = conversion.echo + " IN BASE " + std::to_string(program.sourceBase) + " IS ";
  std::string highlighted = " " + conversion.result + " ";
  std::string after = " IN BASE " + std::to_string(program.targetBase);
  std::string line = before + highlighted + after;
  int length = CellCount(line);

  ConverterRun run(program, {conversion.argument}, std::max(80, length + 1));
  PtySession& session = run.Session();
  ASSERT_EQ(run.Status(), ExitStatus::ExitedWith(0));
  EXPECT_EQ(session.RowText(1), TitleLine(program)) << session.ScreenDump();
  EXPECT_EQ(session.RowText(2), line) << session.ScreenDump();
  EXPECT_EQ(session.RowText(3), "");
  EXPECT_EQ(session.CursorPosition(), (Position{1, 3}));

  EXPECT_EQ(RowColours(session, 1, CellCount(TitleLine(program))),
            std::string(CellCount(TitleLine(program)), kNormal));
  EXPECT_EQ(RowColours(session, 2, length), std::string(CellCount(before), kNormal) +
                                                std::string(CellCount(highlighted), kHighlight) +
                                                std::string(CellCount(after), kNormal));
  EXPECT_EQ(session.BellCount(), 0);
  ExpectOnlyOwnSequences(session.RawOutput());
}

INSTANTIATE_TEST_SUITE_P(Values, ResultLine, ::testing::ValuesIn(kConversions),
                         CaseName<Conversion>);
INSTANTIATE_TEST_SUITE_P(LongArguments, ResultLine, ::testing::ValuesIn(kCutArguments),
                         CaseName<Conversion>);

// ---------------------------------------------------------------------------
// The usage line.

struct UsageCase {
  const char* name;
  const Program* program;
  std::vector<std::string> arguments;
};

void PrintTo(const UsageCase& usage, std::ostream* out) { *out << usage.name; }

// The command line is split again at every character with a code up to 32,
// with no quoting: what counts is the number of pieces.
const std::vector<UsageCase> kUsageCases = {
    {"TalveskoNoArgument", &kTalvesko, {}},
    {"PirellanNoArgument", &kPirellan, {}},
    {"SovandriNoArgument", &kSovandri, {}},
    {"TalveskoTwoArguments", &kTalvesko, {"1", "2"}},
    {"SovandriThreeArguments", &kSovandri, {"1", "2", "3"}},
    {"TalveskoBlankInsideAnArgument", &kTalvesko, {"1 2"}},
    {"PirellanEscapeInsideAnArgument", &kPirellan, {"1\x1b[2J"}},
    {"SovandriTabInsideAnArgument", &kSovandri, {"1\t2"}},
    {"TalveskoEmptyArgument", &kTalvesko, {""}},
    {"PirellanOnlyControlCharacters", &kPirellan, {"\x01\x7\x1f"}},
};

class Usage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(Usage, ShowsTheTitleAndTheUsageLineWithoutBell) {
  const UsageCase& usage = GetParam();
  ConverterRun run(*usage.program, usage.arguments);
  PtySession& session = run.Session();
  ASSERT_EQ(run.Status(), ExitStatus::ExitedWith(0));
  std::string line = UsageLine(*usage.program);
  EXPECT_EQ(session.RowText(1), TitleLine(*usage.program)) << session.ScreenDump();
  EXPECT_EQ(session.RowText(2), line) << session.ScreenDump();
  EXPECT_EQ(session.RowText(3), "");
  EXPECT_EQ(session.CursorPosition(), (Position{1, 3}));
  EXPECT_EQ(RowColours(session, 2, CellCount(line)), std::string(CellCount(line), kNormal));
  EXPECT_EQ(session.BellCount(), 0);
  EXPECT_EQ(session.RawOutput().find('\a'), std::string::npos);
  ExpectOnlyOwnSequences(session.RawOutput());
}

INSTANTIATE_TEST_SUITE_P(Arguments, Usage, ::testing::ValuesIn(kUsageCases), CaseName<UsageCase>);

// ---------------------------------------------------------------------------
// Error lines: a bad digit or an overflow, then the bell. Each case runs after
// a marker line, which must still be on the screen: no argument can reach
// the terminal as a control sequence.

struct ErrorCase {
  const char* name;
  const Program* program;
  std::string argument;
  std::string line;
};

void PrintTo(const ErrorCase& error, std::ostream* out) { *out << error.name; }

const std::vector<ErrorCase> kErrorCases = {
    {"PirellanLeftmostBadCharacter", &kPirellan, "1x2", BadDigitLine(kPirellan, "X")},
    {"PirellanDigitOfAHigherBase", &kPirellan, "102", BadDigitLine(kPirellan, "2")},
    {"SovandriMinus", &kSovandri, "-5", BadDigitLine(kSovandri, "-")},
    {"SovandriExponent", &kSovandri, "1e5", BadDigitLine(kSovandri, "E")},
    {"SovandriHexadecimalDigit", &kSovandri, "12a", BadDigitLine(kSovandri, "A")},
    {"TalveskoLetterBeyondF", &kTalvesko, "fg", BadDigitLine(kTalvesko, "G")},
    // Beyond the bound of 79 characters a bad digit is still found.
    {"SovandriBadDigitBeyondTheBound", &kSovandri, Repeat('0', 79) + "x",
     BadDigitLine(kSovandri, "X")},
    {"TalveskoAccentedLetterStaysAsIs", &kTalvesko, "1\u00e9", BadDigitLine(kTalvesko, "\u00e9")},
    // U+2190 is the glyph of code page 437 code 27, the code of ESC: a
    // character passed never has a code below 32, so it is the placeholder.
    {"TalveskoArrowBeforeClearScreen", &kTalvesko, "\u2190[2J", BadDigitLine(kTalvesko, "\u25A0")},
    // ESC splits the argument: what follows it is the argument.
    {"TalveskoEscapeClearScreen", &kTalvesko, "\x1b[2J", BadDigitLine(kTalvesko, "[")},
    {"SovandriEscapeTitleSequence", &kSovandri, "\x1b]0;x\a", BadDigitLine(kSovandri, "]")},
    // Invalid UTF-8, a C1 control and a character outside the code page
    // each show as one placeholder.
    {"PirellanInvalidUtf8", &kPirellan, "1" + kLoneCsiByte + "2J",
     BadDigitLine(kPirellan, kSquare)},
    {"PirellanC1ControlCharacter", &kPirellan, kCsiCharacter + "2J",
     BadDigitLine(kPirellan, kSquare)},
    {"SovandriOutsideTheCodePage", &kSovandri, "7\u4e2d", BadDigitLine(kSovandri, kSquare)},
    {"TalveskoOverflow", &kTalvesko, "80000000", kOverflowLine},
    {"TalveskoNineDigits", &kTalvesko, "100000000", kOverflowLine},
    {"PirellanThirtyTwoOnes", &kPirellan, Repeat('1', 32), kOverflowLine},
    {"PirellanOneThenThirtyOneZeros", &kPirellan, "1" + Repeat('0', 31), kOverflowLine},
    {"SovandriOverflow", &kSovandri, "2147483648", kOverflowLine},
};

class ErrorLine : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ErrorLine, ShowsTheLineThenRingsTheBell) {
  const ErrorCase& error = GetParam();
  PtySession session(kShell, FramedCommand(*error.program, {error.argument}));
  ASSERT_EQ(session.WaitForExit(), ExitStatus::ExitedWith(0));
  EXPECT_EQ(session.RowText(1), kMarker) << session.ScreenDump();
  EXPECT_EQ(session.RowText(2), TitleLine(*error.program)) << session.ScreenDump();
  EXPECT_EQ(session.RowText(3), error.line) << session.ScreenDump();
  EXPECT_EQ(session.RowText(4), "AFTER");
  EXPECT_EQ(RowColours(session, 3, CellCount(error.line)),
            std::string(CellCount(error.line), kNormal));
  EXPECT_EQ(session.BellCount(), 1);

  // The bell comes after the whole line and its line end, and the program
  // writes nothing after it.
  std::string text = WithoutEscapeSequences(session.RawOutput());
  std::size_t line = text.find(error.line);
  ASSERT_NE(line, std::string::npos) << Visible(text);
  std::size_t lineEnd = text.find('\n', line);
  ASSERT_NE(lineEnd, std::string::npos) << Visible(text);
  std::string lineBreak =
      text.substr(line + error.line.size(), lineEnd + 1 - line - error.line.size());
  EXPECT_TRUE(lineBreak == "\r\n" || lineBreak == "\r\r\n") << Visible(lineBreak);
  EXPECT_EQ(Visible(text.substr(lineEnd + 1)), Visible("\aAFTER"));
  ExpectOnlyOwnSequences(session.RawOutput());
}

INSTANTIATE_TEST_SUITE_P(Values, ErrorLine, ::testing::ValuesIn(kErrorCases), CaseName<ErrorCase>);

// ---------------------------------------------------------------------------
// The terminal after the program: colours reset, a visible cursor of the
// default shape, the settings it had.

struct ProgramRun {
  const char* name;
  const Program* program;
  std::vector<std::string> arguments;
};

void PrintTo(const ProgramRun& run, std::ostream* out) { *out << run.name; }

const std::vector<ProgramRun> kEndings = {
    {"TalveskoResult", &kTalvesko, {"ff"}},   {"PirellanResult", &kPirellan, {"101"}},
    {"SovandriResult", &kSovandri, {"255"}},  {"TalveskoUsage", &kTalvesko, {}},
    {"PirellanBadDigit", &kPirellan, {"12"}}, {"SovandriOverflow", &kSovandri, {"99999999999"}},
};

class Ending : public ::testing::TestWithParam<ProgramRun> {};

TEST_P(Ending, LeavesTheTerminalClean) {
  const ProgramRun& run = GetParam();
  PtySession session(kShell, FramedCommand(*run.program, run.arguments));
  ASSERT_EQ(session.WaitForExit(), ExitStatus::ExitedWith(0));

  // Every line end, the last one too, in the terminal's own colours, and
  // nothing after the last one but a bell after an error. A program that
  // never set a cursor shape or hid the cursor sends neither.
  const std::string& raw = session.RawOutput();
  const std::string text = raw.substr(0, raw.rfind("AFTER"));
  EXPECT_EQ(ColouredLineEnds(text), std::vector<std::size_t>{}) << Visible(text);
  const std::string after = text.substr(text.rfind('\n') + 1);
  EXPECT_TRUE(after == "" || after == "\a") << "after the last line end: " << Visible(after);
  for (const std::string& sequence : EscapeSequences(raw)) {
    EXPECT_TRUE(sequence.ends_with("m")) << "not a colour: " << Visible(sequence);
  }
  EXPECT_TRUE(session.CursorVisible());

  // Text written afterwards comes in the terminal's own colours.
  int afterRow = session.CursorPosition().row;
  ASSERT_EQ(session.RowText(afterRow), "AFTER") << session.ScreenDump();
  EXPECT_EQ(RowColours(session, afterRow, 5), std::string(5, kDefault));

  ASSERT_TRUE(session.SettingsAtExit().has_value());
  EXPECT_EQ(*session.SettingsAtExit(), session.SettingsAtStart());
}

INSTANTIATE_TEST_SUITE_P(Runs, Ending, ::testing::ValuesIn(kEndings), CaseName<ProgramRun>);

// The console is /dev/tty: standard output redirected captures nothing.
TEST(ConverterOutput, GoesToTheTerminalNotToStandardOutput) {
  PtySession session(kShell, {"-c", "captured=$(\"$@\"); printf 'CAPTURED[%s]' \"$captured\"", "sh",
                              kTalvesko.path, "ff"});
  ASSERT_EQ(session.WaitForExit(), ExitStatus::ExitedWith(0));
  EXPECT_EQ(session.RowText(1), TitleLine(kTalvesko)) << session.ScreenDump();
  EXPECT_EQ(session.RowText(2), "FF IN BASE 16 IS  255  IN BASE 10");
  EXPECT_EQ(session.RowText(3), "CAPTURED[]");
}

// ---------------------------------------------------------------------------
// No terminal: plain text on standard output.

struct PlainCase {
  const char* name;
  const Program* program;
  std::vector<std::string> arguments;
  std::string output;
};

void PrintTo(const PlainCase& plain, std::ostream* out) { *out << plain.name; }

std::string Lines(const Program& program, const std::string& line) {
  return TitleLine(program) + "\r\n" + line + "\r\n";
}

const std::vector<PlainCase> kPlainCases = {
    {"TalveskoResult", &kTalvesko, {"ff"}, Lines(kTalvesko, "FF IN BASE 16 IS  255  IN BASE 10")},
    {"PirellanResult",
     &kPirellan,
     {Repeat('1', 31)},
     Lines(kPirellan, Repeat('1', 31) + " IN BASE 2 IS  2 147 483 647  IN BASE 10")},
    {"SovandriResult",
     &kSovandri,
     {"65536"},
     Lines(kSovandri, "65536 IN BASE 10 IS  1 0000  IN BASE 16")},
    {"PirellanLong",
     &kPirellan,
     {Repeat('0', 79) + "1"},
     Lines(kPirellan, Repeat('0', 78) + "1 IN BASE 2 IS  1  IN BASE 10")},
    {"SovandriUsage", &kSovandri, {}, Lines(kSovandri, "Usage: SOVANDRI DecimalValue")},
    {"TalveskoUsageSplit",
     &kTalvesko,
     {"1 2"},
     Lines(kTalvesko, "Usage: TALVESKO HexadecimalValue")},
    {"SovandriBadDigit", &kSovandri, {"-5"}, Lines(kSovandri, BadDigitLine(kSovandri, "-")) + "\a"},
    {"TalveskoOverflow", &kTalvesko, {"80000000"}, Lines(kTalvesko, kOverflowLine) + "\a"},
    {"TalveskoArrowGlyph",
     &kTalvesko,
     {"\u2190[2J"},
     Lines(kTalvesko, BadDigitLine(kTalvesko, "\u25A0")) + "\a"},
    {"PirellanInvalidUtf8",
     &kPirellan,
     {"\xff"},
     Lines(kPirellan, BadDigitLine(kPirellan, kSquare)) + "\a"},
};

class PlainText : public ::testing::TestWithParam<PlainCase> {};

TEST_P(PlainText, WritesExactlyTheLinesToStandardOutput) {
  const PlainCase& plain = GetParam();
  ProcessResult result = RunWithoutTerminal(plain.program->path, plain.arguments);
  EXPECT_EQ(result.status, ExitStatus::ExitedWith(0));
  EXPECT_EQ(result.standardOutput, plain.output);
  EXPECT_EQ(result.standardError, "");
}

INSTANTIATE_TEST_SUITE_P(Runs, PlainText, ::testing::ValuesIn(kPlainCases), CaseName<PlainCase>);

}  // namespace
}  // namespace e2e
