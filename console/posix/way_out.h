// The ways a program leaves the terminal. Every way out of both devices is
// one of these, and each goes through the one Leave of the device's
// WayOutGuard (way_out_guard.h), which also ends the process after it.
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

}  // namespace console
