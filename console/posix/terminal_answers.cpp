// The cursor-style exchange with the terminal.
#include "console/posix/terminal_answers.h"

#include "console/core/escape_sequences.h"
#include "console/posix/poll_timeout.h"

namespace console {

TerminalAnswers::TerminalAnswers() : restore_(escape::kDefaultCursorStyle) {}

void TerminalAnswers::Ask(std::string& out, bool raw) {
  // Outside raw mode due_ stays set, so a later call in raw mode still asks.
  if (!due_ || !raw) return;
  out += escape::kCursorStyleQuestions;
  replies_.Expect(Clock::now());
  due_ = false;
}

std::string TerminalAnswers::Take(std::string_view bytes, Clock::time_point now) {
  std::string keys = replies_.Feed(bytes, now);
  const auto& style = replies_.CursorStyle();
  // Once restore_ differs from the default, later calls leave it alone, so a style that is still
  // reported does not set learned_ again.
  if (style && restore_ == escape::kDefaultCursorStyle) {
    restore_ = escape::CursorStyle(*style);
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
    // Covers -1 (no deadline) as well as 0, so that this wait never blocks without a limit.
    if (timeout <= 0) return;
    const TerminalInput::Result result = input.Wait(timeout);
    if (result.outcome == TerminalInput::Outcome::kRead) accept(result.bytes);
    // Neither outcome promises further answers, so the loop stops; after a signal or an empty read
    // it goes on with the time that remains.
    if (result.outcome == TerminalInput::Outcome::kRefused ||
        result.outcome == TerminalInput::Outcome::kGone) {
      return;
    }
  }
}

}  // namespace console
