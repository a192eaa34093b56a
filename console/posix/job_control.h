// Job control: the terminal is the program's to draw on only while the
// program is the terminal's foreground process group. A stop (Ctrl-Z) puts
// the terminal back first; every continue looks whether the program is in
// the foreground again. If it is not (bg), the program leaves the terminal
// alone and writes nothing, and its next access to the terminal (a read)
// stops it until it is brought to the foreground. No way out can stop the
// process: SIGTTOU is blocked while it runs.
#pragma once

#include <signal.h>

#include <functional>

#include "console/posix/terminal_input.h"

namespace console {

// Blocks a signal for as long as it lives.
class SignalBlock {
 public:
  explicit SignalBlock(int signal);
  ~SignalBlock();
  SignalBlock(const SignalBlock&) = delete;
  SignalBlock& operator=(const SignalBlock&) = delete;

 private:
  sigset_t previous_{};
};

class JobControl {
 public:
  explicit JobControl(int fd) : fd_(fd) {}

  bool InForeground() const;

  // Continued outside the foreground: not the program's terminal to draw on.
  bool Away() const { return away_; }

  // After a continue: looks whether the program has the terminal again.
  // True when it has.
  bool LookAgain() {
    away_ = !InForeground();
    return !away_;
  }

  // Ctrl-Z: leave puts the terminal back (with SIGTTOU blocked), then the
  // process stops. It returns running again: continued, or never stopped
  // (the kernel discards a stop in an orphaned process group); the caller
  // then looks again as after any continue.
  void Stop(const std::function<void()>& leave);

  // Outside the foreground: a read stops the process (SIGTTIN) at once,
  // taking nothing, until the shell continues it in the foreground. Where
  // the kernel will not stop the process it waits a while, so that the
  // caller looks at the group again now and then (a shell that gives the
  // terminal to a job still running sends no continue). Returns what the
  // read brought: bytes, when the terminal became the program's between the
  // caller's look and the read.
  static TerminalInput::Result AwaitForeground(TerminalInput& input);

 private:
  int fd_;
  bool away_ = false;
};

}  // namespace console
