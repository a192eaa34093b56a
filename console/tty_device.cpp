// The controlling terminal. Every change made to it is undone on every way
// out: the termios settings saved at start are put back, colours are reset,
// the cursor is made visible in the terminal's default shape and, in screen
// mode, the scroll region is reset and the cursor left on a fresh row.
#include "console/tty_device.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

#include "console/key_decoder.h"
#include "console/poll_timeout.h"
#include "console/posix_io.h"
#include "console/renderer.h"
#include "console/signals.h"
#include "console/terminal.h"

namespace console {

namespace {

using Clock = KeyDecoder::Clock;

class TerminalDevice final : public Device {
 public:
  TerminalDevice(int fd, const termios& settings) : fd_(fd), saved_(settings) {
    signals::fatalRestore.fd = fd_;
    signals::fatalRestore.settings = saved_;
    signals::InstallHandlers();
    size_ = QuerySize();
  }
  ~TerminalDevice() override {
    Restore();
    close(fd_);
  }

  void Stream(std::string_view codes, const Attribute& attribute) override {
    HandleSignals();
    if (!penKnown_) {
      out_ += AttributeSequence(attribute);  // from whatever the terminal had
    } else {
      out_ += AttributeChange(pen_, attribute);
    }
    pen_ = attribute;
    penKnown_ = true;
    AppendStreamText(out_, codes);
    if (out_.size() >= kStreamFlushThreshold) SendPending();
  }

  void StartScreen(ScreenModel& model) override {
    model_ = &model;
    model.SetRecording(true);
    renderer_.Invalidate();
    signals::fatalRestore.screenMode = 1;
  }

  void Flush() override {
    HandleSignals();
    if (model_ != nullptr) out_ += renderer_.Render(*model_, model_->TakeEvents(), size_);
    SendPending();
  }

  bool KeyWaiting() override {
    EnterRawMode();
    HandleSignals();
    ReadAvailable(0);
    return breakRequested_ || decoder_.HasKey();
  }

  std::optional<Key> WaitKey() override {
    EnterRawMode();
    for (;;) {
      HandleSignals();
      if (breakRequested_) return Key{Key::Kind::kBreak, 0};
      if (decoder_.HasKey()) return decoder_.PopKey();
      Flush();
      ReadAvailable(MillisecondsUntil(decoder_.Deadline()));
    }
  }

  bool BreakRequested() override {
    HandleSignals();
    return breakRequested_;
  }

  void DiscardKeys() override {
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

  [[noreturn]] void Exit(int code) override {
    Restore();
    std::exit(code);
  }

 private:
  TerminalSize QuerySize() const {
    winsize size{};
    if (ioctl(fd_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
      return TerminalSize{};
    }
    return TerminalSize{size.ws_col, size.ws_row};
  }

  // Raw keys: no echo, no line editing, no translation of 13, no flow control
  // (so that Ctrl-S and Ctrl-Q reach the program); the terminal still turns
  // Ctrl-C and Ctrl-Z into signals. TCSADRAIN keeps type-ahead.
  void EnterRawMode() {
    if (raw_) return;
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
      rawSettings_ = raw;
      signals::fatalRestore.restoreSettings = 1;
    }
  }

  // Waits up to timeout milliseconds (-1: no limit) for bytes from the
  // terminal or a signal, and feeds what arrives to the decoder.
  void ReadAvailable(int timeout) {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {signals::WakeDescriptor(), POLLIN, 0}};
    const int ready = poll(fds, signals::WakeDescriptor() >= 0 ? 2 : 1, timeout);
    if (ready < 0) return;  // interrupted: the caller looks at the signals
    if (ready > 0 && (fds[1].revents & POLLIN)) signals::DrainWakePipe();
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      char bytes[256];
      const ssize_t count = read(fd_, bytes, sizeof bytes);
      if (count > 0) {
        decoder_.Feed(std::string_view(bytes, static_cast<std::size_t>(count)), Clock::now());
      } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
        TerminalGone();
      }
    }
    if (const auto deadline = decoder_.Deadline(); deadline && Clock::now() >= *deadline) {
      decoder_.Expire(Clock::now());
    }
  }

  void HandleSignals() {
    if (!signals::Take(signals::anySignal)) return;
    signals::DrainWakePipe();
    if (const int signal = signals::gotEnd; signal != 0) {
      Restore();
      std::signal(signal, SIG_DFL);
      std::raise(signal);
      std::_Exit(128 + signal);
    }
    if (signals::Take(signals::gotInterrupt)) breakRequested_ = true;
    if (signals::Take(signals::gotStop)) Suspend();
    if (signals::Take(signals::gotContinue)) Resume();
    if (signals::Take(signals::gotResize)) {
      size_ = QuerySize();
      if (model_ != nullptr) renderer_.Invalidate();
    }
  }

  // Ctrl-Z: the terminal as it was found while the program is stopped.
  void Suspend() {
    LeaveTerminal(true);
    std::signal(SIGTSTP, SIG_DFL);
    std::raise(SIGTSTP);
    // Running again.
    signals::SetHandler(SIGTSTP, signals::Record);
    Resume();
  }

  // Back from a stop: raw mode again and, in screen mode, the whole screen
  // drawn again from the model at the next flush.
  void Resume() {
    signals::gotContinue = 0;
    if (raw_) tcsetattr(fd_, TCSADRAIN, &rawSettings_);
    size_ = QuerySize();
    penKnown_ = false;
    if (model_ != nullptr) renderer_.Invalidate();
  }

  void SendPending() {
    if (out_.empty()) return;
    const bool sent = WriteAll(fd_, out_);
    out_.clear();
    if (!sent) TerminalGone();
  }

  // Puts everything back as it was found. Runs once, on every way out.
  void Restore() {
    if (restored_) return;
    restored_ = true;
    LeaveTerminal(false);
    signals::fatalRestore.fd = -1;
  }

  // Sends what is pending and the bytes that leave the terminal as it was
  // found, and puts its settings back. On the way out a terminal that cannot
  // be written to any more is no reason to stop; while suspending it is.
  void LeaveTerminal(bool endIfGone) {
    if (model_ != nullptr) {
      out_ += renderer_.Render(*model_, model_->TakeEvents(), size_);
      out_ += renderer_.Finish(*model_, size_);
    } else {
      out_ += kExitSequence;
    }
    if (endIfGone) {
      SendPending();
    } else {
      WriteAll(fd_, out_);
      out_.clear();
    }
    if (raw_) tcsetattr(fd_, TCSADRAIN, &saved_);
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
  termios rawSettings_{};
  bool raw_ = false;
  bool restored_ = false;
  bool breakRequested_ = false;
  TerminalSize size_{};
  ScreenModel* model_ = nullptr;
  ScreenRenderer renderer_;
  std::string out_;
  Attribute pen_{};
  bool penKnown_ = false;
  KeyDecoder decoder_;
};

}  // namespace

std::unique_ptr<Device> MakeTerminalDevice(int fd, const termios& settings) {
  return std::make_unique<TerminalDevice>(fd, settings);
}

}  // namespace console
