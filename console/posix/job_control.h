// Job control: the terminal is the program's to draw on only while the
// program is the terminal's foreground process group. Screen mode asks the
// terminal (tcgetpgrp against getpgrp) before it first changes or draws
// anything, whenever a read, a write or a settings change is refused, and
// at every continue. A stop (Ctrl-Z) puts the terminal back first. Outside
// the foreground the program leaves the terminal alone: where SIGTTIN has
// its default action its next read stops it (the shell shows "Stopped (tty
// input)"); where the parent ignored it, it looks again a few times a
// second. A group that is orphaned and outside the foreground can never be
// brought back: the caller puts back what it changed and ends. No way out
// can stop the process: SIGTTOU is blocked while it runs.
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

// Where the program stands to its terminal.
enum class Standing {
  kForeground,  // the terminal's foreground process group
  kBackground,  // another group has the terminal; it may come back
  kOrphaned,    // outside the foreground in an orphaned group: for good
  kGone,        // tcgetpgrp fails (ENOTTY, EIO after a hang-up)
};

class JobControl {
 public:
  explicit JobControl(int fd) : fd_(fd) {}

  // Asks the terminal now. Outside the foreground it also tells whether
  // the group is orphaned (see GroupOrphaned).
  Standing Look() const;

  // The terminal's foreground group is the program's (tcgetpgrp alone).
  bool InForeground() const;

  // Not the program's terminal to draw on, as last looked.
  bool Away() const { return away_; }

  // Looks, and remembers whether the terminal is the program's.
  Standing LookAgain() {
    const Standing standing = Look();
    away_ = standing != Standing::kForeground;
    return standing;
  }

  // The parent's end may leave the group orphaned and outside the
  // foreground while the program waits for a key, touching nothing (the
  // subshell of "(KORMANTA & sleep 1)" ends): it then gets a SIGCONT,
  // which makes it look as after any continue. The shell takes the
  // terminal back only a moment later, so the caller looks again a few
  // times a second for a while (ParentEnded).
  void LookWhenParentEnds();

  // True once after the parent has ended.
  bool ParentEnded();

  // Ctrl-Z: leave puts the terminal back (with SIGTTOU blocked), then the
  // process stops. It returns running again: continued, or never stopped
  // (the kernel discards a stop in an orphaned process group); the caller
  // then looks again as after any continue.
  void Stop(const std::function<void()>& leave);

  // Outside the foreground (not orphaned): a read stops the process
  // (SIGTTIN) at once, taking nothing, until the shell continues it in the
  // foreground. Where the parent ignored SIGTTIN the read is refused: then
  // it waits a while, taking nothing, so that the caller looks at the group
  // again now and then (a shell that gives the terminal to a job still
  // running sends no continue). Returns what the read brought: bytes, when
  // the terminal became the program's between the caller's look and the
  // read; kRefused only when SIGTTIN has its default action, which the
  // kernel refuses in an orphaned group alone.
  static TerminalInput::Result AwaitForeground(TerminalInput& input);

 private:
  int fd_;
  bool away_ = false;
  pid_t parent_ = 0;  // the parent watched, once LookWhenParentEnds ran
};

// A process group is orphaned when no member has a parent in another
// group of the same session: no shell is left to bring it to the
// foreground, and the kernel neither stops it for the terminal's sake nor
// lets it read. Read from /proc; where /proc tells nothing, the program's
// own parent decides.
bool GroupOrphaned();

}  // namespace console
