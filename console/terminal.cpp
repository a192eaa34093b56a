// The terminal layer: /dev/tty, raw mode, drawing, signals; and plain text on
// the standard streams when the process has no controlling terminal.
//
// Every change made to the terminal is undone on every way out: the termios
// settings saved at start are put back, colours are reset, the cursor is made
// visible in the terminal's default shape and, in screen mode, the scroll
// region is reset and the cursor left on a fresh row. Signal handlers only
// record the signal and wake the main flow through a pipe; the main flow does
// the work. Fatal signals get a precomputed, async-signal-safe restore.
#include "console/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>

#include "console/arguments.h"
#include "console/cp437.h"
#include "console/key_decoder.h"
#include "console/posix_io.h"
#include "console/renderer.h"

namespace console {

namespace {

using Clock = KeyDecoder::Clock;

// Output is written in one piece at every flush; a long stream of text in
// stream mode goes out whenever this much is pending.
constexpr std::size_t kFlushThreshold = 4096;

// ---- Signals -------------------------------------------------------------

int signalPipe[2] = {-1, -1};
volatile std::sig_atomic_t anySignal = 0;
volatile std::sig_atomic_t gotInterrupt = 0;
volatile std::sig_atomic_t gotStop = 0;
volatile std::sig_atomic_t gotContinue = 0;
volatile std::sig_atomic_t gotResize = 0;
volatile std::sig_atomic_t gotEnd = 0;  // the number of SIGTERM, SIGHUP or SIGQUIT

void RecordSignal(int signal) {
  const int savedErrno = errno;
  switch (signal) {
    case SIGINT:
      gotInterrupt = 1;
      break;
    case SIGTSTP:
      gotStop = 1;
      break;
    case SIGCONT:
      gotContinue = 1;
      break;
    case SIGWINCH:
      gotResize = 1;
      break;
    default:
      gotEnd = signal;
      break;
  }
  anySignal = 1;
  if (signalPipe[1] >= 0) {
    const char byte = 0;
    [[maybe_unused]] const ssize_t ignored = write(signalPipe[1], &byte, 1);
  }
  errno = savedErrno;
}

// What a fatal signal sends and sets before the process dies.
struct FatalRestore {
  int fd = -1;
  termios settings{};
  volatile std::sig_atomic_t restoreSettings = 0;
  volatile std::sig_atomic_t screenMode = 0;
};
FatalRestore fatalRestore;

constexpr char kFatalStreamBytes[] = "\x1b[0m\x1b[?25h\x1b[0 q\r\n";
constexpr char kFatalScreenBytes[] = "\x1b[r\x1b[0m\x1b[?25h\x1b[0 q\x1b[25;1H\r\n";

void RestoreOnFatalSignal(int signal) {
  if (fatalRestore.fd >= 0) {
    const bool screen = fatalRestore.screenMode != 0;
    const char* bytes = screen ? kFatalScreenBytes : kFatalStreamBytes;
    const std::size_t length = screen ? sizeof kFatalScreenBytes - 1 : sizeof kFatalStreamBytes - 1;
    [[maybe_unused]] const ssize_t ignored = write(fatalRestore.fd, bytes, length);
    if (fatalRestore.restoreSettings) tcsetattr(fatalRestore.fd, TCSANOW, &fatalRestore.settings);
  }
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void SetHandler(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked read or write returns EINTR
  sigaction(signal, &action, nullptr);
}

constexpr int kRecordedSignals[] = {SIGINT, SIGTSTP, SIGCONT, SIGWINCH, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void InstallSignalHandlers() {
  if (signalPipe[0] < 0 && pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    signalPipe[0] = signalPipe[1] = -1;
  }
  for (int signal : kRecordedSignals) SetHandler(signal, RecordSignal);
  for (int signal : kFatalSignals) SetHandler(signal, RestoreOnFatalSignal);
}

void DrainSignalPipe() {
  char bytes[64];
  while (signalPipe[0] >= 0 && read(signalPipe[0], bytes, sizeof bytes) > 0) {
  }
}

bool Exchange(volatile std::sig_atomic_t& flag) {
  if (flag == 0) return false;
  flag = 0;
  return true;
}

// ---- Waiting ----------------------------------------------------------

int MillisecondsUntil(std::optional<Clock::time_point> deadline) {
  if (!deadline) return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// ---- The controlling terminal -----------------------------------------

class TerminalDevice final : public Device {
 public:
  TerminalDevice(int fd, const termios& settings) : fd_(fd), saved_(settings) {
    fatalRestore.fd = fd_;
    fatalRestore.settings = saved_;
    InstallSignalHandlers();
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
    if (out_.size() >= kFlushThreshold) SendPending();
  }

  void StartScreen(ScreenModel& model) override {
    model_ = &model;
    model.SetRecording(true);
    renderer_.Invalidate();
    fatalRestore.screenMode = 1;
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
      fatalRestore.restoreSettings = 1;
    }
  }

  // Waits up to timeout milliseconds (-1: no limit) for bytes from the
  // terminal or a signal, and feeds what arrives to the decoder.
  void ReadAvailable(int timeout) {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {signalPipe[0], POLLIN, 0}};
    const int ready = poll(fds, signalPipe[0] >= 0 ? 2 : 1, timeout);
    if (ready < 0) return;  // interrupted: the caller looks at the signals
    if (ready > 0 && (fds[1].revents & POLLIN)) DrainSignalPipe();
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
    if (!Exchange(anySignal)) return;
    DrainSignalPipe();
    if (const int signal = gotEnd; signal != 0) {
      Restore();
      std::signal(signal, SIG_DFL);
      std::raise(signal);
      std::_Exit(128 + signal);
    }
    if (Exchange(gotInterrupt)) breakRequested_ = true;
    if (Exchange(gotStop)) Suspend();
    if (Exchange(gotContinue)) Resume();
    if (Exchange(gotResize)) {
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
    SetHandler(SIGTSTP, RecordSignal);
    Resume();
  }

  // Back from a stop: raw mode again and, in screen mode, the whole screen
  // drawn again from the model at the next flush.
  void Resume() {
    gotContinue = 0;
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
    fatalRestore.fd = -1;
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
    fatalRestore.fd = -1;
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

// ---- Plain text without a terminal -------------------------------------

// Output goes to standard output as plain UTF-8 text, with no escape
// sequence. In screen mode a row is written when the cursor leaves it, so
// that what a full-screen program draws still reads as clean lines. Keys
// come from standard input.
class PlainDevice final : public Device {
 public:
  explicit PlainDevice(std::string programName)
      : programName_(std::move(programName)),
        decoder_(KeyDecoder::Options{.lineFeedIsEnter = true}) {
    std::signal(SIGPIPE, SIG_IGN);  // a closed pipe shows as a failed write
  }
  ~PlainDevice() override { Flush(); }

  void Stream(std::string_view codes, const Attribute&) override {
    AppendStreamText(out_, codes);
    if (out_.size() >= kFlushThreshold) SendPending();
  }

  void StartScreen(ScreenModel& model) override {
    model_ = &model;
    model.SetRecording(true, true);
  }

  void Flush() override {
    TakeTranscript();
    SendPending();
  }

  bool KeyWaiting() override {
    ReadAvailable(0);
    return decoder_.HasKey();
  }

  std::optional<Key> WaitKey() override {
    for (;;) {
      if (decoder_.HasKey()) return decoder_.PopKey();
      if (endOfInput_) return std::nullopt;
      Flush();
      ReadAvailable(MillisecondsUntil(decoder_.Deadline()));
    }
  }

  bool BreakRequested() override { return false; }
  void DiscardKeys() override { decoder_.Clear(); }
  LocalTime Now() override { return LocalClock(); }

  [[noreturn]] void Exit(int code) override {
    TakeTranscript();
    if (model_ != nullptr) {
      // The row the cursor is on has not been left; it ends the output as it
      // stands, without a line end of its own.
      std::string row = model_->RowCodes(model_->ScreenRow());
      row.erase(row.find_last_not_of(' ') + 1);
      out_ += Cp437ToUtf8(row);
    }
    SendPending();
    std::exit(code);
  }

 private:
  void TakeTranscript() {
    if (model_ == nullptr) return;
    for (const ScreenEvent& event : model_->TakeEvents()) {
      if (event.kind == ScreenEvent::Kind::kRowLeft) {
        out_ += Cp437ToUtf8(event.row);
        out_ += kLineEnd;
      } else if (event.kind == ScreenEvent::Kind::kBell) {
        out_ += '\a';
      }
    }
  }

  void ReadAvailable(int timeout) {
    if (!endOfInput_) {
      pollfd input{STDIN_FILENO, POLLIN, 0};
      const int ready = poll(&input, 1, timeout);
      if (ready > 0) {
        char bytes[256];
        const ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
        if (count > 0) {
          decoder_.Feed(std::string_view(bytes, static_cast<std::size_t>(count)), Clock::now());
        } else if (count == 0 || errno != EINTR) {
          endOfInput_ = true;
        }
      } else if (ready < 0 && errno != EINTR) {
        endOfInput_ = true;
      }
    }
    const auto deadline = decoder_.Deadline();
    if (deadline && (endOfInput_ || Clock::now() >= *deadline)) {
      decoder_.Expire(endOfInput_ ? Clock::time_point::max() : Clock::now());
    }
  }

  void SendPending() {
    WriteStandardOutput(out_, programName_);
    out_.clear();
  }

  std::string programName_;
  KeyDecoder decoder_;
  ScreenModel* model_ = nullptr;
  std::string out_;
  bool endOfInput_ = false;
};

}  // namespace

LocalTime LocalClock() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  return LocalTime{Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday},
                   TimeOfDayValue{local.tm_hour, local.tm_min, local.tm_sec,
                                  static_cast<int>(now.tv_nsec / 10'000'000)}};
}

ConsoleSession::ConsoleSession(int argc, const char* const* argv) {
  const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios settings{};
  if (fd >= 0 && tcgetattr(fd, &settings) == 0) {
    device_ = std::make_unique<TerminalDevice>(fd, settings);
  } else {
    if (fd >= 0) close(fd);
    device_ = std::make_unique<PlainDevice>(ProgramName(argc, argv));
  }
  console_ = std::make_unique<Console>(*device_, ConsoleArguments(argc, argv));
  InstallConsole(console_.get());
}

ConsoleSession::~ConsoleSession() { InstallConsole(nullptr); }

}  // namespace console
