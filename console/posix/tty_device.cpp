// The controlling terminal. Every change made to it is undone on every way
// out: the termios settings saved at start are put back (TtySettings),
// colours are reset and, in screen mode, the scroll region is reset, the
// user's cursor shape given back and the cursor left on a fresh row
// (TerminalOutput). A program that has changed nothing on the terminal
// leaves it untouched.
//
// The device wires the parts together: the settings, job control
// (JobControl), the one read of the terminal (TerminalInput), the
// cursor-style exchange (TerminalAnswers), the output in its three forms
// (TerminalOutput) and the writes (TerminalWriter). Here the signals that
// the main flow has recorded are acted on. An end signal that is pending is
// handled before anything touches the terminal; a break or an end signal
// that interrupts a blocked write is acted on at once, and the process ends
// as it would otherwise.
//
// Escape sequence sent from here (TerminalAnswers sends its questions, the
// renderer and StreamText the rest): none. A fatal signal sends the bytes of
// TerminalOutput::LeavingBytes, the same rules as every other way out.
#include "console/posix/tty_device.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>

#include "console/core/key_source.h"
#include "console/core/terminfo.h"
#include "console/posix/job_control.h"
#include "console/posix/poll_timeout.h"
#include "console/posix/signals.h"
#include "console/posix/terminal.h"
#include "console/posix/terminal_answers.h"
#include "console/posix/terminal_input.h"
#include "console/posix/terminal_output.h"
#include "console/posix/terminal_writer.h"
#include "console/posix/tty_settings.h"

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

class TerminalDevice final : public Device {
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
    signals::fatalRestore.fd = fd_;
    signals::InstallHandlers();
    output_.SetSize(QuerySize(fd_));
  }
  ~TerminalDevice() override {
    Restore(WayOut::kProgramEnd);
    close(fd_);
  }

  void Stream(std::string_view codes, const Attribute& attribute) override {
    HandleSignals();
    output_.Stream(writer_.Pending(), codes, attribute);
    if (writer_.Pending().size() >= kStreamFlushThreshold) SendPending();
  }

  // The terminal's entry is read here, not at start: only screen mode needs
  // it. Without a describer, TERM's name alone decides.
  void StartScreen(ScreenModel& model) override {
    HandleSignals();
    SendPending();
    const char* name = std::getenv("TERM");
    const TerminalDescription description =
        describe_ != nullptr ? describe_(fd_) : Describe(name == nullptr ? "" : name, std::nullopt);
    output_.StartScreen(model, description, answers_.CursorRestore());
    if (description.screenMode) {
      answers_.Start(description.capabilities.cursorShapes);
      keys_.SetTerminalKeys(description.editingKeys);
    }
  }

  void Flush() override {
    HandleSignals();
    readsSinceFlush_ = 0;
    if (output_.InScreenMode()) {
      if (jobs_.Away()) return;  // not the program's terminal to draw on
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
    HandleSignals();
    EnterRawMode();
    if (!breakRequested_ && !keys_.HasKey()) {
      Flush();
      ReadAvailable(0);
    }
    return breakRequested_ || keys_.HasKey();
  }

  std::optional<Key> WaitKey() override {
    for (;;) {
      HandleSignals();
      EnterRawMode();
      if (breakRequested_) return Key{Key::Kind::kBreak, 0};
      if (keys_.HasKey()) return keys_.Pop();
      if (!jobs_.Away() && readsSinceFlush_ < kReadsBetweenFlushes && input_.Ready()) {
        ++readsSinceFlush_;  // no wait: the flush waits until the input does
        ReadAvailable(0);
        continue;
      }
      Flush();
      if (!jobs_.Away()) {
        ReadAvailable(MillisecondsUntil(Earliest(keys_.Deadline(), answers_.Deadline())));
      } else if (jobs_.InForeground()) {
        Continue();  // given the terminal by a shell that sent no continue
      } else {
        Take(JobControl::AwaitForeground(input_));
      }
    }
  }

  bool BreakRequested() override {
    HandleSignals();
    return breakRequested_;
  }

  // The answers that have arrived are taken first, so that none is thrown
  // away half and the way out knows which are still to come.
  void DiscardKeys() override {
    if (answers_.Outstanding() && !jobs_.Away()) {
      answers_.TakeArrived(input_, [this](std::string_view bytes) { Accept(bytes); });
    }
    keys_.Clear();
    tcflush(fd_, TCIFLUSH);
    input_.Forget();
  }

  bool EchoedBreak() override { return settings_.EchoesBreak(); }

  LocalTime Now() override { return LocalClock(); }
  std::chrono::nanoseconds Elapsed() override { return BootClock(); }

  // A signal that comes while the terminal is put back (a write that
  // blocks, the wait for the answers) still ends the process as it would
  // have: an end signal by itself, a break with 255.
  [[noreturn]] void Exit(int code) override {
    HandleEndSignal();
    Restore(WayOut::kProgramEnd);
    HandleEndSignal();
    if (breakRequested_ || signals::gotInterrupt != 0) code = 255;
    std::exit(code);
  }

 private:
  // A signal that interrupts the change is acted on before the next try.
  void EnterRawMode() {
    while (!settings_.Raw() && !settings_.Refused() && !jobs_.Away() && !breakRequested_) {
      if (!settings_.EnterRaw()) return;
      HandleSignals();
    }
  }

  // Keys typed ahead: read already, or waiting in the terminal.
  bool InputWaiting() { return keys_.HasKey() || keys_.Deadline().has_value() || input_.Ready(); }

  // Waits up to timeout milliseconds (-1: no limit) for bytes from the
  // terminal or a signal, and feeds what arrives to the decoder, the
  // terminal's answers taken out.
  void ReadAvailable(int timeout) {
    const TerminalInput::Result result = input_.Wait(timeout);
    if (result.outcome == TerminalInput::Outcome::kSignalled) return;
    Take(result);
    const auto now = Clock::now();
    if (auto released = answers_.Release(now)) keys_.Feed(released->bytes, released->arrived);
    keys_.Resolve(now);
  }

  // What a read brought. A terminal that refuses a read from the program in
  // its foreground is as good as gone.
  void Take(const TerminalInput::Result& result) {
    switch (result.outcome) {
      case TerminalInput::Outcome::kRead:
        Accept(result.bytes);
        break;
      case TerminalInput::Outcome::kRefused:
      case TerminalInput::Outcome::kGone:
        TerminalGone();
      case TerminalInput::Outcome::kNothing:
      case TerminalInput::Outcome::kSignalled:
        break;
    }
  }

  // Bytes from the terminal: the answers to the program's questions are
  // taken out, the rest goes to the key decoder.
  void Accept(std::string_view bytes) {
    const auto now = Clock::now();
    const std::string keys = answers_.Take(bytes, now);
    if (!keys.empty()) keys_.Feed(keys, now);
    if (answers_.TakeRestoreLearned()) {
      output_.SetCursorRestore(answers_.CursorRestore());
      UpdateFatalBytes();
    }
  }

  // An end signal ends the program before anything else happens.
  void HandleEndSignal() {
    if (const int signal = signals::gotEnd; signal != 0) {
      Restore(WayOut::kSignal);
      std::signal(signal, SIG_DFL);
      std::raise(signal);
      std::_Exit(128 + signal);
    }
  }

  void HandleSignals() {
    if (!signals::Take(signals::anySignal)) return;
    signals::DrainWakePipe();
    HandleEndSignal();
    if (signals::Take(signals::gotInterrupt)) breakRequested_ = true;
    if (signals::Take(signals::gotStop)) {
      jobs_.Stop([this] { LeaveTerminal(WayOut::kSuspend); });
      Continue();
    }
    if (signals::Take(signals::gotContinue)) Continue();
    if (signals::Take(signals::gotResize)) output_.SetSize(QuerySize(fd_));
  }

  // After a stop, or a continue without one (SIGSTOP from outside): in the
  // foreground raw mode is entered again at the next wait and the whole
  // screen drawn at the next flush; outside it nothing is drawn.
  void Continue() {
    HandleEndSignal();
    input_.Forget();
    output_.SetSize(QuerySize(fd_));
    if (!jobs_.LookAgain()) return;
    settings_.Forget();
    output_.Resume();
  }

  // A write that blocks gives way to a break or an end signal: an end
  // signal ends the program at once, a break is taken at the next look at
  // the signals; what was not sent stays pending for the way out.
  void SendPending() {
    if (writer_.Pending().empty()) return;
    const bool sent = writer_.Send();
    UpdateFatalBytes();
    if (!sent) TerminalGone();
    HandleEndSignal();
  }

  void UpdateFatalBytes() { signals::SetFatalBytes(output_.LeavingBytes(writer_.AtLineStart())); }

  // Puts everything back as it was found. Runs once, on every way out.
  void Restore(WayOut way) {
    if (restored_) return;
    restored_ = true;
    SignalBlock noStop(SIGTTOU);
    LeaveTerminal(way);
    signals::fatalRestore.fd = -1;
  }

  // Sends what is pending and the bytes that leave the terminal as it was
  // found, and puts its settings back. Only in the foreground is anything
  // drawn. A terminal that cannot be written to any more is no reason to
  // stop here, nor one whose output is stopped.
  void LeaveTerminal(WayOut way) {
    const bool drawing = !jobs_.Away() && jobs_.InForeground();
    if (drawing && output_.InScreenMode() && settings_.Raw()) {
      answers_.AwaitRest(input_, [this](std::string_view bytes) { Accept(bytes); });
    }
    output_.Leave(writer_.Pending(), way, drawing);
    if (!writer_.Pending().empty()) writer_.SendWayOut(way == WayOut::kSignal || breakRequested_);
    settings_.PutBack();
    UpdateFatalBytes();
  }

  // The terminal went away (hang-up, end of input): nothing can be shown or
  // put back, and the program ends at once.
  [[noreturn]] void TerminalGone() {
    restored_ = true;
    signals::fatalRestore.fd = -1;
    std::_Exit(255);
  }

  int fd_;
  TerminalDescriber describe_;  // may be empty: no terminfo reading
  TtySettings settings_;
  JobControl jobs_;
  TerminalInput input_;
  TerminalAnswers answers_;
  TerminalWriter writer_;
  TerminalOutput output_;
  KeySource keys_;
  bool breakRequested_ = false;
  bool restored_ = false;
  int readsSinceFlush_ = 0;
};

}  // namespace

std::unique_ptr<Device> MakeTerminalDevice(int fd, const termios& settings,
                                           TerminalDescriber describe, CharacterSet characterSet) {
  return std::make_unique<TerminalDevice>(fd, settings, describe, characterSet);
}

}  // namespace console
