// The controlling terminal. Every change made to it is undone on every way
// out: the termios settings saved at start are put back, colours are reset
// and, in screen mode, the scroll region is reset, the user's cursor shape
// given back and the cursor left on a fresh row. A program that has changed
// nothing on the terminal leaves it untouched.
//
// Job control: the terminal is the program's to draw on only while the
// program is the terminal's foreground process group. A stop (Ctrl-Z) puts
// the terminal back first; every continue looks whether the program is in
// the foreground again. If it is, raw mode returns and the screen is drawn
// again from the model; if it is not (bg), the program leaves the terminal
// alone and writes nothing, and its next access to the terminal (a read)
// stops it until it is brought to the foreground. An end signal that is
// pending is handled before anything touches the terminal, and no way out
// can stop the process: SIGTTOU is blocked while it runs.
//
// A write to the terminal may block (output stopped with Ctrl-S or tcflow,
// nobody reading): a break or an end signal interrupts it and is acted on at
// once. The way-out bytes then wait for room only for a while, the settings
// go back in any case, and the process ends as it would otherwise.
//
// Escape sequences sent from here (the renderer sends the rest):
//
//   ESC P $ q SP q ESC \   DECRQSS for DECSCUSR: the user's cursor style
//   ESC [ c                primary device attributes, whose answer closes
//                          the exchange
//   ESC [ 0 m              SGR 0 (stream mode, and the fatal-signal restore)
//
// In screen mode the fatal-signal restore is the renderer's Finish sequence.
#include "console/tty_device.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>

#include "console/key_decoder.h"
#include "console/poll_timeout.h"
#include "console/posix_io.h"
#include "console/renderer.h"
#include "console/signals.h"
#include "console/stream_text.h"
#include "console/terminal.h"
#include "console/terminal_names.h"
#include "console/terminal_reply.h"
#include "console/terminfo.h"
#include "console/transcript.h"

namespace console {

namespace {

using Clock = KeyDecoder::Clock;

constexpr std::string_view kCursorStyleQuestions = "\x1bP$q q\x1b\\\x1b[c";
constexpr std::string_view kDefaultCursorRestore = "\x1b[0 q";

// How often a program that cannot be stopped outside the foreground looks
// whether it is back in it.
constexpr std::chrono::milliseconds kForegroundLook{250};

// Blocks a signal for as long as it lives.
class SignalBlock {
 public:
  explicit SignalBlock(int signal) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_BLOCK, &set, &previous_);
  }
  ~SignalBlock() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  SignalBlock(const SignalBlock&) = delete;
  SignalBlock& operator=(const SignalBlock&) = delete;

 private:
  sigset_t previous_{};
};

// A break or an end signal recorded: what a write to the terminal that it
// interrupts gives way to.
bool WayOutSignalled() { return signals::gotEnd != 0 || signals::gotInterrupt != 0; }

std::optional<Clock::time_point> Earliest(std::optional<Clock::time_point> a,
                                          std::optional<Clock::time_point> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

class TerminalDevice final : public Device {
 public:
  TerminalDevice(int fd, const termios& settings, TerminalDescriber describe)
      : fd_(fd),
        saved_(settings),
        describe_(describe),
        stream_(NamesColourTerminal(std::getenv("TERM"))) {
    signals::fatalRestore.fd = fd_;
    signals::fatalRestore.settings = saved_;
    signals::InstallHandlers();
    size_ = QuerySize();
    stream_.SetWidth(size_.columns);
  }
  ~TerminalDevice() override {
    Restore(WayOut::kProgramEnd);
    close(fd_);
  }

  void Stream(std::string_view codes, const Attribute& attribute) override {
    HandleSignals();
    stream_.Append(out_, codes, attribute);
    if (out_.size() >= kStreamFlushThreshold) SendPending();
  }

  // The terminal's entry is read here, not at start: only screen mode needs
  // it. Without a describer, TERM's name alone decides.
  void StartScreen(ScreenModel& model) override {
    HandleSignals();
    SendPending();
    model_ = &model;
    const char* name = std::getenv("TERM");
    const TerminalDescription description =
        describe_ != nullptr ? describe_(fd_) : Describe(name == nullptr ? "" : name, std::nullopt);
    plain_ = !description.screenMode;
    model.SetRecording(true, plain_);
    if (!plain_) {
      cursorShapes_ = description.capabilities.cursorShapes;
      askCursorStyle_ = cursorShapes_;
      renderer_.SetCapabilities(description.capabilities);
      renderer_.SetCursorRestore(cursorRestore_);
      renderer_.SetKeypadSequences(description.keypadTransmit, description.keypadLocal);
      decoder_.SetTerminalKeys(description.editingKeys);
      renderer_.Invalidate();
    }
  }

  void Flush() override {
    HandleSignals();
    if (model_ != nullptr) {
      if (away_) return;  // not the program's terminal to draw on
      if (plain_) {
        transcript_.Take(*model_, out_);
      } else {
        // Asked only in raw mode, where the answers are not echoed.
        if (askCursorStyle_ && raw_) {
          out_ += kCursorStyleQuestions;
          replies_.Expect(Clock::now());
          askCursorStyle_ = false;
        }
        out_ += renderer_.Render(*model_, model_->TakeEvents(), size_);
        drawn_ = true;
      }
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
    if (!breakRequested_ && !decoder_.HasKey()) {
      Flush();
      ReadAvailable(0);
    }
    return breakRequested_ || decoder_.HasKey();
  }

  std::optional<Key> WaitKey() override {
    for (;;) {
      HandleSignals();
      EnterRawMode();
      if (breakRequested_) return Key{Key::Kind::kBreak, 0};
      if (decoder_.HasKey()) return decoder_.PopKey();
      Flush();
      if (away_) {
        AwaitForeground();
      } else {
        ReadAvailable(MillisecondsUntil(Earliest(decoder_.Deadline(), replies_.Deadline())));
      }
    }
  }

  bool BreakRequested() override {
    HandleSignals();
    return breakRequested_;
  }

  // An answer on its way is taken first, so that it is not thrown away half.
  void DiscardKeys() override {
    if (replies_.Waiting() && !away_) ReadAvailable(0);
    decoder_.Clear();
    tcflush(fd_, TCIFLUSH);
  }

  // In its own line discipline the terminal echoes "^C" when it sends the
  // interrupt; in raw mode it echoes nothing.
  bool EchoedBreak() override {
    return !raw_ && (saved_.c_lflag & ISIG) && (saved_.c_lflag & ECHO) &&
           (saved_.c_lflag & ECHOCTL);
  }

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
  enum class WayOut { kProgramEnd, kSignal, kSuspend };

  TerminalSize QuerySize() const {
    winsize size{};
    if (ioctl(fd_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
      return TerminalSize{};
    }
    return TerminalSize{size.ws_col, size.ws_row};
  }

  bool InForeground() const { return tcgetpgrp(fd_) == getpgrp(); }

  // Raw keys: no echo, no line editing, no translation of 13, no flow control
  // (so that Ctrl-S and Ctrl-Q reach the program); the terminal still turns
  // Ctrl-C and Ctrl-Z into signals. TCSADRAIN keeps type-ahead. From outside
  // the foreground tcsetattr stops the process (SIGTTOU) and, once it is
  // continued, fails with EINTR: the continue then decides whether to try
  // again. On a stopped terminal TCSADRAIN waits until a signal interrupts
  // it: an end signal or a break is then acted on.
  void EnterRawMode() {
    while (!raw_ && !away_ && !rawRefused_ && !breakRequested_) {
      termios raw = saved_;
      raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
      raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
      raw.c_cflag |= CS8;
      raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
      raw.c_lflag |= ISIG;
      raw.c_cc[VMIN] = 1;
      raw.c_cc[VTIME] = 0;
      if (tcsetattr(fd_, TCSADRAIN, &raw) == 0) {
        raw_ = true;
        settingsChanged_ = true;
        signals::fatalRestore.restoreSettings = 1;
        return;
      }
      if (errno != EINTR) {
        rawRefused_ = true;
        return;
      }
      HandleSignals();
    }
  }

  // Waits up to timeout milliseconds (-1: no limit) for bytes from the
  // terminal or a signal, and feeds what arrives to the decoder, the
  // terminal's answers taken out.
  void ReadAvailable(int timeout) {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {signals::WakeDescriptor(), POLLIN, 0}};
    const int ready = poll(fds, signals::WakeDescriptor() >= 0 ? 2 : 1, timeout);
    if (ready < 0) return;  // interrupted: the caller looks at the signals
    if (ready > 0 && (fds[1].revents & POLLIN)) signals::DrainWakePipe();
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) ReadOnce();
    const auto now = Clock::now();
    if (auto released = replies_.Release(now)) decoder_.Feed(released->bytes, released->arrived);
    if (const auto deadline = decoder_.Deadline(); deadline && now >= *deadline) {
      decoder_.Expire(now);
    }
  }

  // One read of what the terminal sent. Outside the foreground it stops the
  // process (SIGTTIN) until it is continued, and then fails with EINTR.
  void ReadOnce() {
    char bytes[256];
    const ssize_t count = read(fd_, bytes, sizeof bytes);
    if (count > 0) {
      Accept(std::string_view(bytes, static_cast<std::size_t>(count)));
    } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
      TerminalGone();
    }
  }

  // Bytes from the terminal: the answers to the program's questions are
  // taken out, the rest goes to the key decoder.
  void Accept(std::string_view bytes) {
    const auto now = Clock::now();
    const std::string keys = replies_.Feed(bytes, now);
    if (!keys.empty()) decoder_.Feed(keys, now);
    TakeCursorStyle();
  }

  // Outside the foreground after a continue (bg): a read stops the process
  // (SIGTTIN) at once, taking nothing, until the shell continues it in the
  // foreground. A shell that gives the terminal to a job still running sends
  // no continue, so the group is looked at before every read. Where the
  // kernel will not stop the process (SIGTTIN ignored, an orphaned group:
  // EIO) it looks again now and then.
  void AwaitForeground() {
    if (InForeground()) {
      Continue();
      return;
    }
    char bytes[256];
    const ssize_t count = read(fd_, bytes, sizeof bytes);
    if (count > 0) {
      // The terminal became the program's between the look and the read.
      Accept(std::string_view(bytes, static_cast<std::size_t>(count)));
    } else if (count < 0 && errno == EIO) {
      pollfd wake{signals::WakeDescriptor(), POLLIN, 0};
      poll(&wake, wake.fd >= 0 ? 1 : 0, static_cast<int>(kForegroundLook.count()));
    } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
      TerminalGone();
    }
  }

  void TakeCursorStyle() {
    const auto& style = replies_.CursorStyle();
    if (!style || cursorRestore_ != kDefaultCursorRestore) return;
    cursorRestore_ = "\x1b[" + *style + " q";
    renderer_.SetCursorRestore(cursorRestore_);
    UpdateFatalBytes();
  }

  // A program that ends right after asking waits a little for the answers,
  // so that they do not reach the shell as typed text.
  void AwaitReplies() {
    while (replies_.Waiting() && raw_) {
      const int timeout = MillisecondsUntil(replies_.Deadline());
      if (timeout <= 0) return;
      pollfd input{fd_, POLLIN, 0};
      const int ready = poll(&input, 1, timeout);
      if (ready < 0 && errno != EINTR) return;
      if (ready > 0) {
        char bytes[256];
        const ssize_t count = read(fd_, bytes, sizeof bytes);
        if (count <= 0 && !(count < 0 && errno == EINTR)) return;
        if (count > 0) Accept(std::string_view(bytes, static_cast<std::size_t>(count)));
      }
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
    if (signals::Take(signals::gotStop)) Suspend();
    if (signals::Take(signals::gotContinue)) Continue();
    if (signals::Take(signals::gotResize)) {
      size_ = QuerySize();
      stream_.SetWidth(size_.columns);
      if (model_ != nullptr && !plain_) renderer_.Invalidate();
    }
  }

  // Ctrl-Z: the terminal as it was found while the program is stopped.
  void Suspend() {
    {
      SignalBlock noStop(SIGTTOU);
      LeaveTerminal(WayOut::kSuspend);
    }
    away_ = true;
    std::signal(SIGTSTP, SIG_DFL);
    std::raise(SIGTSTP);
    // Running again: continued, or never stopped (the kernel discards a stop
    // in an orphaned process group).
    signals::SetHandler(SIGTSTP, signals::Record);
    signals::gotContinue = 0;
    Continue();
  }

  // After a stop, or a continue without one (SIGSTOP from outside): in the
  // foreground raw mode is entered again at the next wait and the whole
  // screen drawn at the next flush; outside it nothing changes.
  void Continue() {
    HandleEndSignal();
    size_ = QuerySize();
    stream_.SetWidth(size_.columns);
    away_ = !InForeground();
    if (away_) return;
    raw_ = false;  // whoever had the terminal meanwhile may have set it otherwise
    stream_.Forget();
    if (model_ != nullptr && !plain_) renderer_.Invalidate();
    // Plain lines: the shell has written its own lines meanwhile, so the
    // current question goes out again, whole, on the fresh line it leaves.
    if (model_ != nullptr && plain_) transcript_.WriteRowAgain();
  }

  // A write that blocks (output stopped, nobody reading) gives way to a
  // break or an end signal: an end signal ends the program at once, a break
  // is taken at the next look at the signals; what was not sent stays
  // pending for the way out.
  void SendPending() {
    if (out_.empty()) return;
    const WriteProgress progress = WriteUnlessInterrupted(fd_, out_, WayOutSignalled);
    if (progress.written > 0) lastSent_ = out_[progress.written - 1];
    out_.erase(0, progress.written);
    UpdateFatalBytes();
    if (progress.failed) TerminalGone();
    HandleEndSignal();
  }

  // The way-out bytes. Once a break or a signal has begun the way out, or
  // interrupts its write, they wait for room only for a while.
  void SendWayOut(WayOut way) {
    std::string_view rest = out_;
    if (way != WayOut::kSignal && !breakRequested_ && !WayOutSignalled()) {
      const WriteProgress progress = WriteUnlessInterrupted(fd_, out_, WayOutSignalled);
      rest.remove_prefix(progress.failed ? rest.size() : progress.written);
    }
    if (!rest.empty()) rest.remove_prefix(WriteForAWhile(rest));
    const std::size_t sent = out_.size() - rest.size();
    if (sent > 0) lastSent_ = out_[sent - 1];
    out_.clear();
  }

  // Writes what goes out within kWayOutWait. The descriptor is the
  // program's own open of /dev/tty, so that its non-blocking mode is seen
  // by no other process (the shell's descriptors are other opens).
  std::size_t WriteForAWhile(std::string_view bytes) {
    const int flags = fcntl(fd_, F_GETFL);
    if (flags < 0 || fcntl(fd_, F_SETFL, flags | O_NONBLOCK) != 0) return 0;
    const std::size_t written = WriteWithin(fd_, bytes, signals::kWayOutWait);
    fcntl(fd_, F_SETFL, flags);
    return written;
  }

  // What a fatal signal sends: what leaves the terminal clean from what has
  // been sent so far.
  void UpdateFatalBytes() {
    std::string bytes;
    const bool lineStart = lastSent_ == '\n' || lastSent_ == 0;
    if (model_ == nullptr) {
      if (!stream_.InOwnColours()) bytes += "\x1b[0m";
      if (!lineStart) bytes += "\r\n";
    } else if (plain_) {
      if (!lineStart) bytes += "\r\n";
    } else if (drawn_) {
      bytes = renderer_.FinishSequence(*model_, size_);
    }
    signals::SetFatalBytes(bytes);
  }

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
  // drawn; stream-mode text is the program's output and goes out as any
  // program's does. A terminal that cannot be written to any more is no
  // reason to stop here, nor one whose output is stopped: the settings go
  // back with TCSANOW, which does not wait for the output to drain.
  void LeaveTerminal(WayOut way) {
    const bool drawing = !away_ && InForeground();
    if (model_ == nullptr) {
      stream_.Finish(out_);
    } else if (!drawing) {
      out_.clear();
    } else {
      AwaitReplies();
      if (plain_) {
        transcript_.Take(*model_, out_);
        if (way == WayOut::kProgramEnd) transcript_.Finish(*model_, out_);
        // The shell's prompt starts on a line of its own (a stop leaves the
        // row to be finished when the program goes on).
        if (way != WayOut::kSuspend && transcript_.RowStarted()) out_ += kLineEnd;
      } else if (drawn_ || way == WayOut::kProgramEnd) {
        out_ += renderer_.Render(*model_, model_->TakeEvents(), size_);
        out_ += renderer_.Finish(*model_, size_);
      }
    }
    if (!out_.empty()) SendWayOut(way);
    if (settingsChanged_) {
      tcsetattr(fd_, TCSANOW, &saved_);
      settingsChanged_ = false;
      signals::fatalRestore.restoreSettings = 0;
    }
    raw_ = false;
    drawn_ = false;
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
  termios saved_;
  TerminalDescriber describe_;    // may be empty: no terminfo reading
  bool raw_ = false;              // the raw settings are in force
  bool settingsChanged_ = false;  // the settings must be put back
  bool rawRefused_ = false;
  bool away_ = false;  // continued outside the foreground
  bool restored_ = false;
  bool breakRequested_ = false;
  TerminalSize size_{};
  ScreenModel* model_ = nullptr;
  bool plain_ = false;  // screen mode as plain lines of text
  bool drawn_ = false;  // the renderer has drawn since screen mode started
  bool cursorShapes_ = false;
  bool askCursorStyle_ = false;
  std::string cursorRestore_{kDefaultCursorRestore};
  char lastSent_ = 0;
  ScreenRenderer renderer_;
  Transcript transcript_;
  StreamText stream_;
  TerminalReplies replies_;
  std::string out_;
  // Keys are read in the character set chosen at the start.
  KeyDecoder decoder_{KeyDecoder::Options{.characterSet = ProcessCharacterSet()}};
};

}  // namespace

std::unique_ptr<Device> MakeTerminalDevice(int fd, const termios& settings,
                                           TerminalDescriber describe) {
  return std::make_unique<TerminalDevice>(fd, settings, describe);
}

}  // namespace console
