// The exchange in which screen mode asks the terminal for the user's cursor
// style, so that the end gives it back:
//
//   ESC P $ q SP q ESC \   DECRQSS for DECSCUSR: the user's cursor style
//   ESC [ c                primary device attributes, whose answer closes
//                          the exchange
//
// The questions go out once, with the first drawing in raw mode (where the
// answers are not echoed), and only to a terminal that shows cursor shapes.
// The answers are taken out of what the terminal sends (TerminalReplies);
// a program that ends right after asking waits a little for them, so that
// they do not reach the shell as typed text.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/core/terminal_reply.h"
#include "console/posix/terminal_input.h"

namespace console {

class TerminalAnswers {
 public:
  using Clock = TerminalReplies::Clock;

  TerminalAnswers();

  // Screen mode starts: the questions are due when the terminal shows
  // cursor shapes.
  void Start(bool cursorShapes) { due_ = cursorShapes; }

  // Appends the questions when they are due and the terminal is in raw
  // mode, once.
  void Ask(std::string& out, bool raw);

  bool Waiting() const { return replies_.Waiting(); }
  std::optional<Clock::time_point> Deadline() const { return replies_.Deadline(); }

  // Bytes from the terminal: returns those that are keys, the answers taken
  // out.
  std::string Take(std::string_view bytes, Clock::time_point now);

  // Ends the wait once its time is up; see TerminalReplies::Release.
  std::optional<TerminalReplies::Released> Release(Clock::time_point now) {
    return replies_.Release(now);
  }

  // The sequence that gives the user's cursor style back: DECSCUSR 0 (the
  // terminal's default) until the terminal has told its style.
  const std::string& CursorRestore() const { return restore_; }

  // True once, after an answer has changed CursorRestore.
  bool TakeRestoreLearned();

  // The bounded wait for the answers still to come; the bytes that arrive
  // meanwhile go to accept (which passes them to Take).
  void AwaitRest(TerminalInput& input, const std::function<void(std::string_view)>& accept);

 private:
  TerminalReplies replies_;
  bool due_ = false;
  bool learned_ = false;
  std::string restore_;
};

}  // namespace console
