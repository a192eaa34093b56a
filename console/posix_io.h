// Writing to file descriptors: every byte, whatever the interruptions.
#pragma once

#include <string_view>

namespace console {

// Writes all bytes to fd, retrying partial writes and interruptions. False
// when a write fails; errno then tells why.
bool WriteAll(int fd, std::string_view bytes);

// Writes all bytes to standard output. A failed write (a full disk, a closed
// pipe) ends the program at once: one line on standard error that names the
// program and the failure, and exit code 1.
void WriteStandardOutput(std::string_view bytes, std::string_view programName);

}  // namespace console
