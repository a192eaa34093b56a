// Writing to the terminal.
#include "console/posix/terminal_writer.h"

#include <fcntl.h>

#include <string_view>

#include "console/posix/posix_io.h"
#include "console/posix/signals.h"

namespace console {

bool TerminalWriter::Send() {
  const WriteProgress progress = WriteUnlessInterrupted(fd_, pending_, signals::WayOutRecorded);
  if (progress.written > 0) lastSent_ = pending_[progress.written - 1];
  pending_.erase(0, progress.written);
  return !progress.failed;
}

void TerminalWriter::SendWayOut(bool hurry) {
  std::string_view rest = pending_;
  if (!hurry && !signals::WayOutRecorded()) {
    const WriteProgress progress = WriteUnlessInterrupted(fd_, pending_, signals::WayOutRecorded);
    rest.remove_prefix(progress.failed ? rest.size() : progress.written);
  }
  if (!rest.empty()) rest.remove_prefix(WriteForAWhile(rest));
  const std::size_t sent = pending_.size() - rest.size();
  if (sent > 0) lastSent_ = pending_[sent - 1];
  pending_.clear();
}

// Writes what goes out within kWayOutWait. The descriptor is the program's
// own open of /dev/tty, so that its non-blocking mode is seen by no other
// process (the shell's descriptors are other opens).
std::size_t TerminalWriter::WriteForAWhile(std::string_view bytes) {
  const int flags = fcntl(fd_, F_GETFL);
  if (flags < 0 || fcntl(fd_, F_SETFL, flags | O_NONBLOCK) != 0) return 0;
  const std::size_t written = WriteWithin(fd_, bytes, signals::kWayOutWait);
  // Putting back flags that F_GETFL gave fails only for a descriptor that
  // is no longer open; the writes above would have failed first.
  fcntl(fd_, F_SETFL, flags);
  return written;
}

}  // namespace console
