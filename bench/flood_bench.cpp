// Measures KORMANTA under a flood of input: 30 MB of NUL bytes (Ctrl-Space)
// at the VALUE question, piped to a run with no terminal and typed through a
// pseudo-terminal, each next to the peak of the same run without the flood,
// and the time the flood takes. The key queue reads more only when no key
// waits, one byte at a time, so the flood stays in the kernel's buffer: the
// goal is a peak within 512 kB of the idle one in both forms. Then the key
// echo latency: the median time from a key typed at the VALUE question to
// its echo, beside that of a raw-mode cat in the same kind of pty. It prints
// its figures; it checks nothing. "flood_bench PATH" measures the KORMANTA
// at PATH (an older build, say) instead of this one.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/pty_harness.h"
#include "tests/support/terminal_keys.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

constexpr std::size_t kFloodBytes = 30'000'000;
constexpr std::size_t kChunkBytes = 1 << 20;
constexpr long kGoalKilobytes = 512;

// GNU time reports the peak memory of the program alone.
constexpr const char* kTime = "/usr/bin/time";

// The program measured.
std::string kormanta = KORMANTA_PATH;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

struct Run {
  long peak = 0;       // kB
  double seconds = 0;  // the run's time, or the flood's
};

// A run in a new session (no terminal: plain text), standard input a pipe
// carrying "16", Enter, Enter, floodBytes NULs, Enter, "n", Enter. The peak
// resident memory in kB, or empty when the run could not be made.
std::optional<Run> PipedRun(std::size_t floodBytes) {
  char memoryPath[] = "/tmp/flood_bench_memoryXXXXXX";
  const int memoryFd = mkstemp(memoryPath);
  if (memoryFd < 0) return std::nullopt;
  close(memoryFd);
  int input[2];
  if (pipe(input) != 0) return std::nullopt;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], 0);
  posix_spawn_file_actions_addclose(&actions, input[1]);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  std::vector<std::string> words = {kTime, "-f", "%M", "-o", memoryPath, kormanta};
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  const auto start = Clock::now();
  const bool started = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(input[0]);
  std::optional<Run> run;
  if (started) {
    const auto send = [&](std::string_view bytes) {
      while (!bytes.empty()) {
        const ssize_t count = write(input[1], bytes.data(), bytes.size());
        if (count <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(count));
      }
    };
    send("16\n\n");
    const std::string chunk(kChunkBytes, '\0');
    for (std::size_t sent = 0; sent < floodBytes; sent += chunk.size()) {
      send(std::string_view(chunk).substr(0, std::min(chunk.size(), floodBytes - sent)));
    }
    send("\nn\n");
    close(input[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds = Seconds(Clock::now() - start);
    // The figure is the file's last word: a line saying that the program
    // ended with a status other than 0 may come before it.
    std::ifstream figures(memoryPath);
    for (std::string word; figures >> word;) {
      if (!word.empty() && std::isdigit(static_cast<unsigned char>(word[0]))) {
        run = Run{std::stol(word), seconds};
      }
    }
  } else {
    close(input[1]);
  }
  unlink(memoryPath);
  return run;
}

// The peak resident memory (VmHWM) of a running process, in kB.
std::optional<long> HighWaterMark(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return std::nullopt;
}

struct PtyPeaks {
  long idle = 0;
  long flood = 0;
  double seconds = 0;  // from the first NUL typed to the answer after them taken
};

// KORMANTA in an 80x25 pseudo-terminal: its peak at the VALUE question, and
// again after the flood has been typed there and taken.
std::optional<PtyPeaks> PtyPeak() {
  e2e::PtySession session(kormanta, {});
  if (!session.WaitForText("FROM BASE") || !session.SendKeys("16\r\r") ||
      !session.WaitForText("VALUE")) {
    return std::nullopt;
  }
  session.WaitUntil([] { return false; }, 200ms);  // settled at the question
  const auto idle = HighWaterMark(session.Pid());
  const auto start = Clock::now();
  const std::string chunk(kChunkBytes, '\0');
  for (std::size_t sent = 0; sent < kFloodBytes; sent += chunk.size()) {
    if (!session.SendKeys(
            std::string_view(chunk).substr(0, std::min(chunk.size(), kFloodBytes - sent)), 60s)) {
      return std::nullopt;
    }
  }
  // Every NUL has been read once the answer after them has been taken.
  if (!session.SendKeys("\r") || !session.WaitForText("VALUE", 600s)) return std::nullopt;
  const double seconds = Seconds(Clock::now() - start);
  session.WaitUntil([] { return false; }, 200ms);
  const auto flood = HighWaterMark(session.Pid());
  session.SendKeys(keys::kCtrlC);
  session.WaitForExit();
  if (!idle || !flood) return std::nullopt;
  return PtyPeaks{*idle, *flood, seconds};
}

void PrintRow(const char* form, std::optional<long> idle, std::optional<long> flood,
              std::optional<double> seconds) {
  if (!idle || !flood || !seconds) {
    std::printf("  %-34s not measured\n", form);
    return;
  }
  const long growth = *flood - *idle;
  std::printf("  %-34s %10ld %10ld %+10ld %9.2f s  %s\n", form, *idle, *flood, growth, *seconds,
              growth <= kGoalKilobytes ? "within goal" : "OVER GOAL");
}

// The time from each key sent to the first output after it, over keys that
// each give output: the median, in milliseconds. keys alternates between the
// two given, so that a line editor's line neither fills nor empties.
std::optional<double> MedianEcho(e2e::PtySession& session, std::string_view first,
                                 std::string_view second) {
  constexpr int kSamples = 200;
  std::vector<double> samples;
  for (int i = 0; i < kSamples; ++i) {
    const std::size_t before = session.RawOutput().size();
    const auto sent = Clock::now();
    if (!session.SendKeys(i % 2 == 0 ? first : second) ||
        !session.WaitUntil([&] { return session.RawOutput().size() > before; })) {
      return std::nullopt;
    }
    samples.push_back(Seconds(Clock::now() - sent) * 1000);
    // Settled: nothing more comes for this key.
    session.WaitUntilAsleep();
  }
  std::nth_element(samples.begin(), samples.begin() + kSamples / 2, samples.end());
  return samples[kSamples / 2];
}

std::optional<double> KormantaEcho() {
  e2e::PtySession session(kormanta, {});
  if (!session.WaitForText("FROM BASE") || !session.SendKeys("16\r\r") ||
      !session.WaitForText("VALUE") || !session.WaitUntilAsleep()) {
    return std::nullopt;
  }
  const auto median = MedianEcho(session, "1", keys::kBackSpace);
  session.SendKeys(keys::kCtrlC);
  session.WaitForExit();
  return median;
}

std::optional<double> CatEcho() {
  e2e::PtySession session("/bin/sh", {"-c", "stty raw -echo && echo READY && exec cat"});
  if (!session.WaitForText("READY") || !session.WaitUntilAsleep()) return std::nullopt;
  return MedianEcho(session, "1", "2");
}

void PrintLatency(const char* form, std::optional<double> milliseconds) {
  if (milliseconds) {
    std::printf("  %-34s %8.3f ms\n", form, *milliseconds);
  } else {
    std::printf("  %-34s not measured\n", form);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) kormanta = argv[1];
  std::printf("%s\n", kormanta.c_str());
  std::printf(
      "KORMANTA's peak resident memory, %zu NUL bytes at the VALUE question (kB),\n"
      "and the time the run takes (piped) or the flood takes (pty)\n",
      kFloodBytes);
  std::printf("  %-34s %10s %10s %10s %11s\n", "form", "idle", "flood", "growth", "time");
  if (access(kTime, X_OK) == 0) {
    const auto idle = PipedRun(0);
    const auto flood = PipedRun(kFloodBytes);
    PrintRow("piped, no terminal (setsid)", idle ? std::optional(idle->peak) : std::nullopt,
             flood ? std::optional(flood->peak) : std::nullopt,
             flood ? std::optional(flood->seconds) : std::nullopt);
  } else {
    std::printf("  piped: no /usr/bin/time (install Debian's time package)\n");
  }
  const auto pty = PtyPeak();
  PrintRow("typed through a pty (VmHWM)", pty ? std::optional(pty->idle) : std::nullopt,
           pty ? std::optional(pty->flood) : std::nullopt,
           pty ? std::optional(pty->seconds) : std::nullopt);
  std::printf("  goal: growth at most %ld kB in both forms\n", kGoalKilobytes);
  std::printf("Key echo latency in an 80x25 pty, median of 200 keys\n");
  PrintLatency("KORMANTA at the VALUE question", KormantaEcho());
  PrintLatency("raw-mode cat", CatEcho());
}
