// The cursor-style exchange with the terminal.
#include "console/posix/cursor_style_exchange.h"

#include "console/core/escape_sequences.h"

namespace console {

CursorStyleExchange::CursorStyleExchange() : restore_(escape::kDefaultCursorStyle) {}

void CursorStyleExchange::Ask(std::string& out, bool inputWaiting) {
  if (!due_) return;
  // Cleared before the look at waiting input, so that skipped questions are not asked at a later
  // drawing either.
  due_ = false;
  if (inputWaiting) return;
  out += escape::kCursorStyleQuestions;
  filter_.Expect(Clock::now());
}

std::string CursorStyleExchange::Filter(std::string_view bytes, Clock::time_point now) {
  std::string keys = filter_.Feed(bytes, now);
  const auto& style = filter_.CursorStyle();
  // Once restore_ has left the default, later calls keep the style learned first.
  if (style && restore_ == escape::kDefaultCursorStyle) {
    restore_ = escape::CursorStyle(*style);
    learned_ = true;
  }
  return keys;
}

bool CursorStyleExchange::RestoreChanged() {
  const bool learned = learned_;
  learned_ = false;
  return learned;
}

void CursorStyleExchange::AwaitRest(TerminalInput& input,
                                    const std::function<void(std::string_view)>& accept) {
  ReadWhileOutstanding(input, accept, true);
}

void CursorStyleExchange::ReadArrived(TerminalInput& input,
                                      const std::function<void(std::string_view)>& accept) {
  ReadWhileOutstanding(input, accept, false);
}

// Progress depends on accept: only bytes it hands to Filter can settle the answers and end the
// loop before the time limit.
void CursorStyleExchange::ReadWhileOutstanding(TerminalInput& input,
                                               const std::function<void(std::string_view)>& accept,
                                               bool wait) {
  while (Outstanding()) {
    const std::optional<Clock::time_point> due = filter_.AnswersDue();
    const Clock::time_point now = Clock::now();
    // Checked on every round, so a steady flow of other input cannot hold the loop past the limit.
    if (!due || *due <= now) return;
    // Without wait the deadline is the present moment, so only input already there is taken.
    const TerminalInput::Result result = input.Wait(wait ? *due : now);
    if (result.outcome == TerminalInput::Outcome::kRead) {
      accept(result.bytes);
    } else if (!wait || result.outcome == TerminalInput::Outcome::kRefused ||
               result.outcome == TerminalInput::Outcome::kGone) {
      return;
    }
  }
}

}  // namespace console
