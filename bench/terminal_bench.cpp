// Measures, side by side in one run:
//  1. the bytes written to the terminal per key by KORMANTA's value editor
//     and by GNU readline (bash's read -e) with the same 23-character prompt,
//     in the same 80x24 pseudo-terminal, on the same keys;
//  2. the bytes of one scroll of KORMANTA's window with its new row;
//  3. the same keys and scroll rendered in process on both ways of drawing,
//     with and without background colour erase;
//  4. the start-to-exit time and peak memory of the one-shot programs and
//     GELMAR against /bin/true, bc and python3, from interleaved runs, in a
//     UTF-8 and in the C locale (the programs read the locale's character
//     set at start, as /bin/true reads its locale).
// It prints tables; it checks nothing.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/rendered_bytes.h"
#include "tests/support/pty_harness.h"
#include "tests/support/terminal_keys.h"

extern char** environ;

namespace {

using e2e::Position;
using e2e::PtyOptions;
using e2e::PtySession;

constexpr int kPromptColumns = 23;  // "VALUE                ? "

struct KeyStep {
  std::string name;
  std::string keys;  // one key
  int count;
  int columnChange;  // where the cursor goes: +1, -1, or 0 for Home/End
  bool toStart = false;
  bool toEnd = false;
};

struct KeyFigure {
  std::string name;
  int count = 0;
  double mean = 0;
  std::size_t worst = 0;
};

// Sends each key and waits until the cursor stands where the key puts it;
// the bytes that arrived meanwhile are that key's.
std::vector<KeyFigure> MeasureKeys(PtySession& session, int startColumn, int row) {
  const std::string appended = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";  // 40 characters
  std::vector<KeyFigure> figures;
  int column = startColumn;
  int length = 0;
  const auto measure = [&](const std::string& name, const std::vector<std::string>& keys,
                           const auto& nextColumn) {
    KeyFigure figure{name, static_cast<int>(keys.size()), 0, 0};
    std::size_t total = 0;
    for (const std::string& key : keys) {
      const std::size_t before = session.RawOutput().size();
      column = nextColumn();
      session.SendKeys(key);
      const Position expected{column, row};
      if (!session.WaitUntil([&] { return session.CursorPosition() == expected; })) {
        std::fprintf(stderr, "%s: the cursor did not reach column %d\n", name.c_str(), column);
      }
      session.Pump();
      const std::size_t bytes = session.RawOutput().size() - before;
      total += bytes;
      figure.worst = std::max(figure.worst, bytes);
    }
    figure.mean = static_cast<double>(total) / static_cast<double>(keys.size());
    figures.push_back(figure);
  };
  std::vector<std::string> typed;
  for (char c : appended) typed.emplace_back(1, c);
  measure("append a character", typed, [&] { return startColumn + ++length; });
  measure("Left", std::vector<std::string>(10, keys::kLeft), [&] { return column - 1; });
  measure("insert mid-line", std::vector<std::string>(5, "x"), [&] {
    ++length;
    return column + 1;
  });
  measure("BackSpace mid-line", std::vector<std::string>(5, keys::kBackSpace), [&] {
    --length;
    return column - 1;
  });
  measure("Home", {keys::kHome}, [&] { return startColumn; });
  measure("End", {keys::kEnd}, [&] { return startColumn + length; });
  return figures;
}

std::optional<std::vector<KeyFigure>> KormantaKeys() {
  PtyOptions options;
  options.rows = 24;
  PtySession session(KORMANTA_PATH, {}, options);
  if (!session.WaitForText("FROM BASE")) return std::nullopt;
  session.SendKeys("\r");
  session.WaitUntil([&] { return session.RowText(8).rfind("TO BASE", 0) == 0; });
  session.SendKeys("\r");
  session.WaitUntil([&] { return session.CursorPosition() == Position{kPromptColumns + 1, 9}; });
  auto figures = MeasureKeys(session, kPromptColumns + 1, 9);
  const std::size_t before = session.RawOutput().size();
  session.SendKeys("\r");
  session.WaitForText("AGAIN");
  session.Pump();
  figures.push_back({"Enter (answered by the program)", 1,
                     static_cast<double>(session.RawOutput().size() - before),
                     session.RawOutput().size() - before});
  return figures;
}

std::optional<std::vector<KeyFigure>> ReadlineKeys() {
  PtyOptions options;
  options.rows = 24;
  PtySession session("/bin/bash",
                     {"--norc", "--noprofile", "-c", "read -e -p 'VALUE                ? ' x"},
                     options);
  if (!session.WaitUntil([&] { return session.CursorPosition().column == kPromptColumns + 1; })) {
    return std::nullopt;
  }
  const int row = session.CursorPosition().row;
  auto figures = MeasureKeys(session, kPromptColumns + 1, row);
  const std::size_t before = session.RawOutput().size();
  session.SendKeys("\r");
  session.WaitForExit();
  figures.push_back({"Enter (answered by the program)", 1,
                     static_cast<double>(session.RawOutput().size() - before),
                     session.RawOutput().size() - before});
  return figures;
}

// Runs KORMANTA until its window is full, then measures the bytes of one
// answer whose line end scrolls the window: the scroll and the new row.
void ScrollFigure() {
  PtySession session(KORMANTA_PATH, {});
  if (!session.WaitForText("FROM BASE")) return;
  int pass = 0;
  while (session.CursorPosition().row < 24 && pass < 10) {
    for (const char* keys : {"\r", "\r", "1\r"}) {
      session.SendKeys(keys);
      session.WaitUntil([&] { return false; }, std::chrono::milliseconds(60));
    }
    session.SendKeys("\r");
    ++pass;
    session.WaitUntil([&] { return false; }, std::chrono::milliseconds(60));
  }
  // The cursor waits at the bottom row; Enter echoes the line end, the
  // window scrolls, and the next question is written on the new row.
  const std::string question = session.RowText(24, e2e::Trailing::kKeep);
  const std::size_t before = session.RawOutput().size();
  session.SendKeys("\r");
  session.WaitUntil([&] { return session.RowText(23).rfind(question.substr(0, 9), 0) == 0; });
  session.WaitUntil([&] { return false; }, std::chrono::milliseconds(60));
  const std::size_t bytes = session.RawOutput().size() - before;
  const std::string newRow = session.RowText(24);
  std::printf("\nOne scroll of KORMANTA's window with its new row\n");
  std::printf("  bytes written: %zu, of which the new row's text: %zu (\"%s\")\n", bytes,
              newRow.size(), newRow.c_str());
  std::printf("  the scroll itself: %zu bytes (goal: at most 16 plus the new row's text)\n",
              bytes - newRow.size());
}

// The keys of MeasureKeys, one entry a key, after the two Enters that take
// KORMANTA to its VALUE question; the names in the order of the table.
struct NamedKeys {
  std::string name;
  std::vector<std::string> keys;
};
std::vector<NamedKeys> EditorKeys() {
  std::vector<std::string> typed;
  for (char c : std::string("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ0123")) typed.emplace_back(1, c);
  return {{"append a character", typed},
          {"Left", std::vector<std::string>(10, keys::kLeft)},
          {"insert mid-line", std::vector<std::string>(5, "x")},
          {"BackSpace mid-line", std::vector<std::string>(5, keys::kBackSpace)},
          {"Home", {keys::kHome}},
          {"End", {keys::kEnd}},
          {"Enter (answered by the program)", {"\r"}}};
}

std::string Figure(const std::vector<bench::RenderedKey>& figures, std::size_t from,
                   std::size_t count) {
  std::size_t total = 0;
  std::size_t worst = 0;
  for (std::size_t i = from; i < from + count; ++i) {
    total += figures[i].bytes;
    worst = std::max(worst, figures[i].bytes);
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f (max %zu)",
                static_cast<double>(total) / static_cast<double>(count), worst);
  return text;
}

// Both ways of drawing on the editor's keys and on a scroll of the window.
void BothWaysOfDrawing(const std::optional<std::vector<KeyFigure>>& readline) {
  const console::TerminalCapabilities withErase{.backgroundColourErase = true,
                                                .cursorShapes = true};
  const console::TerminalCapabilities withoutErase{.backgroundColourErase = false,
                                                   .cursorShapes = true};
  const std::vector<NamedKeys> editorKeys = EditorKeys();
  std::vector<std::string> keys = {"\r", "\r"};
  for (const NamedKeys& named : editorKeys)
    keys.insert(keys.end(), named.keys.begin(), named.keys.end());
  const auto with = bench::RenderKormanta(withErase, keys);
  const auto without = bench::RenderKormanta(withoutErase, keys);
  std::printf("\nKORMANTA's renderer on both ways of drawing, in process, 80x24, the same keys\n");
  std::printf("  %-34s %6s %14s %14s %14s\n", "key", "count", "with bce", "without bce",
              "readline");
  std::size_t at = 2;
  for (std::size_t i = 0; i < editorKeys.size(); ++i) {
    const NamedKeys& named = editorKeys[i];
    std::string theirs = "-";
    if (readline && i < readline->size()) {
      char text[32];
      std::snprintf(text, sizeof text, "%.1f (max %zu)", (*readline)[i].mean, (*readline)[i].worst);
      theirs = text;
    }
    std::printf("  %-34s %6zu %14s %14s %14s\n", named.name.c_str(), named.keys.size(),
                Figure(with, at, named.keys.size()).c_str(),
                Figure(without, at, named.keys.size()).c_str(), theirs.c_str());
    at += named.keys.size();
  }
  // The blank that a DCH opens at the right margin is written on every
  // terminal: some with bce open it in their own colours.
  std::printf(
      "  goals with and without bce: every key but Enter at most readline's bytes, BackSpace\n"
      "  mid-line too (the blank a DCH opens at the margin written)\n");

  // Passes until the window is full; then an Enter at the bottom row scrolls
  // it once and the next question is written on the new row.
  std::vector<std::string> passes;
  for (int pass = 0; pass < 4; ++pass) passes.insert(passes.end(), {"\r", "\r", "1", "\r", "\r"});
  passes.push_back("\r");
  std::printf("\nOne scroll of the window with its new row, in process, 80x24\n");
  for (const auto& [name, capabilities] :
       {std::pair{"with bce", withErase}, std::pair{"without bce", withoutErase}}) {
    const bench::RenderedKey scroll = bench::RenderKormanta(capabilities, passes).back();
    std::printf("  %-12s %zu bytes, %d scroll, new row's text %zu (\"%s\"): %zu beyond the text",
                name, scroll.bytes, scroll.scrolls, scroll.cursorRow.size(),
                scroll.cursorRow.c_str(), scroll.bytes - scroll.cursorRow.size());
    if (scroll.bytes >= 80) std::printf(", %zu beyond its 80 cells", scroll.bytes - 80);
    std::printf("\n");
  }
  std::printf(
      "  goals: with bce at most 16 beyond the text; without bce at most 6 beyond 80 cells\n");
}

struct Command {
  std::string name;
  std::vector<std::string> argv;
  std::string input;    // given on standard input
  const char* missing;  // what the table says when the command is not there
};

struct RunFigure {
  std::vector<double> milliseconds;
  long peakKilobytes = 0;
};

// GNU time reports the peak memory of the program alone: a child's own
// figure would include the memory of the process that started it.
constexpr const char* kTime = "/usr/bin/time";

// One run: a new session (so the console programs find no terminal and
// write plain text), standard output to /dev/null, in the environment given.
void RunOnce(const Command& command, RunFigure& figure, bool measureMemory,
             char* const* environment) {
  char inputPath[] = "/tmp/terminal_bench_inputXXXXXX";
  const int inputFd = mkstemp(inputPath);
  if (inputFd < 0) return;
  [[maybe_unused]] const ssize_t ignored =
      write(inputFd, command.input.data(), command.input.size());
  close(inputFd);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, inputPath, O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  char memoryPath[] = "/tmp/terminal_bench_memoryXXXXXX";
  std::vector<std::string> words = command.argv;
  if (measureMemory) {
    close(mkstemp(memoryPath));
    words.insert(words.begin(), {kTime, "-f", "%M", "-o", memoryPath});
  }
  std::vector<char*> argv;
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);

  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environment) == 0) {
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (measureMemory) {
      long kilobytes = 0;
      std::ifstream(memoryPath) >> kilobytes;
      figure.peakKilobytes = std::max(figure.peakKilobytes, kilobytes);
    } else {
      figure.milliseconds.push_back(std::chrono::duration<double, std::milli>(elapsed).count());
    }
  }
  if (measureMemory) unlink(memoryPath);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  unlink(inputPath);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// This process's environment with LC_ALL set to the locale.
std::vector<std::string> EnvironmentWithLocale(const std::string& locale) {
  std::vector<std::string> entries = {"LC_ALL=" + locale};
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!std::string_view(*entry).starts_with("LC_ALL=")) entries.emplace_back(*entry);
  }
  return entries;
}

void StartUpFigures(const std::string& locale) {
  std::vector<std::string> entries = EnvironmentWithLocale(locale);
  std::vector<char*> environment;
  for (std::string& entry : entries) environment.push_back(entry.data());
  environment.push_back(nullptr);
  const std::vector<Command> commands = {
      {"/bin/true", {"/bin/true"}, "", "  (no /bin/true)"},
      {"TALVESKO ff", {TALVESKO_PATH, "ff"}, "", "  (not built)"},
      {"SOVANDRI 2147483647", {SOVANDRI_PATH, "2147483647"}, "", "  (not built)"},
      {"GELMAR /b 12 18", {GELMAR_PATH, "/b", "12", "18"}, "", "  (not built)"},
      {"bc (ibase=16; FF)",
       {"/usr/bin/bc", "-q"},
       "ibase=16\nFF\n",
       "  (no /usr/bin/bc: apt-get install bc)"},
      {"python3 int('ff', 16)",
       {"/usr/bin/python3", "-c", "print(int('ff', 16))"},
       "",
       "  (no /usr/bin/python3: apt-get install python3)"},
  };
  constexpr int kRounds = 300;
  std::vector<RunFigure> figures(commands.size());
  const bool haveTime = access(kTime, X_OK) == 0;
  for (int round = 0; round < kRounds; ++round) {
    for (std::size_t i = 0; i < commands.size(); ++i) {
      if (access(commands[i].argv[0].c_str(), X_OK) != 0) continue;
      RunOnce(commands[i], figures[i], false, environment.data());
      if (haveTime && round < 5) RunOnce(commands[i], figures[i], true, environment.data());
    }
  }
  // A figure that could not be measured (a tool missing) prints as "-",
  // and so does every ratio to it: never a 0 or a -nan that reads as one.
  const auto figure = [](bool measured, const char* format, double value) {
    char text[32] = "-";
    if (measured) std::snprintf(text, sizeof text, format, value);
    return std::string(text);
  };
  const bool haveTrue = !figures[0].milliseconds.empty();
  const double trueTime = haveTrue ? Median(figures[0].milliseconds) : 0;
  const double trueMemory = static_cast<double>(figures[0].peakKilobytes);
  std::printf("\nStart to exit in LC_ALL=%s, %d interleaved runs each (median), and peak memory\n",
              locale.c_str(), kRounds);
  if (!haveTime) std::printf("  peak memory: - (no /usr/bin/time: apt-get install time)\n");
  std::printf("  %-24s %10s %8s %12s %8s\n", "command", "time ms", "x true", "peak KiB", "x true");
  for (std::size_t i = 0; i < commands.size(); ++i) {
    const bool ran = !figures[i].milliseconds.empty();
    const bool sized = ran && figures[i].peakKilobytes > 0;
    const double time = ran ? Median(figures[i].milliseconds) : 0;
    const double memory = static_cast<double>(figures[i].peakKilobytes);
    std::printf("  %-24s %10s %8s %12s %8s%s\n", commands[i].name.c_str(),
                figure(ran, "%.3f", time).c_str(),
                figure(ran && haveTrue, "%.2f", time / trueTime).c_str(),
                figure(sized, "%.0f", memory).c_str(),
                figure(sized && trueMemory > 0, "%.2f", memory / trueMemory).c_str(),
                ran ? "" : commands[i].missing);
  }
}

}  // namespace

int main() {
  const auto ours = KormantaKeys();
  const auto theirs = ReadlineKeys();
  std::printf("Bytes written to the terminal per key, 80x24, 23-character prompt\n");
  std::printf("  %-34s %6s %14s %14s\n", "key", "count", "KORMANTA", "readline");
  if (ours) {
    for (std::size_t i = 0; i < ours->size(); ++i) {
      const auto& mine = (*ours)[i];
      std::string other = "-";
      if (theirs && i < theirs->size()) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f (max %zu)", (*theirs)[i].mean, (*theirs)[i].worst);
        other = text;
      }
      char text[32];
      std::snprintf(text, sizeof text, "%.1f (max %zu)", mine.mean, mine.worst);
      std::printf("  %-34s %6d %14s %14s\n", mine.name.c_str(), mine.count, text, other.c_str());
    }
  }
  ScrollFigure();
  BothWaysOfDrawing(theirs);
  StartUpFigures("C.UTF-8");
  StartUpFigures("C");
}
