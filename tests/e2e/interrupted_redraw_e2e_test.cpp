// A resize that arrives while the redraw of an earlier one is blocked part
// way through its write: nobody reads the terminal, and the redraw (of a
// terminal much larger than the screen, without background colour erase, so
// that every blank outside it is written) is larger than the terminal's
// buffers. The signal interrupts the write after some bytes; the rest must
// follow exactly once, and then the redraw for the new size. The bytes are
// compared with those of the same two resizes made one after the other.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <string>

#include "tests/support/pty_harness.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

const std::string kKormanta = KORMANTA_PATH;

constexpr int kLargeColumns = 500;
constexpr int kLargeRows = 200;

PtyOptions WithoutBackgroundColourErase() {
  PtyOptions options;
  options.terminalType = "screen";
  return options;
}

// KORMANTA at its first question with "16" typed, all its output read.
void ReachTheFirstQuestion(PtySession& session) {
  ASSERT_TRUE(session.WaitForFirstQuestion()) << session.ScreenDump();
  ASSERT_TRUE(session.SendKeys("16"));
  ASSERT_TRUE(session.WaitUntil([&] {
    return session.RowText(7) == "FROM BASE (RETURN=10)? 16" &&
           session.CursorPosition() == Position{26, 7};
  })) << session.ScreenDump();
  ASSERT_TRUE(session.WaitUntilAsleep());
}

// Whether the signal is still pending for the process, as /proc tells.
bool SignalPending(pid_t pid, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  const unsigned long long bit = 1ull << (signal - 1);
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("SigPnd:") || line.starts_with("ShdPnd:")) {
      if ((std::stoull(line.substr(7), nullptr, 16) & bit) != 0) return true;
    }
  }
  return false;
}

std::string ScreenText(const PtySession& session) {
  std::string text;
  for (int row = 1; row <= session.Rows(); ++row) text += session.RowText(row) + "\n";
  return text;
}

TEST(InterruptedRedraw, AResizeDuringABlockedPartialWriteLosesNoByte) {
  // The same resizes one after the other, each redraw read whole: a redraw
  // ends with the screen's last row and the cursor back at the question.
  PtySession reference(kKormanta, {}, WithoutBackgroundColourErase());
  ReachTheFirstQuestion(reference);
  const std::size_t referenceStart = reference.RawOutput().size();
  const auto redrawn = [&reference](int columns, int rows) {
    return reference.WaitUntil([&reference, columns, rows] {
      return reference.CellWrittenAt(columns, rows) > 0 &&
             reference.CursorPosition() == Position{26, 7} &&
             reference.RowText(7) == "FROM BASE (RETURN=10)? 16";
    });
  };
  reference.Resize(kLargeColumns, kLargeRows);
  ASSERT_TRUE(redrawn(kLargeColumns, 25)) << reference.ScreenDump();
  const std::size_t largeRedraw = reference.RawOutput().size() - referenceStart;
  reference.Resize(80, 25);
  ASSERT_TRUE(redrawn(80, 25)) << reference.ScreenDump();
  ASSERT_TRUE(reference.WaitUntilAsleep());
  const std::string expected = reference.RawOutput().substr(referenceStart);

  // Nobody reads while the first redraw goes out: it blocks part way.
  PtySession session(kKormanta, {}, WithoutBackgroundColourErase());
  ReachTheFirstQuestion(session);
  const std::size_t start = session.RawOutput().size();
  session.PauseReader();
  session.Resize(kLargeColumns, kLargeRows);
  ASSERT_TRUE(session.WaitUntilBlockedInWrite())
      << "the redraw of " << largeRedraw << " bytes went out whole";
  session.Resize(80, 25);
  ASSERT_TRUE(session.WaitUntil([&] { return !SignalPending(session.Pid(), SIGWINCH); }))
      << "the resize was never taken";
  ASSERT_TRUE(session.WaitUntilBlockedInWrite()) << "the write was not taken up again";
  session.ResumeReader();
  ASSERT_TRUE(session.WaitUntil([&] {
    return session.RawOutput().size() - start >= expected.size();
  })) << "bytes lost: "
      << session.RawOutput().size() - start << " of " << expected.size();
  ASSERT_TRUE(session.WaitUntilAsleep());
  session.Pump();
  const std::string got = session.RawOutput().substr(start);
  EXPECT_EQ(got.size(), expected.size()) << "bytes sent twice";
  EXPECT_TRUE(got == expected) << "the bytes differ from byte "
                               << std::mismatch(got.begin(), got.end(), expected.begin()).first -
                                      got.begin();
  EXPECT_EQ(ScreenText(session), ScreenText(reference)) << session.ScreenDump();
  EXPECT_EQ(session.CursorPosition(), (Position{26, 7}));

  // And the program goes on.
  ASSERT_TRUE(session.SendKeys("\r"));
  ASSERT_TRUE(session.WaitUntil([&] { return session.RowText(8) == "TO BASE   (RETURN=10)?"; }))
      << session.ScreenDump();
}

}  // namespace
}  // namespace e2e
