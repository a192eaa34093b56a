// Signal handlers that only record, and the restore for fatal signals.
#include "console/posix/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

#include "console/posix/posix_io.h"

namespace console::signals {

namespace {

int wakePipe[2] = {-1, -1};

// What the handlers recorded, by Recorded's value.
volatile std::sig_atomic_t recorded[5] = {};
volatile std::sig_atomic_t recordedEnd = 0;

volatile std::sig_atomic_t& Flag(Recorded what) { return recorded[static_cast<int>(what)]; }

// The bytes live in two buffers, and the main flow fills the one not in use
// before it switches, so that a signal never sees half of them.
struct FatalRestore {
  int fd = -1;
  termios settings{};
  volatile std::sig_atomic_t restoreSettings = 0;
  char bytes[2][kFatalBytesCapacity]{};
  std::size_t length[2]{};
  volatile std::sig_atomic_t current = 0;
};
FatalRestore fatalRestore;

// Async-signal-safe throughout: fcntl, poll, write, tcgetpgrp, getpgrp,
// tcsetattr. SIGTTOU is blocked while it runs (see InstallHandlers), so that
// neither the write nor tcsetattr can stop a process outside the
// foreground. The descriptor is the program's own open of the terminal, so
// that making it non-blocking changes nothing for another process; the
// bytes wait for room only for a while (a stopped terminal, nobody reading).
void RestoreOnFatalSignal(int signal) {
  if (fatalRestore.fd >= 0) {
    const int index = fatalRestore.current;
    if (fatalRestore.length[index] > 0 && tcgetpgrp(fatalRestore.fd) == getpgrp()) {
      const int flags = fcntl(fatalRestore.fd, F_GETFL);
      if (flags >= 0 && fcntl(fatalRestore.fd, F_SETFL, flags | O_NONBLOCK) == 0) {
        WriteWithin(fatalRestore.fd,
                    std::string_view(fatalRestore.bytes[index], fatalRestore.length[index]),
                    kWayOutWait);
      }
    }
    // A failure here has no remedy: the process dies in the next line.
    if (fatalRestore.restoreSettings) tcsetattr(fatalRestore.fd, TCSANOW, &fatalRestore.settings);
  }
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

// SIGINT is the break key: recorded whatever the parent left. SIGCONT and
// SIGWINCH end nothing; the program must know that they came.
constexpr int kAlwaysRecorded[] = {SIGINT, SIGCONT, SIGWINCH};
// Recorded unless the parent left them ignored (nohup's SIGHUP, the SIGQUIT
// a shell ignores for a background job, a job that ignores SIGTSTP).
constexpr int kRecordedUnlessIgnored[] = {SIGTSTP, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// The other signals whose default action ends the process; the real-time
// signals come on top (their numbers are known only at run time).
constexpr int kOtherEndSignals[] = {SIGTRAP,   SIGUSR1, SIGUSR2, SIGPIPE,   SIGALRM,
                                    SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF,
                                    SIGIO,     SIGPWR,  SIGSYS};

// A signal the parent chose to ignore stays ignored.
void SetHandlerUnlessIgnored(int signal, void (*handler)(int)) {
  if (!Ignored(signal)) SetHandler(signal, handler);
}

}  // namespace

void Record(int signal) {
  const int savedErrno = errno;
  switch (signal) {
    case SIGINT:
      Flag(Recorded::kInterrupt) = 1;
      break;
    case SIGTSTP:
      Flag(Recorded::kStop) = 1;
      break;
    case SIGCONT:
      Flag(Recorded::kContinue) = 1;
      break;
    case SIGWINCH:
      Flag(Recorded::kResize) = 1;
      break;
    default:
      recordedEnd = signal;
      break;
  }
  Flag(Recorded::kAny) = 1;
  if (wakePipe[1] >= 0) {
    const char byte = 0;
    [[maybe_unused]] const ssize_t ignored = write(wakePipe[1], &byte, 1);
  }
  errno = savedErrno;
}

bool Take(Recorded what) {
  if (Flag(what) == 0) return false;
  Flag(what) = 0;
  return true;
}

bool IsRecorded(Recorded what) { return Flag(what) != 0; }

void Forget(Recorded what) { Flag(what) = 0; }

int PendingEnd() { return recordedEnd; }

void ForgetAll() {
  for (volatile std::sig_atomic_t& flag : recorded) flag = 0;
  recordedEnd = 0;
}

void SetFatalTerminal(int fd, const termios& settings) {
  fatalRestore.settings = settings;
  fatalRestore.fd = fd;
}

void ForgetFatalTerminal() { fatalRestore.fd = -1; }

void SetFatalSettingsChanged(bool changed) { fatalRestore.restoreSettings = changed ? 1 : 0; }

int WakeDescriptor() { return wakePipe[0]; }

void DrainWakePipe() {
  char bytes[64];
  while (wakePipe[0] >= 0 && read(wakePipe[0], bytes, sizeof bytes) > 0) {
  }
}

bool Ignored(int signal) {
  struct sigaction current {};
  return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

// sigaction fails only for an invalid signal number or a signal that cannot
// be caught; every number here is valid and catchable.
void SetHandler(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  if (handler == RestoreOnFatalSignal) sigaddset(&action.sa_mask, SIGTTOU);
  action.sa_flags = 0;
  sigaction(signal, &action, nullptr);
}

void SetFatalBytes(std::string_view bytes) {
  const int next = 1 - fatalRestore.current;
  const std::size_t length = std::min(bytes.size(), kFatalBytesCapacity);
  std::copy_n(bytes.begin(), length, fatalRestore.bytes[next]);
  fatalRestore.length[next] = length;
  // The bytes are in place before a handler can see the switch.
  std::atomic_signal_fence(std::memory_order_release);
  fatalRestore.current = next;
}

void InstallHandlers() {
  if (wakePipe[0] < 0 && pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    wakePipe[0] = wakePipe[1] = -1;
  }
  for (int signal : kAlwaysRecorded) SetHandler(signal, Record);
  for (int signal : kRecordedUnlessIgnored) SetHandlerUnlessIgnored(signal, Record);
  for (int signal : kOtherEndSignals) SetHandlerUnlessIgnored(signal, Record);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) SetHandlerUnlessIgnored(signal, Record);
  for (int signal : kFatalSignals) SetHandlerUnlessIgnored(signal, RestoreOnFatalSignal);
}

}  // namespace console::signals
