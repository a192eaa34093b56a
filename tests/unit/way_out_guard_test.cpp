// The one way out, over steps that log what the guard asks of them: the
// order of the steps, which ways run them once, when the bytes wait for room
// only for a while, what the recorded signals lead to, and how the process
// ends after each way.
#include "console/posix/way_out_guard.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <string>

#include "console/posix/signals.h"

namespace console {
namespace {

class LoggedSteps final : public WayOutSteps {
 public:
  bool InForeground() override {
    log += "look ";
    return foreground;
  }
  void AwaitAnswers() override { log += "await "; }
  void AddLeavingBytes(WayOut, bool drawing) override { log += drawing ? "add(draw) " : "add "; }
  void SendLeavingBytes(bool bounded) override {
    log += bounded ? "send(bounded) " : "send ";
    // What a death test sees: the bytes went out before the process ended.
    if (sayWhenSent) std::fputs("sent\n", stderr);
  }
  void PutBackSettings() override { log += "putback "; }
  std::string FatalBytes() override { return {}; }
  void StopProcess(const std::function<void()>& leave) override {
    log += "stop[ ";
    leave();
    log += "] ";
  }
  void Continued() override { log += "continued "; }
  void Resized() override { log += "resized "; }

  bool foreground = true;
  bool sayWhenSent = false;
  std::string log;
};

class WayOutGuardTest : public ::testing::Test {
 protected:
  void SetUp() override { signals::ForgetAll(); }
  void TearDown() override {
    signals::DrainWakePipe();
    signals::ForgetAll();
  }
  // What the handler does when the signal comes.
  static void Arrives(int signal) { signals::Record(signal); }

  LoggedSteps steps_;
  WayOutGuard guard_{steps_};
};

TEST_F(WayOutGuardTest, RunsTheStepsInOrderAndTheEndsOnce) {
  guard_.Leave(WayOut::kStop);
  EXPECT_EQ(steps_.log, "look await add(draw) send putback ");
  steps_.log.clear();
  guard_.Leave(WayOut::kLost);
  EXPECT_EQ(steps_.log, "look await add(draw) send putback ") << "a way that goes on runs again";
  steps_.log.clear();
  guard_.Leave(WayOut::kEnd);
  EXPECT_EQ(steps_.log, "look await add(draw) send putback ");
  steps_.log.clear();
  guard_.Leave(WayOut::kEnd);
  guard_.Leave(WayOut::kEndSignal);
  EXPECT_EQ(steps_.log, "") << "the terminal is left once at the end";
}

// Outside the foreground nothing is drawn, no answer is awaited and the
// bytes wait for room only for a while; an end signal or a break bounds the
// wait in the foreground too.
TEST_F(WayOutGuardTest, BoundsTheWaitOutsideTheForegroundAndAfterASignal) {
  steps_.foreground = false;
  guard_.Leave(WayOut::kStop);
  EXPECT_EQ(steps_.log, "look add send(bounded) putback ");

  steps_.foreground = true;
  steps_.log.clear();
  guard_.Leave(WayOut::kEndSignal);
  EXPECT_EQ(steps_.log, "look await add(draw) send(bounded) putback ");

  LoggedSteps steps;
  WayOutGuard broken(steps);
  Arrives(SIGINT);
  broken.HandleSignals();
  EXPECT_TRUE(broken.BreakRequested());
  broken.Leave(WayOut::kEnd);
  EXPECT_EQ(steps.log, "look await add(draw) send(bounded) putback ");
}

TEST_F(WayOutGuardTest, LeavesNothingOnATerminalThatWentAway) {
  guard_.Leave(WayOut::kGone);
  guard_.Leave(WayOut::kEnd);
  EXPECT_EQ(steps_.log, "");
}

// A stop leaves the terminal before the process stops and is taken up again
// at the continue; a resize goes to the device; nothing recorded, nothing
// done.
TEST_F(WayOutGuardTest, ActsOnTheRecordedSignals) {
  guard_.HandleSignals();
  EXPECT_EQ(steps_.log, "");
  Arrives(SIGTSTP);
  Arrives(SIGWINCH);
  guard_.HandleSignals();
  EXPECT_EQ(steps_.log, "stop[ look await add(draw) send putback ] continued resized ");
  EXPECT_FALSE(guard_.BreakRequested());
}

// The process ends after the terminal was left: by the end signal itself,
// with 255 after a break, with the program's code otherwise.
TEST_F(WayOutGuardTest, EndsTheProcessAsTheWaySaysOnceLeft) {
  steps_.sayWhenSent = true;
  EXPECT_EXIT(guard_.LeaveAndEnd(WayOut::kEnd, 3), ::testing::ExitedWithCode(3), "sent");
  EXPECT_EXIT(
      {
        Arrives(SIGTERM);
        guard_.HandleSignals();
      },
      ::testing::KilledBySignal(SIGTERM), "sent");
  EXPECT_EXIT(
      {
        Arrives(SIGINT);
        guard_.LeaveAndEnd(WayOut::kEnd, 3);
      },
      ::testing::ExitedWithCode(255), "sent");
  EXPECT_EXIT(guard_.LeaveAndEnd(WayOut::kOrphaned), ::testing::ExitedWithCode(255), "sent");
}

}  // namespace
}  // namespace console
