// Tests of the key decoder: the key table, sequences split across reads, the
// lone Esc timeout and the longer wait for a sequence begun, unknown and
// broken sequences, mouse reports, UTF-8 keys (none of them a control), the
// terminal's own editing keys and line ends.
#include "console/core/key_decoder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "console/core/cp437.h"

namespace console {

// Readable failures; static so that it cannot clash with another test file.
[[maybe_unused]] static void PrintTo(const Key& key, std::ostream* out) {
  static constexpr const char* kKinds[] = {"char", "extended", "break"};
  *out << kKinds[static_cast<int>(key.kind)] << ' ' << static_cast<int>(key.code);
}

namespace {

using namespace std::chrono_literals;
using Clock = KeyDecoder::Clock;
using Kind = Key::Kind;
using Keys = std::vector<Key>;

const Clock::time_point kStart{1000s};

constexpr Key Char(int code) { return Key{Kind::kChar, static_cast<std::uint8_t>(code)}; }
constexpr Key Extended(std::uint8_t scanCode) { return Key{Kind::kExtended, scanCode}; }
constexpr Key kUnknown = Extended(scan::kUnknown);
constexpr Key kEnter = Char(13);

Keys Drain(KeyDecoder& decoder) {
  Keys keys;
  while (decoder.HasKey()) keys.push_back(decoder.Pop());
  return keys;
}

// Feeds the bytes in one read, then lets every held byte time out.
Keys Decode(std::string_view bytes, KeyDecoder::Options options = {}) {
  KeyDecoder decoder(options);
  decoder.Feed(bytes, kStart);
  decoder.Resolve(kStart + 1s);
  return Drain(decoder);
}

struct Case {
  std::string_view bytes;
  Key key;
};

// What the terminal sends for each extended key, with the scan codes written
// as numbers so that a wrong constant in the header is caught too.
// clang-format off
const Case kSequenceCases[] = {
    {"\x1b[A", Extended(72)},  {"\x1bOA", Extended(72)},
    {"\x1b[B", Extended(80)},  {"\x1bOB", Extended(80)},
    {"\x1b[C", Extended(77)},  {"\x1bOC", Extended(77)},
    {"\x1b[D", Extended(75)},  {"\x1bOD", Extended(75)},
    {"\x1b[H", Extended(71)},  {"\x1bOH", Extended(71)},  {"\x1b[1~", Extended(71)},
    {"\x1b[7~", Extended(71)},
    {"\x1b[F", Extended(79)},  {"\x1bOF", Extended(79)},  {"\x1b[4~", Extended(79)},
    {"\x1b[8~", Extended(79)},
    {"\x1b[2~", Extended(82)},
    {"\x1b[3~", Extended(83)},
    {"\x1b[5~", Extended(73)},
    {"\x1b[6~", Extended(81)},
    {"\x1bOP", Extended(59)},  {"\x1b[11~", Extended(59)}, {"\x1b[[A", Extended(59)},
    {"\x1bOQ", Extended(60)},  {"\x1b[12~", Extended(60)}, {"\x1b[[B", Extended(60)},
    {"\x1bOR", Extended(61)},  {"\x1b[13~", Extended(61)}, {"\x1b[[C", Extended(61)},
    {"\x1bOS", Extended(62)},  {"\x1b[14~", Extended(62)}, {"\x1b[[D", Extended(62)},
    {"\x1b[15~", Extended(63)}, {"\x1b[[E", Extended(63)},
    {"\x1b[17~", Extended(64)},
    {"\x1b[18~", Extended(65)},
    {"\x1b[19~", Extended(66)},
    {"\x1b[20~", Extended(67)},
    {"\x1b[21~", Extended(68)},
    {"\x1b[23~", Extended(133)},
    {"\x1b[24~", Extended(134)},
    // X10 mouse reports: ESC [ M and three bytes of any value.
    {"\x1b[M !!", kUnknown},
    {"\x1b[M#\xff\x80", kUnknown},
    {"\x1b[M\x1b[A", kUnknown},
    // The keypad in application keypad mode: Enter, and "* + , - . / 0 ... 9".
    {"\x1bOM", kEnter},
    {"\x1bOj", Char('*')},  {"\x1bOk", Char('+')},  {"\x1bOl", Char(',')},
    {"\x1bOm", Char('-')},  {"\x1bOn", Char('.')},  {"\x1bOo", Char('/')},
    {"\x1bOp", Char('0')},  {"\x1bOt", Char('4')},  {"\x1bOy", Char('9')},
    // Alt with a cursor key, as rxvt sends it (ESC ESC [ D) and as xterm does.
    {"\x1b\x1b[D", kUnknown},
    {"\x1b\x1bOA", kUnknown},
    {"\x1b[1;3D", kUnknown},
};
// clang-format on

// Single bytes, the multi-byte characters of the code page, and keys that
// are refused.
const Case kByteCases[] = {
    {"a", Char('a')},
    {" ", Char(' ')},
    {"~", Char('~')},
    {"\x7f", Char(8)},
    {"\x08", Char(8)},
    {"\r", kEnter},
    {"\n", kEnter},  // Ctrl-J, or an Enter typed ahead
    {"\t", Char(9)},
    {"\x01", Char(1)},
    {"\x1a", Char(26)},
    {"\x1f", Char(31)},
    {std::string_view("\0", 1), Extended(3)},  // Ctrl-Space: the PC's Ctrl-2
    {"\x03", Key{Kind::kBreak, 0}},
    {"\u00E9", Char(130)},
    {"\u2550", Char(205)},
    {"\u00A0", Char(255)},
    {"\u2302", Char(127)},
    {"\u20AC", kUnknown},      // the code page lacks it
    {"\U0001F600", kUnknown},  // a four-byte character it lacks
    {"\u0085", kUnknown},
};

TEST(KeyDecoderTest, EverySequenceAndByteOfTheKeyTable) {
  for (const Case& c : kSequenceCases) {
    EXPECT_EQ(Decode(c.bytes), Keys{c.key}) << testing::PrintToString(std::string(c.bytes));
  }
  for (const Case& c : kByteCases) {
    EXPECT_EQ(Decode(c.bytes), Keys{c.key}) << testing::PrintToString(std::string(c.bytes));
  }
  for (int code = 32; code <= 126; ++code) {
    EXPECT_EQ(Decode(std::string(1, static_cast<char>(code))), Keys{Char(code)});
  }
}

// Reads can end at any byte; the keys must not depend on where they do, and
// nothing is decided until the unit is complete.
TEST(KeyDecoderTest, SplitAtEveryPositionDecodesTheSame) {
  std::vector<Case> cases(std::begin(kSequenceCases), std::end(kSequenceCases));
  cases.insert(cases.end(), std::begin(kByteCases), std::end(kByteCases));
  for (const Case& c : cases) {
    for (std::size_t split = 1; split < c.bytes.size(); ++split) {
      SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)) + " split at " +
                   std::to_string(split));
      KeyDecoder decoder;
      decoder.Feed(c.bytes.substr(0, split), kStart);
      EXPECT_FALSE(decoder.HasKey());
      // Escs wait for the next byte a moment only; a sequence begun, or a
      // character, much longer.
      const bool escapes = c.bytes.substr(0, split).find_first_not_of('\x1b') == std::string::npos;
      EXPECT_EQ(decoder.Deadline(),
                kStart + (escapes ? KeyDecoder::kEscTimeout : KeyDecoder::kSequenceTimeout));
      decoder.Feed(c.bytes.substr(split), kStart + 10ms);
      EXPECT_EQ(Drain(decoder), Keys{c.key});
      EXPECT_EQ(decoder.Deadline(), std::nullopt);
    }
    KeyDecoder decoder;
    for (const char byte : c.bytes) decoder.Feed(std::string_view(&byte, 1), kStart);
    EXPECT_EQ(Drain(decoder), Keys{c.key}) << "byte by byte";
  }
}

TEST(KeyDecoderTest, KeysInOneReadComeInOrder) {
  EXPECT_EQ(Decode("a\x1b[Ab\x1bOP\r"),
            (Keys{Char('a'), Extended(scan::kUp), Char('b'), Extended(59), kEnter}));
}

TEST(KeyDecoderTest, LoneEscIsDecidedByTheTimeout) {
  KeyDecoder decoder;
  EXPECT_EQ(decoder.Deadline(), std::nullopt);
  decoder.Feed("\x1b", kStart);
  EXPECT_FALSE(decoder.HasKey());
  ASSERT_EQ(decoder.Deadline(), kStart + KeyDecoder::kEscTimeout);
  decoder.Resolve(kStart + KeyDecoder::kEscTimeout - 1ms);
  EXPECT_FALSE(decoder.HasKey());
  decoder.Resolve(kStart + KeyDecoder::kEscTimeout);
  EXPECT_EQ(Drain(decoder), Keys{Char(27)});
  EXPECT_EQ(decoder.Deadline(), std::nullopt);
  // The next key is decoded afresh.
  decoder.Feed("[A", kStart + 1s);
  EXPECT_EQ(Drain(decoder), (Keys{Char('['), Char('A')}));
}

TEST(KeyDecoderTest, OnlyResolveDecidesByTime) {
  // Bytes read late still finish the sequence that their ESC began.
  KeyDecoder decoder;
  decoder.Feed("\x1b", kStart);
  decoder.Feed("[A", kStart + 1s);
  EXPECT_EQ(Drain(decoder), Keys{Extended(scan::kUp)});
  decoder.Feed("\x1b", kStart);
  decoder.Feed("[", kStart + 30ms);
  EXPECT_EQ(decoder.Deadline(), kStart + 30ms + KeyDecoder::kSequenceTimeout);
  decoder.Resolve(Clock::time_point::max());
  EXPECT_EQ(Drain(decoder), Keys{kUnknown});
}

// A slow link splits sequences and characters: once begun, they wait a
// second after their last byte, and the tail is never typed as text.
TEST(KeyDecoderTest, SplitBySlowLink) {
  const struct {
    std::vector<std::string_view> pieces;  // each arriving 150 ms, or gap, after the one before
    std::chrono::milliseconds gap;
    Keys keys;
  } cases[] = {
      {{"\x1b[2", "~"}, 150ms, {Extended(scan::kInsert)}},
      {{"\x1b[", "A"}, 150ms, {Extended(scan::kUp)}},
      {{"\x1bO", "M"}, 150ms, {kEnter}},
      {{"\x1b[", "1", ";", "5", "A", "x"}, 900ms, {kUnknown, Char('x')}},
      {{"\xE2\x95", "\x90"}, 900ms, {Char(205)}},
      {{"\x1b\x1b", "[D"}, 40ms, {kUnknown}},
      // Too late: an Esc alone, two Escs, a sequence never finished.
      {{"\x1b", "[A"}, 60ms, {Char(27), Char('['), Char('A')}},
      {{"\x1b\x1b", "[D"}, 60ms, {Char(27), Char(27), Char('['), Char('D')}},
      {{"\x1b[2", "~"}, 1001ms, {kUnknown, Char('~')}},
      {{"\xC3", "\xA9"}, 1001ms, {kUnknown, kUnknown}},
  };
  for (const auto& c : cases) {
    KeyDecoder decoder;
    Clock::time_point now = kStart;
    for (const std::string_view piece : c.pieces) {
      decoder.Resolve(now);
      decoder.Feed(piece, now);
      now += c.gap;
    }
    decoder.Resolve(now + 1h);
    EXPECT_EQ(Drain(decoder), c.keys)
        << testing::PrintToString(std::string(c.pieces.front())) << " gap " << c.gap.count();
  }
}

TEST(KeyDecoderTest, EscEsc) {
  KeyDecoder decoder;
  decoder.Feed("\x1b", kStart);
  decoder.Feed("\x1b", kStart + 30ms);
  EXPECT_FALSE(decoder.HasKey()) << "a sequence may follow";
  EXPECT_EQ(decoder.Deadline(), kStart + 30ms + KeyDecoder::kEscTimeout)
      << "the second ESC waits anew";
  decoder.Resolve(kStart + 1s);
  EXPECT_EQ(Drain(decoder), (Keys{Char(27), Char(27)}));

  EXPECT_EQ(Decode("\x1b\x1b\x1b"), (Keys{Char(27), Char(27), Char(27)}));
  EXPECT_EQ(Decode("\x1b\x1b\x1b[D"), (Keys{Char(27), kUnknown}));
  EXPECT_EQ(Decode("\x1b\x1bx"), (Keys{Char(27), kUnknown})) << "Esc, then Alt-x";
  EXPECT_EQ(Decode("\x1b\x1b\x1b[Ax"), (Keys{Char(27), kUnknown, Char('x')}));
}

// Outside the wait for the terminal's answers (which their filter keeps),
// ESC P and ESC ] are Alt with a key: the keys after them are kept.
TEST(KeyDecoderTest, StringIntroducersAreAltKeys) {
  EXPECT_EQ(Decode("\x1bP1$r"), (Keys{kUnknown, Char('1'), Char('$'), Char('r')}));
  EXPECT_EQ(Decode("\x1b]0;x\x07"), (Keys{kUnknown, Char('0'), Char(';'), Char('x'), Char(7)}));
}

// The sequences the terminal's entry names are keys too, unless the table
// gives them a meaning of its own.
TEST(KeyDecoderTest, TerminalKeys) {
  KeyDecoder decoder;
  decoder.SetTerminalKeys({{"\x1b[P", Extended(scan::kDelete)},
                           {"\x1b[4h", Extended(scan::kInsert)},
                           {"\x1b[A", Extended(scan::kDown)},  // the table holds
                           {"\x1bOM", Extended(scan::kEnd)},
                           {"\x7f", Extended(scan::kDelete)}});
  decoder.Feed("\x1b[P\x1b[4h\x1b[A\x1bOM\x7f\x1b[4l", kStart);
  EXPECT_EQ(Drain(decoder), (Keys{Extended(scan::kDelete), Extended(scan::kInsert),
                                  Extended(scan::kUp), kEnter, Char(8), kUnknown}));
}

TEST(KeyDecoderTest, OtherSequencesAreConsumedWholeAsUnknown) {
  const std::string_view complete[] = {
      "\x1b[1;5A",    // Ctrl-Up
      "\x1b[200~",    // bracketed paste start
      "\x1b[?1049h",  // a private mode
      "\x1b[ q",      // an intermediate byte
      "\x1b[9~",      // a "~" key with no meaning here
      "\x1b[Z",       // Shift-Tab
      "\x1bO5P",      // SS3 with a modifier
      "\x1bOX",       // the keypad's "=", which the PC's lacks
      "\x1b[[Z",      // ESC [ [ with a letter the linux console does not send
      "\x1bx",        // Alt-x
      "\x1b ",
      "\x1b\x7f",      // Alt-BackSpace
      "\x1b\u00E9",    // Alt with a character of the code page
      "\x1b[<0;3;4M",  // the SGR and urxvt mouse reports
      "\x1b[32;3;4M",
  };
  for (const std::string_view bytes : complete) {
    // The key after it is neither swallowed nor joined to the sequence.
    const std::string then = std::string(bytes) + "z";
    EXPECT_EQ(Decode(then), (Keys{kUnknown, Char('z')})) << testing::PrintToString(then);
  }
  // Unfinished when the time is up.
  for (const std::string_view bytes :
       {"\x1b[", "\x1bO", "\x1b[1;5", "\x1b[[", "\x1b\xE2\x95", "\x1b[M", "\x1b[M !"}) {
    EXPECT_EQ(Decode(bytes), Keys{kUnknown}) << testing::PrintToString(std::string(bytes));
  }
}

TEST(KeyDecoderTest, RunawaySequenceIsConsumedWholeAsOneUnknown) {
  const std::string sequence = "\x1b[" + std::string(1000, '1') + "A";
  KeyDecoder decoder;
  decoder.Feed(sequence.substr(0, 500), kStart);
  EXPECT_FALSE(decoder.HasKey());
  decoder.Feed(sequence.substr(500) + "x", kStart);
  EXPECT_EQ(Drain(decoder), (Keys{kUnknown, Char('x')}));
}

TEST(KeyDecoderTest, ControlByteInsideASequenceAbortsIt) {
  const struct {
    std::string_view bytes;
    Keys keys;
  } cases[] = {
      {"\x1b[1;\x03", {kUnknown, Key{Kind::kBreak, 0}}},
      {"\x1b\x03", {kUnknown, Key{Kind::kBreak, 0}}},
      {"\x1bO\x03", {kUnknown, Key{Kind::kBreak, 0}}},
      {"\x1b[[\x03", {kUnknown, Key{Kind::kBreak, 0}}},
      {"\x1b[2\r", {kUnknown, kEnter}},
      {"\x1b[\x7f", {kUnknown, Char(8)}},
      {"\x1b[1\x1b[B", {kUnknown, Extended(scan::kDown)}},
      {"\x1bO\x1b", {kUnknown, Char(27)}},
      {"\x1b[\xC3\xA9", {kUnknown, Char(130)}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Decode(c.bytes), c.keys) << testing::PrintToString(std::string(c.bytes));
  }
}

TEST(KeyDecoderTest, IncompleteUtf8IsHeldThenRefused) {
  KeyDecoder decoder;
  decoder.Feed("a\xE2\x95", kStart);
  EXPECT_EQ(Drain(decoder), Keys{Char('a')});
  EXPECT_EQ(decoder.Deadline(), kStart + KeyDecoder::kSequenceTimeout);
  decoder.Resolve(kStart + 999ms);
  EXPECT_FALSE(decoder.HasKey());
  decoder.Resolve(kStart + 1s);
  EXPECT_EQ(Drain(decoder), Keys{kUnknown});
  EXPECT_EQ(decoder.Deadline(), std::nullopt);
}

TEST(KeyDecoderTest, InvalidUtf8IsRefusedAndWhatFollowsIsKept) {
  const struct {
    std::string_view bytes;
    Keys keys;
  } cases[] = {
      {"\x80", {kUnknown}},
      {"\xFF"
       "a",
       {kUnknown, Char('a')}},
      {"\xC3"
       "a",
       {kUnknown, Char('a')}},
      {"\xE2\x95"
       "a",
       {kUnknown, Char('a')}},
      {"\xC0\xAF", {kUnknown, kUnknown}},                // overlong
      {"\xED\xA0\x80", {kUnknown, kUnknown, kUnknown}},  // surrogate
      {"\xF4\x90\x80\x80", {kUnknown, kUnknown, kUnknown, kUnknown}},
      {"\xC3\x03", {kUnknown, Key{Kind::kBreak, 0}}},
      {"\xC3\x1b[A", {kUnknown, Extended(scan::kUp)}},
      {"\xC3\xC3\xA9", {kUnknown, Char(130)}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Decode(c.bytes), c.keys) << testing::PrintToString(std::string(c.bytes));
  }
}

// The glyphs of the codes 1 to 31 never type those codes, so that a typed
// character cannot act as Enter, Esc or BackSpace: they are refused as a
// character the code page lacks is.
TEST(KeyDecoderTest, GlyphsOfControlCodesAreRefused) {
  for (int code = 1; code < 32; ++code) {
    const std::string_view glyph = Cp437Glyph(static_cast<std::uint8_t>(code), CharacterSet::kUtf8);
    EXPECT_EQ(Decode(glyph), Keys{kUnknown}) << code;
    EXPECT_EQ(Decode(std::string(1, static_cast<char>(code))).size(), 1u) << code;
  }
}

TEST(KeyDecoderTest, LineEnds) {
  // From a terminal every 10 is Enter: an Enter typed ahead while the
  // terminal was cooked arrives as 10.
  EXPECT_EQ(Decode("16\n\nff\n"),
            (Keys{Char('1'), Char('6'), kEnter, kEnter, Char('f'), Char('f'), kEnter}));
  EXPECT_EQ(Decode("\r\n"), (Keys{kEnter, kEnter})) << "Enter, then Ctrl-J";

  // From a file or pipe, 13 10 ends one line.
  const KeyDecoder::Options text{.joinCarriageReturnLineFeed = true};
  EXPECT_EQ(Decode("a\n", text), (Keys{Char('a'), kEnter}));
  EXPECT_EQ(Decode("a\r\nb\r\n", text), (Keys{Char('a'), kEnter, Char('b'), kEnter}));
  EXPECT_EQ(Decode("\n\n", text), (Keys{kEnter, kEnter}));
  EXPECT_EQ(Decode("\r\r\n", text), (Keys{kEnter, kEnter}));
  EXPECT_EQ(Decode("\r\n\n", text), (Keys{kEnter, kEnter}));
  EXPECT_EQ(Decode("\n\r", text), (Keys{kEnter, kEnter}));
  EXPECT_EQ(Decode("\rx\n", text), (Keys{kEnter, Char('x'), kEnter}));

  KeyDecoder decoder(text);  // "\r\n" split across reads is still one Enter
  decoder.Feed("\r", kStart);
  decoder.Feed("\n", kStart + 1ms);
  EXPECT_EQ(Drain(decoder), Keys{kEnter});
}

TEST(KeyDecoderTest, ClearDropsKeysAndHeldBytes) {
  KeyDecoder decoder;
  decoder.Feed("ab\x1b[", kStart);
  ASSERT_TRUE(decoder.HasKey());
  decoder.Clear();
  EXPECT_FALSE(decoder.HasKey());
  EXPECT_EQ(decoder.Deadline(), std::nullopt);
  decoder.Feed("A", kStart);
  EXPECT_EQ(Drain(decoder), Keys{Char('A')});
}

// In a Latin locale each byte from 0x80 up is one character, at once (no
// wait for more bytes); one without a code, a C1 control or a character
// whose code would be below 32, is refused, and so is one typed with Alt.
TEST(KeyDecoderTest, LatinBytesAreOneCharacterEach) {
  const KeyDecoder::Options latin1{.characterSet = CharacterSet::kLatin1};
  const KeyDecoder::Options latin9{.characterSet = CharacterSet::kLatin9};
  const struct {
    std::string_view bytes;
    KeyDecoder::Options options;
    Keys keys;
  } cases[] = {
      {"\xE9\xBD\xDF", latin1, {Char(130), Char(171), Char(225)}},  // e acute, one half, sharp s
      {"\xA0\xFF", latin1, {Char(255), Char(152)}},
      {"\x9B"
       "2J\x85\xB6",
       latin1,
       {kUnknown, Char('2'), Char('J'), kUnknown, kUnknown}},
      {"\xC3\xA9", latin1, {kUnknown, kUnknown}},  // UTF-8 is two characters, both lacking
      {"\x1b\xE9x", latin1, {kUnknown, Char('x')}},
      {"\xBD\xA4\xE9", latin9, {kUnknown, kUnknown, Char(130)}},          // oe, the euro sign
      {"\xC3\xA9", {.characterSet = CharacterSet::kAscii}, {Char(130)}},  // C reads UTF-8
  };
  for (const auto& c : cases) {
    KeyDecoder decoder(c.options);
    decoder.Feed(c.bytes, kStart);
    EXPECT_EQ(decoder.Deadline(), std::nullopt) << testing::PrintToString(std::string(c.bytes));
    decoder.Resolve(kStart + 1s);
    EXPECT_EQ(Drain(decoder), c.keys) << testing::PrintToString(std::string(c.bytes));
  }
}

}  // namespace
}  // namespace console
