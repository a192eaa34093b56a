// The exchange in which screen mode asks the terminal for the user's cursor
// style, so that the end gives it back:
//
//   ESC P $ q SP q ESC \   DECRQSS for DECSCUSR: the user's cursor style
//   ESC [ c                primary device attributes, whose answer closes
//                          the exchange
//
// The questions go out once, with the first drawing in raw mode (where the
// answers are not echoed), only to a terminal that shows cursor shapes, and
// only when no input is waiting: the answers to questions asked behind
// type-ahead would come after it, and a way out would have to read through
// it to take them. The answers are taken out of what the terminal sends
// (AnswerFilter), however late they come; a stop or a way out first
// waits for those still outstanding, for a while after they were asked, so
// that they do not reach the shell as typed text.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/core/answer_filter.h"
#include "console/posix/terminal_input.h"

namespace console {

class CursorStyleExchange {
 public:
  using Clock = AnswerFilter::Clock;

  CursorStyleExchange();

  // Screen mode starts: the questions are due when the terminal shows
  // cursor shapes.
  void Start(bool cursorShapes) { due_ = cursorShapes; }

  // True when the questions are still to be asked and the terminal is in
  // raw mode: Ask is due.
  bool Due(bool raw) const { return due_ && raw; }

  // Appends the questions, once, unless input is waiting: then they are
  // never asked, and the way out sets the terminal's own cursor style.
  void Ask(std::string& out, bool inputWaiting);

  bool Outstanding() const { return filter_.Outstanding(); }
  std::optional<Clock::time_point> Deadline() const { return filter_.Deadline(); }

  // Bytes from the terminal: returns those that are keys, the answers taken
  // out.
  std::string Filter(std::string_view bytes, Clock::time_point now);

  // Ends the wait, or a hold for a late answer, once its time is up; see
  // AnswerFilter::Release.
  std::optional<AnswerFilter::Released> Release(Clock::time_point now) {
    return filter_.Release(now);
  }

  // The sequence that gives the user's cursor style back: DECSCUSR 0 (the
  // terminal's default) until the terminal has told its style.
  const std::string& CursorRestore() const { return restore_; }

  // True once, after an answer has changed CursorRestore.
  bool RestoreChanged();

  // The wait for the answers still outstanding, until they come or
  // AnswerFilter::kAnswerLimit after the questions, reading through the
  // input that stands before them; the bytes read go to accept (which passes
  // them to Filter). Nothing after the last answer is read.
  void AwaitRest(TerminalInput& input, const std::function<void(std::string_view)>& accept);

  // As AwaitRest, but only through what has arrived already: never blocks.
  void ReadArrived(TerminalInput& input, const std::function<void(std::string_view)>& accept);

 private:
  void ReadWhileOutstanding(TerminalInput& input,
                            const std::function<void(std::string_view)>& accept, bool wait);

  AnswerFilter filter_;
  bool due_ = false;
  bool learned_ = false;
  std::string restore_;
};

}  // namespace console
