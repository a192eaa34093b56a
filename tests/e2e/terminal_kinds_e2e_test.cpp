// What the programs send to different kinds of terminal: the question for
// the user's cursor style only where the entry says the terminal takes
// cursor shapes, the style it answers given back (on the way out of a crash
// and of a break), keypad transmit and st's editing keys, plain lines on a
// dumb terminal, no colours in stream mode where the name does not promise
// them, and one-shot runs at the bottom of the screen that leave the rows
// they scroll in (by line ends and by wraps) in the terminal's own colours.
#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/pty_harness.h"
#include "tests/support/terminal_keys.h"

namespace e2e {
namespace {

const std::string kKormanta = KORMANTA_PATH;
const std::string kTalvesko = TALVESKO_PATH;
constexpr const char* kShell = "/bin/sh";

constexpr std::string_view kCursorStyleQuestions = "\x1bP$q q\x1b\\\x1b[c";

// The DECSCUSR sequences (ESC [ n SP q) in a stream, in order.
std::vector<std::string> CursorShapes(std::string_view bytes) {
  std::vector<std::string> shapes;
  for (const std::string& sequence : EscapeSequences(bytes)) {
    if (sequence.size() >= 4 && sequence[1] == '[' && sequence.ends_with(" q")) {
      shapes.push_back(sequence);
    }
  }
  return shapes;
}

std::size_t Count(std::string_view bytes, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t at = bytes.find(part); at != std::string_view::npos;
       at = bytes.find(part, at + part.size())) {
    ++count;
  }
  return count;
}

struct KindCase {
  const char* name;
  const char* terminalType;
  QueryAnswers answers;
  std::optional<std::string> userShape;  // shown before the program starts
  bool asked;                            // the cursor style is asked for
  std::optional<std::string> restore;    // the last DECSCUSR; empty: none at all
};

void PrintTo(const KindCase& kind, std::ostream* out) { *out << kind.name; }

const std::vector<KindCase> kKinds = {
    {"XtermWithAnUnderline", "xterm-256color", QueryAnswers::kAsXterm, "\x1b[4 q", true,
     "\x1b[4 q"},
    {"XtermWithABlinkingBar", "xterm", QueryAnswers::kAsXterm, "\x1b[5 q", true, "\x1b[5 q"},
    {"SilentOnTheStyle", "xterm-256color", QueryAnswers::kWithoutCursorStyle, std::nullopt, true,
     "\x1b[0 q"},
    {"SilentOnEverything", "xterm-256color", QueryAnswers::kNone, std::nullopt, true, "\x1b[0 q"},
    // No Ss in their entries (none at all for xterm-kitty here), but they
    // take cursor shapes.
    {"Kitty", "xterm-kitty", QueryAnswers::kAsXterm, "\x1b[4 q", true, "\x1b[4 q"},
    {"RxvtUnicode", "rxvt-unicode-256color", QueryAnswers::kWithoutCursorStyle, std::nullopt, true,
     "\x1b[0 q"},
    {"Mlterm", "mlterm", QueryAnswers::kAsXterm, "\x1b[3 q", true, "\x1b[3 q"},
    // No Ss in their entries: never asked, never sent a shape.
    {"OldRxvt", "rxvt", QueryAnswers::kAsXterm, std::nullopt, false, std::nullopt},
    {"LinuxConsole", "linux", QueryAnswers::kAsXterm, std::nullopt, false, std::nullopt},
    {"GnuScreen", "screen", QueryAnswers::kAsXterm, std::nullopt, false, std::nullopt},
};

class TerminalKinds : public ::testing::TestWithParam<KindCase> {};

// KORMANTA at its first question, then its way out: a crash (SIGABRT), whose
// restore the fatal-signal handler sends, and a break (Ctrl-C), which leaves
// through the renderer's Leave. Both end with the shape chosen.
TEST_P(TerminalKinds, AskForTheCursorStyleOnlyWhereItCanBeParsed) {
  const KindCase& kind = GetParam();
  struct WayOut {
    const char* name;
    bool crash;
  };
  for (const WayOut way : {WayOut{"crash", true}, WayOut{"break", false}}) {
    SCOPED_TRACE(way.name);
    PtyOptions options;
    options.terminalType = kind.terminalType;
    options.answers = kind.answers;
    PtySession session(kShell, {"-c", "ulimit -c 0; exec \"$0\"", kKormanta}, options);
    if (kind.userShape) session.ShowOnScreen(*kind.userShape);
    ASSERT_TRUE(session.WaitForFirstQuestion()) << session.ScreenDump();
    // The answers went to the program before this key: once it shows, they
    // have been read.
    ASSERT_TRUE(session.SendKeys("1"));
    ASSERT_TRUE(session.WaitForText("FROM BASE (RETURN=10)? 1")) << session.ScreenDump();
    if (way.crash) {
      session.SendSignal(SIGABRT);
      ASSERT_EQ(session.WaitForExit(), ExitStatus::KilledBy(SIGABRT));
    } else {
      ASSERT_TRUE(session.SendKeys(keys::kCtrlC));
      ASSERT_EQ(session.WaitForExit(), ExitStatus::ExitedWith(255));
    }
    const std::string& raw = session.RawOutput();
    EXPECT_EQ(Count(raw, kCursorStyleQuestions), kind.asked ? 1u : 0u) << Visible(raw);
    EXPECT_EQ(Count(raw, "\x1bP"), kind.asked ? 1u : 0u) << Visible(raw);
    const std::vector<std::string> shapes = CursorShapes(raw);
    if (kind.restore) {
      ASSERT_FALSE(shapes.empty()) << Visible(raw);
      EXPECT_EQ(Visible(shapes.back()), Visible(*kind.restore));
    } else {
      EXPECT_TRUE(shapes.empty()) << Visible(shapes.front());
    }
    ASSERT_TRUE(session.SettingsAtExit().has_value());
    EXPECT_EQ(*session.SettingsAtExit(), session.SettingsAtStart());
  }
}

INSTANTIATE_TEST_SUITE_P(TerminalKinds, TerminalKinds, ::testing::ValuesIn(kKinds),
                         [](const auto& test) { return std::string(test.param.name); });

// A program that ends at once after asking leaves no answer behind for the
// shell to read as typed text.
TEST(CursorStyleAnswers, AreNotLeftForTheShell) {
  PtyOptions options;
  options.answers = QueryAnswers::kAsXterm;
  PtySession session(
      "/bin/bash", {"-c", "\"$0\"; IFS= read -r -t 1 line; printf 'LEFT[%s]' \"$line\"", kKormanta},
      options);
  ASSERT_TRUE(session.WaitForText("FROM BASE (RETURN=10)?")) << session.ScreenDump();
  ASSERT_TRUE(session.SendKeys(keys::kCtrlC));
  ASSERT_TRUE(session.WaitForText("LEFT[")) << session.ScreenDump();
  EXPECT_TRUE(session.WaitForText("LEFT[]")) << session.ScreenDump();
  // Answers travel to the program only: on the screen one was echoed.
  EXPECT_EQ(session.RawOutput().find("$r"), std::string::npos) << Visible(session.RawOutput());
}

// Answers that a slow link splits, and one far too long, sent while KORMANTA
// waits for them (the harness itself answers nothing): none of their bytes
// is typed into the question, and only a sound style is given back.
TEST(CursorStyleAnswers, SplitOrOverlongAreNeverTyped) {
  using namespace std::chrono_literals;
  const struct {
    const char* name;
    std::vector<std::string> pieces;  // 120 ms apart
    std::string restore;
  } cases[] = {
      {"split after the style", {"\x1bP1$r2 q\x1b\\\x1b", "[?64;1c"}, "\x1b[2 q"},
      {"split after the first ESC", {"\x1b", "P1$r2 q\x1b\\\x1b[?64;1c"}, "\x1b[2 q"},
      {"over-long", {"\x1bP1$r" + std::string(100, '9') + " q\x1b\\\x1b[?1c"}, "\x1b[0 q"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PtyOptions options;
    options.answers = QueryAnswers::kNone;
    PtySession session(kKormanta, {}, options);
    ASSERT_TRUE(session.WaitForText("FROM BASE (RETURN=10)?")) << session.ScreenDump();
    for (const std::string& piece : c.pieces) {
      ASSERT_TRUE(session.SendKeys(piece));
      session.WaitUntil([] { return false; }, 120ms);
    }
    ASSERT_TRUE(session.SendKeys("7"));
    ASSERT_TRUE(session.WaitForText("FROM BASE (RETURN=10)? 7")) << session.ScreenDump();
    EXPECT_EQ(session.RowText(7), "FROM BASE (RETURN=10)? 7");
    ASSERT_TRUE(session.SendKeys(keys::kCtrlC));
    ASSERT_EQ(session.WaitForExit(), ExitStatus::ExitedWith(255));
    const std::vector<std::string> shapes = CursorShapes(session.RawOutput());
    ASSERT_FALSE(shapes.empty());
    EXPECT_EQ(Visible(shapes.back()), Visible(c.restore));
  }
}

// st sends its editing keys as its entry names them only in keypad transmit
// mode: KORMANTA turns it on at the start and off on the way out, and takes
// Ins and Del as st then sends them.
TEST(KeypadTransmit, StSendsItsEditingKeys) {
  constexpr std::string_view kTransmit = "\x1b[?1h\x1b=";  // st-256color's smkx
  constexpr std::string_view kLocal = "\x1b[?1l\x1b>";     // and its rmkx
  PtyOptions options;
  options.terminalType = "st-256color";
  PtySession session(kKormanta, {}, options);
  ASSERT_TRUE(session.WaitForText("FROM BASE (RETURN=10)?")) << session.ScreenDump();
  ASSERT_TRUE(session.SendKeys("16\r\r"));
  ASSERT_TRUE(session.WaitForText("VALUE                ?")) << session.ScreenDump();
  // abc, Left, Del, Left, Ins, 9: the 9 overwrites the b.
  ASSERT_TRUE(
      session.SendKeys("abc" + keys::kLeftSs3 + keys::kDel + keys::kLeftSs3 + keys::kIns + "9"));
  EXPECT_TRUE(session.WaitForText("VALUE                ? a9")) << session.ScreenDump();
  EXPECT_EQ(session.BellCount(), 0);
  ASSERT_TRUE(session.SendKeys(keys::kCtrlC));
  ASSERT_EQ(session.WaitForExit(), ExitStatus::ExitedWith(255));
  const std::string& raw = session.RawOutput();
  EXPECT_EQ(Count(raw, kTransmit), 1u) << Visible(raw);
  EXPECT_EQ(Count(raw, kLocal), 1u) << Visible(raw);
  EXPECT_LT(raw.find(kTransmit), raw.find("FROM BASE")) << Visible(raw);
  EXPECT_GT(raw.find(kLocal), raw.find("a9")) << Visible(raw);
  ASSERT_TRUE(session.SettingsAtExit().has_value());
  EXPECT_EQ(*session.SettingsAtExit(), session.SettingsAtStart());
}

PtyOptions DumbOptions() {
  PtyOptions options;
  options.terminalType = "dumb";
  return options;
}

// KORMANTA on a terminal that cannot place the cursor, its banner shown.
class DumbTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(session.WaitForText(DoubleRule(10))) << session.ScreenDump();
  }

  PtySession session{kKormanta, {}, DumbOptions()};
};

// The screen as plain lines, with the keys read from the terminal raw, and
// not one escape byte.
TEST_F(DumbTerminal, GetsPlainLinesAndNoEscapeByte) {
  ASSERT_TRUE(session.SendKeys("16\r"));
  ASSERT_TRUE(session.WaitForText("FROM BASE (RETURN=10)? 16")) << session.ScreenDump();
  ASSERT_TRUE(session.SendKeys(keys::kCtrlC));
  ASSERT_EQ(session.WaitForExit(), ExitStatus::ExitedWith(255));
  const std::string& raw = session.RawOutput();
  EXPECT_EQ(raw.find('\x1b'), std::string::npos) << Visible(raw);
  EXPECT_NE(raw.find("Ctrl-C ends the program.\r\n" + DoubleRule() + "\r\n"), std::string::npos)
      << Visible(raw);
  EXPECT_NE(raw.find("\r\nFROM BASE (RETURN=10)? 16\r\n"), std::string::npos) << Visible(raw);
  ASSERT_TRUE(session.SettingsAtExit().has_value());
  EXPECT_EQ(*session.SettingsAtExit(), session.SettingsAtStart());
}

// The closing report ends its line on a dumb terminal too, so that the
// shell's prompt starts on a line of its own.
TEST_F(DumbTerminal, EndsWithTheClosingReportOnALineOfItsOwn) {
  ASSERT_TRUE(session.SendKeys("16\r\rff\rn\r"));
  ASSERT_EQ(session.WaitForExit(), ExitStatus::ExitedWith(0));
  const std::string& raw = session.RawOutput();
  const std::size_t report = raw.rfind("\r\n DATE: ");
  ASSERT_NE(report, std::string::npos) << Visible(raw);
  EXPECT_TRUE(raw.ends_with("\r\n")) << Visible(raw);
  EXPECT_EQ(raw.find("\r\n", report + 2), raw.size() - 2) << Visible(raw);
}

// Stream mode on terminals that cannot take colours (a dumb terminal, a
// VT52, an ADM-3A, an HP, a name no one knows), told by the name alone (the
// one-shot converters read no terminfo entry): the text without colours.
TEST(ColourlessTerminalStreamMode, SendsNoColours) {
  for (const char* terminal : {"dumb", "vt52", "adm3a", "hp", "nosuchterminal"}) {
    PtyOptions options;
    options.terminalType = terminal;
    for (const auto& [program, argument] :
         {std::pair{&kTalvesko, "ff"}, std::pair{&kTalvesko, "fg"}, std::pair{&kKormanta, "?"}}) {
      PtySession session(*program, {argument}, options);
      ASSERT_EQ(session.WaitForExit(), ExitStatus::ExitedWith(0)) << terminal << " " << argument;
      EXPECT_NE(session.RawOutput().find("\r\n"), std::string::npos) << terminal << " " << argument;
      EXPECT_EQ(session.RawOutput().find('\x1b'), std::string::npos)
          << terminal << " " << argument << ": " << Visible(session.RawOutput());
    }
  }
}

// NO_COLOR set and not empty asks for text without colours: stream mode
// (the converters, KORMANTA's help and refusal) sends none, on a terminal
// that takes them; KORMANTA's screen keeps its colours, which are its layout.
TEST(NoColour, StreamModeSendsNoColoursTheScreenKeepsThem) {
  for (const char* value : {"1", "0", ""}) {
    PtyOptions options;
    options.environment = {{"NO_COLOR", value}};
    const bool plain = *value != '\0';
    for (const auto& [program, argument] :
         {std::pair{&kTalvesko, "ff"}, std::pair{&kTalvesko, "fg"}, std::pair{&kKormanta, "?"},
          std::pair{&kKormanta, "a"}}) {
      SCOPED_TRACE(testing::Message() << "NO_COLOR=\"" << value << "\" " << argument);
      PtySession session(*program, {argument}, options);
      ASSERT_EQ(session.WaitForExit(), ExitStatus::ExitedWith(0));
      const std::string& raw = session.RawOutput();
      EXPECT_NE(raw.find("\r\n"), std::string::npos);
      EXPECT_EQ(raw.find('\x1b') == std::string::npos, plain) << Visible(raw);
    }
  }
  PtyOptions options;
  options.environment = {{"NO_COLOR", "1"}};
  PtySession session(kKormanta, {}, options);
  ASSERT_TRUE(session.WaitForText("FROM BASE (RETURN=10)? ")) << session.ScreenDump();
  EXPECT_EQ(session.CellAt(1, 1).foreground, 14);
  EXPECT_EQ(session.CellAt(1, 1).background, 0);
  ASSERT_TRUE(session.SendKeys(keys::kCtrlC));
  EXPECT_EQ(session.WaitForExit(), ExitStatus::ExitedWith(255));
}

// The one-shot converters, KORMANTA's help among them, at the bottom of the
// screen: the rows their line ends scroll in keep the terminal's own
// colours, right of the text as well as on the fresh row.
struct BottomCase {
  const char* name;
  const std::string* program;
  std::string argument;
};

void PrintTo(const BottomCase& bottom, std::ostream* out) { *out << bottom.name; }

const std::vector<BottomCase> kBottoms = {
    {"TalveskoResult", &kTalvesko, "ff"},
    {"TalveskoError", &kTalvesko, "fg"},
    {"KormantaHelp", &kKormanta, "?"},
};

class AtTheBottom : public ::testing::TestWithParam<BottomCase> {};

TEST_P(AtTheBottom, TheScrolledInRowsKeepTheTerminalsColours) {
  const BottomCase& bottom = GetParam();
  PtySession session(kShell,
                     {"-c", "i=0; while [ $i -lt 30 ]; do echo; i=$((i+1)); done; \"$0\" \"$1\"",
                      *bottom.program, bottom.argument});
  ASSERT_EQ(session.WaitForExit(), ExitStatus::ExitedWith(0));
  ASSERT_EQ(session.CursorPosition(), (Position{1, session.Rows()})) << session.ScreenDump();
  ASSERT_NE(session.RowText(session.Rows() - 1), "") << session.ScreenDump();
  for (int row = session.Rows() - 2; row <= session.Rows(); ++row) {
    const int text = static_cast<int>(session.RowText(row).size());
    for (int column = 1; column <= session.Columns(); ++column) {
      if (column <= text) continue;  // written by the program in its colours
      ASSERT_EQ(session.CellAt(column, row).background, kDefaultColour)
          << "column " << column << " row " << row << "\n"
          << session.ScreenDump();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(TerminalKinds, AtTheBottom, ::testing::ValuesIn(kBottoms),
                         [](const auto& test) { return std::string(test.param.name); });

// Lines longer than the terminal is wide, at the bottom of a terminal with a
// light theme that erases with the current background: the wraps scroll in
// rows in the theme's colours, the program's text alone in its own.
struct WrapCase {
  const char* name;
  const std::string* program;
  std::string argument;
  int columns;
};

void PrintTo(const WrapCase& wrap, std::ostream* out) { *out << wrap.name; }

const std::vector<WrapCase> kWraps = {
    {"TalveskoLongValue", &kTalvesko, std::string(77, '0') + "ff", 80},
    {"TalveskoNarrow", &kTalvesko, "ff", 30},
    {"TalveskoErrorNarrow", &kTalvesko, "fg", 20},
};

class WrappedAtTheBottom : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrappedAtTheBottom, ScrollsInNoColouredRow) {
  const WrapCase& wrap = GetParam();
  PtyOptions options;
  options.columns = wrap.columns;
  options.themeColours = true;
  PtySession session(kShell,
                     {"-c", "i=0; while [ $i -lt 30 ]; do echo; i=$((i+1)); done; \"$0\" \"$1\"",
                      *wrap.program, wrap.argument},
                     options);
  ASSERT_EQ(session.WaitForExit(), ExitStatus::ExitedWith(0));
  ASSERT_EQ(session.CursorPosition(), (Position{1, session.Rows()})) << session.ScreenDump();
  for (int row = 1; row <= session.Rows(); ++row) {
    // A row the text wraps from may end in a blank of the program's own
    // (the one before "IN BASE" stands at the margin).
    const int text = static_cast<int>(session.RowText(row).size());
    if (text >= session.Columns() - 1) continue;
    for (int column = text + 1; column <= session.Columns(); ++column) {
      ASSERT_EQ(session.BackgroundShown(column, row), kThemeBackground)
          << "column " << column << " row " << row << "\n"
          << session.ScreenDump();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(TerminalKinds, WrappedAtTheBottom, ::testing::ValuesIn(kWraps),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace e2e
