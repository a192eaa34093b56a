// Takes a terminal's answers to the questions asked when screen mode starts
// out of the bytes it sends, before the key decoder sees them (the answers
// are named in console/core/escape_sequences.h):
//
//   ESC P 1 $ r Ps SP q ESC \   DECRQSS answer: the cursor style is Ps
//   ESC P 0 $ r ESC \           DECRQSS answer: not a valid request here
//   ESC [ ? Ps ; ... c          primary device attributes; ends the exchange
//
// A terminal answers in the order asked, so one that answers the device
// attributes first has no cursor style to tell.
//
// A question stays outstanding until its answer comes (the device
// attributes answer both). While the program waits for the answers, from
// Expect until the device attributes come or the wait's time is up, every
// string the terminal sends (ESC P ... ESC \, and OSC ESC ], APC ESC _, PM
// ESC ^, SOS ESC X) is consumed whole, whatever its length, in bounded
// memory; a cursor style is taken only from a complete answer of sensible
// length. A lone ESC is held until the next byte decides or the wait ends,
// so that an answer split by a slow link is still consumed whole. Every
// other byte passes through in its order, keys typed meanwhile included (a
// control sequence other than the device attributes is a key, and goes to
// the key decoder whole).
//
// After the wait, ESC ], ESC _ and the like are Alt with a key, but an
// answer to a question still outstanding is known by its form whenever it
// comes, so that a slow link's late answer is never typed: ESC P is held
// like a begun key sequence (up to the key decoder's sequence timeout after
// its last byte) while the cursor style is outstanding, and ESC [ ? while
// the device attributes are; a lone ESC is held as long as the key decoder
// would hold it. What turns out not to be an answer goes to the key decoder
// whole and in order.
//
// Pure: it is fed bytes and the time they arrived.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace console {

class AnswerFilter {
 public:
  using Clock = std::chrono::steady_clock;

  // How long the program waits for the answers after asking. An answer
  // still arriving keeps the wait going for as long again after each of its
  // bytes, so that a slow link does not cut it in two.
  static constexpr std::chrono::milliseconds kWait{500};

  // How long after the questions the answers are worth waiting for before a
  // stop or a way out: a terminal that has not answered by then never will.
  static constexpr std::chrono::milliseconds kAnswerLimit{2000};

  // The questions have been sent: answers are looked for from now on.
  void Expect(Clock::time_point now) {
    waiting_ = true;
    waitEnd_ = now + kWait;
    askedAt_ = now;
    styleOutstanding_ = true;
    attributesOutstanding_ = true;
  }

  // True from Expect until the answer to the device attributes arrives or
  // Release ends the wait.
  bool Waiting() const { return waiting_; }

  // True from Expect until the answer to the device attributes arrives,
  // however late.
  bool Outstanding() const { return attributesOutstanding_; }

  // Until when the answers still outstanding are worth waiting for; empty
  // when none is.
  std::optional<Clock::time_point> AnswersDue() const {
    if (!attributesOutstanding_) return std::nullopt;
    return askedAt_ + kAnswerLimit;
  }

  // Ps of a valid cursor style answer (digits only); empty when none came.
  const std::optional<std::string>& CursorStyle() const { return cursorStyle_; }

  // Bytes as they arrived; returns those that are not answers, to be fed to
  // the key decoder at the same time.
  std::string Feed(std::string_view bytes, Clock::time_point now);

  // When Release must be called: the wait's end, or the end of holding what
  // may begin a late answer; empty when nothing waits for its time.
  std::optional<Clock::time_point> Deadline() const;

  // Ends the wait once its time is up, and gives up what was held for a late
  // answer once its time is up. The bytes held that are keys after all (a
  // lone ESC, a key's sequence begun) come back with the time their last
  // byte arrived, so that the key decoder's own time limits are not spent
  // twice over; an answer cut off is dropped. Empty when there are no such
  // bytes.
  struct Released {
    std::string bytes;
    Clock::time_point arrived;
  };
  std::optional<Released> Release(Clock::time_point now);

 private:
  enum class State {
    kGround,
    kEscape,         // ESC
    kString,         // a string's introducer and body: during the wait any
                     // string, after it only a cursor style answer
    kStringEscape,   // ESC inside a string: ESC \ ends it
    kRequestAnswer,  // after the wait: ESC P and what may begin ESC P 1 $ r
    kCsi,            // ESC [ and parameter or intermediate bytes
  };

  // The longest answer kept. A longer string is still consumed up to its
  // end, but is no answer to these questions; a longer control sequence is
  // no key either, and is consumed too.
  static constexpr std::size_t kLongestAnswer = 64;

  void Step(char byte, Clock::time_point now, std::string& keys);
  void StepEscape(char byte, Clock::time_point now, std::string& keys);
  void Hold(char byte, Clock::time_point now);
  void PassHeld(char byte, Clock::time_point now, std::string& keys);
  void FinishString();
  void FinishControlSequence(char byte, std::string& keys);
  bool EndWait();
  void Reset();

  bool waiting_ = false;
  bool styleOutstanding_ = false;
  bool attributesOutstanding_ = false;
  Clock::time_point waitEnd_{};
  Clock::time_point askedAt_{};
  std::optional<std::string> cursorStyle_;
  State state_ = State::kGround;
  std::string held_;  // at most kLongestAnswer bytes
  bool overlong_ = false;
  Clock::time_point lastByteAt_{};  // when the last byte held arrived
};

}  // namespace console
