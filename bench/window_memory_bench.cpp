// Measures KORMANTA's peak memory and the bytes it writes when its terminal
// claims a window far larger than any screen: started in an 80x25
// pseudo-terminal as screen (no background colour erase, so every black
// blank outside the model is written), then told a size up to 65535x65535,
// next to the same run left at 80x25. The goal is a peak within 3 MB of the
// 80x25 one at every size. Each run's address space is limited to 800 MB, so
// that a program that grows with the size fails instead of taking the
// machine's memory. It prints its figures; it checks nothing.
//
// Usage: window_memory_bench [KORMANTA]  (the one built beside it by default)
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "bench/peak_memory.h"
#include "tests/support/pty_harness.h"

namespace {

using namespace std::chrono_literals;

constexpr rlim_t kAddressSpaceLimit = 800'000'000;

struct Figures {
  std::optional<long> peakKilobytes;  // empty: the program had ended
  std::size_t bytesAfterClaim = 0;
  std::string outcome;
};

// One run: KORMANTA at its first question, then (for a size other than
// 80x25) told the size and given time to draw for it.
Figures Run(const std::string& program, int columns, int rows) {
  e2e::PtyOptions options;
  options.terminalType = "screen";
  e2e::PtySession session(program, {}, options);
  Figures figures;
  if (!session.WaitForText("FROM BASE")) return Figures{{}, 0, "no first question"};
  const rlimit limit{kAddressSpaceLimit, kAddressSpaceLimit};
  if (prlimit(session.Pid(), RLIMIT_AS, &limit, nullptr) != 0) {
    return Figures{{}, 0, "no address space limit"};
  }
  session.WaitUntilAsleep();
  const std::size_t before = session.RawOutput().size();
  if (columns != 80 || rows != 25) {
    session.ClaimSize(columns, rows);
    // The redraw for the new size is over once output has stopped coming
    // and the program sleeps (a program blocked in a write sleeps too).
    std::size_t seen = before;
    do {
      seen = session.RawOutput().size();
      session.WaitUntil([] { return false; }, 300ms);
    } while (!session.Ended() && (session.RawOutput().size() != seen || seen == before));
    session.WaitUntilAsleep();
  }
  session.Pump();
  figures.bytesAfterClaim = session.RawOutput().size() - before;
  figures.peakKilobytes = bench::HighWaterMark(session.Pid());
  if (session.Ended()) {
    const e2e::ExitStatus status = session.WaitForExit();
    figures.peakKilobytes.reset();
    figures.outcome = status.kind == e2e::ExitStatus::Kind::kSignalled
                          ? "ended by signal " + std::to_string(status.value)
                          : "ended, exit code " + std::to_string(status.value);
  } else {
    figures.outcome = "running";
  }
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string program = argc > 1 ? argv[1] : KORMANTA_PATH;
  std::printf("KORMANTA's peak resident memory by the window its terminal claims,\n");
  std::printf("TERM=screen (no bce), address space limited to %llu MB\n",
              static_cast<unsigned long long>(kAddressSpaceLimit / 1'000'000));
  std::printf("%-14s %12s %16s  %s\n", "claimed size", "peak (kB)", "bytes written", "program");
  long basis = 0;
  for (const auto& [columns, rows] :
       {std::pair{80, 25}, {1000, 1000}, {5000, 5000}, {30000, 30000}, {65535, 65535}}) {
    const Figures figures = Run(program, columns, rows);
    const std::string size = std::to_string(columns) + "x" + std::to_string(rows);
    if (figures.peakKilobytes) {
      if (basis == 0) basis = *figures.peakKilobytes;
      std::printf("%-14s %12ld %16zu  %s, %+ld kB against 80x25\n", size.c_str(),
                  *figures.peakKilobytes, figures.bytesAfterClaim, figures.outcome.c_str(),
                  *figures.peakKilobytes - basis);
    } else {
      std::printf("%-14s %12s %16zu  %s\n", size.c_str(), "-", figures.bytesAfterClaim,
                  figures.outcome.c_str());
    }
  }
  return 0;
}
