// Buffered standard output whose failure ends the program.
#include "console/standard_output.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "console/arguments.h"

namespace console::standard_output {

namespace {

// Collects output in one buffer and writes it to standard output when 4096 bytes are reached or
// the program ends. StartProgram comes first, as it fills the arguments and the name used in the
// error message. A failed write is reported on standard error and ends the process with code 1.
constexpr std::size_t kFlushThreshold = 4096;

std::string pending;
std::vector<std::string> arguments;
std::string programName;

// write may accept only part of the bytes, so the rest is offered again; on failure errno is left
// for the caller.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

void Flush() {
  if (pending.empty()) return;
  if (!WriteAll(STDOUT_FILENO, pending)) {
    // Saved at once, since building the message could change errno.
    const int error = errno;
    const std::string message =
        programName + ": cannot write to standard output: " + std::strerror(error) + "\n";
    WriteAll(STDERR_FILENO, message);
    std::_Exit(1);
  }
  pending.clear();
}

}  // namespace

void StartProgram(int argc, const char* const* argv) {
  std::signal(SIGPIPE, SIG_IGN);  // a closed pipe shows as a failed write
  arguments = SplitArguments(argc, argv);
  programName = ProgramName(argc, argv);
}

void WriteText(std::string_view bytes) {
  pending += bytes;
  // The whole buffer goes out, not just 4096 bytes: 4090 pending plus 10 new ones are written as
  // 4100.
  if (pending.size() >= kFlushThreshold) Flush();
}

void WriteText(std::int32_t number) { WriteText(std::to_string(number)); }

void WriteLine(std::string_view bytes) {
  WriteText(bytes);
  WriteText("\r\n");
}

void WriteLine(std::int32_t number) {
  WriteText(number);
  WriteText("\r\n");
}

int ArgumentCount() { return static_cast<int>(arguments.size()); }

std::string Argument(int index) {
  if (index < 1 || index > ArgumentCount()) return {};
  return arguments[static_cast<std::size_t>(index - 1)];
}

void EndProgram(int code) {
  // If this last flush fails, the process ends with 1 instead of the code given.
  Flush();
  std::exit(code);
}

std::string TakePendingOutput() {
  std::string taken;
  taken.swap(pending);
  return taken;
}

}  // namespace console::standard_output
