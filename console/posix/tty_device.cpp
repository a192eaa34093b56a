// The controlling terminal. Every change made to it is undone on every way
// out: the termios settings saved at start are put back (TtySettings),
// colours are reset and, in screen mode, the scroll region is reset, the
// user's cursor shape given back and the cursor left on a fresh row
// (TerminalOutput). A program that has changed nothing on the terminal
// leaves it untouched.
//
// The device wires the parts together: the settings, job control
// (JobControl), the one read of the terminal (TerminalInput), the
// cursor-style exchange (CursorStyleExchange), the output in its three forms
// (TerminalOutput) and the writes (TerminalWriter). Its WayOutGuard acts on the
// signals that the main flow has recorded and runs the one way out, with the
// terminal's own steps (the answers still to come, the leaving bytes, the
// settings). An end signal that is pending is handled before anything
// touches the terminal; a break or an end signal that interrupts a blocked
// write is acted on at once, and the process ends as it would otherwise.
//
// Escape sequence sent from here (CursorStyleExchange sends its questions, the
// renderer and StreamText the rest): none. A fatal signal sends the bytes of
// TerminalOutput::LeavingBytes, the same rules as every other way out.
#include "console/posix/tty_device.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>

#include "console/core/key_source.h"
#include "console/core/terminfo.h"
#include "console/posix/clocks.h"
#include "console/posix/cursor_style_exchange.h"
#include "console/posix/job_control.h"
#include "console/posix/key_pump.h"
#include "console/posix/signals.h"
#include "console/posix/terminal_input.h"
#include "console/posix/terminal_output.h"
#include "console/posix/terminal_writer.h"
#include "console/posix/tty_settings.h"
#include "console/posix/way_out.h"
#include "console/posix/way_out_guard.h"

namespace console {

namespace {

using Clock = KeySource::Clock;

std::optional<Clock::time_point> Earliest(std::optional<Clock::time_point> a,
                                          std::optional<Clock::time_point> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

TerminalSize QuerySize(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
    return TerminalSize{};
  }
  return TerminalSize{size.ws_col, size.ws_row};
}

class TerminalDevice final : public Device, private WayOutSteps {
 public:
  TerminalDevice(int fd, const termios& settings, TerminalDescriber describe,
                 CharacterSet characterSet)
      : fd_(fd),
        describe_(describe),
        settings_(fd, settings),
        jobs_(fd),
        input_(fd),
        writer_(fd),
        output_(StreamColours(std::getenv("TERM"), std::getenv("NO_COLOR")), characterSet),
        keys_(KeyDecoder::Options{.characterSet = characterSet}) {
    guard_.Arm(fd_, settings);
    output_.SetSize(QuerySize(fd_));
  }
  ~TerminalDevice() override {
    guard_.Leave(WayOut::kEnd);
    close(fd_);
  }

  void Stream(std::string_view codes, const Attribute& attribute) override {
    guard_.HandleSignals();
    output_.Stream(writer_.Pending(), codes, attribute);
    if (writer_.Pending().size() >= kStreamFlushThreshold) SendPending();
  }

  // The terminal's entry is read here, not at start: only screen mode needs
  // it. Without a describer, TERM's name alone decides.
  void StartScreen(ScreenModel& model) override {
    guard_.HandleSignals();
    SendPending();
    const char* name = std::getenv("TERM");
    const TerminalDescription description =
        describe_ != nullptr ? describe_(fd_) : Describe(name == nullptr ? "" : name, std::nullopt);
    output_.StartScreen(model, description, answers_.CursorRestore());
    if (description.screenMode) {
      answers_.Start(description.capabilities.cursorShapes);
      keys_.SetTerminalKeys(description.editingKeys);
    }
    // Before anything is changed or drawn: is the terminal the program's?
    jobs_.LookWhenParentEnds();
    Look(false);
  }

  void Flush() override {
    guard_.HandleSignals();
    pump_.Flushed();
    if (output_.InScreenMode()) {
      if (!jobs_.Away()) Look(false);  // a group may lose the terminal without a stop
      if (jobs_.Away()) return;        // not the program's terminal to draw on
      if (answers_.Due(settings_.Raw())) answers_.Ask(writer_.Pending(), InputWaiting());
      output_.Draw(writer_.Pending());
    }
    SendPending();
  }

  // Reads more only when no key is waiting: a flood of input stays in the
  // kernel's buffer, and the queue holds at most one read's keys. What the
  // keys taken so far did goes out first, so that the output waiting is
  // bounded too, however the program takes its keys.
  bool KeyWaiting() override {
    guard_.HandleSignals();
    EnterRawMode();
    if (!guard_.BreakRequested() && !keys_.HasKey()) {
      Flush();
      ReadAvailable(Clock::now());
      // A key whose bytes are all waiting is waiting.
      while (!keys_.HasKey() && pump_.Next(!jobs_.Away()) == KeyPump::Turn::kReadOn) {
        ReadAvailable(Clock::now());
      }
    }
    return guard_.BreakRequested() || keys_.HasKey();
  }

  std::optional<Key> WaitKey() override {
    for (;;) {
      guard_.HandleSignals();
      EnterRawMode();
      if (guard_.BreakRequested()) return Key{Key::Kind::kBreak, 0};
      switch (pump_.Next(!jobs_.Away())) {
        case KeyPump::Turn::kKey:
          return keys_.Pop();
        case KeyPump::Turn::kReadOn:
          ReadAvailable(Clock::now());
          continue;
        case KeyPump::Turn::kFlushAndWait:
          break;
      }
      Flush();
      if (!jobs_.Away()) {
        ReadAvailable(Earliest(Earliest(keys_.Deadline(), answers_.Deadline()), NextWatch()));
      } else {
        AwaitForeground();
      }
    }
  }

  bool BreakRequested() override {
    guard_.HandleSignals();
    return guard_.BreakRequested();
  }

  // The answers that have arrived are taken first, so that none is thrown
  // away half and the way out knows which are still to come.
  void DiscardKeys() override {
    if (answers_.Outstanding() && !jobs_.Away()) {
      answers_.ReadArrived(input_, [this](std::string_view bytes) { Accept(bytes); });
    }
    keys_.Clear();
    tcflush(fd_, TCIFLUSH);
    input_.Forget();
  }

  bool EchoedBreak() override { return settings_.EchoesBreak(); }

  LocalTime Now() override { return LocalClock(); }
  std::chrono::nanoseconds Elapsed() override { return BootClock(); }

  [[noreturn]] void Exit(int code) override {
    guard_.LeaveAndEnd(guard_.BreakRequested() ? WayOut::kBreak : WayOut::kEnd, code);
  }

 private:
  // Raw mode only on the program's own terminal: it looks first. A signal
  // that interrupts the change is acted on before the next try.
  void EnterRawMode() {
    while (!settings_.Raw() && !settings_.Failed() && !jobs_.Away() && !guard_.BreakRequested()) {
      Look(false);
      if (jobs_.Away()) return;
      switch (settings_.EnterRaw()) {
        case TtySettings::Change::kDone:
        case TtySettings::Change::kFailed:
          return;
        case TtySettings::Change::kInterrupted:
          guard_.HandleSignals();
          break;
        case TtySettings::Change::kRefused:
          Refused(SIGTTOU);
          break;
      }
    }
  }

  // Outside the foreground: back in it without a continue (a shell that
  // gives the terminal to a job still running sends none), or a read that
  // stops the process until the shell continues it, or, where the parent
  // ignored SIGTTIN, a wait of a fraction of a second before the next look.
  void AwaitForeground() {
    Look(false);
    if (jobs_.Away()) HandleRead(JobControl::AwaitForeground(input_));
  }

  // Asks whether the terminal is the program's. Back in the foreground
  // after a stop or a continue, raw mode is entered again at the next wait
  // and the whole screen drawn at the next flush. A terminal lost without
  // a stop gets back what the program changed, as at a stop (nothing drawn,
  // SIGTTOU blocked); lost for good (an orphaned group outside the
  // foreground), the program ends.
  void Look(bool continued) {
    const bool had = !jobs_.Away();
    switch (jobs_.LookAgain()) {
      case Standing::kForeground:
        if (!had || continued) {
          settings_.Forget();
          output_.Resume();
        }
        return;
      case Standing::kBackground:
        if (had) guard_.Leave(WayOut::kLost);
        return;
      case Standing::kOrphaned:
        // Stream-mode text goes out as any tool's does, foreground or not.
        if (!output_.InScreenMode() && !settings_.Raw()) return;
        guard_.LeaveAndEnd(WayOut::kOrphaned);
      case Standing::kGone:
        guard_.LeaveAndEnd(WayOut::kGone);
    }
  }

  // The terminal refused a read (SIGTTIN) or a write or a settings change
  // (SIGTTOU) with EIO. In the foreground it went away. Outside it, where
  // the stop signal has its default action, the kernel refuses only an
  // orphaned group.
  void Refused(int stopSignal) {
    Look(false);
    if (jobs_.Away() && !signals::Ignored(stopSignal)) guard_.LeaveAndEnd(WayOut::kOrphaned);
    if (!jobs_.Away()) guard_.LeaveAndEnd(WayOut::kGone);
  }

  // Keys typed ahead: read already, or waiting in the terminal.
  bool InputWaiting() { return keys_.HasKey() || keys_.Deadline().has_value() || input_.Ready(); }

  // Waits until the deadline at most (none: no limit) for bytes from the
  // terminal or a signal, and feeds what arrives to the decoder, the
  // terminal's answers taken out.
  void ReadAvailable(std::optional<Clock::time_point> deadline) {
    const TerminalInput::Result result = pump_.Read(deadline);
    if (result.outcome == TerminalInput::Outcome::kSignalled) return;
    HandleRead(result);
    if (auto released = answers_.Release(Clock::now())) {
      keys_.Feed(released->bytes, released->arrived);
    }
    pump_.Resolve(false);
  }

  // What a read brought. A terminal that refuses a read from the program in
  // its foreground is as good as gone.
  void HandleRead(const TerminalInput::Result& result) {
    switch (result.outcome) {
      case TerminalInput::Outcome::kRead:
        Accept(result.bytes);
        break;
      case TerminalInput::Outcome::kRefused:
        Refused(SIGTTIN);
        break;
      case TerminalInput::Outcome::kGone:
        guard_.LeaveAndEnd(WayOut::kGone);
      case TerminalInput::Outcome::kNothing:
      case TerminalInput::Outcome::kSignalled:
        break;
    }
  }

  // Bytes from the terminal: the answers to the program's questions are
  // taken out, the rest goes to the key decoder.
  void Accept(std::string_view bytes) {
    const auto now = Clock::now();
    const std::string keys = answers_.Filter(bytes, now);
    if (!keys.empty()) keys_.Feed(keys, now);
    if (answers_.RestoreChanged()) {
      output_.SetCursorRestore(answers_.CursorRestore());
      guard_.PrepareFatalBytes();
    }
  }

  // What the recorded signals ask of the terminal (the guard acts on the
  // end signals and the break): a stop puts the terminal back while the
  // process is stopped; a resize asks the size again.
  void StopProcess(const std::function<void()>& leave) override { jobs_.Stop(leave); }
  void Continued() override { Continue(); }
  void Resized() override { output_.SetSize(QuerySize(fd_)); }

  // After a stop, or a continue without one (SIGSTOP from outside): in the
  // foreground raw mode is entered again at the next wait and the whole
  // screen drawn at the next flush; outside it nothing is drawn.
  // The continue that the parent's end sends redraws nothing by itself; the
  // program then watches for the shell taking the terminal back.
  void Continue() {
    guard_.EndIfSignalled();
    input_.Forget();
    output_.SetSize(QuerySize(fd_));
    const bool parentEnded = jobs_.ParentEnded();
    Look(!parentEnded);
    if (parentEnded) watchUntil_ = Clock::now() + kParentWatch;
  }

  // While it watches, the wait for a key ends a few times a second, and
  // the flush before the next one looks again.
  std::optional<Clock::time_point> NextWatch() {
    if (!watchUntil_) return std::nullopt;
    const auto now = Clock::now();
    if (now >= *watchUntil_ || jobs_.Away()) {
      watchUntil_.reset();
      return std::nullopt;
    }
    return now + kWatchLook;
  }

  // A write that blocks gives way to a break or an end signal: an end
  // signal ends the program at once, a break is taken at the next look at
  // the signals; what was not sent stays pending for the way out.
  void SendPending() {
    if (writer_.Pending().empty()) return;
    const bool sent = writer_.Send();
    guard_.PrepareFatalBytes();
    if (!sent) Refused(SIGTTOU);
    guard_.EndIfSignalled();
  }

  // The terminal's steps of the way out, which the guard runs (see
  // WayOutGuard). Only in the foreground is anything drawn; a terminal that
  // cannot be written to any more is no reason to stop, nor one whose
  // output is stopped.
  bool InForeground() override { return !jobs_.Away() && jobs_.InForeground(); }
  void AwaitAnswers() override {
    if (output_.InScreenMode() && settings_.Raw()) {
      answers_.AwaitRest(input_, [this](std::string_view bytes) { Accept(bytes); });
    }
  }
  void AddLeavingBytes(WayOut way, bool drawing) override {
    output_.Leave(writer_.Pending(), way, drawing);
  }
  void SendLeavingBytes(bool bounded) override {
    if (!writer_.Pending().empty()) writer_.SendWayOut(bounded);
  }
  void PutBackSettings() override { settings_.PutBack(); }
  std::string FatalBytes() override { return output_.LeavingBytes(writer_.AtLineStart()); }

  int fd_;
  TerminalDescriber describe_;  // may be empty: no terminfo reading
  TtySettings settings_;
  JobControl jobs_;
  TerminalInput input_;
  CursorStyleExchange answers_;
  TerminalWriter writer_;
  TerminalOutput output_;
  KeySource keys_;
  KeyPump pump_{input_, keys_};
  WayOutGuard guard_{*this};
  // After the parent's end: until when the program looks a few times a
  // second whether it still has the terminal.
  std::optional<Clock::time_point> watchUntil_;
  static constexpr std::chrono::seconds kParentWatch{2};
  static constexpr std::chrono::milliseconds kWatchLook{100};
};

}  // namespace

std::unique_ptr<Device> MakeTerminalDevice(int fd, const termios& settings,
                                           TerminalDescriber describe, CharacterSet characterSet) {
  return std::make_unique<TerminalDevice>(fd, settings, describe, characterSet);
}

}  // namespace console
