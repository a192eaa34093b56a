// A signal from a fault while a write to the terminal is blocked: its output
// stopped, or nobody reading it. The handler cannot wait for the main flow:
// the bytes it sends wait for room only for a while, the settings found at
// start are put back in any case (without waiting for the output to drain),
// and the process ends by the signal itself.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <tuple>

#include "tests/support/pty_harness.h"

namespace e2e {
namespace {


const std::string kKormanta = KORMANTA_PATH;

using Stall = PtySession::Stall;

using FaultCase = std::tuple<int, Stall>;

class FaultWhileBlocked : public ::testing::TestWithParam<FaultCase> {
 protected:
  // No core files from the signals that dump one.
  static void SetUpTestSuite() { NoCoreFiles(); }
};

TEST_P(FaultWhileBlocked, PutsTheSettingsBackAndEndsByTheSignal) {
  const auto [signal, stall] = GetParam();
  PtySession session(kKormanta, {});
  ASSERT_TRUE(session.WaitForFirstQuestion()) << session.ScreenDump();
  ASSERT_NE(session.CurrentSettings(), session.SettingsAtStart()) << "raw mode while it waits";
  ASSERT_TRUE(session.BlockInWrite(stall)) << "never blocked";
  session.SendSignal(signal);
  EXPECT_EQ(session.WaitForExit(), ExitStatus::KilledBy(signal));
  ASSERT_TRUE(session.SettingsAtExit().has_value());
  EXPECT_EQ(*session.SettingsAtExit(), session.SettingsAtStart());
}

std::string FaultCaseName(const ::testing::TestParamInfo<FaultCase>& test) {
  const auto [signal, stall] = test.param;
  return std::string(sigabbrev_np(signal)) +
         (stall == Stall::kOutputStopped ? "OutputStopped" : "NobodyReads");
}

INSTANTIATE_TEST_SUITE_P(
    ExitPaths, FaultWhileBlocked,
    ::testing::Combine(::testing::Values(SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT),
                       ::testing::Values(Stall::kOutputStopped, Stall::kNobodyReads)),
    FaultCaseName);

}  // namespace
}  // namespace e2e
