// The terminal's answers, taken out of its input.
#include "console/terminal_reply.h"

namespace console {

namespace {

bool IsDigit(char byte) { return byte >= '0' && byte <= '9'; }

}  // namespace

std::string TerminalReplies::Feed(std::string_view bytes, Clock::time_point now) {
  std::string keys;
  for (char byte : bytes) {
    if (!waiting_ && state_ == State::kGround) {
      keys += byte;
    } else {
      Step(byte, now, keys);
    }
  }
  return keys;
}

std::optional<TerminalReplies::Clock::time_point> TerminalReplies::Deadline() const {
  // An answer that has begun is certain; only a beginning that may still be
  // a key is waited for.
  if (held_.empty() || state_ == State::kDcsBody || state_ == State::kDcsEnd ||
      state_ == State::kAttributes) {
    return std::nullopt;
  }
  return heldSince_ + kHoldTimeout;
}

std::optional<TerminalReplies::Released> TerminalReplies::Release(Clock::time_point now) {
  const auto deadline = Deadline();
  if (!deadline || now < *deadline) return std::nullopt;
  Released released{held_, heldSince_};
  Reset();
  return released;
}

void TerminalReplies::Hold(char byte, Clock::time_point now) {
  if (held_.empty()) heldSince_ = now;
  held_ += byte;
}

// The held bytes and this one are keys after all, unless this one begins
// an answer itself.
void TerminalReplies::PassHeld(char byte, std::string& keys) {
  keys += held_;
  Reset();
  if (byte == '\x1b' && waiting_) {
    state_ = State::kEscape;
    held_ = byte;
  } else {
    keys += byte;
  }
}

void TerminalReplies::Step(char byte, Clock::time_point now, std::string& keys) {
  switch (state_) {
    case State::kGround:
      if (byte == '\x1b') {
        Hold(byte, now);
        state_ = State::kEscape;
      } else {
        keys += byte;
      }
      return;
    case State::kEscape:
      if (byte == 'P' || byte == '[') {
        Hold(byte, now);
        state_ = byte == 'P' ? State::kDcs : State::kCsi;
      } else {
        PassHeld(byte, keys);
      }
      return;
    case State::kDcs:
      if (byte == '0' || byte == '1') {
        Hold(byte, now);
        state_ = State::kDcsStatus;
      } else {
        PassHeld(byte, keys);
      }
      return;
    case State::kDcsStatus:
      if (byte == '$') {
        Hold(byte, now);
        state_ = State::kDcsDollar;
      } else {
        PassHeld(byte, keys);
      }
      return;
    case State::kDcsDollar:
      if (byte == 'r') {
        Hold(byte, now);
        state_ = State::kDcsBody;
      } else {
        PassHeld(byte, keys);
      }
      return;
    case State::kDcsBody:
      if (byte == '\x1b') {
        state_ = State::kDcsEnd;
      } else if (held_.size() < kLongestAnswer) {
        held_ += byte;
      } else {
        Reset();
      }
      return;
    case State::kDcsEnd:
      FinishStyle();
      if (byte != '\\') {
        // No ST after all: the ESC begins what follows.
        Hold('\x1b', now);
        state_ = State::kEscape;
        Step(byte, now, keys);
      }
      return;
    case State::kCsi:
      if (byte == '?') {
        Hold(byte, now);
        state_ = State::kAttributes;
      } else {
        PassHeld(byte, keys);
      }
      return;
    case State::kAttributes:
      if (byte == 'c') {
        Reset();
        waiting_ = false;
      } else if ((IsDigit(byte) || byte == ';') && held_.size() < kLongestAnswer) {
        held_ += byte;
      } else {
        // Another report than the device attributes: keys for the decoder,
        // which consumes a sequence whole.
        keys += held_;
        keys += byte;
        Reset();
      }
      return;
  }
}

// held_ is ESC P n $ r and the body: "Ps SP q" when n is 1.
void TerminalReplies::FinishStyle() {
  const std::string body = held_.substr(5);
  const bool valid = held_[2] == '1';
  Reset();
  if (!valid || body.size() < 3 || body.size() > 5 || !body.ends_with(" q")) return;
  const std::string style = body.substr(0, body.size() - 2);
  for (char digit : style) {
    if (!IsDigit(digit)) return;
  }
  cursorStyle_ = style;
}

void TerminalReplies::Reset() {
  state_ = State::kGround;
  held_.clear();
}

}  // namespace console
