// The peak resident memory, from /proc.
#include "bench/peak_memory.h"

#include <fstream>
#include <string>

namespace bench {

std::optional<long> HighWaterMark(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return std::nullopt;
}

}  // namespace bench
