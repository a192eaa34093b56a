// The way out of a device: the recorded signals, the fatal restore and the
// one Leave.
#include "console/posix/way_out_guard.h"

#include <csignal>
#include <cstdlib>

#include "console/posix/job_control.h"
#include "console/posix/signals.h"

namespace console {

namespace {

// Ends the process as the way says, once the terminal was left: with code
// (kEnd), with 255 (kBreak, kOrphaned; kGone without running the exit
// handlers), or by the end signal recorded (kEndSignal), with its default
// action. Not for the ways after which the program goes on.
[[noreturn]] void EndProcess(WayOut way, int code) {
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

}  // namespace

void WayOutGuard::Arm(int fd, const termios& settings) {
  signals::SetFatalTerminal(fd, settings);
  signals::InstallHandlers();
  armed_ = true;
}

void WayOutGuard::HandleSignals() {
  if (!signals::Take(signals::Recorded::kAny)) return;
  signals::DrainWakePipe();
  EndIfSignalled();
  if (signals::Take(signals::Recorded::kInterrupt)) breakRequested_ = true;
  if (signals::Take(signals::Recorded::kStop)) {
    steps_.StopProcess([this] { Leave(WayOut::kStop); });
    steps_.Continued();
  }
  if (signals::Take(signals::Recorded::kContinue)) steps_.Continued();
  if (signals::Take(signals::Recorded::kResize)) steps_.Resized();
}

void WayOutGuard::EndIfSignalled() {
  if (signals::PendingEnd() != 0) LeaveAndEnd(WayOut::kEndSignal);
}

void WayOutGuard::PrepareFatalBytes() {
  if (armed_) signals::SetFatalBytes(steps_.FatalBytes());
}

void WayOutGuard::Leave(WayOut way) {
  if (way == WayOut::kGone) {
    left_ = true;
    if (armed_) signals::ForgetFatalTerminal();
    return;
  }
  const bool ends = !GoesOn(way);
  if (ends && left_) return;
  if (ends) left_ = true;
  SignalBlock noStop(SIGTTOU);
  const bool drawing = steps_.InForeground();
  if (drawing) steps_.AwaitAnswers();
  steps_.AddLeavingBytes(way, drawing);
  // Outside the foreground nobody may be reading the terminal: the bytes
  // wait for room only for a while.
  steps_.SendLeavingBytes(way == WayOut::kEndSignal || breakRequested_ || !drawing);
  steps_.PutBackSettings();
  PrepareFatalBytes();
  if (ends && armed_) signals::ForgetFatalTerminal();
}

void WayOutGuard::LeaveAndEnd(WayOut way, int code) {
  const bool programEnd = way == WayOut::kEnd || way == WayOut::kBreak;
  if (programEnd) EndIfSignalled();
  Leave(way);
  if (programEnd) {
    EndIfSignalled();
    if (breakRequested_ || signals::IsRecorded(signals::Recorded::kInterrupt)) way = WayOut::kBreak;
  }
  EndProcess(way, code);
}

}  // namespace console
