// The peak resident memory of a running process, as the kernel keeps it:
// what the memory benchmarks read of KORMANTA while it runs in their
// pseudo-terminal.
#pragma once

#include <sys/types.h>

#include <optional>

namespace bench {

// The peak resident memory (VmHWM) of a running process, in kB; empty when
// the process has ended or the kernel does not say.
std::optional<long> HighWaterMark(pid_t pid);

}  // namespace bench
