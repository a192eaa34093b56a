// Fuzz target for the key decoder, in two ways chosen by the input.
//
// Any bytes: fed in pieces of any size at times with any gaps, with Resolve
// called at any times in between (part of the input chooses the pieces, the
// gaps and the calls). The decoder takes one byte at a time whatever the
// pieces, so each piece is fed a byte at a time here, to see which byte gave
// which key. Checked:
// - A key names only the byte that was just fed: a printable character is
//   that byte; 8 comes from 8 or 127; 13 from 13 or 10; a code from a UTF-8
//   character is the code whose glyph the last bytes were, and never one
//   below 32; Ctrl-C and Ctrl-Space are their bytes; a keypad key (ESC O M,
//   ESC O j to ESC O y) is the final byte's character. So no other byte of
//   an escape sequence comes back as typed text, and no character acts as
//   a control.
// - The code 27 (Esc) comes only from a lone Esc: one whose time ran out in
//   Resolve, or the first of two Escs that no sequence follows.
// - No deadline lies more than the sequence timeout after the last byte.
// - Resolve does nothing before the deadline; after it, it resolves what is
//   held as exactly one key (two Escs as two) and holds nothing more.
// - After Resolve at a time past every deadline nothing is held; there are
//   never more keys than bytes; every scan code is one of the known keys.
//
// Whole keys: the input picks a run of whole keys (the sequences of the
// terminal's key table, characters, control bytes, UTF-8 characters, lone
// Esc keys, X10 mouse reports, other sequences) and splits it anywhere, with Resolve only before
// the deadline. Checked: the keys are the ones the table names, however the
// run is split and whenever it arrives.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/core/cp437.h"
#include "console/core/key_decoder.h"
#include "fuzz/fuzz_check.h"

namespace {

using console::Key;
using console::KeyDecoder;
using fuzz::Fail;
using fuzz::Printable;
using fuzz::Require;
using Clock = KeyDecoder::Clock;
using std::chrono::microseconds;

const Clock::time_point kStart = Clock::time_point() + std::chrono::hours(24);

constexpr Key Char(std::uint8_t code) { return Key{Key::Kind::kChar, code}; }
constexpr Key Extended(std::uint8_t scan) { return Key{Key::Kind::kExtended, scan}; }
constexpr Key kUnknown = Extended(console::scan::kUnknown);

// The terminal's key table: what each sequence must give.
struct KnownSequence {
  std::string_view bytes;
  std::uint8_t scan;
};
// clang-format off
constexpr KnownSequence kKnownSequences[] = {
    {"\x1b[A", 72}, {"\x1bOA", 72}, {"\x1b[B", 80}, {"\x1bOB", 80},
    {"\x1b[C", 77}, {"\x1bOC", 77}, {"\x1b[D", 75}, {"\x1bOD", 75},
    {"\x1b[H", 71}, {"\x1bOH", 71}, {"\x1b[1~", 71}, {"\x1b[7~", 71},
    {"\x1b[F", 79}, {"\x1bOF", 79}, {"\x1b[4~", 79}, {"\x1b[8~", 79},
    {"\x1b[2~", 82}, {"\x1b[3~", 83}, {"\x1b[5~", 73}, {"\x1b[6~", 81},
    {"\x1bOP", 59}, {"\x1bOQ", 60}, {"\x1bOR", 61}, {"\x1bOS", 62},
    {"\x1b[11~", 59}, {"\x1b[12~", 60}, {"\x1b[13~", 61}, {"\x1b[14~", 62}, {"\x1b[15~", 63},
    {"\x1b[17~", 64}, {"\x1b[18~", 65}, {"\x1b[19~", 66}, {"\x1b[20~", 67}, {"\x1b[21~", 68},
    {"\x1b[23~", 133}, {"\x1b[24~", 134},
    {"\x1b[[A", 59}, {"\x1b[[B", 60}, {"\x1b[[C", 61}, {"\x1b[[D", 62}, {"\x1b[[E", 63},
    // Other complete sequences: a key with modifiers, unknown numbers, Alt
    // with a key, a runaway sequence longer than any the decoder keeps.
    {"\x1b[1;5A", 255}, {"\x1b[99~", 255}, {"\x1b[Z", 255}, {"\x1bOX", 255}, {"\x1bO5P", 255},
    {"\x1b" "a", 255}, {"\x1b" "1", 255}, {"\x1b\x7f", 255},
    {"\x1b[123456789012345678901234567890123456789012345678~", 255},
    // X10 mouse reports: ESC [ M and three bytes of any value.
    {"\x1b[M !!", 255}, {"\x1b[M#\xff\x80", 255}, {"\x1b[M\x03\x1b[", 255}, {"\x1b[<0;2;3M", 255},
};
// clang-format on

bool KnownScanCode(std::uint8_t scan) {
  return scan == 3 || (scan >= 59 && scan <= 68) || scan == 71 || scan == 72 || scan == 73 ||
         scan == 75 || scan == 77 || (scan >= 79 && scan <= 83) || scan == 133 || scan == 134 ||
         scan == 255;
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// A decoder with every byte fed on its own, so that each key is seen with
// the byte that gave it.
class Watched {
 public:
  explicit Watched(KeyDecoder::Options options) : decoder_(options) {}

  void Feed(std::string_view bytes, Clock::time_point now) {
    for (const char c : bytes) {
      decoder_.Feed(std::string_view(&c, 1), now);
      fed_ += c;
      const std::size_t before = keys_.size();
      Drain();
      // At most: the Esc of ESC ESC, the Alt key of the second ESC, and
      // the control byte that ended it.
      if (keys_.size() - before > 3) Fail("one byte gave more than three keys");
      for (std::size_t i = before; i < keys_.size(); ++i) {
        CheckKeyFromByte(keys_[i], static_cast<unsigned char>(c));
      }
      if (const auto deadline = decoder_.Deadline()) {
        Require(*deadline <= now + KeyDecoder::kSequenceTimeout, "a deadline lies too far ahead");
      }
    }
  }

  // Resolve, which acts only once the deadline has come.
  void Resolve(Clock::time_point now) {
    const std::optional<Clock::time_point> deadline = decoder_.Deadline();
    const std::size_t before = keys_.size();
    decoder_.Resolve(now);
    Drain();
    if (!deadline || now < *deadline) {
      Require(keys_.size() == before, "Resolve gave a key before the deadline");
      Require(decoder_.Deadline() == deadline, "Resolve changed the deadline before it came");
      return;
    }
    Require(!decoder_.Deadline(), "after Resolve nothing may be held");
    if (keys_.size() == before + 2) {
      Require(keys_[before] == Char(27) && keys_.back() == Char(27) && EndsWith(fed_, "\x1b\x1b"),
              "Resolve gave two keys for more than two Escs");
      return;
    }
    Require(keys_.size() == before + 1, "Resolve must resolve what is held as one key");
    const Key key = keys_.back();
    if (key == Char(27)) {
      Require(!fed_.empty() && fed_.back() == '\x1b', "Resolve gave Esc for more than an Esc");
    } else {
      Require(key == kUnknown, "Resolve must give Esc or an unknown key");
    }
  }

  void Clear() {
    decoder_.Clear();
    Require(!decoder_.HasKey() && !decoder_.Deadline(), "Clear must forget everything");
  }

  std::optional<Clock::time_point> Deadline() const { return decoder_.Deadline(); }
  const std::vector<Key>& Keys() const { return keys_; }
  std::size_t BytesFed() const { return fed_.size(); }

 private:
  void Drain() {
    while (decoder_.HasKey()) keys_.push_back(decoder_.Pop());
  }

  // Whether the last bytes fed are the glyph of code, a character of more
  // than one byte.
  bool GlyphJustFed(std::uint8_t code) const {
    const std::string_view glyph = console::Cp437Glyph(code, console::CharacterSet::kUtf8);
    return glyph.size() > 1 && EndsWith(fed_, glyph);
  }

  void CheckKeyFromByte(const Key& key, unsigned char byte) const {
    switch (key.kind) {
      case Key::Kind::kBreak:
        Require(byte == 3, "a break from a byte other than Ctrl-C");
        return;
      case Key::Kind::kExtended:
        Require(KnownScanCode(key.code), "an extended key with a scan code no key has");
        Require(key.code != console::scan::kCtrl2 || byte == 0,
                "Ctrl-2 from a byte other than Ctrl-Space's 0");
        return;
      case Key::Kind::kChar:
        break;
    }
    const std::uint8_t code = key.code;
    Require(code != 0, "a character key with the code 0");
    bool fromByte = false;
    // The keypad in application mode: ESC O and the code's byte plus 0x40.
    const bool keypad = byte == code + 0x40 && fed_.size() >= 3 &&
                        EndsWith(std::string_view(fed_).substr(0, fed_.size() - 1), "\x1bO");
    if (code == 27) {
      // Two Escs and a byte that begins no sequence: the first was the Esc key.
      fromByte =
          fed_.size() >= 3 && fed_[fed_.size() - 3] == '\x1b' && fed_[fed_.size() - 2] == '\x1b';
    } else if (code == 8) {
      fromByte = byte == 8 || byte == 127;
    } else if (code == 13) {
      fromByte = byte == 13 || byte == 10 || (byte == 'M' && keypad);
    } else if (code >= '*' && code <= '9' && keypad) {
      fromByte = true;
    } else if (code < 0x80 && code != 3 && code != 10 && code != 127) {
      fromByte = byte == code;
    }
    if (!fromByte && !(byte >= 0x80 && code >= 32 && GlyphJustFed(code))) {
      Fail("the key " + std::to_string(code) + " came from the byte " + std::to_string(byte) +
           " after \"" + Printable(fed_) + "\"");
    }
  }

  KeyDecoder decoder_;
  std::string fed_;
  std::vector<Key> keys_;
};

void FuzzAnyBytes(FuzzedDataProvider& provider, KeyDecoder::Options options) {
  Watched decoder(options);
  Clock::time_point now = kStart;
  while (provider.remaining_bytes() > 0) {
    const auto length = provider.ConsumeIntegralInRange<std::size_t>(0, 24);
    // Gaps up to 0.2 s, so that some lie around the 50 ms timeout.
    now += microseconds(provider.ConsumeIntegralInRange<int>(0, 200000));
    decoder.Feed(provider.ConsumeBytesAsString(length), now);
    // Time only goes forward, from one call to the next.
    switch (provider.ConsumeIntegralInRange(0, 7)) {
      case 0:
      case 1:
        now += microseconds(provider.ConsumeIntegralInRange<int>(0, 100000));
        decoder.Resolve(now);
        break;
      case 2:
        if (const auto deadline = decoder.Deadline()) {
          now = std::max(now, *deadline);
          decoder.Resolve(now);
        }
        break;
      case 3:
        if (provider.ConsumeIntegral<std::uint8_t>() == 0) decoder.Clear();
        break;
      default:
        break;
    }
  }
  decoder.Resolve(now + std::chrono::hours(1));
  Require(!decoder.Deadline(), "after Resolve past every deadline nothing may be held");
  Require(decoder.Keys().size() <= decoder.BytesFed(), "more keys than bytes");
}

// One whole key: its bytes and what it must give.
struct Unit {
  std::string bytes;
  std::vector<Key> keys;
};

// The units the input picks from: the table, the characters 32 to 126, the
// control bytes, the glyphs of the code page, characters it lacks and the
// lone Esc.
std::vector<Unit> AllUnits() {
  std::vector<Unit> units;
  for (const KnownSequence& sequence : kKnownSequences) {
    units.push_back({std::string(sequence.bytes), {Extended(sequence.scan)}});
  }
  for (int c = 32; c < 127; ++c) {
    units.push_back({std::string(1, static_cast<char>(c)), {Char(static_cast<std::uint8_t>(c))}});
  }
  for (int c = 0; c < 32; ++c) {
    if (c == 27) continue;
    Key key = Char(static_cast<std::uint8_t>(c));
    if (c == 0) key = Extended(3);
    if (c == 3) key = Key{Key::Kind::kBreak, 0};
    if (c == 10) key = Char(13);
    units.push_back({std::string(1, static_cast<char>(c)), {key}});
  }
  units.push_back({"\x7f", {Char(8)}});
  for (int code = 1; code < 256; ++code) {
    const std::string_view glyph =
        console::Cp437Glyph(static_cast<std::uint8_t>(code), console::CharacterSet::kUtf8);
    // The glyphs of the codes below 32 type no code: they are refused.
    if (glyph.size() > 1) {
      units.push_back(
          {std::string(glyph), {code < 32 ? kUnknown : Char(static_cast<std::uint8_t>(code))}});
    }
  }
  units.push_back({"\xe2\x82\xac", {kUnknown}});      // the euro sign
  units.push_back({"\xf0\x9f\x98\x80", {kUnknown}});  // an emoji
  units.push_back({"\x1b\xc3\xa9", {kUnknown}});      // Alt with a UTF-8 character
  units.push_back({"\x1b\x1b[D", {kUnknown}});        // rxvt's Alt with Left
  units.push_back({"\x1bOM", {Char(13)}});            // the keypad's Enter
  for (char c = 'j'; c <= 'y'; ++c) {                 // and its "* + , - . / 0 ... 9"
    units.push_back({std::string("\x1bO") + c, {Char(static_cast<std::uint8_t>(c - 0x40))}});
  }
  units.push_back({"\x1b", {Char(27)}});  // the lone Esc
  return units;
}

const std::vector<Unit> kUnits = AllUnits();

void FuzzWholeKeys(FuzzedDataProvider& provider, KeyDecoder::Options options) {
  // The run of keys and the keys it must give.
  std::string run;
  std::vector<Key> expected;
  const auto count = provider.ConsumeIntegralInRange<std::size_t>(0, 64);
  bool afterCarriageReturn = false;
  std::vector<const Unit*> picked;
  for (std::size_t i = 0; i < count && provider.remaining_bytes() > 0; ++i) {
    picked.push_back(&kUnits[provider.ConsumeIntegralInRange<std::size_t>(0, kUnits.size() - 1)]);
  }
  // A lone Esc is only alone when the end comes next, or an Esc that no
  // sequence follows; before anything else it would begin an Alt key, so it
  // is left out there.
  for (std::size_t i = picked.size(); i-- > 0;) {
    if (picked[i]->bytes != "\x1b" || i + 1 == picked.size()) continue;
    const std::string& next = picked[i + 1]->bytes;
    if (next[0] != '\x1b' || (next.size() > 1 && (next[1] == '[' || next[1] == 'O'))) {
      picked.erase(picked.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  for (const Unit* next : picked) {
    const Unit& unit = *next;
    run += unit.bytes;
    if (options.joinCarriageReturnLineFeed && unit.bytes == "\n") {
      if (!afterCarriageReturn) expected.push_back(Char(13));
    } else {
      expected.insert(expected.end(), unit.keys.begin(), unit.keys.end());
    }
    afterCarriageReturn = unit.bytes == "\r";
  }

  KeyDecoder decoder(options);
  Clock::time_point now = kStart;
  for (std::size_t fed = 0; fed < run.size();) {
    const auto length = provider.ConsumeIntegralInRange<std::size_t>(1, run.size() - fed);
    now += microseconds(provider.ConsumeIntegralInRange<int>(0, 100000));
    decoder.Feed(std::string_view(run).substr(fed, length), now);
    fed += length;
    // Resolve only before the deadline: a gap of more than the timeout
    // inside a sequence would rightly make it something else. Bytes that
    // come late, with no Resolve in between, still finish the sequence.
    const Clock::time_point at =
        now + microseconds(provider.ConsumeIntegralInRange<int>(0, 100000));
    const auto deadline = decoder.Deadline();
    if (!deadline || at < *deadline) {
      decoder.Resolve(at);
      now = at;
    }
  }
  decoder.Resolve(now + std::chrono::hours(1));
  Require(!decoder.Deadline(), "after Resolve past every deadline nothing may be held");

  std::vector<Key> keys;
  while (decoder.HasKey()) keys.push_back(decoder.Pop());
  if (keys != expected) {
    std::string shown;
    for (const Key& key : keys) {
      shown += std::to_string(static_cast<int>(key.kind)) + ":" + std::to_string(key.code) + " ";
    }
    Fail("the run \"" + Printable(run) + "\" gave the keys " + shown);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  const bool wholeKeys = provider.ConsumeBool();
  KeyDecoder::Options options;
  options.joinCarriageReturnLineFeed = provider.ConsumeBool();
  if (wholeKeys) {
    FuzzWholeKeys(provider, options);
  } else {
    FuzzAnyBytes(provider, options);
  }
  return 0;
}
