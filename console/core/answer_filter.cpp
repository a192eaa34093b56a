// The terminal's answers, taken out of its input.
#include "console/core/answer_filter.h"

#include <algorithm>

#include "console/core/escape_sequences.h"
#include "console/core/key_decoder.h"

namespace console {

namespace {

bool IsDigit(char byte) { return byte >= '0' && byte <= '9'; }

// ESC P (DCS), ESC ] (OSC), ESC _ (APC), ESC ^ (PM), ESC X (SOS).
bool BeginsString(char byte) {
  return escape::kStringIntroducers.find(byte) != std::string_view::npos;
}

bool IsParameterOrIntermediate(char byte) { return byte >= 0x20 && byte <= 0x3F; }
bool IsFinal(char byte) { return byte >= 0x40 && byte <= 0x7E; }

// The introducer of a DECRQSS answer, valid request or not.
bool BeginsRequestAnswer(std::string_view string) {
  return string.starts_with(escape::kValidRequestAnswer) ||
         string.starts_with(escape::kInvalidRequestAnswer);
}

// The first bytes of such an introducer, or all of it.
bool MayBeginRequestAnswer(std::string_view bytes) {
  return escape::kValidRequestAnswer.starts_with(bytes) ||
         escape::kInvalidRequestAnswer.starts_with(bytes);
}

}  // namespace

std::string AnswerFilter::Feed(std::string_view bytes, Clock::time_point now) {
  std::string keys;
  for (char byte : bytes) {
    if (!attributesOutstanding_ && state_ == State::kGround) {
      keys += byte;
    } else {
      Step(byte, now, keys);
    }
  }
  return keys;
}

std::optional<AnswerFilter::Clock::time_point> AnswerFilter::Deadline() const {
  if (waiting_) return waitEnd_;
  switch (state_) {
    case State::kGround:
      return std::nullopt;
    case State::kEscape:
      return lastByteAt_ + KeyDecoder::kEscTimeout;
    case State::kString:
    case State::kStringEscape:
    case State::kRequestAnswer:
    case State::kCsi:
      break;
  }
  return lastByteAt_ + KeyDecoder::kSequenceTimeout;
}

std::optional<AnswerFilter::Released> AnswerFilter::Release(Clock::time_point now) {
  bool giveBack = false;
  if (waiting_) {
    if (now < waitEnd_) return std::nullopt;
    giveBack = EndWait();
  }
  if (!giveBack) {
    const std::optional<Clock::time_point> deadline = Deadline();
    if (!deadline || now < *deadline) return std::nullopt;
  }
  // Held for an answer that did not come: a key after all, unless an answer
  // had begun.
  const bool keys =
      state_ == State::kEscape || state_ == State::kRequestAnswer || state_ == State::kCsi;
  Released released{keys ? held_ : std::string(), lastByteAt_};
  Reset();
  if (released.bytes.empty()) return std::nullopt;
  return released;
}

// The wait is over while the device attributes are still outstanding. What
// is held goes on being held where it may begin a late answer (a lone ESC,
// ESC [ ?, a cursor style answer); any other string cut off is dropped. True
// when what is held is a key's sequence begun, to be given back at once.
bool AnswerFilter::EndWait() {
  waiting_ = false;
  switch (state_) {
    case State::kGround:
    case State::kEscape:
    case State::kRequestAnswer:
      return false;
    case State::kString:
    case State::kStringEscape:
      if (!styleOutstanding_ || !(BeginsRequestAnswer(held_) || MayBeginRequestAnswer(held_))) {
        Reset();
      } else if (!BeginsRequestAnswer(held_)) {
        state_ = State::kRequestAnswer;  // ESC P, ESC P 1 or ESC P 1 $
      }
      return false;
    case State::kCsi:
      return held_.size() <= 2 || held_[2] != escape::kPrivateParameters;
  }
  return false;
}

// Keeps a byte of what may be an answer. Past the longest answer only the
// fact that there was more is kept.
void AnswerFilter::Hold(char byte, Clock::time_point now) {
  if (held_.size() < kLongestAnswer) {
    held_ += byte;
  } else {
    overlong_ = true;
  }
  // An answer on its way keeps the wait going.
  if (waiting_ && state_ != State::kEscape) waitEnd_ = std::max(waitEnd_, now + kWait);
}

// The held bytes and this one are keys after all, unless this one begins
// an answer itself.
void AnswerFilter::PassHeld(char byte, Clock::time_point now, std::string& keys) {
  keys += held_;
  Reset();
  if (byte == escape::kEscape && attributesOutstanding_) {
    state_ = State::kEscape;
    Hold(byte, now);
  } else {
    keys += byte;
  }
}

void AnswerFilter::Step(char byte, Clock::time_point now, std::string& keys) {
  lastByteAt_ = now;
  switch (state_) {
    case State::kGround:
      if (byte == escape::kEscape) {
        state_ = State::kEscape;
        Hold(byte, now);
      } else {
        keys += byte;
      }
      return;
    case State::kEscape:
      StepEscape(byte, now, keys);
      return;
    case State::kString:
      if (byte == escape::kEscape) {
        state_ = State::kStringEscape;
        if (waiting_) waitEnd_ = std::max(waitEnd_, now + kWait);
      } else if (byte == escape::kBell && held_[1] == escape::kOperatingSystemCommand) {
        // xterm ends an OSC with BEL as well as with ST.
        Reset();
      } else {
        Hold(byte, now);
      }
      return;
    case State::kStringEscape:
      if (byte == escape::kStringTerminator) {
        FinishString();
      } else {
        // No ST after all: the string is cut off, and the ESC begins what
        // follows.
        Reset();
        state_ = State::kEscape;
        Hold(escape::kEscape, now);
        Step(byte, now, keys);
      }
      return;
    case State::kRequestAnswer:
      if (MayBeginRequestAnswer(held_ + byte)) {
        Hold(byte, now);
        if (BeginsRequestAnswer(held_)) state_ = State::kString;
      } else {
        PassHeld(byte, now, keys);  // Alt with P, and what was typed after it
      }
      return;
    case State::kCsi:
      if (!waiting_ && held_.size() == 2 && byte != escape::kPrivateParameters) {
        // After the wait only ESC [ ? may begin an answer: this is a key.
        PassHeld(byte, now, keys);
      } else if (IsParameterOrIntermediate(byte)) {
        Hold(byte, now);
      } else if (IsFinal(byte)) {
        FinishControlSequence(byte, keys);
      } else {
        // A byte that ends no sequence: a key's sequence broken off, for the
        // key decoder to refuse, and the byte on its own.
        PassHeld(byte, now, keys);
      }
      return;
  }
}

// The byte after a lone ESC.
void AnswerFilter::StepEscape(char byte, Clock::time_point now, std::string& keys) {
  if (waiting_ && BeginsString(byte)) {
    state_ = State::kString;
    Hold(byte, now);
  } else if (!waiting_ && byte == escape::kStringIntroducers[0] && styleOutstanding_) {
    state_ = State::kRequestAnswer;  // ESC P: a late cursor style answer, or Alt with P
    Hold(byte, now);
  } else if (byte == escape::kControlSequence) {
    state_ = State::kCsi;
    Hold(byte, now);
  } else {
    // Alt with a key, or Esc and another ESC (which may begin an answer).
    PassHeld(byte, now, keys);
  }
}

// held_ is ESC [ and the parameters; byte is the final byte.
void AnswerFilter::FinishControlSequence(char byte, std::string& keys) {
  const bool attributes =
      byte == escape::kDeviceAttributes && held_.size() > 2 &&
      held_[2] == escape::kPrivateParameters &&
      std::all_of(held_.begin() + 3, held_.end(), [](char c) { return IsDigit(c) || c == ';'; });
  if (attributes) {
    waiting_ = false;
    styleOutstanding_ = false;
    attributesOutstanding_ = false;
  } else if (!overlong_) {
    // A key typed meanwhile (a cursor key, say): the key decoder's.
    keys += held_;
    keys += byte;
  }
  Reset();
}

// held_ is the string up to its ST: ESC P 1 $ r Ps SP q for a cursor style.
void AnswerFilter::FinishString() {
  const std::string string = held_;
  const bool overlong = overlong_;
  Reset();
  if (BeginsRequestAnswer(string)) styleOutstanding_ = false;
  if (overlong || !string.starts_with(escape::kValidRequestAnswer) ||
      !string.ends_with(escape::kCursorStyleEnd)) {
    return;
  }
  const std::string style = string.substr(
      escape::kValidRequestAnswer.size(),
      string.size() - escape::kValidRequestAnswer.size() - escape::kCursorStyleEnd.size());
  if (style.empty() || style.size() > 3 || !std::all_of(style.begin(), style.end(), IsDigit)) {
    return;
  }
  cursorStyle_ = style;
}

void AnswerFilter::Reset() {
  state_ = State::kGround;
  held_.clear();
  overlong_ = false;
}

}  // namespace console
