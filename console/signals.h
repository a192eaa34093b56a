// The signals that the terminal layer handles. Handlers only record what
// arrived and wake the main flow through a pipe; the main flow does the work.
// The one exception is a fatal signal (a crash): its handler sends a
// precomputed restore to the terminal and re-raises the signal.
#pragma once

#include <termios.h>

#include <csignal>

namespace console::signals {

// What the handlers recorded. Each flag is taken (read and cleared) by the
// main flow with Take.
extern volatile std::sig_atomic_t anySignal;
extern volatile std::sig_atomic_t gotInterrupt;
extern volatile std::sig_atomic_t gotStop;
extern volatile std::sig_atomic_t gotContinue;
extern volatile std::sig_atomic_t gotResize;
extern volatile std::sig_atomic_t gotEnd;  // the number of SIGTERM, SIGHUP or SIGQUIT

// True when the flag was set; clears it.
bool Take(volatile std::sig_atomic_t& flag);

// The read end of the pipe that a recorded signal writes a byte to, for
// poll(2); -1 when there is none.
int WakeDescriptor();

// Empties the pipe after a wake-up.
void DrainWakePipe();

// Installs the recording handlers (SIGINT, SIGTSTP, SIGCONT, SIGWINCH,
// SIGTERM, SIGHUP, SIGQUIT) and the fatal-signal restore.
void InstallHandlers();

// Sets one signal's handler, without SA_RESTART: a blocked read or write
// returns EINTR.
void SetHandler(int signal, void (*handler)(int));

// The recording handler itself, for putting it back after a default action.
void Record(int signal);

// What a fatal signal sends and sets before the process dies.
struct FatalRestore {
  int fd = -1;
  termios settings{};
  volatile std::sig_atomic_t restoreSettings = 0;
  volatile std::sig_atomic_t screenMode = 0;
};
extern FatalRestore fatalRestore;

}  // namespace console::signals
