// The way out of a device, written once. A WayOutGuard owns what the recorded
// signals lead to, the bytes a fatal signal sends, and Leave, the one path
// that every way out takes (see WayOut): the program's end, a break, an end
// signal, a stop, the terminal lost, the orphaned end and the terminal gone,
// in both devices. The fatal-signal handler (signals.cpp) is the one thing
// aside: it can only send the bytes prepared for it here.
//
// What differs between the devices (their bytes, their settings, their
// answers still to come, how they stop) each supplies as WayOutSteps; the
// order of the steps is the guard's:
//   1. in the foreground, wait for the answers still to come;
//   2. add the bytes that leave the terminal as it was found;
//   3. send what is pending, waiting for room only for a while where a
//      signal or a break began the way out, or outside the foreground;
//   4. put the settings back (TCSANOW);
// all with SIGTTOU blocked, so that nothing here stops the process; then,
// for the ways that end, end the process as the way says (EndProcess).
#pragma once

#include <termios.h>

#include <functional>
#include <string>

#include "console/posix/way_out.h"

namespace console {

// A device's own steps, which its WayOutGuard runs in its order.
class WayOutSteps {
 public:
  // The process is its terminal's foreground group: what leaves the
  // terminal may be drawn on it.
  virtual bool InForeground() = 0;
  // Waits, for a while at most, for the answers to questions still out;
  // asked only in the foreground.
  virtual void AwaitAnswers() = 0;
  // Adds to what is pending the bytes that leave the terminal as it was
  // found (drawing: the process may draw on it).
  virtual void AddLeavingBytes(WayOut way, bool drawing) = 0;
  // Sends what is pending; bounded: waits for room only for a while.
  virtual void SendLeavingBytes(bool bounded) = 0;
  // Puts back the settings found at start, at once.
  virtual void PutBackSettings() = 0;
  // The bytes a fatal signal would send now.
  virtual std::string FatalBytes() = 0;

  // What the recorded signals ask of a device that records them. A stop
  // runs leave before the process stops.
  virtual void StopProcess(const std::function<void()>& leave) { leave(); }
  virtual void Continued() {}
  virtual void Resized() {}

 protected:
  ~WayOutSteps() = default;
};

class WayOutGuard {
 public:
  explicit WayOutGuard(WayOutSteps& steps) : steps_(steps) {}
  WayOutGuard(const WayOutGuard&) = delete;
  WayOutGuard& operator=(const WayOutGuard&) = delete;

  // For a device on its controlling terminal: the handlers that record the
  // signals are installed, and a fatal signal restores fd to settings.
  void Arm(int fd, const termios& settings);

  // Acts on what the handlers recorded since the last look: an end signal
  // ends the program, a break is noted, a stop, a continue and a resize go
  // to the device's steps.
  void HandleSignals();
  // An end signal recorded ends the program, before anything else happens.
  void EndIfSignalled();
  bool BreakRequested() const { return breakRequested_; }

  // Prepares the bytes that a fatal signal sends, from the steps, once what
  // is pending or the device's output form changed.
  void PrepareFatalBytes();

  // Leaves the terminal as the way says. The ways that end run it once; a
  // terminal that went away gets nothing.
  void Leave(WayOut way);
  // Leaves the terminal, then ends the process as the way says. A signal
  // that comes while the terminal is put back (a write that blocks, the
  // wait for the answers) still ends the process as it would have: an end
  // signal by itself, a break with 255.
  [[noreturn]] void LeaveAndEnd(WayOut way, int code = 0);

 private:
  WayOutSteps& steps_;
  bool armed_ = false;
  bool breakRequested_ = false;
  bool left_ = false;
};

}  // namespace console
