// Writing to file descriptors: every byte, whatever the interruptions; or as
// many as go out before a signal that must be acted on, or before a time.
#pragma once

#include <chrono>
#include <cstddef>
#include <string_view>

namespace console {

// Writes all bytes to fd, retrying partial writes and interruptions; on a
// descriptor that is non-blocking (another program may have left a shared
// pipe or terminal so), it waits in poll(2) for room. False when a write
// fails; errno then tells why.
bool WriteAll(int fd, std::string_view bytes);

// How far a write got: the bytes written, and whether a write failed (errno
// then tells why).
struct WriteProgress {
  std::size_t written = 0;
  bool failed = false;
};

// Writes bytes to fd as WriteAll does, except that a write (or a wait for
// room) interrupted by a signal is not retried when giveUp() is then true:
// the caller acts on the signal first. giveUp runs in the main flow, not in
// a handler.
WriteProgress WriteUnlessInterrupted(int fd, std::string_view bytes, bool (*giveUp)());

// Writes bytes to fd, which must be non-blocking, waiting in poll(2) for
// room at most until the time limit has passed. Async-signal-safe, so that a
// fatal signal's handler can use it. Returns the bytes written.
std::size_t WriteWithin(int fd, std::string_view bytes, std::chrono::milliseconds limit);

// Writes all bytes to standard output. A failed write (a full disk, a closed
// pipe) ends the program at once: one line on standard error that names the
// program and the failure, and exit code 1.
void WriteStandardOutput(std::string_view bytes, std::string_view programName);

}  // namespace console
