// Tests of the terminal's output in its three forms (stream text, plain
// lines, the rendered screen): every way out leaves the terminal with the
// same bytes that a fatal signal sends, a form that has shown nothing sends
// nothing, and a change of size draws the whole screen again.
#include "console/posix/terminal_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/core/screen_model.h"
#include "console/core/terminfo.h"

namespace console {
namespace {

enum class Form { kStream, kPlain, kScreen };

struct WayOutCase {
  const char* name;
  Form form;
  bool endsLine;        // the text shown ends with a line end
  std::string leaving;  // what a signal's way out sends
};

void PrintTo(const WayOutCase& c, std::ostream* out) { *out << c.name; }

TerminalDescription Screen(bool screenMode) {
  TerminalDescription description;
  description.screenMode = screenMode;
  description.capabilities = {.backgroundColourErase = true, .cursorShapes = true};
  return description;
}

// Shows "Q?" (and a line end when asked) in the form, as far as it shows
// text, and appends what went out to sent.
void ShowQuestion(TerminalOutput& output, ScreenModel& model, const WayOutCase& c,
                  std::string& sent) {
  const Attribute yellow{14, 1, false};
  if (c.form == Form::kStream) {
    output.Stream(sent, c.endsLine ? "Q?\r\n" : "Q?", yellow);
    return;
  }
  output.StartScreen(model, Screen(c.form == Form::kScreen), "\x1b[0 q");
  model.SetForeground(yellow.foreground);
  model.Write(c.endsLine ? "Q?\r\n" : "Q?");
  output.Draw(sent);
}

class TerminalOutputWayOut : public ::testing::TestWithParam<WayOutCase> {};

TEST_P(TerminalOutputWayOut, AFatalSignalSendsWhatTheWayOutSends) {
  const WayOutCase& c = GetParam();
  ScreenModel model;
  TerminalOutput output(true);
  output.SetSize({80, 25});
  std::string sent;
  ShowQuestion(output, model, c, sent);
  ASSERT_FALSE(sent.empty());
  const bool atLineStart = sent.back() == '\n';
  const std::string fatal = output.LeavingBytes(atLineStart);
  std::string leaving;
  output.Leave(leaving, WayOut::kEndSignal, true);
  EXPECT_EQ(fatal, c.leaving);
  // Stream mode's text is the program's own: only the fatal signal, which
  // ends it where it stands, adds the line end for the shell's prompt.
  EXPECT_EQ(leaving + (c.form == Form::kStream && !atLineStart ? "\r\n" : ""), fatal);
}

const std::string kScreenLeaving = "\x1b[0m\x1b[2;1H\x1b[J\x1b[?25h\x1b[0 q";

INSTANTIATE_TEST_SUITE_P(
    Forms, TerminalOutputWayOut,
    ::testing::Values(WayOutCase{"StreamMidLine", Form::kStream, false, "\x1b[0m\r\n"},
                      WayOutCase{"StreamAtLineStart", Form::kStream, true, ""},
                      WayOutCase{"PlainMidLine", Form::kPlain, false, "\r\n"},
                      WayOutCase{"PlainAtLineStart", Form::kPlain, true, ""},
                      WayOutCase{"Screen", Form::kScreen, false, kScreenLeaving}),
    [](const ::testing::TestParamInfo<WayOutCase>& param) { return param.param.name; });

TEST(TerminalOutput, NothingShownLeavesNothing) {
  ScreenModel model;
  TerminalOutput output(true);
  EXPECT_EQ(output.LeavingBytes(true), "");
  output.StartScreen(model, Screen(true), "\x1b[0 q");
  EXPECT_EQ(output.LeavingBytes(true), "");  // the renderer has not drawn yet
}

// Outside the foreground (the terminal lost without a stop, an orphaned
// group) nothing is drawn over the other program's screen: only the modes
// that drawing set go back, the cursor left where it is.
struct AwayCase {
  const char* name;
  void (*change)(ScreenModel&);  // what the program did before it lost the terminal
  std::string leaving;
};

void PrintTo(const AwayCase& c, std::ostream* out) { *out << c.name; }

const std::string kKeypadLocal = "\x1b[?1l\x1b>";

const AwayCase kAwayCases[] = {
    {"Drawn", [](ScreenModel&) {}, kKeypadLocal + "\x1b[0 q\x1b[0m"},
    {"ScrollRegion",
     [](ScreenModel& model) {
       model.SetWindow(1, 6, 80, 24);
       model.Write(std::string(19, '\n'));  // the window scrolls
     },
     kKeypadLocal + "\x1b[0 q\x1b[0m\x1b" "7\x1b[r\x1b" "8"},
};

class TerminalOutputAway : public ::testing::TestWithParam<AwayCase> {};

TEST_P(TerminalOutputAway, OnlyTheModesGoBack) {
  ScreenModel model;
  TerminalOutput output(true);
  TerminalDescription description = Screen(true);
  description.keypadTransmit = "\x1b[?1h\x1b=";
  description.keypadLocal = kKeypadLocal;
  output.StartScreen(model, description, "\x1b[0 q");
  output.SetSize({80, 25});
  std::string sent;
  output.Draw(sent);
  GetParam().change(model);
  output.Draw(sent);
  model.Write("late");
  std::string pending = "not sent yet";
  output.Leave(pending, WayOut::kEnd, false);
  EXPECT_EQ(pending, GetParam().leaving) << "sent before: " << sent;
  EXPECT_EQ(output.LeavingBytes(true), "");  // the terminal is the shell's now

  std::string again;
  output.Leave(again, WayOut::kEnd, false);
  EXPECT_EQ(again, "") << "the modes went back already";
}

INSTANTIATE_TEST_SUITE_P(TerminalOutput, TerminalOutputAway, ::testing::ValuesIn(kAwayCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(TerminalOutput, OutsideTheForegroundBeforeDrawingNothingIsSent) {
  ScreenModel model;
  TerminalOutput output(true);
  output.StartScreen(model, Screen(true), "\x1b[0 q");
  model.Write("never shown");
  std::string pending = "not sent yet";
  output.Leave(pending, WayOut::kEnd, false);
  EXPECT_EQ(pending, "");
}

TEST(TerminalOutput, ANewSizeAndAResumeDrawTheWholeScreenAgain) {
  ScreenModel model;
  TerminalOutput output(true);
  output.StartScreen(model, Screen(true), "\x1b[0 q");
  std::string sent;
  output.Draw(sent);
  const std::vector<void (*)(TerminalOutput&)> changes = {
      [](TerminalOutput& o) {
        o.SetSize({80, 25});
      },  // the same size: a repaint
      [](TerminalOutput& o) {
        o.SetSize({100, 30});
      },
      [](TerminalOutput& o) { o.Resume(); },
  };
  for (std::size_t i = 0; i < changes.size(); ++i) {
    std::string unchanged;
    output.Draw(unchanged);
    EXPECT_EQ(unchanged.find("\x1b[2J"), std::string::npos) << i;
    changes[i](output);
    std::string redrawn;
    output.Draw(redrawn);
    EXPECT_NE(redrawn.find("\x1b[2J"), std::string::npos) << i;
  }
}

}  // namespace
}  // namespace console
