// Every way out of the programs leaves the terminal as it was found: the
// termios settings, the colours, a visible cursor of the terminal's own
// shape, a whole-screen scroll region and a fresh row for what comes next.
// The ends include a break or an end signal while a write to the terminal
// blocks, and every signal whose default action ends the process. Beside
// the ends: a hang-up and the end of input end KORMANTA at once, Ctrl-Z and
// a resize redraw it, waiting for a key uses no processor, raw mode takes
// Ctrl-S as a key, and a program that ends right after asking the terminal
// takes its slow answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/support/pty_harness.h"
#include "tests/support/terminal_keys.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

const std::string kKormanta = KORMANTA_PATH;
const std::string kTalvesko = TALVESKO_PATH;
const std::string kPirellan = PIRELLAN_PATH;
const std::string kSovandri = SOVANDRI_PATH;
const std::string kEditorProbe = EDITOR_PROBE_PATH;

const std::vector<std::string> kExitSequences = {"\x1b[0m", "\x1b[?25h", "\x1b[0 q"};

const std::string kFromBasePrompt = "FROM BASE (RETURN=10)? ";
const std::string kToBasePrompt = "TO BASE   (RETURN=10)? ";
const std::string kValuePrompt = "VALUE                ? ";
const std::string kRecallPrompt = "VALUE (CrUp recalls) ? ";
const std::string kAgainPrompt = "AGAIN (n,Y)? ";
// The window under the banner, once it has scrolled, as DECSTBM sets it.
constexpr std::string_view kWindowRegion = "\x1b[6;24r";
constexpr int kWindowBottom = 24;
// Drawn by the banner's title only: it shows that the screen was drawn again.
const std::string kTitleStart = "KORMANTA, Ver 2.6";
const std::string kClosingRow =
    R"( DATE: (Sun|Mon|Tue|Wed|Thu|Fri|Sat) \d{1,2}-[A-Z][a-z]+-\d{4} \d\d:\d\d:\d\d)"
    R"(   ELAPSED: \d\d:\d\d:\d\d\.\d\d)";
const std::string kOverflowLine = "VALUE OVERFLOWS 2147483647 (DECIMAL)";

std::string_view Tail(std::string_view bytes, std::size_t count) {
  return bytes.substr(bytes.size() - std::min(count, bytes.size()));
}

// A pattern that matches the text alone.
std::string Literal(std::string_view text) {
  static const std::string kSpecial = R"(\^$.|?*+()[]{})";
  std::string pattern;
  for (char c : text) {
    if (kSpecial.find(c) != std::string::npos) pattern += '\\';
    pattern += c;
  }
  return pattern;
}

std::string Trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The last DECSTBM (ESC [ top ; bottom r) in a stream, if any.
std::optional<std::string> LastScrollRegion(std::string_view bytes) {
  std::optional<std::string> last;
  for (const std::string& sequence : EscapeSequences(bytes)) {
    if (sequence.size() >= 3 && sequence.compare(0, 2, "\x1b[") == 0 && sequence.back() == 'r' &&
        sequence.find_first_not_of("0123456789;", 2) == sequence.size() - 1) {
      last = sequence;
    }
  }
  return last;
}

// What the terminal must have been told by the bytes, once the program has
// stopped writing: colours reset, the cursor visible in the terminal's own
// shape (these last), and no scroll region left smaller than the screen.
void ExpectStreamRestores(std::string_view bytes, int rows) {
  // Screen mode erases the rows from the fresh one down, after the colours
  // are reset and the cursor placed: its end as the stream's seen from there.
  const std::size_t screenEnd = bytes.rfind(kScreenExitSequence);
  if (screenEnd != std::string_view::npos &&
      EscapeSequences(bytes.substr(screenEnd + kScreenExitSequence.size())).empty()) {
    const std::size_t reset = bytes.rfind("\x1b[0m", screenEnd);
    ASSERT_NE(reset, std::string_view::npos) << Visible(bytes);
    const std::string_view end =
        bytes.substr(reset, screenEnd + kScreenExitSequence.size() - reset);
    EXPECT_TRUE(std::regex_match(std::string(end), std::regex(R"(\x1b\[0m\x1b\[\d+;1H(\r\n)?)" +
                                                              Literal(kScreenExitSequence))))
        << "the stream ends " << Visible(end);
    ExpectStreamRestores(std::string(bytes.substr(0, reset)) + std::string(kExitSequence), rows);
    return;
  }
  const std::vector<std::string> sequences = EscapeSequences(bytes);
  ASSERT_GE(sequences.size(), kExitSequences.size()) << Visible(bytes);
  const std::vector<std::string> last(sequences.end() - kExitSequences.size(), sequences.end());
  EXPECT_EQ(last, kExitSequences) << "the stream ends " << Visible(Tail(bytes, 120));
  if (const auto region = LastScrollRegion(bytes)) {
    EXPECT_TRUE(*region == "\x1b[r" || *region == "\x1b[1;" + std::to_string(rows) + "r")
        << "the last scroll region set is " << Visible(*region);
  }
}

void ExpectDefaultColours(const PtySession& session, Position from, int count) {
  for (int column = from.column; column < from.column + count; ++column) {
    const Cell cell = session.CellAt(column, from.row);
    EXPECT_EQ(cell.foreground, kDefaultColour) << "column " << column << " row " << from.row;
    EXPECT_EQ(cell.background, kDefaultColour) << "column " << column << " row " << from.row;
    EXPECT_FALSE(cell.bold || cell.blink || cell.reverse) << "column " << column;
  }
}

// Lines as a shell would print them after the program: every row of the
// screen moves up, the banner's too.
void ExpectWholeScreenScrolls(PtySession& session) {
  std::string lines = "\r\n";
  for (int line = 1; line <= session.Rows(); ++line) {
    lines += "LINE " + std::to_string(line) + "\r\n";
  }
  session.ShowOnScreen(lines);
  for (int row = 1; row < session.Rows(); ++row) {
    ASSERT_EQ(session.RowText(row), "LINE " + std::to_string(row + 1))
        << "a scroll region is left over\n"
        << session.ScreenDump();
  }
}

// How the program ended: before InitScreen (stream mode) or after it.
enum class Mode { kStream, kScreen };

// What a stream-mode program sends on its way out: every line end in the
// terminal's own colours (so the last one too), colours reset at the end,
// and no cursor shape or cursor visibility, which it never changed.
void ExpectStreamEnd(std::string_view bytes) {
  EXPECT_EQ(ColouredLineEnds(bytes), std::vector<std::size_t>{}) << Visible(bytes);
  for (const std::string& sequence : EscapeSequences(bytes)) {
    EXPECT_TRUE(sequence.ends_with("m")) << "not a colour: " << Visible(sequence);
  }
  EXPECT_EQ(ColouredLineEnds(std::string(bytes) + "\n").size(), 0u)
      << "colours left set: " << Visible(Tail(bytes, 120));
}

// The terminal after a program that was the terminal's own process has
// ended, its output read to the end.
void ExpectCleanTerminal(PtySession& session, Mode mode = Mode::kScreen) {
  ASSERT_TRUE(session.SettingsAtExit().has_value());
  EXPECT_EQ(*session.SettingsAtExit(), session.SettingsAtStart());
  const std::string& raw = session.RawOutput();
  if (mode == Mode::kStream) {
    ExpectStreamEnd(raw);
  } else {
    EXPECT_TRUE(raw.ends_with(kScreenExitSequence))
        << "the stream ends " << Visible(Tail(raw, 120));
    ExpectStreamRestores(raw, session.Rows());
  }
  EXPECT_TRUE(session.CursorVisible());
  const Position cursor = session.CursorPosition();
  EXPECT_EQ(cursor.column, 1) << "not on a fresh row\n" << session.ScreenDump();
  EXPECT_EQ(session.RowText(cursor.row), "") << "not on a fresh row\n" << session.ScreenDump();
  session.ShowOnScreen("AFTER");
  ExpectDefaultColours(session, cursor, 5);
  ExpectWholeScreenScrolls(session);
}

template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

// ---------------------------------------------------------------------------
// KORMANTA, driven question by question.

// Keys to type, and what only the program's reaction to them can bring
// about: the row's whole text, with the cursor at a column of it.
struct Step {
  std::string keys;
  int row;
  std::string text;
  int column;
};

// Keys that are answered by a question standing alone on its row, with the
// cursor right after it.
Step Answer(std::string keys, const std::string& question, int row) {
  return {std::move(keys), row, Trimmed(question), static_cast<int>(question.size()) + 1};
}

enum class Question { kFromBase, kToBase, kValue, kAgain };

// From the start through whole passes with the default bases (so that the
// window fills and scrolls), then on to the question: 16, the default 10,
// then ff.
std::vector<Step> StepsTo(Question question, int passes = 0) {
  int row = 7;
  const auto down = [&row](int rows) { return row = std::min(row + rows, kWindowBottom); };
  std::vector<Step> steps = {Answer("", kFromBasePrompt, row)};
  for (int pass = 1; pass <= passes; ++pass) {
    steps.push_back(Answer("\r", kToBasePrompt, down(1)));
    steps.push_back(Answer("\r", pass == 1 ? kValuePrompt : kRecallPrompt, down(1)));
    steps.push_back(Answer(std::to_string(pass) + "\r", kAgainPrompt, down(2)));
    steps.push_back(Answer("\r", kFromBasePrompt, down(2)));
  }
  if (question >= Question::kToBase) steps.push_back(Answer("16\r", kToBasePrompt, down(1)));
  if (question >= Question::kValue) {
    steps.push_back(Answer("\r", passes == 0 ? kValuePrompt : kRecallPrompt, down(1)));
  }
  if (question >= Question::kAgain) steps.push_back(Answer("ff\r", kAgainPrompt, down(2)));
  return steps;
}

// Enough passes for the window to have scrolled: the last reaches row 24.
constexpr int kScrollingPasses = 3;

// The row that matches a pattern, or 0.
int RowMatching(const PtySession& session, const std::string& pattern) {
  for (int row = 1; row <= session.Rows(); ++row) {
    if (std::regex_match(session.RowText(row), std::regex(pattern))) return row;
  }
  return 0;
}

// KORMANTA in a terminal, or a shell that starts it there.
class Kormanta {
 public:
  Kormanta() : session(kKormanta, {}) {}
  Kormanta(const std::string& program, const std::vector<std::string>& arguments)
      : session(program, arguments) {}

  testing::AssertionResult Reach(const Step& step) {
    if (!step.keys.empty() && !session.SendKeys(step.keys)) {
      return testing::AssertionFailure() << "could not send " << testing::PrintToString(step.keys);
    }
    if (session.WaitUntil([&] { return ShowsStep(step); })) return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "after " << testing::PrintToString(step.keys) << " row " << step.row << " is not "
           << testing::PrintToString(step.text) << " with the cursor at column " << step.column
           << "; cursor " << session.CursorPosition() << "\n"
           << session.ScreenDump();
  }

  testing::AssertionResult ReachAll(const std::vector<Step>& steps) {
    for (const Step& step : steps) {
      if (auto reached = Reach(step); !reached) return reached;
    }
    return testing::AssertionSuccess();
  }

  // After output that began at offset, the screen drawn again from the
  // program's model, and the program back at the step's question. The
  // banner's title shows it: each of its characters on the screen was
  // written since offset, though it shows what it showed before.
  testing::AssertionResult AwaitRedraw(std::size_t offset, const Step& step) {
    const bool redrawn =
        session.WaitUntil([&] { return TitleWrittenSince(offset) && ShowsStep(step); });
    if (redrawn) return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "no redraw back to row " << step.row << " " << testing::PrintToString(step.text)
           << "; the bytes since: " << Visible(session.RawOutput().substr(offset)) << "\n"
           << session.ScreenDump();
  }

  PtySession session;

 private:
  // The title's characters, its blanks aside (a renderer may move over a
  // blank that an erasure made), written since offset.
  bool TitleWrittenSince(std::size_t offset) const {
    for (int row = 1; row <= session.Rows(); ++row) {
      const std::string text = session.RowText(row);
      const std::size_t start = text.find(kTitleStart);
      if (start == std::string::npos) continue;
      // One cell a character: the column is the characters before it, UTF-8
      // continuation bytes aside.
      int column =
          1 + static_cast<int>(std::count_if(text.begin(), text.begin() + start, [](char c) {
            return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
          }));
      for (const char c : kTitleStart) {
        if (c != ' ' && session.CellWrittenAt(column, row) <= offset) return false;
        ++column;
      }
      return true;
    }
    return false;
  }

  bool ShowsStep(const Step& step) const {
    return session.CursorPosition() == Position{step.column, step.row} &&
           session.RowText(step.row) == step.text;
  }
};

// ---------------------------------------------------------------------------
// Programs that end on their own, with no key: the one-shot converters, the
// help and the refusal of KORMANTA, the line editor's prompt-too-long end.

struct OwnEnd {
  const char* name;
  const std::string* program;
  std::vector<std::string> arguments;
  int row;
  std::string text;  // the row that tells which way out was taken
  Mode mode = Mode::kStream;
};

void PrintTo(const OwnEnd& end, std::ostream* out) { *out << end.name; }

const std::vector<OwnEnd> kOwnEnds = {
    {"KormantaHelp", &kKormanta, {"?"}, 2, "KORMANTA (Ver 2.6)"},
    {"KormantaRefusal", &kKormanta, {"x"}, 1, "One ? is the only acceptable parameter."},
    {"TalveskoResult", &kTalvesko, {"ff"}, 2, "FF IN BASE 16 IS  255  IN BASE 10"},
    {"TalveskoUsage", &kTalvesko, {}, 2, "Usage: TALVESKO HexadecimalValue"},
    {"TalveskoBadDigit", &kTalvesko, {"fg"}, 2, "ERROR IN VALUE: G NOT ACCEPTABLE IN BASE 16"},
    {"TalveskoOverflow", &kTalvesko, {"80000000"}, 2, kOverflowLine},
    {"PirellanResult", &kPirellan, {"1111"}, 2, "1111 IN BASE 2 IS  15  IN BASE 10"},
    {"PirellanUsage", &kPirellan, {}, 2, "Usage: PIRELLAN BinaryValue"},
    {"PirellanBadDigit", &kPirellan, {"102"}, 2, "ERROR IN VALUE: 2 NOT ACCEPTABLE IN BASE 2"},
    {"PirellanOverflow", &kPirellan, {std::string(32, '1')}, 2, kOverflowLine},
    {"SovandriResult", &kSovandri, {"65536"}, 2, "65536 IN BASE 10 IS  1 0000  IN BASE 16"},
    {"SovandriUsage", &kSovandri, {}, 2, "Usage: SOVANDRI DecimalValue"},
    {"SovandriBadDigit", &kSovandri, {"-5"}, 2, "ERROR IN VALUE: - NOT ACCEPTABLE IN BASE 10"},
    {"SovandriOverflow", &kSovandri, {"2147483648"}, 2, kOverflowLine},
    {"EditorPromptTooLong",
     &kEditorProbe,
     {std::string(79, 'p'), ""},
     6,
     "Out of range error during EDREADLN, Prompt too long",
     Mode::kScreen},
};

class ExitPathOwnEnd : public ::testing::TestWithParam<OwnEnd> {};

TEST_P(ExitPathOwnEnd, LeavesTheTerminalClean) {
  const OwnEnd& end = GetParam();
  PtySession session(*end.program, end.arguments);
  ASSERT_EQ(session.WaitForExit(), ExitStatus::ExitedWith(0));
  EXPECT_EQ(session.RowText(end.row), end.text) << session.ScreenDump();
  ExpectCleanTerminal(session, end.mode);
}

INSTANTIATE_TEST_SUITE_P(ExitPaths, ExitPathOwnEnd, ::testing::ValuesIn(kOwnEnds),
                         CaseName<OwnEnd>);

// ---------------------------------------------------------------------------
// KORMANTA ended at a question: by its own answer, a break or a signal.

struct KormantaEnd {
  const char* name;
  Question question;
  int passes;        // before the question
  std::string keys;  // typed at the question
  int signal;        // or sent there
  ExitStatus status;
  int row;
  std::string pattern;  // the row that tells which way out was taken
};

void PrintTo(const KormantaEnd& end, std::ostream* out) { *out << end.name; }

const ExitStatus kBreak = ExitStatus::ExitedWith(255);

const std::vector<KormantaEnd> kKormantaEnds = {
    {"NormalEnd", Question::kAgain, 0, "n\r", 0, ExitStatus::ExitedWith(0), 12, kClosingRow},
    {"CtrlCAtFromBase", Question::kFromBase, 0, keys::kCtrlC, 0, kBreak, 7,
     Literal(kFromBasePrompt + "^C")},
    {"CtrlCAtToBase", Question::kToBase, 0, keys::kCtrlC, 0, kBreak, 8,
     Literal(kToBasePrompt + "^C")},
    {"CtrlCAtValue", Question::kValue, 0, keys::kCtrlC, 0, kBreak, 9, Literal(kValuePrompt + "^C")},
    {"CtrlCAtAgain", Question::kAgain, 0, keys::kCtrlC, 0, kBreak, 11,
     Literal(kAgainPrompt + "^C")},
    {"SigintAtValue", Question::kValue, 0, "", SIGINT, kBreak, 9, Literal(kValuePrompt + "^C")},
    {"SigtermAtFromBase", Question::kFromBase, 0, "", SIGTERM, ExitStatus::KilledBy(SIGTERM), 7,
     Literal(Trimmed(kFromBasePrompt))},
    {"SigtermAtValue", Question::kValue, 0, "", SIGTERM, ExitStatus::KilledBy(SIGTERM), 9,
     Literal(Trimmed(kValuePrompt))},
    {"SighupAtFromBase", Question::kFromBase, 0, "", SIGHUP, ExitStatus::KilledBy(SIGHUP), 7,
     Literal(Trimmed(kFromBasePrompt))},
    {"SighupAtValue", Question::kValue, 0, "", SIGHUP, ExitStatus::KilledBy(SIGHUP), 9,
     Literal(Trimmed(kValuePrompt))},
    {"SighupAtAgain", Question::kAgain, 0, "", SIGHUP, ExitStatus::KilledBy(SIGHUP), 11,
     Literal(Trimmed(kAgainPrompt))},
    // With the window's scroll region in force; a line end on its bottom row
    // scrolls it.
    {"NormalEndAfterScrolling", Question::kAgain, kScrollingPasses, "n\r", 0,
     ExitStatus::ExitedWith(0), kWindowBottom, kClosingRow},
    {"CtrlCAtValueAfterScrolling", Question::kValue, kScrollingPasses, keys::kCtrlC, 0, kBreak,
     kWindowBottom - 1, Literal(kRecallPrompt + "^C")},
    {"SigtermAtValueAfterScrolling", Question::kValue, kScrollingPasses, "", SIGTERM,
     ExitStatus::KilledBy(SIGTERM), kWindowBottom, Literal(Trimmed(kRecallPrompt))},
    {"SighupAtFromBaseAfterScrolling", Question::kFromBase, kScrollingPasses, "", SIGHUP,
     ExitStatus::KilledBy(SIGHUP), kWindowBottom, Literal(Trimmed(kFromBasePrompt))},
};

class ExitPathKormanta : public ::testing::TestWithParam<KormantaEnd> {};

TEST_P(ExitPathKormanta, LeavesTheTerminalClean) {
  const KormantaEnd& end = GetParam();
  Kormanta kormanta;
  PtySession& session = kormanta.session;
  ASSERT_TRUE(kormanta.ReachAll(StepsTo(end.question, end.passes)));
  if (end.passes > 0) {
    ASSERT_NE(session.RawOutput().find(kWindowRegion), std::string::npos) << "not scrolled yet";
  }
  if (!end.keys.empty()) {
    ASSERT_TRUE(session.SendKeys(end.keys));
  }
  if (end.signal != 0) session.SendSignal(end.signal);
  ASSERT_EQ(session.WaitForExit(), end.status) << session.ScreenDump();
  EXPECT_TRUE(std::regex_match(session.RowText(end.row), std::regex(end.pattern)))
      << session.ScreenDump();
  ExpectCleanTerminal(session);
}

INSTANTIATE_TEST_SUITE_P(ExitPaths, ExitPathKormanta, ::testing::ValuesIn(kKormantaEnds),
                         CaseName<KormantaEnd>);

// ---------------------------------------------------------------------------
// The terminal goes away while KORMANTA waits: nothing can be put back, and
// the program ends at once, by its own exit or by the SIGHUP.

struct HangUpCase {
  const char* name;
  Question question;
};

void PrintTo(const HangUpCase& hangUp, std::ostream* out) { *out << hangUp.name; }

const std::vector<HangUpCase> kHangUps = {
    {"AtFromBase", Question::kFromBase},
    {"AtValue", Question::kValue},
    {"AtAgain", Question::kAgain},
};

class ExitPathHangUp : public ::testing::TestWithParam<HangUpCase> {};

TEST_P(ExitPathHangUp, EndsTheProgramWithinASecond) {
  Kormanta kormanta;
  ASSERT_TRUE(kormanta.ReachAll(StepsTo(GetParam().question)));
  const auto start = std::chrono::steady_clock::now();
  const ExitStatus status = kormanta.session.HangUp();
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(status == ExitStatus::ExitedWith(255) || status == ExitStatus::KilledBy(SIGHUP))
      << status;
  EXPECT_LT(elapsed, 1s) << std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()
                         << " ms";
}

INSTANTIATE_TEST_SUITE_P(ExitPaths, ExitPathHangUp, ::testing::ValuesIn(kHangUps),
                         CaseName<HangUpCase>);

// ---------------------------------------------------------------------------
// No terminal: keys come from standard input, and its end is a break.

struct NoTerminalCase {
  const char* name;
  std::optional<std::string> input;  // empty: /dev/null
};

void PrintTo(const NoTerminalCase& run, std::ostream* out) { *out << run.name; }

const std::vector<NoTerminalCase> kNoTerminalRuns = {
    {"FromDevNull", std::nullopt},
    {"FromAnEmptyPipe", ""},
    {"AfterTheFirstAnswer", "16\n"},
    {"AfterAWholePass", "16\n\nff\n"},
};

class ExitPathWithoutTerminal : public ::testing::TestWithParam<NoTerminalCase> {};

TEST_P(ExitPathWithoutTerminal, TheEndOfInputIsABreak) {
  const ProcessResult result = RunWithoutTerminal(kKormanta, {}, GetParam().input);
  EXPECT_EQ(result.status, ExitStatus::ExitedWith(255));
  EXPECT_NE(result.standardOutput.find(Trimmed(kFromBasePrompt)), std::string::npos)
      << Visible(result.standardOutput);
  EXPECT_EQ(result.standardOutput.find('\x1b'), std::string::npos)
      << "plain text only: " << Visible(result.standardOutput);
  EXPECT_EQ(result.standardError, "");
}

INSTANTIATE_TEST_SUITE_P(ExitPaths, ExitPathWithoutTerminal, ::testing::ValuesIn(kNoTerminalRuns),
                         CaseName<NoTerminalCase>);

// ---------------------------------------------------------------------------
// Ctrl-Z.

// A program that leads its own session, as in these tests, is an orphaned
// process group: the kernel discards the stop it raises on itself. The
// program still puts the terminal back, then finds itself running and takes
// the terminal again: raw mode, and the whole screen drawn again.
TEST(ExitPathSuspend, InAnOrphanedGroupTheProgramRedrawsAndGoesOn) {
  Kormanta kormanta;
  PtySession& session = kormanta.session;
  const std::vector<Step> steps = StepsTo(Question::kToBase);
  ASSERT_TRUE(kormanta.ReachAll(steps));
  const std::optional<TerminalSettings> raw = session.CurrentSettings();
  ASSERT_TRUE(raw.has_value());
  ASSERT_NE(*raw, session.SettingsAtStart()) << "raw mode while it waits";

  const std::size_t offset = session.RawOutput().size();
  ASSERT_TRUE(session.SendKeys(keys::kCtrlZ));
  ASSERT_TRUE(kormanta.AwaitRedraw(offset, steps.back()));
  const std::string since = session.RawOutput().substr(offset);
  const std::size_t restored = since.find(kScreenExitSequence);
  ASSERT_NE(restored, std::string::npos) << "not put back before the stop: " << Visible(since);
  ExpectStreamRestores(since.substr(0, restored + kScreenExitSequence.size()), session.Rows());
  EXPECT_EQ(session.CurrentSettings(), raw) << "raw mode again";

  ASSERT_TRUE(kormanta.Reach(Answer("\r", kValuePrompt, 9)));
  ASSERT_TRUE(kormanta.Reach(Answer("ff\r", kAgainPrompt, 11)));
  EXPECT_EQ(session.RowText(10), "FF IN BASE 16 IS  255  IN BASE 10");
  ASSERT_TRUE(session.SendKeys("n\r"));
  ASSERT_EQ(session.WaitForExit(), ExitStatus::ExitedWith(0));
  EXPECT_TRUE(std::regex_match(session.RowText(12), std::regex(kClosingRow)))
      << session.ScreenDump();
  ExpectCleanTerminal(session);
}

// Under a shell with job control (bash -m, not interactive, so that it
// leaves the terminal's settings alone) the stop is real: while the program
// is stopped the shell writes on a terminal as it was found; "fg" brings the
// program back to its question, in raw mode, and on to a normal end. The
// stop comes in the line editor (its own cursor shape) after the window has
// scrolled (its own scroll region): both must be undone while stopped.
TEST(ExitPathSuspend, UnderAJobControlShellTheTerminalIsPutBackWhileStopped) {
  const std::string script =
      "set -m; \"$1\"; printf 'STOPPED %s\\r\\n' \"$?\"; read -r line; fg >/dev/null; "
      "printf 'AFTER %s\\r\\n' \"$?\"";
  Kormanta kormanta("/bin/bash", {"--norc", "--noprofile", "-c", script, "bash", kKormanta});
  PtySession& session = kormanta.session;
  const std::vector<Step> steps = StepsTo(Question::kValue, kScrollingPasses);
  ASSERT_TRUE(kormanta.ReachAll(steps));
  ASSERT_NE(session.RawOutput().find(kWindowRegion), std::string::npos) << "not scrolled yet";
  ASSERT_TRUE(session.CursorShape().has_value()) << "the line editor sets its shape";
  const std::optional<TerminalSettings> raw = session.CurrentSettings();
  ASSERT_TRUE(raw.has_value());
  ASSERT_NE(*raw, session.SettingsAtStart()) << "raw mode while it waits";

  ASSERT_TRUE(session.SendKeys(keys::kCtrlZ));
  const std::string stopped = "STOPPED 148";  // 128 + SIGTSTP
  ASSERT_TRUE(session.WaitForText(stopped)) << session.ScreenDump();
  EXPECT_EQ(session.CurrentSettings(), session.SettingsAtStart()) << "while stopped";
  ExpectStreamRestores(session.RawOutput().substr(0, session.RawOutput().find(stopped)),
                       session.Rows());
  EXPECT_TRUE(session.CursorVisible());
  const int stoppedRow = RowMatching(session, Literal(stopped));
  ASSERT_NE(stoppedRow, 0) << session.ScreenDump();
  ExpectDefaultColours(session, {1, stoppedRow}, static_cast<int>(stopped.size()));

  const std::size_t offset = session.RawOutput().size();
  ASSERT_TRUE(session.SendKeys("\r"));  // to the shell's read, then fg
  ASSERT_TRUE(kormanta.AwaitRedraw(offset, steps.back()));
  EXPECT_EQ(session.CurrentSettings(), raw) << "raw mode again";
  ASSERT_TRUE(kormanta.Reach(Answer("ff\r", kAgainPrompt, kWindowBottom)));
  EXPECT_EQ(session.RowText(kWindowBottom - 1), "FF IN BASE 16 IS  255  IN BASE 10");
  ASSERT_TRUE(session.SendKeys("n\r"));
  ASSERT_EQ(session.WaitForExit(), ExitStatus::ExitedWith(0));
  EXPECT_NE(RowMatching(session, kClosingRow), 0) << session.ScreenDump();
  const std::string after = "AFTER 0";
  const int afterRow = RowMatching(session, Literal(after));
  ASSERT_NE(afterRow, 0) << session.ScreenDump();
  ExpectDefaultColours(session, {1, afterRow}, static_cast<int>(after.size()));
  const std::string& output = session.RawOutput();
  ExpectStreamRestores(output.substr(0, output.rfind(after)), session.Rows());
  ASSERT_TRUE(session.SettingsAtExit().has_value());
  EXPECT_EQ(*session.SettingsAtExit(), session.SettingsAtStart());
  ExpectWholeScreenScrolls(session);
}

// Every stop puts back the same: the second and the third Ctrl-Z, after a
// fg each, leave the terminal as the first did (the settings, keypad
// local, colours, the cursor's own shape, the whole screen to scroll).
TEST(ExitPathSuspend, EveryStopPutsBackTheSame) {
  const std::string script =
      "set -m; \"$1\"; printf 'STOPPED 1\\r\\n'; read -r line; fg >/dev/null; "
      "printf 'STOPPED 2\\r\\n'; read -r line; fg >/dev/null; "
      "printf 'STOPPED 3\\r\\n'; read -r line; fg >/dev/null";
  Kormanta kormanta("/bin/bash", {"--norc", "--noprofile", "-c", script, "bash", kKormanta});
  PtySession& session = kormanta.session;
  const std::vector<Step> steps = StepsTo(Question::kValue, kScrollingPasses);
  ASSERT_TRUE(kormanta.ReachAll(steps));
  std::size_t offset = session.RawOutput().size();
  for (int stop = 1; stop <= 3; ++stop) {
    SCOPED_TRACE(stop);
    ASSERT_TRUE(session.SendKeys(keys::kCtrlZ));
    const std::string stopped = "STOPPED " + std::to_string(stop);
    ASSERT_TRUE(session.WaitForText(stopped)) << session.ScreenDump();
    EXPECT_EQ(session.CurrentSettings(), session.SettingsAtStart()) << "while stopped";
    const std::string& output = session.RawOutput();
    const std::string_view upToStop = std::string_view(output).substr(0, output.rfind(stopped));
    EXPECT_NE(upToStop.substr(offset).find("\x1b[?1l\x1b>"), std::string::npos)
        << "keypad still transmits: " << Visible(upToStop.substr(offset));
    ExpectStreamRestores(upToStop, session.Rows());
    offset = output.size();
    ASSERT_TRUE(session.SendKeys("\r"));  // to the shell's read, then fg
    ASSERT_TRUE(kormanta.AwaitRedraw(offset, steps.back()));
    offset = session.RawOutput().size();
  }
}

// A fault signal after a stop and bg writes nothing: the terminal was put
// back at the stop, and the program is not in the foreground.
TEST(ExitPathSuspend, AFaultSignalAfterAStopAndBgWritesNothing) {
  NoCoreFiles();
  const std::string script =
      "set -m; \"$1\"; bg >/dev/null; printf 'JOB %s\\r\\n' \"$(jobs -p %1)\"; read -r line; wait "
      "%1; "
      "printf 'ENDED %s\\r\\n' $?; read -r line";
  Kormanta kormanta("/bin/bash", {"--norc", "--noprofile", "-c", script, "bash", kKormanta});
  PtySession& session = kormanta.session;
  ASSERT_TRUE(kormanta.ReachAll(StepsTo(Question::kValue, kScrollingPasses)));
  ASSERT_TRUE(session.SendKeys(keys::kCtrlZ));
  ASSERT_TRUE(session.WaitForText("JOB ")) << session.ScreenDump();
  const int row = RowMatching(session, "JOB [0-9]+");
  ASSERT_NE(row, 0) << session.ScreenDump();
  const pid_t job = std::stoi(session.RowText(row).substr(4));
  const std::size_t offset = session.RawOutput().size();
  // In the background it stops again at its next read; the fault signal
  // acts once the job is continued (still in the background).
  kill(job, SIGABRT);
  kill(job, SIGCONT);
  const std::string status = "/proc/" + std::to_string(job) + "/status";
  const auto ended = [&] {
    std::ifstream file(status);
    std::string line;
    while (std::getline(file, line)) {
      if (line.starts_with("State:")) return line.find('Z') != std::string::npos;
    }
    return true;  // reaped already
  };
  const auto deadline = std::chrono::steady_clock::now() + kDefaultTimeout;
  while (!ended() && std::chrono::steady_clock::now() < deadline) {
    session.WaitUntil([] { return false; }, std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(ended()) << "the job did not end";
  ASSERT_TRUE(session.SendKeys("\r"));  // the shell reports how it ended
  ASSERT_TRUE(session.WaitForText("ENDED 134")) << session.ScreenDump();  // 128 + SIGABRT
  const std::string since = session.RawOutput().substr(offset);
  EXPECT_EQ(since.find('\x1b'), std::string::npos) << Visible(since);
  EXPECT_EQ(session.CurrentSettings(), session.SettingsAtStart());
}

// ---------------------------------------------------------------------------
// A signal that the parent left ignored stays ignored: the program goes on
// at its question as if nothing came, and nothing of a way out is sent.
// SIGINT, the break key, is the exception. The fault signals are SIGILL and
// SIGABRT here, which the sanitizers leave to the program.
struct IgnoredCase {
  const char* name;
  int signal;
};

void PrintTo(const IgnoredCase& ignored, std::ostream* out) { *out << ignored.name; }

const IgnoredCase kIgnoredAtStart[] = {
    {"Hup", SIGHUP},   {"Term", SIGTERM}, {"Quit", SIGQUIT}, {"Tstp", SIGTSTP},
    {"Usr1", SIGUSR1}, {"Alrm", SIGALRM}, {"Ill", SIGILL},   {"RtMin", 0},
};

// A shell that ignores the signal (by its number) and then becomes KORMANTA.
Kormanta KormantaIgnoring(int signal) {
  return Kormanta("/bin/sh",
                  {"-c", "trap '' " + std::to_string(signal) + "; exec \"$0\"", kKormanta});
}

class ExitPathIgnoredAtStart : public ::testing::TestWithParam<IgnoredCase> {};

TEST_P(ExitPathIgnoredAtStart, StaysIgnored) {
  const int signal = GetParam().signal != 0 ? GetParam().signal : SIGRTMIN;
  Kormanta kormanta = KormantaIgnoring(signal);
  PtySession& session = kormanta.session;
  ASSERT_TRUE(kormanta.ReachAll(StepsTo(Question::kFromBase)));
  const std::size_t offset = session.RawOutput().size();
  session.SendSignal(signal);
  ASSERT_TRUE(kormanta.Reach(Answer("16\r", kToBasePrompt, 8)));
  const std::string since = session.RawOutput().substr(offset);
  EXPECT_EQ(since.find(kScreenExitSequence), std::string::npos) << Visible(since);
  ASSERT_TRUE(session.SendKeys(keys::kCtrlC));
  EXPECT_EQ(session.WaitForExit(), kBreak);
  ExpectCleanTerminal(session);
}

INSTANTIATE_TEST_SUITE_P(ExitPaths, ExitPathIgnoredAtStart, ::testing::ValuesIn(kIgnoredAtStart),
                         CaseName<IgnoredCase>);

TEST(ExitPathIgnoredAtStart, TheBreakKeyBreaksAnyway) {
  Kormanta kormanta = KormantaIgnoring(SIGINT);
  PtySession& session = kormanta.session;
  ASSERT_TRUE(kormanta.ReachAll(StepsTo(Question::kToBase)));
  ASSERT_TRUE(session.SendKeys(keys::kCtrlC));
  EXPECT_EQ(session.WaitForExit(), kBreak);
  ExpectCleanTerminal(session);
}

// ---------------------------------------------------------------------------
// A resize: the program draws its screen again, as much as fits.

TEST(ExitPathResize, ASmallerTerminalAndBackShowTheScreenRedrawn) {
  Kormanta kormanta;
  PtySession& session = kormanta.session;
  const std::vector<Step> steps = StepsTo(Question::kToBase);
  ASSERT_TRUE(kormanta.ReachAll(steps));
  // The banner and the window as the program drew them at full size.
  std::vector<std::vector<Cell>> drawn;
  for (int row = 1; row <= 8; ++row) {
    drawn.emplace_back();
    for (int column = 1; column <= 80; ++column) {
      drawn.back().push_back(session.CellAt(column, row));
    }
  }
  ASSERT_EQ(session.RowText(7), "FROM BASE (RETURN=10)? 16");

  struct Size {
    int columns, rows;
  };
  for (const Size size : {Size{60, 20}, Size{80, 25}}) {
    SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
    const std::size_t offset = session.RawOutput().size();
    session.Resize(size.columns, size.rows);
    ASSERT_TRUE(kormanta.AwaitRedraw(offset, steps.back()));
    for (int row = 1; row <= 8; ++row) {
      for (int column = 1; column <= size.columns; ++column) {
        const Cell expected = drawn[row - 1][column - 1];
        const Cell cell = session.CellAt(column, row);
        ASSERT_EQ(cell.text, expected.text) << "column " << column << " row " << row << "\n"
                                            << session.ScreenDump();
        if (cell.text != " ") {  // a blank's foreground does not show
          ASSERT_EQ(cell.foreground, expected.foreground) << "column " << column << " row " << row;
        }
        ASSERT_EQ(cell.background, expected.background) << "column " << column << " row " << row;
      }
    }
    for (int row = 9; row <= size.rows; ++row) {
      EXPECT_EQ(session.RowText(row), "") << "row " << row << "\n" << session.ScreenDump();
    }
  }
  ASSERT_TRUE(kormanta.Reach(Answer("\r", kValuePrompt, 9)));
  ASSERT_TRUE(kormanta.Reach(Answer("ff\r", kAgainPrompt, 11)));
  ASSERT_TRUE(session.SendKeys("n\r"));
  ASSERT_EQ(session.WaitForExit(), ExitStatus::ExitedWith(0));
  ExpectCleanTerminal(session);
}

// ---------------------------------------------------------------------------
// Waiting for a key: blocked in the kernel, no processor time, no output.
// The program is asleep in a wait, and stays so without waking once: a
// wait that a timeout ends wakes up each time (the kernel counts it),
// however little it computes, and a busy wait never sleeps. So a short
// look proves what a long idle would.

struct WaitCase {
  const char* name;
  Question question;
  std::vector<Step> more;  // after the question is reached
};

void PrintTo(const WaitCase& wait, std::ostream* out) { *out << wait.name; }

const std::vector<WaitCase> kWaits = {
    {"AtFromBase", Question::kFromBase, {}},
    {"AtValue", Question::kValue, {}},
    // A lone Esc is told from a key's sequence by a short timeout: once it
    // has passed, the wait must block again.
    {"AtValueAfterALoneEsc",
     Question::kValue,
     {{"1", 9, kValuePrompt + "1", 25}, {keys::kEsc, 9, Trimmed(kValuePrompt), 24}}},
    {"AtAgain", Question::kAgain, {}},
};

class ExitPathWaiting : public ::testing::TestWithParam<WaitCase> {};

constexpr auto kLook = 250ms;

TEST_P(ExitPathWaiting, UsesNoProcessorTime) {
  const WaitCase& wait = GetParam();
  Kormanta kormanta;
  PtySession& session = kormanta.session;
  ASSERT_TRUE(kormanta.ReachAll(StepsTo(wait.question)));
  ASSERT_TRUE(kormanta.ReachAll(wait.more));
  ASSERT_TRUE(session.WaitUntilAsleep()) << "never blocks: a busy wait";
  const std::optional<long long> switches = session.ContextSwitches();
  const std::optional<std::chrono::microseconds> before = session.ProcessorTime();
  ASSERT_TRUE(switches.has_value() && before.has_value());
  const std::size_t written = session.RawOutput().size();
  EXPECT_FALSE(session.WaitUntil([&] { return session.RawOutput().size() != written; }, kLook))
      << "output while waiting: " << Visible(session.RawOutput().substr(written));
  const std::optional<long long> switchesAfter = session.ContextSwitches();
  const std::optional<std::chrono::microseconds> after = session.ProcessorTime();
  ASSERT_TRUE(switchesAfter.has_value() && after.has_value());
  EXPECT_EQ(*switchesAfter, *switches) << "woke up " << *switchesAfter - *switches << " times in "
                                       << kLook.count() << " ms: a wait with a timeout";
  EXPECT_LE(*after - *before, ProcessorTimeStep())
      << (*after - *before).count() << " us in " << kLook.count() << " ms";
  ASSERT_TRUE(session.SendKeys(keys::kCtrlC));
  EXPECT_EQ(session.WaitForExit(), kBreak);
}

INSTANTIATE_TEST_SUITE_P(ExitPaths, ExitPathWaiting, ::testing::ValuesIn(kWaits),
                         CaseName<WaitCase>);

// ---------------------------------------------------------------------------
// A break or an end signal while a write to the terminal blocks, because
// its output is stopped or nobody reads it: acted on at once, the settings
// put back, and the process ends as it would otherwise.

using Stall = PtySession::Stall;
enum class Request { kCtrlC, kSigterm, kSighup };

struct BlockedProgram {
  const char* name;
  const std::string* program;
  std::vector<std::string> arguments;
  bool screenMode;  // in raw mode at its first question when it is stalled
};

const std::vector<BlockedProgram> kBlockedPrograms = {
    {"Talvesko", &kTalvesko, {"ff"}, false},
    {"KormantaHelp", &kKormanta, {"?"}, false},
    {"Kormanta", &kKormanta, {}, true},
};

void PrintTo(const BlockedProgram& program, std::ostream* out) { *out << program.name; }
void PrintTo(Request request, std::ostream* out) {
  static constexpr const char* kNames[] = {"Ctrl-C", "SIGTERM", "SIGHUP"};
  *out << kNames[static_cast<int>(request)];
}

using BlockedCase = std::tuple<BlockedProgram, Stall, Request>;

std::string BlockedCaseName(const ::testing::TestParamInfo<BlockedCase>& info) {
  const auto& [program, stall, request] = info.param;
  static constexpr const char* kStalls[] = {"OutputStopped", "NobodyReads"};
  static constexpr const char* kRequests[] = {"CtrlC", "Sigterm", "Sighup"};
  return std::string(program.name) + kStalls[static_cast<int>(stall)] +
         kRequests[static_cast<int>(request)];
}

class ExitPathBlockedWrite : public ::testing::TestWithParam<BlockedCase> {};

TEST_P(ExitPathBlockedWrite, EndsAtOnceWithTheSettingsPutBack) {
  const auto& [program, stall, request] = GetParam();
  // A program in stream mode writes as it starts: stalled from the start,
  // its first write blocks. In raw mode flow control is off, so that only
  // tcflow stops the output; the echo of a key then blocks.
  PtyOptions options;
  if (!program.screenMode) {
    options.outputStoppedAtStart = stall == Stall::kOutputStopped;
    options.readerStalledAtStart = stall == Stall::kNobodyReads;
  }
  PtySession session(*program.program, program.arguments, options);
  if (program.screenMode) {
    ASSERT_TRUE(session.WaitForFirstQuestion()) << session.ScreenDump();
    ASSERT_TRUE(session.BlockInWrite(stall)) << "never blocked";
  } else {
    ASSERT_TRUE(session.WaitUntilBlockedInWrite()) << "never blocked";
  }

  ExitStatus expected = kBreak;
  switch (request) {
    case Request::kCtrlC:
      ASSERT_TRUE(session.SendKeys(keys::kCtrlC));
      break;
    case Request::kSigterm:
      session.SendSignal(SIGTERM);
      expected = ExitStatus::KilledBy(SIGTERM);
      break;
    case Request::kSighup:
      session.SendSignal(SIGHUP);
      expected = ExitStatus::KilledBy(SIGHUP);
      break;
  }
  EXPECT_EQ(session.WaitForExit(2s), expected);
  ASSERT_TRUE(session.SettingsAtExit().has_value());
  EXPECT_EQ(*session.SettingsAtExit(), session.SettingsAtStart());
}

INSTANTIATE_TEST_SUITE_P(
    ExitPaths, ExitPathBlockedWrite,
    ::testing::Combine(::testing::ValuesIn(kBlockedPrograms),
                       ::testing::Values(Stall::kOutputStopped, Stall::kNobodyReads),
                       ::testing::Values(Request::kCtrlC, Request::kSigterm, Request::kSighup)),
    BlockedCaseName);

// ---------------------------------------------------------------------------
// Every other signal whose default action ends the process: the terminal
// put back as on every way out (the settings, the whole-screen scroll
// region, the cursor's own shape, a fresh row erased), then the process
// ends by that signal. The signals that come from a fault send bytes
// prepared beforehand: the same.

struct FatalCase {
  std::string name;
  int signal;
};

void PrintTo(const FatalCase& fatal, std::ostream* out) { *out << fatal.name; }

std::vector<FatalCase> FatalCases() {
  std::vector<FatalCase> cases;
  for (int signal :
       {SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE,
        SIGALRM, SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSYS}) {
    cases.push_back({sigabbrev_np(signal), signal});
  }
  cases.push_back({"RTMIN", SIGRTMIN});
  cases.push_back({"RTMIN1", SIGRTMIN + 1});
  cases.push_back({"RTMAX", SIGRTMAX});
  return cases;
}

class ExitPathFatalSignal : public ::testing::TestWithParam<FatalCase> {
 protected:
  // No core files from the signals that dump one.
  static void SetUpTestSuite() { NoCoreFiles(); }
};

TEST_P(ExitPathFatalSignal, LeavesTheTerminalCleanAndEndsByTheSignal) {
  const FatalCase& fatal = GetParam();
  Kormanta kormanta;
  PtySession& session = kormanta.session;
  ASSERT_TRUE(kormanta.ReachAll(StepsTo(Question::kValue, kScrollingPasses)));
  ASSERT_NE(session.RawOutput().find(kWindowRegion), std::string::npos) << "not scrolled yet";
  ASSERT_TRUE(session.CursorShape().has_value()) << "the line editor sets its shape";
  session.SendSignal(fatal.signal);
  ASSERT_EQ(session.WaitForExit(), ExitStatus::KilledBy(fatal.signal)) << session.ScreenDump();
  EXPECT_EQ(LastScrollRegion(session.RawOutput()), "\x1b[r");
  ExpectCleanTerminal(session);
}

INSTANTIATE_TEST_SUITE_P(ExitPaths, ExitPathFatalSignal, ::testing::ValuesIn(FatalCases()),
                         CaseName<FatalCase>);

// ---------------------------------------------------------------------------
// Raw mode takes flow control off: Ctrl-S reaches ReadLine, which erases
// with it, instead of stopping the terminal's output.

TEST(ExitPathRawMode, CtrlSReachesTheLineEditor) {
  Kormanta kormanta;
  ASSERT_TRUE(kormanta.ReachAll(StepsTo(Question::kFromBase)));
  ASSERT_TRUE(kormanta.Reach({"12", 7, kFromBasePrompt + "12", 26}));
  ASSERT_TRUE(kormanta.Reach({"\x13", 7, kFromBasePrompt + "1", 25}));
  ASSERT_TRUE(kormanta.Reach({"6", 7, kFromBasePrompt + "16", 26}));
}

// ---------------------------------------------------------------------------
// A program that ends right after asking the terminal waits for the
// answers, so that an answer slow to come does not reach the shell after
// it as typed text.

TEST(ExitPathAnswers, AProgramEndingRightAfterAskingTakesTheSlowAnswers) {
  PtySession shell(kInteractiveShell, kInteractiveShellArguments,
                   InteractiveShellOptions(PtyOptions{.environment = {{"K", kKormanta}},
                                                      .answers = QueryAnswers::kAsXterm,
                                                      .answerDelay = 200ms}));
  ASSERT_TRUE(shell.WaitForText("$ ")) << shell.ScreenDump();
  ASSERT_TRUE(shell.SendKeys("\"$K\"\r"));
  ASSERT_TRUE(shell.WaitForText(Trimmed(kFromBasePrompt))) << shell.ScreenDump();
  ASSERT_TRUE(shell.HoldsAnswers()) << "the cursor style is asked with the first screen";
  ASSERT_TRUE(shell.SendKeys(keys::kCtrlC));
  ASSERT_TRUE(shell.WaitUntil([&] { return shell.RowText(8) == "$"; })) << shell.ScreenDump();
  ASSERT_TRUE(shell.WaitUntil([&] { return !shell.HoldsAnswers(); }));
  ASSERT_TRUE(shell.SendKeys("echo DO\"\"NE\r"));
  ASSERT_TRUE(shell.WaitUntil([&] { return RowMatching(shell, "DONE") != 0; }))
      << shell.ScreenDump();
  EXPECT_EQ(shell.RowText(RowMatching(shell, "DONE") - 1), "$ echo DO\"\"NE") << shell.ScreenDump();
}

}  // namespace
}  // namespace e2e
