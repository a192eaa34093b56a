// KORMANTA on terminals whose own colours are not black (a light theme):
// its screen black throughout, whatever the terminal fills with (ICH and
// DCH in the theme's colours too); on a terminal larger than its screen the
// whole window black; through GNU screen without background colour erase
// every cell as on a terminal with it; and on a terminal smaller than its
// screen, the question being answered and the closing report in view.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/pty_harness.h"
#include "tests/support/terminal_keys.h"

namespace e2e {
namespace {

const std::string kKormanta = KORMANTA_PATH;
const std::string kScreen = "/usr/bin/screen";

// Keys, and the program's answer to them: the cursor's row reads text, with
// the cursor at the column given.
struct Step {
  std::string keys;
  std::string text;
  int column;
};

Step Question(std::string keys, const std::string& question) {
  std::string shown = question;
  shown.erase(shown.find_last_not_of(' ') + 1);
  return {std::move(keys), shown, static_cast<int>(question.size()) + 1};
}

// Passes with the default bases until the window has scrolled, then the
// editing keys at a VALUE question: typing, Left, an insert, BackSpace in
// mid-line, Esc, Home, End and Del.
std::vector<Step> Session() {
  const std::string value = "VALUE (CrUp recalls) ? ";
  std::vector<Step> steps = {Question("", "FROM BASE (RETURN=10)? ")};
  for (int pass = 1; pass <= 4; ++pass) {
    steps.push_back(Question("\r", "TO BASE   (RETURN=10)? "));
    steps.push_back(Question("\r", pass == 1 ? "VALUE                ? " : value));
    steps.push_back(Question(std::to_string(pass * 7) + "\r", "AGAIN (n,Y)? "));
    steps.push_back(Question("\r", "FROM BASE (RETURN=10)? "));
  }
  steps.push_back(Question("\r", "TO BASE   (RETURN=10)? "));
  steps.push_back(Question("\r", value));
  steps.push_back({"12345678", "VALUE (CrUp recalls) ? 12345678", 32});
  steps.push_back({keys::kEsc, "VALUE (CrUp recalls) ?", 24});
  steps.push_back({"12345678", "VALUE (CrUp recalls) ? 12345678", 32});
  steps.push_back({keys::kLeft + keys::kLeft + keys::kLeft, "VALUE (CrUp recalls) ? 12345678", 29});
  steps.push_back({"x", "VALUE (CrUp recalls) ? 12345x678", 30});
  steps.push_back({keys::kBackSpace + keys::kBackSpace, "VALUE (CrUp recalls) ? 1234678", 28});
  steps.push_back({keys::kHome, "VALUE (CrUp recalls) ? 1234678", 24});
  steps.push_back({keys::kDel, "VALUE (CrUp recalls) ? 234678", 24});
  steps.push_back({keys::kEnd, "VALUE (CrUp recalls) ? 234678", 30});
  steps.push_back(Question("\r", "AGAIN (n,Y)? "));
  return steps;
}

testing::AssertionResult Reach(PtySession& session, const Step& step) {
  if (!step.keys.empty() && !session.SendKeys(step.keys)) {
    return testing::AssertionFailure() << "could not send " << testing::PrintToString(step.keys);
  }
  const auto shown = [&] {
    const Position cursor = session.CursorPosition();
    return cursor.column == step.column && session.RowText(cursor.row) == step.text;
  };
  if (session.WaitUntil(shown)) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "after " << testing::PrintToString(step.keys)
                                     << " the cursor's row is not " << step.text << "\n"
                                     << session.ScreenDump();
}

// No cell of the rows given shows the theme's background.
testing::AssertionResult NoThemeBackground(const PtySession& session, int firstRow, int lastRow) {
  for (int row = firstRow; row <= lastRow; ++row) {
    for (int column = 1; column <= session.Columns(); ++column) {
      if (session.BackgroundShown(column, row) == kThemeBackground) {
        return testing::AssertionFailure() << "the cell at column " << column << ", row " << row
                                           << " shows the theme's background\n"
                                           << session.ScreenDump();
      }
    }
  }
  return testing::AssertionSuccess();
}

PtyOptions Themed(int columns = 80, int rows = 25) {
  PtyOptions options;
  options.columns = columns;
  options.rows = rows;
  options.themeColours = true;
  return options;
}

// Every cell of the terminal is black.
testing::AssertionResult AllBlack(const PtySession& session) {
  for (int row = 1; row <= session.Rows(); ++row) {
    for (int column = 1; column <= session.Columns(); ++column) {
      if (session.BackgroundShown(column, row) != kBlack) {
        return testing::AssertionFailure()
               << "column " << column << ", row " << row << " of " << session.Columns() << "x"
               << session.Rows() << " is not black\n"
               << session.ScreenDump();
      }
    }
  }
  return testing::AssertionSuccess();
}

TEST(ThemesTest, TheHarnessTellsTheThemesBackgroundFromBlack) {
  PtySession session("/bin/printf", {R"(\033[40m \033[0m \033[44m \033[0m)"}, Themed());
  ASSERT_EQ(session.WaitForExit(), ExitStatus::ExitedWith(0));
  EXPECT_EQ(session.BackgroundShown(1, 1), kBlack);
  EXPECT_EQ(session.BackgroundShown(2, 1), kThemeBackground);
  EXPECT_NE(session.BackgroundShown(3, 1), kThemeBackground);
  EXPECT_EQ(session.BackgroundShown(80, 25), kThemeBackground);

  // A terminal that opens the cells of ICH and DCH in its own colours.
  PtyOptions shifting = Themed();
  shifting.shiftsInDefaultColours = true;
  PtySession shifted("/bin/printf", {R"(\033[40m1234\033[2D\033[P\033[2@5)"}, shifting);
  ASSERT_EQ(shifted.WaitForExit(), ExitStatus::ExitedWith(0));
  EXPECT_EQ(shifted.RowText(1), "125 4") << shifted.ScreenDump();
  for (const int column : {3, 5}) EXPECT_EQ(shifted.BackgroundShown(column, 1), kBlack);
  for (const int column : {4, 80}) EXPECT_EQ(shifted.BackgroundShown(column, 1), kThemeBackground);
}

// The terminals, by how they fill: with background colour erase, and one
// whose entry says so but that opens the cells of ICH and DCH in its own
// colours (qterminal).
struct Filling {
  const char* name;
  bool shiftsInDefaultColours;
};
void PrintTo(const Filling& filling, std::ostream* out) { *out << filling.name; }
class ThemesFillTest : public testing::TestWithParam<Filling> {};

// The banner, passes until the window scrolls, the editing keys: the whole
// screen black, column 80 and row 25 included, the highlight aside; after
// the end, the fresh row and every row below it in the theme's colours.
TEST_P(ThemesFillTest, KormantasScreenIsBlackOnALightTheme) {
  PtyOptions options = Themed();
  options.shiftsInDefaultColours = GetParam().shiftsInDefaultColours;
  PtySession session(kKormanta, {}, options);
  const std::vector<Step> steps = Session();
  ASSERT_TRUE(Reach(session, steps.front()));
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(session.BackgroundShown(column, row), kBlack)
          << "column " << column << ", row " << row << "\n"
          << session.ScreenDump();
    }
  }
  for (const Step& step : steps) {
    ASSERT_TRUE(Reach(session, step));
    ASSERT_TRUE(NoThemeBackground(session, 1, 25)) << "after " << testing::PrintToString(step.keys);
  }
  ASSERT_TRUE(session.SendKeys("n\r"));
  ASSERT_EQ(session.WaitForExit(), ExitStatus::ExitedWith(0));
  const Position cursor = session.CursorPosition();
  EXPECT_EQ(cursor, (Position{1, 25})) << session.ScreenDump();
  EXPECT_TRUE(IsClosingRow(session.RowText(24))) << session.ScreenDump();
  EXPECT_TRUE(NoThemeBackground(session, 1, 24));
  for (int column = 1; column <= 80; ++column) {
    EXPECT_EQ(session.BackgroundShown(column, 25), kThemeBackground) << "column " << column;
  }
}

std::string FillingName(const testing::TestParamInfo<Filling>& info) { return info.param.name; }
INSTANTIATE_TEST_SUITE_P(Fills, ThemesFillTest,
                         testing::Values(Filling{"Bce", false}, Filling{"ShiftsInDefault", true}),
                         FillingName);

// On a terminal larger than the screen every cell outside it is black too,
// at the start and after every resize, with background colour erase
// (xterm) and without it (screen's entry).
class LargerTerminalTest : public testing::TestWithParam<const char*> {};

TEST_P(LargerTerminalTest, TheWholeWindowIsBlack) {
  PtyOptions options = Themed(100, 30);
  options.terminalType = GetParam();
  PtySession session(kKormanta, {}, options);
  ASSERT_TRUE(Reach(session, Session().front()));
  session.WaitUntil([&] { return bool(AllBlack(session)); });
  ASSERT_TRUE(AllBlack(session)) << "at the start";
  for (const auto& [columns, rows] : {std::pair{120, 40}, std::pair{100, 30}}) {
    session.Resize(columns, rows);
    session.WaitUntil([&] { return bool(AllBlack(session)); });
    ASSERT_TRUE(AllBlack(session)) << "after a resize";
  }
}

std::string TerminalName(const testing::TestParamInfo<const char*>& info) { return info.param; }
INSTANTIATE_TEST_SUITE_P(Terminals, LargerTerminalTest, testing::Values("xterm", "screen"),
                         TerminalName);

// In a terminal of 60x20 the rows shown end at the cursor's row once it is
// below the 20th: the question and the typed text stay in view, and after
// the end the closing report, with the shell's row below it.
TEST(ThemesTest, ASmallTerminalFollowsTheCursor) {
  PtySession session(kKormanta, {}, Themed(60, 20));
  for (const Step& step : Session()) {
    ASSERT_TRUE(Reach(session, step));
    EXPECT_TRUE(NoThemeBackground(session, 1, session.CursorPosition().row));
  }
  EXPECT_EQ(session.CursorPosition().row, 20);
  EXPECT_EQ(session.RowText(19).rfind("234678 IN BASE 10 IS", 0), 0u) << session.ScreenDump();
  ASSERT_TRUE(session.SendKeys("n\r"));
  ASSERT_EQ(session.WaitForExit(), ExitStatus::ExitedWith(0));
  EXPECT_TRUE(IsClosingRow(session.RowText(19))) << session.ScreenDump();
  EXPECT_EQ(session.CursorPosition(), (Position{1, 20}));
  EXPECT_EQ(session.RowText(20), "");
  EXPECT_EQ(session.BackgroundShown(1, 20), kThemeBackground);
  EXPECT_EQ(session.RowText(18), "AGAIN (n,Y)? n") << "the screen above stays\n"
                                                   << session.ScreenDump();
}

// GNU screen with its own configuration file, background colour erase off:
// TERM is "screen" inside, whose entry lacks bce.
class GnuScreen {
 public:
  GnuScreen() {
    char folder[] = "/tmp/themes_e2e_screenXXXXXX";
    if (mkdtemp(folder) == nullptr) return;
    folder_ = folder;
    chmod(folder, 0700);
    std::ofstream(folder_ + "/screenrc") << "startup_message off\ndefbce off\nvbell off\n";
  }
  // GNU screen runs its windows under a process of its own, in a session of
  // its own, that outlives the terminal's program: it is ended by the pid
  // that names its socket ("PID.TTY.HOST").
  ~GnuScreen() {
    if (folder_.empty()) return;
    std::error_code ignored;
    for (const auto& socket : std::filesystem::directory_iterator(folder_ + "/sockets", ignored)) {
      const pid_t pid = std::atoi(socket.path().filename().c_str());
      if (pid > 0) kill(pid, SIGTERM);
    }
    std::filesystem::remove_all(folder_, ignored);
  }
  GnuScreen(const GnuScreen&) = delete;
  GnuScreen& operator=(const GnuScreen&) = delete;

  PtySession Start(const std::string& program) const {
    PtyOptions options = Themed();
    options.environment = {{"SCREENDIR", folder_ + "/sockets"}, {"HOME", folder_}};
    return PtySession(kScreen, {"-c", folder_ + "/screenrc", "-e", "^]]", program}, options);
  }

 private:
  std::string folder_;
};

testing::AssertionResult ShowTheSame(const PtySession& expected, const PtySession& shown) {
  for (int row = 1; row <= expected.Rows(); ++row) {
    for (int column = 1; column <= expected.Columns(); ++column) {
      const Cell want = expected.CellAt(column, row);
      const Cell have = shown.CellAt(column, row);
      const bool alike =
          want.text == have.text &&
          expected.BackgroundShown(column, row) == shown.BackgroundShown(column, row) &&
          (want.text == " " || want.foreground == have.foreground);
      if (!alike) {
        return testing::AssertionFailure()
               << "column " << column << ", row " << row << ": "
               << testing::PrintToString(have.text) << " on " << shown.BackgroundShown(column, row)
               << " where " << testing::PrintToString(want.text) << " on "
               << expected.BackgroundShown(column, row) << "\n"
               << shown.ScreenDump();
      }
    }
  }
  return testing::AssertionSuccess();
}

// The session, and a resize to 60x20 and back, in both terminals at once.
TEST(ThemesTest, ThroughGnuScreenWithoutBackgroundColourEraseEveryCellIsRight) {
  if (access(kScreen.c_str(), X_OK) != 0) GTEST_SKIP() << "GNU screen is not installed";
  GnuScreen screen;
  PtySession alone(kKormanta, {}, Themed());
  PtySession inside = screen.Start(kKormanta);
  for (const Step& step : Session()) {
    ASSERT_TRUE(Reach(alone, step));
    ASSERT_TRUE(Reach(inside, step));
    ASSERT_TRUE(ShowTheSame(alone, inside)) << "after " << testing::PrintToString(step.keys);
  }
  for (const auto& [columns, rows] : {std::pair{60, 20}, std::pair{100, 30}, std::pair{80, 25}}) {
    alone.Resize(columns, rows);
    inside.Resize(columns, rows);
    const Step again = Question("", "AGAIN (n,Y)? ");
    ASSERT_TRUE(Reach(alone, again));
    ASSERT_TRUE(Reach(inside, again));
    // Both redraw on the resize; the outcome is compared once both are done.
    alone.WaitUntil([] { return false; }, std::chrono::milliseconds(200));
    inside.WaitUntil([] { return false; }, std::chrono::milliseconds(200));
    ASSERT_TRUE(ShowTheSame(alone, inside)) << columns << "x" << rows;
  }
  ASSERT_TRUE(inside.SendKeys("n\r"));
  EXPECT_EQ(inside.WaitForExit(), ExitStatus::ExitedWith(0)) << "GNU screen ends with its window";
}

}  // namespace
}  // namespace e2e
