// Takes a terminal's answers to the questions asked when screen mode starts
// out of the bytes it sends, before the key decoder sees them:
//
//   ESC P 1 $ r Ps SP q ESC \   DECRQSS answer: the cursor style is Ps
//   ESC P 0 $ r ESC \           DECRQSS answer: not a valid request here
//   ESC [ ? Ps ; ... c          primary device attributes; ends the exchange
//
// A terminal answers in the order asked, so one that answers the device
// attributes first has no cursor style to tell. Every other byte passes
// through in its order, keys typed meanwhile included; the beginning of what
// may still become an answer (ESC, ESC P, ESC [ ?, ...) is held until the
// next bytes decide, or until its time is up (a lone ESC is the Esc key).
//
// Pure: it is fed bytes and the time they arrived.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace console {

class TerminalReplies {
 public:
  using Clock = std::chrono::steady_clock;

  // How long a beginning is held before it counts as keys: the key
  // decoder's time for a lone Esc.
  static constexpr std::chrono::milliseconds kHoldTimeout{50};

  // The questions have been sent: answers are looked for from now on.
  void Expect() { waiting_ = true; }

  // True from Expect until the answer to the device attributes arrives.
  bool Waiting() const { return waiting_; }

  // Ps of a valid cursor style answer (digits only); empty when none came.
  const std::optional<std::string>& CursorStyle() const { return cursorStyle_; }

  // Bytes as they arrived; returns those that are not answers, to be fed to
  // the key decoder at the same time.
  std::string Feed(std::string_view bytes, Clock::time_point now);

  // When held bytes must be released by Release; empty when none are held.
  std::optional<Clock::time_point> Deadline() const;

  // Held bytes whose time is up, with the time they arrived (so that a lone
  // Esc is not held twice over); empty when there are none.
  struct Released {
    std::string bytes;
    Clock::time_point arrived;
  };
  std::optional<Released> Release(Clock::time_point now);

 private:
  enum class State {
    kGround,
    kEscape,      // ESC
    kDcs,         // ESC P
    kDcsStatus,   // ESC P 0 or ESC P 1
    kDcsDollar,   // ESC P 0 $ or ESC P 1 $
    kDcsBody,     // ESC P n $ r: an answer, up to its ST
    kDcsEnd,      // ESC inside the answer
    kCsi,         // ESC [
    kAttributes,  // ESC [ ? and parameters
  };

  // An answer longer than this is no answer to these questions: it is
  // dropped up to where it has come, and what follows passes as keys.
  static constexpr std::size_t kLongestAnswer = 64;

  void Step(char byte, Clock::time_point now, std::string& keys);
  void Hold(char byte, Clock::time_point now);
  void PassHeld(char byte, std::string& keys);
  void FinishStyle();
  void Reset();

  bool waiting_ = false;
  std::optional<std::string> cursorStyle_;
  State state_ = State::kGround;
  std::string held_;
  Clock::time_point heldSince_{};
};

}  // namespace console
