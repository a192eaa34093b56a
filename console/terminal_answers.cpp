// The cursor-style exchange with the terminal.
#include "console/terminal_answers.h"

#include "console/poll_timeout.h"

namespace console {

namespace {

constexpr std::string_view kCursorStyleQuestions = "\x1bP$q q\x1b\\\x1b[c";
constexpr std::string_view kDefaultCursorRestore = "\x1b[0 q";

}  // namespace

TerminalAnswers::TerminalAnswers() : restore_(kDefaultCursorRestore) {}

// While raw is false due_ stays set, so a later call still asks; clearing it after sending keeps
// the next call from asking twice.
void TerminalAnswers::Ask(std::string& out, bool raw) {
  if (!due_ || !raw) return;
  out += kCursorStyleQuestions;
  replies_.Expect(Clock::now());
  due_ = false;
}

std::string TerminalAnswers::Take(std::string_view bytes, Clock::time_point now) {
  std::string keys = replies_.Feed(bytes, now);
  const auto& style = replies_.CursorStyle();
  // Runs on every call, but a style is adopted only while the default is in place: Ps 4 makes
  // restore_ ESC [ 4 SP q, and later calls leave it alone.
  if (style && restore_ == kDefaultCursorRestore) {
    restore_ = "\x1b[" + *style + " q";
    learned_ = true;
  }
  return keys;
}

bool TerminalAnswers::TakeRestoreLearned() {
  const bool learned = learned_;
  learned_ = false;
  return learned;
}

void TerminalAnswers::AwaitRest(TerminalInput& input,
                                const std::function<void(std::string_view)>& accept) {
  while (Waiting()) {
    const int timeout = MillisecondsUntil(Deadline());
    // The time left is worked out afresh each round, and Wait is only called with a positive
    // limit.
    if (timeout <= 0) return;
    const TerminalInput::Result result = input.Wait(timeout);
    if (result.outcome == TerminalInput::Outcome::kRead) accept(result.bytes);
    // Any other outcome goes round again.
    if (result.outcome == TerminalInput::Outcome::kRefused ||
        result.outcome == TerminalInput::Outcome::kGone) {
      return;
    }
  }
}

}  // namespace console
