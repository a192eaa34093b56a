// The signals that the terminal layer handles. Handlers only record what
// arrived and wake the main flow through a pipe; the main flow does the work.
// The one exception is a fatal signal (a crash): its handler sends a
// precomputed restore to the terminal and re-raises the signal.
#pragma once

#include <termios.h>

#include <chrono>
#include <csignal>
#include <cstddef>
#include <string_view>

namespace console::signals {

// What the handlers recorded. Each flag is taken (read and cleared) by the
// main flow with Take.
extern volatile std::sig_atomic_t anySignal;
extern volatile std::sig_atomic_t gotInterrupt;
extern volatile std::sig_atomic_t gotStop;
extern volatile std::sig_atomic_t gotContinue;
extern volatile std::sig_atomic_t gotResize;
// The number of the last signal recorded whose default action ends the
// process: SIGTERM, SIGHUP and every other such signal that does not come
// from a fault (SIGQUIT, SIGUSR1, SIGALRM, SIGPIPE, the real-time signals...).
extern volatile std::sig_atomic_t gotEnd;

// True when the flag was set; clears it.
bool Take(volatile std::sig_atomic_t& flag);

// The read end of the pipe that a recorded signal writes a byte to, for
// poll(2); -1 when there is none.
int WakeDescriptor();

// Empties the pipe after a wake-up.
void DrainWakePipe();

// Installs the recording handlers (SIGINT, SIGTSTP, SIGCONT, SIGWINCH and
// every end signal) and the fatal-signal restore. A signal that the parent
// left ignored stays ignored (nohup's SIGHUP, a background job's SIGQUIT),
// except SIGINT, the break key.
void InstallHandlers();

// The signal's action is to be ignored (for a signal the program never
// handles, as the parent left it).
bool Ignored(int signal);

// Sets one signal's handler, without SA_RESTART: a blocked read or write
// returns EINTR.
void SetHandler(int signal, void (*handler)(int));

// The recording handler itself, for putting it back after a default action.
void Record(int signal);

// How long a way out that a signal or a break has begun waits for room to
// write its bytes, on a terminal whose output is stopped (Ctrl-S) or that
// nobody reads; the settings are put back in any case.
inline constexpr std::chrono::milliseconds kWayOutWait{300};

// What a fatal signal sends and sets before the process dies, prepared by
// the main flow so that the handler only writes and sets: the bytes that
// leave the terminal clean as far as the program has changed it (none when
// it has written nothing), sent only while the process is the terminal's
// foreground group; and the settings found at start, put back when the
// program has changed them. The bytes live in two buffers, and the main
// flow fills the one not in use before it switches, so that a signal never
// sees half of them.
inline constexpr std::size_t kFatalBytesCapacity = 256;
struct FatalRestore {
  int fd = -1;
  termios settings{};
  volatile std::sig_atomic_t restoreSettings = 0;
  char bytes[2][kFatalBytesCapacity]{};
  std::size_t length[2]{};
  volatile std::sig_atomic_t current = 0;
};
extern FatalRestore fatalRestore;

// Sets the bytes that a fatal signal sends (cut to the capacity).
void SetFatalBytes(std::string_view bytes);

}  // namespace console::signals
