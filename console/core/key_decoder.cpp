// The key decoder: a byte-at-a-time state machine over escape sequences and
// UTF-8 characters, with the table of the sequences that name PC keys.
#include "console/core/key_decoder.h"

#include <algorithm>
#include <iterator>

#include "console/core/cp437.h"

namespace console {
namespace {

// The bytes the decoder gives a meaning of their own, as unsigned bytes.
constexpr unsigned char kNul = control::kNul;
constexpr unsigned char kCtrlC = control::kCtrlC;
constexpr unsigned char kBackSpace = control::kBackSpace;
constexpr unsigned char kLineFeed = control::kLineFeed;
constexpr unsigned char kCarriageReturn = control::kCarriageReturn;
constexpr unsigned char kEsc = control::kEscape;
constexpr unsigned char kDelete = control::kDelete;

// ESC [ M and the three bytes of an X10 mouse report: button, column, row.
constexpr std::size_t kX10MouseLength = 6;

constexpr std::uint8_t FunctionKey(int number) {
  return static_cast<std::uint8_t>(scan::kF1 + number - 1);
}

// The sequences that terminals send for the PC's extended keys, without
// their leading ESC: xterm's CSI and SS3 forms, the vt220 "~" forms, and the
// linux console's ESC [ [ forms of F1 to F5.
struct Sequence {
  std::string_view text;
  std::uint8_t scanCode;
};
// clang-format off
constexpr Sequence kSequences[] = {
    {"[A", scan::kUp},     {"OA", scan::kUp},
    {"[B", scan::kDown},   {"OB", scan::kDown},
    {"[C", scan::kRight},  {"OC", scan::kRight},
    {"[D", scan::kLeft},   {"OD", scan::kLeft},
    {"[H", scan::kHome},   {"OH", scan::kHome},   {"[1~", scan::kHome}, {"[7~", scan::kHome},
    {"[F", scan::kEnd},    {"OF", scan::kEnd},    {"[4~", scan::kEnd},  {"[8~", scan::kEnd},
    {"[2~", scan::kInsert},
    {"[3~", scan::kDelete},
    {"[5~", scan::kPageUp},
    {"[6~", scan::kPageDown},
    {"OP", FunctionKey(1)},    {"[11~", FunctionKey(1)}, {"[[A", FunctionKey(1)},
    {"OQ", FunctionKey(2)},    {"[12~", FunctionKey(2)}, {"[[B", FunctionKey(2)},
    {"OR", FunctionKey(3)},    {"[13~", FunctionKey(3)}, {"[[C", FunctionKey(3)},
    {"OS", FunctionKey(4)},    {"[14~", FunctionKey(4)}, {"[[D", FunctionKey(4)},
    {"[15~", FunctionKey(5)},  {"[[E", FunctionKey(5)},
    {"[17~", FunctionKey(6)},
    {"[18~", FunctionKey(7)},
    {"[19~", FunctionKey(8)},
    {"[20~", FunctionKey(9)},
    {"[21~", FunctionKey(10)},
    {"[23~", scan::kF11},
    {"[24~", scan::kF12},
};
// clang-format on

std::uint8_t ScanCodeOf(std::string_view text) {
  const auto found = std::find_if(std::begin(kSequences), std::end(kSequences),
                                  [text](const Sequence& entry) { return entry.text == text; });
  return found == std::end(kSequences) ? scan::kUnknown : found->scanCode;
}

// The keypad in application keypad mode: ESC O M is its Enter, ESC O j to
// ESC O y its "* + , - . / 0 ... 9" (the final byte less 0x40).
std::optional<std::uint8_t> KeypadCode(std::string_view text) {
  if (text.size() != 2 || text[0] != 'O') return std::nullopt;
  if (text[1] == 'M') return kCarriageReturn;
  if (text[1] >= 'j' && text[1] <= 'y') return static_cast<std::uint8_t>(text[1] - 0x40);
  return std::nullopt;
}

// Byte classes of a control sequence. Anything outside them (a control
// byte, DEL, a byte of 128 or more) cannot belong to the sequence.
constexpr bool IsParameterOrIntermediate(unsigned char byte) {
  return byte >= 0x20 && byte <= 0x3F;
}
constexpr bool IsFinal(unsigned char byte) { return byte >= 0x40 && byte <= 0x7E; }
constexpr bool IsPrintable(unsigned char byte) { return byte >= 0x20 && byte <= 0x7E; }
constexpr bool IsSs3Parameter(unsigned char byte) {
  return (byte >= '0' && byte <= '9') || byte == ';';
}

constexpr Key Char(std::uint8_t code) { return Key{Key::Kind::kChar, code}; }

}  // namespace

void KeyDecoder::Feed(std::string_view bytes, Clock::time_point now) {
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    // Deadlines count from the last byte of what is held.
    lastByteAt_ = now;
    // A byte that ends an unfinished unit without belonging to it is decoded
    // again from the ground state, which always takes it.
    if (!Step(byte)) Step(byte);
  }
}

// Takes one byte in the current state; false when the byte aborted what was
// held and must be decoded anew.
bool KeyDecoder::Step(unsigned char byte) {
  switch (state_) {
    case State::kGround:
      return StartUnit(byte);

    case State::kEscape:
      if (byte == kEsc) {
        // Esc twice, or Alt with a sequence: the byte after it decides.
        state_ = State::kEscapeEscape;
        return true;
      }
      return StepEscape(byte);

    case State::kEscapeEscape:
      if (byte == '[' || byte == 'O') {
        // rxvt's Alt with a cursor key (ESC ESC [ D): one key, refused.
        withAlt_ = true;
        return StepEscape(byte);
      }
      // The first ESC was the Esc key; the second one goes on.
      Emit(Char(kEsc));
      state_ = State::kEscape;
      return Step(byte);

    case State::kCsi:
      if (pending_.size() == 2 && byte == '[') {
        Hold(byte);
        state_ = State::kLinuxFunction;
        return true;
      }
      if (pending_.size() == 2 && byte == 'M') {
        // An X10 mouse report, left on by an earlier program: three bytes
        // of any value follow, which belong to it.
        Hold(byte);
        state_ = State::kX10Mouse;
        return true;
      }
      if (IsParameterOrIntermediate(byte)) {
        Hold(byte);
        return true;
      }
      if (IsFinal(byte)) {
        Hold(byte);
        EmitSequence();
        return true;
      }
      break;

    case State::kX10Mouse:
      Hold(byte);
      if (pending_.size() == kX10MouseLength) {
        EmitUnknown();
        Reset();
      }
      return true;

    case State::kLinuxFunction:
      if (IsPrintable(byte)) {
        Hold(byte);
        EmitSequence();
        return true;
      }
      break;

    case State::kSs3:
      if (IsSs3Parameter(byte)) {
        Hold(byte);
        return true;
      }
      if (IsPrintable(byte)) {
        Hold(byte);
        EmitSequence();
        return true;
      }
      break;

    case State::kUtf8:
    case State::kAltUtf8:
      return StepUtf8(byte);
  }
  // The byte cannot continue the sequence: what came so far is consumed as
  // an unknown key, and the byte (a Ctrl-C, say) counts on its own.
  EmitUnknown();
  Reset();
  return false;
}

// The byte after a lone ESC.
bool KeyDecoder::StepEscape(unsigned char byte) {
  if (byte == '[' || byte == 'O') {
    Hold(byte);
    state_ = byte == '[' ? State::kCsi : State::kSs3;
    return true;
  }
  if (byte >= 0x80 && ReadsBytes(options_.characterSet)) {
    // Alt with a character of a Latin set: refused as a whole.
    EmitUnknown();
    Reset();
    return true;
  }
  if (byte >= 0x80) {
    state_ = State::kAltUtf8;
    return StepUtf8(byte);
  }
  // Alt with a key: refused as a whole. A control byte is not part of it.
  EmitUnknown();
  Reset();
  return byte >= 0x20;
}

bool KeyDecoder::StartUnit(unsigned char byte) {
  const bool afterCarriageReturn = lastWasCarriageReturn_;
  lastWasCarriageReturn_ = byte == kCarriageReturn;
  if (byte == kEsc) {
    pending_.assign(1, static_cast<char>(kEsc));
    state_ = State::kEscape;
    return true;
  }
  if (byte >= 0x80 && ReadsBytes(options_.characterSet)) {
    const std::optional<std::uint8_t> code = Cp437FromByte(byte, options_.characterSet);
    Emit(code ? Char(*code) : Key{Key::Kind::kExtended, scan::kUnknown});
    return true;
  }
  if (byte >= 0x80) {
    state_ = State::kUtf8;
    return StepUtf8(byte);
  }
  if (byte == kLineFeed) {
    if (!(afterCarriageReturn && options_.joinCarriageReturnLineFeed)) {
      Emit(Char(kCarriageReturn));
    }
    return true;
  }
  DecodeSingleByte(byte);
  return true;
}

void KeyDecoder::DecodeSingleByte(unsigned char byte) {
  switch (byte) {
    case kNul:  // Ctrl-Space: the PC's Ctrl-2
      Emit(Key{Key::Kind::kExtended, scan::kCtrl2});
      break;
    case kCtrlC:
      Emit(Key{Key::Kind::kBreak, 0});
      break;
    case kBackSpace:
    case kDelete:
      Emit(Char(kBackSpace));
      break;
    default:
      Emit(Char(byte));
      break;
  }
}

// pending_ holds the bytes of the character so far, after an ESC in the Alt
// state; byte comes next.
bool KeyDecoder::StepUtf8(unsigned char byte) {
  const std::size_t prefix = state_ == State::kAltUtf8 ? 1 : 0;
  pending_ += static_cast<char>(byte);
  const Utf8Char character = DecodeUtf8Char(std::string_view(pending_).substr(prefix));
  switch (character.status) {
    case Utf8Char::Status::kIncomplete:
      return true;
    case Utf8Char::Status::kValid: {
      const std::optional<std::uint8_t> code = Cp437FromInput(character.codePoint);
      if (prefix == 0 && code) {
        Emit(Char(*code));
      } else {
        // A character without a code (one the code page lacks, or the glyph
        // of a control code), or one typed with Alt.
        EmitUnknown();
      }
      Reset();
      return true;
    }
    case Utf8Char::Status::kInvalid:
      break;
  }
  // The bad bytes are refused as one key; the byte that showed them bad, if
  // it was not itself the bad one, is decoded anew.
  const bool byteTaken = prefix + character.length == pending_.size();
  EmitUnknown();
  Reset();
  return byteTaken;
}

void KeyDecoder::Hold(unsigned char byte) {
  if (pending_.size() < kMaxHeld) {
    pending_ += static_cast<char>(byte);
  } else {
    overlong_ = true;
  }
}

void KeyDecoder::EmitSequence() {
  Emit(SequenceKey());
  Reset();
}

// The key of the complete sequence held: the built-in table first, then the
// keypad, then the keys of the terminal's entry.
Key KeyDecoder::SequenceKey() const {
  const Key unknown{Key::Kind::kExtended, scan::kUnknown};
  if (overlong_ || withAlt_) return unknown;
  const std::string_view text = std::string_view(pending_).substr(1);
  if (const std::uint8_t scanCode = ScanCodeOf(text); scanCode != scan::kUnknown) {
    return Key{Key::Kind::kExtended, scanCode};
  }
  if (const std::optional<std::uint8_t> code = KeypadCode(text)) return Char(*code);
  const auto named =
      std::find_if(terminalKeys_.begin(), terminalKeys_.end(),
                   [this](const TerminalKey& key) { return key.sequence == pending_; });
  return named == terminalKeys_.end() ? unknown : named->key;
}

void KeyDecoder::Emit(Key key) { keys_.push_back(key); }

void KeyDecoder::EmitUnknown() { Emit(Key{Key::Kind::kExtended, scan::kUnknown}); }

void KeyDecoder::Reset() {
  state_ = State::kGround;
  pending_.clear();
  overlong_ = false;
  withAlt_ = false;
}

void KeyDecoder::Resolve(Clock::time_point now) {
  const std::optional<Clock::time_point> deadline = Deadline();
  if (!deadline || now < *deadline) return;
  if (state_ == State::kEscape) {
    Emit(Char(kEsc));
  } else if (state_ == State::kEscapeEscape) {
    Emit(Char(kEsc));
    Emit(Char(kEsc));
  } else {
    EmitUnknown();
  }
  Reset();
}

std::optional<KeyDecoder::Clock::time_point> KeyDecoder::Deadline() const {
  switch (state_) {
    case State::kGround:
      return std::nullopt;
    case State::kEscape:
    case State::kEscapeEscape:
      return lastByteAt_ + kEscTimeout;
    case State::kCsi:
    case State::kLinuxFunction:
    case State::kX10Mouse:
    case State::kSs3:
    case State::kUtf8:
    case State::kAltUtf8:
      break;
  }
  return lastByteAt_ + kSequenceTimeout;
}

Key KeyDecoder::Pop() {
  const Key key = keys_.front();
  keys_.pop_front();
  return key;
}

void KeyDecoder::Clear() {
  keys_.clear();
  Reset();
  lastWasCarriageReturn_ = false;
}

}  // namespace console
