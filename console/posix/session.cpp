// The way out of a device: the recorded signals, the fatal restore and the
// one Leave.
#include "console/posix/session.h"

#include <csignal>

#include "console/posix/job_control.h"
#include "console/posix/signals.h"

namespace console {

// Signals are recorded by handlers and acted on here, in the main flow: TakeSignals collects them
// and calls on parts_ for the device's own steps. Leave runs the leaving steps in a fixed order,
// for a stop as for an end, and LeaveAndEnd then ends the process. Until Arm has run, no fatal
// bytes are prepared.
void Session::Arm(int fd, const termios& settings) {
  signals::SetFatalTerminal(fd, settings);
  signals::InstallHandlers();
  armed_ = true;
}

void Session::TakeSignals() {
  // Cleared before the single flags are read, so that a signal arriving during this call sets it
  // again and the next call looks once more.
  if (!signals::Take(signals::Recorded::kAny)) return;
  signals::DrainWakePipe();
  EndIfSignalled();
  if (signals::Take(signals::Recorded::kInterrupt)) breakRequested_ = true;
  if (signals::Take(signals::Recorded::kStop)) {
    parts_.StopProcess([this] { Leave(WayOut::kStop); });
    parts_.Continued();
  }
  if (signals::Take(signals::Recorded::kContinue)) parts_.Continued();
  if (signals::Take(signals::Recorded::kResize)) parts_.Resized();
}

void Session::EndIfSignalled() {
  if (signals::PendingEnd() != 0) LeaveAndEnd(WayOut::kEndSignal);
}

void Session::PrepareFatalBytes() {
  if (armed_) signals::SetFatalBytes(parts_.FatalBytes());
}

void Session::Leave(WayOut way) {
  if (way == WayOut::kGone) {
    left_ = true;
    if (armed_) signals::ForgetFatalTerminal();
    return;
  }
  const bool ends = !GoesOn(way);
  // A second ending finds left_ set and writes nothing; a stop goes on afterwards, so it never
  // sets left_.
  if (ends && left_) return;
  if (ends) left_ = true;
  SignalBlock noStop(SIGTTOU);
  const bool drawing = parts_.InForeground();
  if (drawing) parts_.AwaitAnswers();
  parts_.AddLeavingBytes(way, drawing);
  // Outside the foreground nobody may be reading the terminal: the bytes
  // wait for room only for a while.
  parts_.SendLeavingBytes(way == WayOut::kEndSignal || breakRequested_ || !drawing);
  parts_.PutBackSettings();
  PrepareFatalBytes();
  if (ends && armed_) signals::ForgetFatalTerminal();
}

void Session::LeaveAndEnd(WayOut way, int code) {
  const bool programEnd = way == WayOut::kEnd || way == WayOut::kBreak;
  if (programEnd) EndIfSignalled();
  Leave(way);
  if (programEnd) {
    // An end signal may have come during Leave. The process then ends by it, and the nested Leave
    // returns at once because left_ is set.
    EndIfSignalled();
    if (breakRequested_ || signals::IsRecorded(signals::Recorded::kInterrupt)) way = WayOut::kBreak;
  }
  EndProcess(way, code);
}

}  // namespace console
