// Writing to file descriptors.
#include "console/posix_io.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace console {

// Loops over write until nothing is left; WriteStandardOutput builds on it and turns a failure
// into the program's end.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A short write of 4 out of 10 bytes leaves 6 for the next pass.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

void WriteStandardOutput(std::string_view bytes, std::string_view programName) {
  if (WriteAll(STDOUT_FILENO, bytes)) return;
  // Saved first, since building the message may change errno.
  const int error = errno;
  const std::string message = std::string(programName) +
                              ": cannot write to standard output: " + std::strerror(error) + "\n";
  WriteAll(STDERR_FILENO, message);
  std::_Exit(1);
}

}  // namespace console
