// Plain text on the standard streams, for a process without a controlling
// terminal.
#include "console/plain_device.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <utility>

#include "console/key_decoder.h"
#include "console/poll_timeout.h"
#include "console/posix_io.h"
#include "console/renderer.h"
#include "console/terminal.h"
#include "console/transcript.h"

namespace console {

namespace {

using Clock = KeyDecoder::Clock;

// Output goes to standard output as plain UTF-8 text, with no escape
// sequence. In screen mode a row is written when the cursor leaves it, so
// that what a full-screen program draws still reads as clean lines. Keys
// come from standard input.
class PlainDevice final : public Device {
 public:
  PlainDevice(std::string programName, int input)
      : programName_(std::move(programName)),
        input_(input),
        decoder_(KeyDecoder::Options{.joinCarriageReturnLineFeed = true}) {
    std::signal(SIGPIPE, SIG_IGN);  // a closed pipe shows as a failed write
  }
  ~PlainDevice() override { Flush(); }

  void Stream(std::string_view codes, const Attribute&) override {
    AppendStreamText(out_, codes);
    if (out_.size() >= kStreamFlushThreshold) SendPending();
  }

  void StartScreen(ScreenModel& model) override {
    model_ = &model;
    model.SetRecording(true, true);
  }

  void Flush() override {
    TakeTranscript();
    SendPending();
  }

  // Reads more only when no key is waiting: a flood of input stays in the
  // kernel's buffer, and the queue holds at most one read's keys. What the
  // keys taken so far did goes out first, so that the output waiting is
  // bounded too, however the program takes its keys.
  bool KeyWaiting() override {
    if (!decoder_.HasKey()) {
      Flush();
      ReadAvailable(0);
    }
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
  std::chrono::nanoseconds Elapsed() override { return BootClock(); }

  [[noreturn]] void Exit(int code) override {
    TakeTranscript();
    if (model_ != nullptr) transcript_.Finish(*model_, out_);
    SendPending();
    std::exit(code);
  }

 private:
  void TakeTranscript() {
    if (model_ != nullptr) transcript_.Take(*model_, out_);
  }

  void ReadAvailable(int timeout) {
    if (!endOfInput_) {
      pollfd input{input_, POLLIN, 0};
      const int ready = poll(&input, 1, timeout);
      if (ready > 0) {
        char bytes[256];
        const ssize_t count = read(input_, bytes, sizeof bytes);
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
  int input_;  // standard input, or a pipe in the tests
  KeyDecoder decoder_;
  ScreenModel* model_ = nullptr;
  Transcript transcript_;
  std::string out_;
  bool endOfInput_ = false;
};

}  // namespace

std::unique_ptr<Device> MakePlainDevice(std::string programName, int input) {
  return std::make_unique<PlainDevice>(std::move(programName), input);
}

}  // namespace console
