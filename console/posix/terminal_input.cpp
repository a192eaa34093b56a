// The terminal's input.
#include "console/posix/terminal_input.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "console/posix/signals.h"

namespace console {

TerminalInput::Result TerminalInput::Wait(int timeout) {
  pollfd fds[2] = {{fd_, POLLIN, 0}, {signals::WakeDescriptor(), POLLIN, 0}};
  const int ready = poll(fds, signals::WakeDescriptor() >= 0 ? 2 : 1, timeout);
  if (ready < 0) return {Outcome::kSignalled, {}};  // the caller looks at the signals
  if (ready > 0 && (fds[1].revents & POLLIN)) signals::DrainWakePipe();
  if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) return Read();
  return {};
}

bool TerminalInput::Ready() const {
  pollfd input{fd_, POLLIN, 0};
  return poll(&input, 1, 0) > 0 && (input.revents & POLLIN) != 0;
}

TerminalInput::Result TerminalInput::Read() {
  const ssize_t count = read(fd_, bytes_, sizeof bytes_);
  if (count > 0) return {Outcome::kRead, std::string_view(bytes_, static_cast<std::size_t>(count))};
  if (count < 0 && (errno == EINTR || errno == EAGAIN)) return {};
  if (count < 0 && errno == EIO) return {Outcome::kRefused, {}};
  return {Outcome::kGone, {}};
}

void TerminalInput::Sleep(std::chrono::milliseconds limit) {
  pollfd wake{signals::WakeDescriptor(), POLLIN, 0};
  poll(&wake, wake.fd >= 0 ? 1 : 0, static_cast<int>(limit.count()));
}

}  // namespace console
