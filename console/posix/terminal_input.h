// What the terminal (or, without one, standard input) sends, read in one
// place with one reading of the errors: the one read(2) of the devices, the
// poll(2) that waits for it, and the signals' wake-up pipe that ends a wait
// early. It reads one byte at a time, as a shell's read does: nothing past
// the key that is needed is taken from the input, so that what follows the
// last answer is left for the next program that reads it. What the kernel
// holds is counted (FIONREAD), so that the bytes known to be there are read
// without a poll before each.
#pragma once

#include <signal.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string_view>

namespace console {

class TerminalInput {
 public:
  enum class Outcome {
    kRead,       // bytes arrived
    kNothing,    // the time was up, or the read was interrupted
    kSignalled,  // the wait itself was interrupted by a signal
    kRefused,    // EIO: a process outside the foreground that the kernel
                 // will not stop (SIGTTIN ignored, an orphaned group)
    kGone,       // end of input, or a hang-up: the terminal went away
  };
  struct Result {
    Outcome outcome = Outcome::kNothing;
    std::string_view bytes;  // valid until the next read
  };

  // How much one read takes.
  static constexpr std::size_t kReadSize = 1;

  explicit TerminalInput(int fd) : fd_(fd) {}
  TerminalInput(const TerminalInput&) = delete;
  TerminalInput& operator=(const TerminalInput&) = delete;

  using Clock = std::chrono::steady_clock;

  // Waits until the deadline at most (none: no limit; a deadline passed:
  // only a look) for bytes or a signal's wake-up, and reads once when the
  // input has something to tell.
  Result Wait(std::optional<Clock::time_point> deadline);

  // The signal mask during a wait: signals blocked outside it are let in
  // only there, so that none comes unseen just before the wait.
  void SetWaitMask(const sigset_t& mask) {
    waitMask_ = mask;
    masked_ = true;
  }

  // True when the input has bytes to read now; never blocks.
  bool Ready();

  // Someone else may have read the input (the shell, while the program was
  // stopped) or it was flushed: what was counted is no longer known.
  void Forget() { known_ = 0; }

  // Reads at once. Outside the foreground this stops the process (SIGTTIN)
  // until it is continued; the read then fails with EINTR.
  Result Read();

  // Waits, taking nothing from the terminal, until a signal's wake-up or
  // at most for limit.
  static void Sleep(std::chrono::milliseconds limit);

 private:
  int fd_;
  sigset_t waitMask_{};
  bool masked_ = false;
  std::size_t known_ = 0;  // bytes the kernel was seen to hold, not read yet
  char bytes_[kReadSize]{};
};

}  // namespace console
