// The terminal's input.
#include "console/posix/terminal_input.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>

#include "console/posix/signals.h"

namespace console {

namespace {

// The timeout for poll(2) that ends at the deadline: milliseconds until it
// (never negative), or -1 (no limit) when there is none.
int MillisecondsUntil(std::optional<TerminalInput::Clock::time_point> deadline) {
  if (!deadline) return -1;
  // Rounds up: with 0.4 ms left the result is 1, where rounding down would give 0 and make the
  // caller spin until the deadline.
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(*deadline - TerminalInput::Clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

}  // namespace

TerminalInput::Result TerminalInput::Wait(std::optional<Clock::time_point> deadline) {
  if (known_ > 0) return Read();  // no wait: a byte is there
  pollfd fds[2] = {{fd_, POLLIN, 0}, {signals::WakeDescriptor(), POLLIN, 0}};
  // Without a wake-up pipe only the input is polled, and fds[1].revents keeps its 0 for the test
  // below.
  const nfds_t count = signals::WakeDescriptor() >= 0 ? 2 : 1;
  const int timeout = MillisecondsUntil(deadline);
  int ready = 0;
  if (masked_) {
    // 1500 ms becomes 1 s and 500,000,000 ns; for -1 these fields are unused, as ppoll then gets a
    // null pointer.
    const timespec wait{timeout / 1000, timeout % 1000 * 1'000'000L};
    ready = ppoll(fds, count, timeout < 0 ? nullptr : &wait, &waitMask_);
  } else {
    ready = poll(fds, count, timeout);
  }
  if (ready < 0) return {Outcome::kSignalled, {}};  // the caller looks at the signals
  // Left undrained, the pipe would end the next wait at once. Input that is ready too is still
  // read below.
  if (ready > 0 && (fds[1].revents & POLLIN)) signals::DrainWakePipe();
  if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
    // Counts before reading: with 5 bytes held, Read leaves known_ at 4, and the next four waits
    // skip the poll.
    Ready();
    return Read();
  }
  return {};
}

bool TerminalInput::Ready() {
  int count = 0;
  if (known_ == 0 && ioctl(fd_, FIONREAD, &count) == 0 && count > 0) {
    known_ = static_cast<std::size_t>(count);
  }
  return known_ > 0;
}

TerminalInput::Result TerminalInput::Read() {
  const ssize_t count = read(fd_, bytes_, sizeof bytes_);
  if (count > 0) {
    // Read may run with known_ at 0; the minimum keeps the unsigned count from wrapping.
    known_ -= std::min(known_, static_cast<std::size_t>(count));
    return {Outcome::kRead, std::string_view(bytes_, static_cast<std::size_t>(count))};
  }
  known_ = 0;
  if (count < 0 && (errno == EINTR || errno == EAGAIN)) return {};
  if (count < 0 && errno == EIO) return {Outcome::kRefused, {}};
  return {Outcome::kGone, {}};
}

void TerminalInput::Sleep(std::chrono::milliseconds limit) {
  // The pipe is not drained here, so the next Wait still sees the wake-up.
  pollfd wake{signals::WakeDescriptor(), POLLIN, 0};
  poll(&wake, wake.fd >= 0 ? 1 : 0, static_cast<int>(limit.count()));
}

}  // namespace console
