// The signals the terminal layer takes, signal by signal: every signal whose
// default action ends the process is caught, so that the terminal is put
// back before the process ends by it. Those that come from a fault run the
// prepared restore and end the process by the same signal; every other one
// is recorded as an end, as SIGTERM is, and SIGINT as the break. The
// signals that stop the process from the background keep the kernel's
// default, and a signal the parent left ignored stays so, SIGINT aside.
// Each handler lets a blocked read or write return (no SA_RESTART).
#include "console/posix/signals.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

namespace console::signals {
namespace {

// The end signals as the list of the ways out names them; SIGTERM, SIGHUP
// and the real-time signals from SIGRTMIN on come on top.
std::vector<int> EndSignals() {
  std::vector<int> list = {SIGTERM, SIGHUP,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                           SIGFPE,  SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGSTKFLT,
                           SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) list.push_back(signal);
  return list;
}

bool ComesFromAFault(int signal) {
  return signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL ||
         signal == SIGABRT;
}

std::string Name(int signal) {
  const char* name = sigabbrev_np(signal);
  return name != nullptr ? name : "signal " + std::to_string(signal);
}

// Installs the handlers in the test process, every signal at its default
// action before (as a program started from a shell finds them), and puts
// every signal's action back afterwards, so that the next test in the same
// process sees none.
class SignalList : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int signal = 1; signal <= SIGRTMAX; ++signal) {
      sigaction(signal, nullptr, &saved_[static_cast<std::size_t>(signal)]);
      if (signal != SIGKILL && signal != SIGSTOP) std::signal(signal, SIG_DFL);
    }
    InstallHandlers();
  }
  void TearDown() override {
    for (int signal = 1; signal <= SIGRTMAX; ++signal) {
      if (signal != SIGKILL && signal != SIGSTOP) {
        sigaction(signal, &saved_[static_cast<std::size_t>(signal)], nullptr);
      }
    }
    DrainWakePipe();
    ForgetAll();
  }
  static struct sigaction Current(int signal) {
    struct sigaction action {};
    sigaction(signal, nullptr, &action);
    return action;
  }

 private:
  struct sigaction saved_[_NSIG] {};
};

TEST_F(SignalList, EveryEndSignalIsCaughtWithoutRestart) {
  for (const int signal : EndSignals()) {
    const struct sigaction action = Current(signal);
    EXPECT_NE(action.sa_handler, SIG_DFL) << Name(signal);
    EXPECT_NE(action.sa_handler, SIG_IGN) << Name(signal);
    EXPECT_EQ(action.sa_flags & SA_RESTART, 0) << Name(signal);
  }
  const struct sigaction interrupt = Current(SIGINT);
  EXPECT_EQ(interrupt.sa_handler, &Record);
  EXPECT_EQ(interrupt.sa_flags & SA_RESTART, 0);
}

// Recorded as SIGTERM is, and the main flow woken: it puts the terminal back
// and then ends the process by the signal.
TEST_F(SignalList, EveryEndSignalNotFromAFaultIsRecordedAsAnEnd) {
  for (const int signal : EndSignals()) {
    if (ComesFromAFault(signal)) continue;
    ForgetAll();
    DrainWakePipe();
    raise(signal);
    EXPECT_EQ(PendingEnd(), signal) << Name(signal);
    EXPECT_FALSE(IsRecorded(Recorded::kInterrupt)) << Name(signal);
    char byte = 0;
    EXPECT_EQ(read(WakeDescriptor(), &byte, 1), 1) << Name(signal) << " wakes the main flow";
  }
  ForgetAll();
  raise(SIGINT);
  EXPECT_TRUE(IsRecorded(Recorded::kInterrupt)) << "SIGINT is the break";
  EXPECT_EQ(PendingEnd(), 0) << "SIGINT is the break";
}

// A fault's handler writes and sets what the main flow prepared, with
// SIGTTOU blocked (no way out stops the process), then the process ends by
// the signal itself.
TEST_F(SignalList, EverySignalFromAFaultRestoresThenEndsByItself) {
  rlimit noCore{0, 0};
  getrlimit(RLIMIT_CORE, &noCore);
  noCore.rlim_cur = 0;
  setrlimit(RLIMIT_CORE, &noCore);
  for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    const struct sigaction action = Current(signal);
    EXPECT_NE(action.sa_handler, SIG_DFL) << Name(signal);
    EXPECT_NE(action.sa_handler, &Record) << Name(signal) << " cannot wait for the main flow";
    EXPECT_EQ(sigismember(&action.sa_mask, SIGTTOU), 1) << Name(signal);
    EXPECT_EXIT(raise(signal), ::testing::KilledBySignal(signal), "") << Name(signal);
  }
}

// A signal the parent left ignored stays ignored (nohup's SIGHUP, the
// SIGQUIT a shell ignores for a background job, a job that ignores SIGTSTP),
// each one of the list; SIGINT, the break key, is taken anyway.
TEST_F(SignalList, EverySignalIgnoredAtStartStaysIgnoredButTheBreak) {
  std::vector<int> ignored = EndSignals();
  ignored.push_back(SIGTSTP);
  for (const int signal : ignored) std::signal(signal, SIG_IGN);
  std::signal(SIGINT, SIG_IGN);
  InstallHandlers();
  for (const int signal : ignored) EXPECT_EQ(Current(signal).sa_handler, SIG_IGN) << Name(signal);
  EXPECT_EQ(Current(SIGINT).sa_handler, &Record) << "the break key";
}

// A stop from the background, by the kernel, stays as it is; a child's end
// and urgent data are nothing to the terminal.
TEST_F(SignalList, SignalsThatDoNotEndTheProcessKeepTheirDefault) {
  for (const int signal : {SIGTTIN, SIGTTOU, SIGCHLD, SIGURG}) {
    EXPECT_EQ(Current(signal).sa_handler, SIG_DFL) << Name(signal);
  }
  for (const int signal : {SIGTSTP, SIGCONT, SIGWINCH}) {
    EXPECT_EQ(Current(signal).sa_handler, &Record) << Name(signal);
  }
}

}  // namespace
}  // namespace console::signals
