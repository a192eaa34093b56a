// How the process ends after it left the terminal.
#include "console/posix/way_out.h"

#include <csignal>
#include <cstdlib>

#include "console/posix/signals.h"

namespace console {

void EndProcess(WayOut way, int code) {
  switch (way) {
    case WayOut::kEnd:
      std::exit(code);
    case WayOut::kBreak:
    case WayOut::kOrphaned:
      std::exit(255);
    case WayOut::kEndSignal:
      if (const int signal = signals::PendingEnd(); signal != 0) {
        // SIG_DFL for a signal that can be caught never fails.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        std::_Exit(128 + signal);
      }
      std::exit(code);
    case WayOut::kStop:
    case WayOut::kLost:
    case WayOut::kGone:
      break;
  }
  std::_Exit(255);
}

}  // namespace console
