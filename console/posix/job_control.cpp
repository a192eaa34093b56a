// Job control on the controlling terminal.
#include "console/posix/job_control.h"

#include <dirent.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "console/posix/signals.h"

namespace console {

namespace {

// How often a program that cannot be stopped outside the foreground looks
// whether it is back in it.
constexpr std::chrono::milliseconds kForegroundLook{250};

struct ProcessEntry {
  pid_t pid = 0;
  pid_t parent = 0;
  pid_t group = 0;
  pid_t session = 0;
};

// The process's parent, group and session from /proc/PID/stat: the fields
// after the command name, which is in parentheses and may hold anything.
bool ReadEntry(pid_t pid, ProcessEntry& entry) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  std::FILE* file = std::fopen(path, "re");
  if (file == nullptr) return false;
  char line[1024];
  const bool read = std::fgets(line, sizeof line, file) != nullptr;
  std::fclose(file);
  if (!read) return false;
  const char* close = nullptr;
  for (const char* at = line; *at != '\0'; ++at) {
    if (*at == ')') close = at;
  }
  int parent = 0;
  int group = 0;
  int session = 0;
  if (close == nullptr || std::sscanf(close + 1, " %*c %d %d %d", &parent, &group, &session) != 3) {
    return false;
  }
  entry = {pid, parent, group, session};
  return true;
}

std::vector<ProcessEntry> ReadProcesses() {
  std::vector<ProcessEntry> entries;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return entries;
  while (const dirent* item = readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(item->d_name, &end, 10);
    ProcessEntry entry;
    if (end != item->d_name && *end == '\0' && ReadEntry(static_cast<pid_t>(pid), entry)) {
      entries.push_back(entry);
    }
  }
  closedir(proc);
  return entries;
}

}  // namespace

SignalBlock::SignalBlock(int signal) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  // Fails only for an invalid signal or set, which these are not.
  sigprocmask(SIG_BLOCK, &set, &previous_);
}

SignalBlock::~SignalBlock() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

bool GroupOrphaned() {
  const pid_t group = getpgrp();
  const pid_t session = getsid(0);
  const std::vector<ProcessEntry> entries = ReadProcesses();
  bool seenSelf = false;
  for (const ProcessEntry& member : entries) {
    if (member.group != group) continue;
    seenSelf = seenSelf || member.pid == getpid();
    for (const ProcessEntry& parent : entries) {
      if (parent.pid == member.parent && parent.group != group && parent.session == session) {
        return false;
      }
    }
  }
  if (seenSelf) return true;
  // /proc shows nothing of this process: the own parent alone decides. A
  // parent in the same group may have a parent that holds the group on, so
  // only a parent in another session (init, a subreaper) is taken as proof.
  return getsid(getppid()) != session;
}

bool JobControl::InForeground() const { return tcgetpgrp(fd_) == getpgrp(); }

Standing JobControl::Look() const {
  const pid_t foreground = tcgetpgrp(fd_);
  if (foreground < 0) return Standing::kGone;
  if (foreground == getpgrp()) return Standing::kForeground;
  return GroupOrphaned() ? Standing::kOrphaned : Standing::kBackground;
}

void JobControl::LookWhenParentEnds() {
  // Fails only for an invalid signal number. Without it the program notices
  // at its next read or drawing instead.
  prctl(PR_SET_PDEATHSIG, SIGCONT);
  parent_ = getppid();
}

bool JobControl::ParentEnded() {
  const pid_t parent = getppid();
  if (parent_ == 0 || parent == parent_) return false;
  parent_ = parent;
  return true;
}

void JobControl::Stop(const std::function<void()>& leave) {
  {
    SignalBlock noStop(SIGTTOU);
    leave();
  }
  away_ = true;
  std::signal(SIGTSTP, SIG_DFL);
  std::raise(SIGTSTP);
  signals::SetHandler(SIGTSTP, signals::Record);
  signals::Forget(signals::Recorded::kContinue);
}

TerminalInput::Result JobControl::AwaitForeground(TerminalInput& input) {
  TerminalInput::Result result = input.Read();
  if (result.outcome == TerminalInput::Outcome::kRefused && signals::Ignored(SIGTTIN)) {
    TerminalInput::Sleep(kForegroundLook);
    result = {};
  }
  return result;
}

}  // namespace console
