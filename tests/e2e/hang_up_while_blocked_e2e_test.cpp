// The terminal hangs up (its window closed) while a write to it is blocked:
// its output stopped, or nobody reading it. Nothing can be shown or put
// back any more, and the program ends at once: by the SIGHUP the kernel
// sends, or, where the parent left SIGHUP ignored (nohup), on the failed
// write, with 255. Never a wait for ever, nor a loop on the dead terminal.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <tuple>

#include "tests/support/pty_harness.h"

namespace e2e {
namespace {

const std::string kKormanta = KORMANTA_PATH;

using Stall = PtySession::Stall;

using HangUpCase = std::tuple<bool, Stall>;  // SIGHUP ignored at start

class HangUpWhileBlocked : public ::testing::TestWithParam<HangUpCase> {};

TEST_P(HangUpWhileBlocked, EndsTheProgramAtOnce) {
  const auto [ignored, stall] = GetParam();
  // The shell execs the program: it stays the session leader, with SIGHUP
  // ignored if the shell ignored it.
  PtySession session("/bin/sh",
                     {"-c", ignored ? "trap '' HUP; exec \"$0\"" : "exec \"$0\"", kKormanta});
  ASSERT_TRUE(session.WaitForFirstQuestion()) << session.ScreenDump();
  ASSERT_TRUE(session.BlockInWrite(stall)) << "never blocked";
  const ExitStatus status = session.HangUp();
  if (ignored) {
    EXPECT_EQ(status, ExitStatus::ExitedWith(255));
  } else {
    EXPECT_TRUE(status == ExitStatus::KilledBy(SIGHUP) || status == ExitStatus::ExitedWith(255))
        << status;
  }
}

std::string HangUpCaseName(const ::testing::TestParamInfo<HangUpCase>& test) {
  const auto [ignored, stall] = test.param;
  return std::string(ignored ? "SighupIgnored" : "Sighup") +
         (stall == Stall::kOutputStopped ? "OutputStopped" : "NobodyReads");
}

INSTANTIATE_TEST_SUITE_P(ExitPaths, HangUpWhileBlocked,
                         ::testing::Combine(::testing::Bool(),
                                            ::testing::Values(Stall::kOutputStopped,
                                                              Stall::kNobodyReads)),
                         HangUpCaseName);

}  // namespace
}  // namespace e2e
