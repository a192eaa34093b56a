// Job control on the controlling terminal.
#include "console/posix/job_control.h"

#include <unistd.h>

#include <chrono>
#include <csignal>

#include "console/posix/signals.h"

namespace console {

namespace {

// How often a program that cannot be stopped outside the foreground looks
// whether it is back in it.
constexpr std::chrono::milliseconds kForegroundLook{250};

}  // namespace

SignalBlock::SignalBlock(int signal) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_BLOCK, &set, &previous_);
}

SignalBlock::~SignalBlock() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

bool JobControl::InForeground() const { return tcgetpgrp(fd_) == getpgrp(); }

void JobControl::Stop(const std::function<void()>& leave) {
  {
    SignalBlock noStop(SIGTTOU);
    leave();
  }
  away_ = true;
  std::signal(SIGTSTP, SIG_DFL);
  std::raise(SIGTSTP);
  signals::SetHandler(SIGTSTP, signals::Record);
  signals::gotContinue = 0;
}

TerminalInput::Result JobControl::AwaitForeground(TerminalInput& input) {
  TerminalInput::Result result = input.Read();
  if (result.outcome == TerminalInput::Outcome::kRefused) {
    TerminalInput::Sleep(kForegroundLook);
    result = {};
  }
  return result;
}

}  // namespace console
