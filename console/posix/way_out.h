// The ways a program leaves the terminal, and how the process ends after
// each. Every way out of both devices is one of these; the terminal device
// puts back what it changed in one place (its Leave) for all of them, then
// ends the process with EndProcess.
#pragma once

namespace console {

enum class WayOut {
  kEnd,        // the program's own end (EndProgram, or main returns)
  kBreak,      // the break key: ends as the program's end, with 255
  kEndSignal,  // SIGTERM, SIGHUP and the like: ends by the signal itself
  kStop,       // Ctrl-Z: put back while stopped, taken again at the continue
  kLost,       // the terminal lost without a stop: put back; the program waits
  kOrphaned,   // lost for good (an orphaned group outside the foreground): 255
  kGone,       // the terminal went away: nothing to put back, 255 at once
};

// True for the ways after which the program goes on.
constexpr bool GoesOn(WayOut way) { return way == WayOut::kStop || way == WayOut::kLost; }

// Ends the process as the way says, once the terminal was left: with code
// (kEnd), with 255 (kBreak, kOrphaned; kGone without running the exit
// handlers), or by the end signal recorded (kEndSignal), with its default
// action. Not for the ways after which the program goes on.
[[noreturn]] void EndProcess(WayOut way, int code);

}  // namespace console
