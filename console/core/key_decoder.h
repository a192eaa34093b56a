// Turns the bytes that a terminal sends for key presses into the key codes of
// the PC keyboard: characters as code page 437 codes, and extended keys
// (cursor keys, Home, End, Ins, Del, function keys) as their scan codes.
//
// Pure: it is fed bytes and the time they arrived, so that sequences split
// across reads and the lone Esc (decided by a short timeout) are handled the
// same way in tests as on a real terminal.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/core/character_set.h"
#include "console/core/control_codes.h"

namespace console {

struct Key {
  enum class Kind : std::uint8_t {
    kChar,      // code is a character code (0 is never used here)
    kExtended,  // code is a scan code; NextKey gives 0 and then the code
    kBreak,     // Ctrl-C, the break request
  };
  Kind kind = Kind::kChar;
  std::uint8_t code = 0;

  friend bool operator==(const Key&, const Key&) = default;
};

// A sequence that the terminal's own entry names for a key (terminfo's
// kich1, kdch1, ...), with its leading ESC.
struct TerminalKey {
  std::string sequence;
  Key key;
};

class KeyDecoder {
 public:
  using Clock = std::chrono::steady_clock;

  // How long an Esc waits for the byte after it before it counts as the Esc
  // key alone (two Escs with nothing after them are the Esc key twice).
  static constexpr std::chrono::milliseconds kEscTimeout{50};
  // How long a sequence that has begun (ESC [, ESC O) or a UTF-8 character
  // waits for its next byte, counted from its last one: a slow link splits
  // them, and the tail must not be typed as text.
  static constexpr std::chrono::milliseconds kSequenceTimeout{1000};

  struct Options {
    // 10 is always Enter: a terminal in raw mode sends 13 for Enter and 10
    // for Ctrl-J, and an Enter typed ahead, while the terminal was still
    // cooked, arrives as 10. Input from a file or pipe ends its lines with 10
    // or with 13 10: there a 10 right after a 13 ends the same line, and is
    // dropped.
    bool joinCarriageReturnLineFeed = false;
    // The terminal's character set: a byte from 0x80 up begins a UTF-8
    // character, except in the Latin sets, where it is one character by
    // itself (a byte without a code is refused).
    CharacterSet characterSet = CharacterSet::kUtf8;
  };

  KeyDecoder() = default;
  explicit KeyDecoder(Options options) : options_(options) {}

  // The keys that the terminal's entry names, decoded besides the built-in
  // table; where the two give one sequence different meanings, the table
  // holds. Only escape sequences can be named: every single byte already
  // has its meaning.
  void SetTerminalKeys(std::vector<TerminalKey> keys) { terminalKeys_ = std::move(keys); }

  // Bytes as they arrived from the terminal, at the time given.
  void Feed(std::string_view bytes, Clock::time_point now);

  // Resolves bytes held back for a sequence whose time is up: a lone Esc
  // becomes the Esc key (two of them the Esc key twice), an unfinished sequence is consumed as an
  // unknown extended key, and so is an unfinished UTF-8 character (it is refused). Only Resolve
  // decides by time: bytes fed late still finish what they begin.
  void Resolve(Clock::time_point now);

  // When the bytes held back must be resolved (Resolve); empty when none are.
  std::optional<Clock::time_point> Deadline() const;

  bool HasKey() const { return !keys_.empty(); }
  Key Pop();  // the oldest decoded key; only when HasKey()

  // Forgets decoded keys and held-back bytes (a break discards waiting keys).
  void Clear();

 private:
  // What the bytes held in pending_ have begun.
  enum class State : std::uint8_t {
    kGround,         // nothing held
    kEscape,         // ESC
    kEscapeEscape,   // ESC ESC: Esc twice, or Alt with a sequence (rxvt)
    kCsi,            // ESC [ and parameter or intermediate bytes
    kLinuxFunction,  // ESC [ [, the linux console's F1 to F5
    kX10Mouse,       // ESC [ M and fewer than the three bytes of the report
    kSs3,            // ESC O and digits or ';'
    kUtf8,           // the first bytes of a UTF-8 character
    kAltUtf8,        // ESC and the first bytes of a UTF-8 character
  };

  // Longest sequence kept. A longer one is still consumed whole, up to its
  // final byte, but its further bytes are dropped and it ends as an unknown
  // key, so that a runaway sequence cannot grow without bound.
  static constexpr std::size_t kMaxHeld = 32;

  bool Step(unsigned char byte);
  bool StepEscape(unsigned char byte);
  bool StartUnit(unsigned char byte);
  void DecodeSingleByte(unsigned char byte);
  bool StepUtf8(unsigned char byte);
  void Hold(unsigned char byte);
  void EmitSequence();
  Key SequenceKey() const;
  void Emit(Key key);
  void EmitUnknown();
  void Reset();

  Options options_{};
  std::deque<Key> keys_;
  State state_ = State::kGround;
  std::string pending_;  // bytes of an unfinished sequence or character
  bool overlong_ = false;
  bool withAlt_ = false;            // the sequence held came after an extra ESC
  Clock::time_point lastByteAt_{};  // when the last byte held arrived
  std::vector<TerminalKey> terminalKeys_;
  bool lastWasCarriageReturn_ = false;
};

}  // namespace console
