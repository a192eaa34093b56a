// Plain text on the standard streams, for a process without a controlling
// terminal.
#include "console/posix/plain_device.h"

#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <utility>

#include "console/core/colours_and_glyphs.h"
#include "console/core/key_source.h"
#include "console/core/transcript.h"
#include "console/posix/clocks.h"
#include "console/posix/key_pump.h"
#include "console/posix/posix_io.h"
#include "console/posix/signals.h"
#include "console/posix/terminal_input.h"
#include "console/posix/way_out.h"
#include "console/posix/way_out_guard.h"

namespace console {

namespace {

using Clock = KeySource::Clock;

// Output goes to standard output as plain text in the locale's character
// set, with no escape
// sequence. In screen mode a row is written when the cursor leaves it, so
// that what a full-screen program draws still reads as clean lines. Keys
// come from standard input; when that is a cooked terminal, what its own
// echo showed is not written again.
class PlainDevice final : public Device, private WayOutSteps {
 public:
  PlainDevice(std::string programName, CharacterSet characterSet, int input)
      : programName_(std::move(programName)),
        characterSet_(characterSet),
        input_(input),
        reader_(input),
        keys_(
            KeyDecoder::Options{.joinCarriageReturnLineFeed = true, .characterSet = characterSet}),
        transcript_(characterSet) {
    std::signal(SIGPIPE, SIG_IGN);  // a closed pipe shows as a failed write
    // Keys typed on a terminal: after a stop and a continue (Ctrl-Z, fg)
    // the question goes out again. The continue is let in only during the
    // wait, which it ends (EINTR), so that none comes unseen just before it.
    if (isatty(input_)) {
      sigset_t continueSignal;
      sigemptyset(&continueSignal);
      sigaddset(&continueSignal, SIGCONT);
      sigset_t waitMask;
      sigprocmask(SIG_BLOCK, &continueSignal, &waitMask);
      sigdelset(&waitMask, SIGCONT);
      reader_.SetWaitMask(waitMask);
      signals::SetHandler(SIGCONT, signals::Record);
    }
    echoing_ = EchoingTerminal();
  }
  ~PlainDevice() override { guard_.Leave(WayOut::kEnd); }

  void Stream(std::string_view codes, const Attribute&) override {
    AppendStreamText(out_, codes, characterSet_);
    if (out_.size() >= kStreamFlushThreshold) SendPending();
  }

  void StartScreen(ScreenModel& model) override {
    model_ = &model;
    model.SetRecording(true, true);
  }

  void Flush() override {
    pump_.Flushed();
    RenderTranscript();
    SendPending();
  }

  // Reads more only when no key is waiting: a flood of input stays in the
  // kernel's buffer, and the queue holds at most one read's keys. What the
  // keys taken so far did goes out first, so that the output waiting is
  // bounded too, however the program takes its keys.
  bool KeyWaiting() override {
    guard_.HandleSignals();  // the continue is the one signal recorded here
    if (!keys_.HasKey()) {
      Flush();
      ReadAvailable(Clock::now());
      // A key whose bytes are all waiting is waiting.
      while (!keys_.HasKey() && pump_.Next(true) == KeyPump::Turn::kReadOn) {
        ReadAvailable(Clock::now());
      }
    }
    return keys_.HasKey();
  }

  std::optional<Key> WaitKey() override {
    for (;;) {
      if (keys_.HasKey()) return keys_.Pop();
      if (endOfInput_) return std::nullopt;
      guard_.HandleSignals();
      switch (pump_.Next(true)) {
        case KeyPump::Turn::kKey:
          return keys_.Pop();
        case KeyPump::Turn::kReadOn:
          ReadAvailable(Clock::now());
          continue;
        case KeyPump::Turn::kFlushAndWait:
          break;
      }
      Flush();
      ReadAvailable(keys_.Deadline());
    }
  }

  bool BreakRequested() override { return false; }
  void DiscardKeys() override { keys_.Clear(); }
  LocalTime Now() override { return LocalClock(); }
  std::chrono::nanoseconds Elapsed() override { return BootClock(); }

  [[noreturn]] void Exit(int code) override { guard_.LeaveAndEnd(WayOut::kEnd, code); }

 private:
  // The steps of the way out, which the guard runs (see WayOutGuard): there
  // are no settings to put back nor answers to wait for, and the output is
  // not the terminal's. The last line ends, so that the shell's prompt and
  // the next output start on a line of their own.
  bool InForeground() override { return true; }
  void AwaitAnswers() override {}
  void AddLeavingBytes(WayOut, bool) override {
    RenderTranscript();
    if (model_ != nullptr) {
      transcript_.Finish(*model_, out_);
      if (transcript_.RowStarted()) out_ += kLineEnd;
    }
  }
  void SendLeavingBytes(bool) override { SendPending(); }
  void PutBackSettings() override {}
  std::string FatalBytes() override { return {}; }

  // After a stop the shell has written its own lines: the current question
  // goes out again, whole, on the fresh line it leaves.
  void Continued() override {
    reader_.Forget();
    echoing_ = EchoingTerminal();
    if (model_ != nullptr) transcript_.WriteRowAgain();
  }

  void RenderTranscript() {
    if (model_ != nullptr) transcript_.Render(*model_, out_);
  }

  // Waits until the deadline at most (none: no limit) for bytes, and feeds
  // what arrives to the decoder.
  void ReadAvailable(std::optional<Clock::time_point> deadline) {
    if (!endOfInput_) {
      const TerminalInput::Result result = pump_.Read(deadline);
      switch (result.outcome) {
        case TerminalInput::Outcome::kRead:
          if (model_ != nullptr && echoing_) NoteEcho(result.bytes);
          keys_.Feed(result.bytes, Clock::now());
          break;
        case TerminalInput::Outcome::kRefused:
        case TerminalInput::Outcome::kGone:
          endOfInput_ = true;
          break;
        case TerminalInput::Outcome::kNothing:
        case TerminalInput::Outcome::kSignalled:
          break;
      }
    }
    pump_.Resolve(endOfInput_);
  }

  // Standard input is a terminal that shows what is typed itself (a
  // program started with setsid from an interactive shell, or one that
  // could not open /dev/tty). Its settings
  // are the shell's and stay as they are: after setsid the program is not
  // in the terminal's session, and no break or stop would reach it to put
  // them back.
  bool EchoingTerminal() const {
    termios settings{};
    return tcgetattr(input_, &settings) == 0 && (settings.c_lflag & ECHO) != 0;
  }

  // What the terminal's echo has shown counts as written, so that each
  // answer shows once: printable characters as they are, any other byte as
  // a code that matches no row (the row then goes out again whole), each
  // line end (10, or 13 and its 10, which may come in a read of its own) as
  // the end of the row.
  void NoteEcho(std::string_view bytes) {
    std::string shown;
    for (const char c : bytes) {
      const auto byte = static_cast<unsigned char>(c);
      const bool afterCarriageReturn = echoedCarriageReturn_;
      echoedCarriageReturn_ = byte == '\r';
      if (byte == '\n' && afterCarriageReturn) continue;
      if (byte == '\n' || byte == '\r') {
        transcript_.Shown(shown, true);
        shown.clear();
      } else {
        shown += byte >= 0x20 && byte < 0x7f ? static_cast<char>(byte) : '\0';
      }
    }
    if (!shown.empty()) transcript_.Shown(shown, false);
  }

  void SendPending() {
    WriteStandardOutput(out_, programName_);
    out_.clear();
  }

  std::string programName_;
  CharacterSet characterSet_;
  int input_;             // standard input, or a pipe in the tests
  TerminalInput reader_;  // reads input_
  bool echoing_ = false;  // input_ is a terminal that echoes what is typed
  KeySource keys_;
  KeyPump pump_{reader_, keys_};
  ScreenModel* model_ = nullptr;
  Transcript transcript_;
  std::string out_;
  bool endOfInput_ = false;
  bool echoedCarriageReturn_ = false;  // the last byte echoed was 13
  WayOutGuard guard_{*this};
};

}  // namespace

std::unique_ptr<Device> MakePlainDevice(std::string programName, CharacterSet characterSet,
                                        int input) {
  return std::make_unique<PlainDevice>(std::move(programName), characterSet, input);
}

}  // namespace console
