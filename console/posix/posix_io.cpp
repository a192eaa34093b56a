// Writing to file descriptors.
#include "console/posix/posix_io.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace console {

namespace {

// The monotonic clock read with clock_gettime, which is async-signal-safe.
std::chrono::nanoseconds MonotonicNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// With this as giveUp, EINTR leads to another write each time, so WriteAll sees failed set only by
// a real error.
bool NeverGiveUp() { return false; }

// What a descriptor that another program left non-blocking (a shared pipe or
// terminal) answers when its buffer is full.
bool IsFull(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

}  // namespace

bool WriteAll(int fd, std::string_view bytes) {
  return !WriteUnlessInterrupted(fd, bytes, NeverGiveUp).failed;
}

WriteProgress WriteUnlessInterrupted(int fd, std::string_view bytes, bool (*giveUp)()) {
  WriteProgress progress;
  while (progress.written < bytes.size()) {
    const ssize_t written =
        write(fd, bytes.data() + progress.written, bytes.size() - progress.written);
    if (written < 0 && IsFull(errno)) {
      // Wait for room, as a blocking write would. A pipe whose reader has
      // gone wakes the poll, and the next write then tells the error.
      pollfd room{fd, POLLOUT, 0};
      if (poll(&room, 1, -1) >= 0) continue;
    }
    if (written < 0) {
      if (errno == EINTR && !giveUp()) continue;
      progress.failed = errno != EINTR;
      return progress;
    }
    progress.written += static_cast<std::size_t>(written);
    // A blocked write that a signal interrupts after some bytes returns
    // their count instead of failing.
    if (progress.written < bytes.size() && giveUp()) return progress;
  }
  return progress;
}

std::size_t WriteWithin(int fd, std::string_view bytes, std::chrono::milliseconds limit) {
  // Fixed once, so that partial writes and interrupted waits do not extend the total time.
  const auto deadline = MonotonicNow() + limit;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
    if (written > 0) {
      done += static_cast<std::size_t>(written);
      continue;
    }
    // EAGAIN (no room) and EINTR both go on to the wait below; another error ends the attempt with
    // the count so far.
    if (written < 0 && errno != EAGAIN && errno != EINTR) break;
    // Rounded up: 0.4 ms left gives 1, where 0 would end the wait before the deadline. The check
    // comes after a write, so even a limit of zero gets one try.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - MonotonicNow());
    if (left.count() <= 0) break;
    pollfd room{fd, POLLOUT, 0};
    if (poll(&room, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
  }
  return done;
}

void WriteStandardOutput(std::string_view bytes, std::string_view programName) {
  if (WriteAll(STDOUT_FILENO, bytes)) return;
  // Kept before the message is built, since the calls that follow may change errno.
  const int error = errno;
  const std::string message = std::string(programName) +
                              ": cannot write to standard output: " + std::strerror(error) + "\n";
  WriteAll(STDERR_FILENO, message);
  std::_Exit(1);
}

}  // namespace console
