// The terminal's settings: raw keys while the program reads them, and the
// settings found at start put back on every way out. The undo is recorded
// where the mode is changed, both for the main flow and for the fatal-signal
// handler, which puts the found settings back only once they were changed.
#pragma once

#include <termios.h>

namespace console {

class TtySettings {
 public:
  TtySettings(int fd, const termios& found);

  // Raw keys: no echo, no line editing, no translation of 13, no flow
  // control (so that Ctrl-S and Ctrl-Q reach the program); the terminal
  // still turns Ctrl-C and Ctrl-Z into signals. TCSANOW, so that the change
  // never waits for output: on a stopped terminal (Ctrl-S, tcflow) with
  // another process blocked writing to it, TCSADRAIN would wait for ever.
  // TCSANOW keeps type-ahead as TCSADRAIN does; only TCSAFLUSH drops it.
  // From outside the foreground tcsetattr stops the process (SIGTTOU) and,
  // once it is continued, fails with EINTR.
  enum class Change {
    kDone,
    kInterrupted,  // a signal came: the caller acts on it and may try again
    kRefused,      // EIO: the caller looks whether it still has the terminal
    kFailed,       // any other failure leaves the terminal as it is for good
  };
  Change EnterRaw();

  bool Raw() const { return raw_; }
  bool Failed() const { return failed_; }

  // Whoever had the terminal meanwhile (after a stop) may have set it
  // otherwise: raw mode is entered again at the next EnterRaw.
  void Forget() { raw_ = false; }

  // The settings found at start, when they were changed: with TCSANOW,
  // which does not wait for output stopped with Ctrl-S to drain. The caller
  // blocks SIGTTOU, so that this works from outside the foreground too.
  void PutBack();

  // In its own line discipline the terminal echoes "^C" when it sends the
  // interrupt; in raw mode it echoes nothing.
  bool EchoesBreak() const;

 private:
  int fd_;
  termios found_;
  bool raw_ = false;      // the raw settings are in force
  bool changed_ = false;  // the found settings must be put back
  bool failed_ = false;   // the terminal would not take raw settings
};

}  // namespace console
