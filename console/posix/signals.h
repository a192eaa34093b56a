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

// What the handlers record, each taken (read and cleared) by the main flow.
enum class Recorded {
  kAny,        // any signal at all since the last take
  kInterrupt,  // SIGINT: the break key
  kStop,       // SIGTSTP: Ctrl-Z
  kContinue,   // SIGCONT
  kResize,     // SIGWINCH
};

// True when it was recorded; clears it.
bool Take(Recorded what);

// True when it was recorded; leaves it recorded.
bool IsRecorded(Recorded what);

// Clears it, as if it had been taken.
void Forget(Recorded what);

// The number of the last signal recorded whose default action ends the
// process: SIGTERM, SIGHUP and every other such signal that does not come
// from a fault (SIGQUIT, SIGUSR1, SIGALRM, SIGPIPE, the real-time signals...);
// 0 when none came. It stays recorded: the process ends by it.
int PendingEnd();

// Clears everything recorded, the end signal too: a fresh start, for a
// process that tries one signal after another (the tests).
void ForgetAll();

// A break or an end signal recorded: what a blocked write gives way to.
inline bool WayOutRecorded() { return PendingEnd() != 0 || IsRecorded(Recorded::kInterrupt); }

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
// program has changed them.
inline constexpr std::size_t kFatalBytesCapacity = 256;

// The terminal that a fatal signal restores, and the settings it had at
// start; fd -1: none (the way out has run, or the terminal went away).
void SetFatalTerminal(int fd, const termios& settings);
void ForgetFatalTerminal();

// Whether the settings at start must be put back (the program changed them).
void SetFatalSettingsChanged(bool changed);

// Sets the bytes that a fatal signal sends (cut to the capacity).
void SetFatalBytes(std::string_view bytes);

}  // namespace console::signals
