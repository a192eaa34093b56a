// The cursor-style exchange with the terminal.
#include "console/posix/terminal_answers.h"

#include "console/core/escape_sequences.h"
#include "console/posix/poll_timeout.h"

namespace console {

// Asks the terminal for its cursor style and keeps the sequence that restores it, the default
// until a reply gives another. Ask sends the questions, and Take separates replies from the keys
// typed among them. AwaitRest and TakeArrived share one loop that hands input to accept while
// answers are outstanding.
TerminalAnswers::TerminalAnswers() : restore_(escape::kDefaultCursorStyle) {}

void TerminalAnswers::Ask(std::string& out, bool inputWaiting) {
  if (!due_) return;
  due_ = false;
  // The question is dropped, not postponed: due_ is already false.
  if (inputWaiting) return;
  out += escape::kCursorStyleQuestions;
  replies_.Expect(Clock::now());
}

std::string TerminalAnswers::Take(std::string_view bytes, Clock::time_point now) {
  std::string keys = replies_.Feed(bytes, now);
  const auto& style = replies_.CursorStyle();
  // Once restore_ differs from the default, a later reply cannot replace it.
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
  ReadWhileOutstanding(input, accept, true);
}

void TerminalAnswers::TakeArrived(TerminalInput& input,
                                  const std::function<void(std::string_view)>& accept) {
  ReadWhileOutstanding(input, accept, false);
}

void TerminalAnswers::ReadWhileOutstanding(TerminalInput& input,
                                           const std::function<void(std::string_view)>& accept,
                                           bool wait) {
  while (Outstanding()) {
    const int timeout = MillisecondsUntil(replies_.AnswersDue());
    // The time left is worked out anew each turn, so typing cannot prolong the wait: with 100 ms
    // left, a read after 30 leaves 70. No deadline gives -1 and returns too, so Wait never gets an
    // unlimited timeout.
    if (timeout <= 0) return;
    const TerminalInput::Result result = input.Wait(wait ? timeout : 0);
    if (result.outcome == TerminalInput::Outcome::kRead) {
      accept(result.bytes);
    } else if (!wait || result.outcome == TerminalInput::Outcome::kRefused ||
               result.outcome == TerminalInput::Outcome::kGone) {
      return;
    }
  }
}

}  // namespace console
