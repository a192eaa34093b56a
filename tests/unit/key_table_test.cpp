// The keys table row by row, as the terminal sends each key and as NextKey
// must give it, the rows that name a family of sequences (the keypad, the
// mouse reports, every other complete sequence, Alt with a key) taken whole.
// Every sequence is followed by a letter: a sequence is consumed whole, so
// none of its bytes may come back as typed text and the letter must.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "console/core/key_decoder.h"

namespace console {
namespace {

using namespace std::chrono_literals;
using Clock = KeyDecoder::Clock;
using Keys = std::vector<Key>;

const Clock::time_point kStart{1000s};

// Scan codes and character codes as numbers, as the PC keyboard has them.
constexpr Key Char(int code) { return Key{Key::Kind::kChar, static_cast<std::uint8_t>(code)}; }
constexpr Key Extended(int scanCode) {
  return Key{Key::Kind::kExtended, static_cast<std::uint8_t>(scanCode)};
}
// One extended key with a scan code that no program uses.
constexpr Key kUnused = Extended(255);
constexpr Key kLetter = Char('z');

std::string Shown(const Keys& keys) {
  std::string text;
  for (const Key& key : keys) {
    text += (key.kind == Key::Kind::kChar       ? "char "
             : key.kind == Key::Kind::kExtended ? "ext "
                                                : "break ");
    text += std::to_string(key.code) + "; ";
  }
  return text;
}

// The bytes in one read, then every held byte timed out.
Keys Decode(std::string_view bytes) {
  KeyDecoder decoder;
  decoder.Feed(bytes, kStart);
  decoder.Resolve(kStart + 1h);
  Keys keys;
  while (decoder.HasKey()) keys.push_back(decoder.Pop());
  return keys;
}

// The sequence, then the letter: the key, then the letter alone.
void ExpectKeyThenLetter(std::string_view sequence, Key key) {
  const std::string bytes = std::string(sequence) + "z";
  const Keys keys = Decode(bytes);
  EXPECT_EQ(keys, (Keys{key, kLetter}))
      << testing::PrintToString(bytes) << " gives " << Shown(keys);
}

// The rows that list their sequences one by one.
struct Row {
  std::vector<std::string_view> sequences;
  Key key;
};

TEST(KeyTable, EveryListedSequenceGivesItsKey) {
  const Row rows[] = {
      {{"\x7f", "\x08"}, Char(8)},
      {{"\r", "\n"}, Char(13)},
      {{"\x1b[A", "\x1bOA"}, Extended(72)},
      {{"\x1b[B", "\x1bOB"}, Extended(80)},
      {{"\x1b[C", "\x1bOC"}, Extended(77)},
      {{"\x1b[D", "\x1bOD"}, Extended(75)},
      {{"\x1b[H", "\x1bOH", "\x1b[1~", "\x1b[7~"}, Extended(71)},
      {{"\x1b[F", "\x1bOF", "\x1b[4~", "\x1b[8~"}, Extended(79)},
      {{"\x1b[2~"}, Extended(82)},
      {{"\x1b[3~"}, Extended(83)},
      {{"\x1b[5~"}, Extended(73)},
      {{"\x1b[6~"}, Extended(81)},
      // F1 to F12 as xterm sends them, and the linux console's F1 to F5.
      {{"\x1bOP", "\x1b[[A"}, Extended(59)},
      {{"\x1bOQ", "\x1b[[B"}, Extended(60)},
      {{"\x1bOR", "\x1b[[C"}, Extended(61)},
      {{"\x1bOS", "\x1b[[D"}, Extended(62)},
      {{"\x1b[15~", "\x1b[[E"}, Extended(63)},
      {{"\x1b[17~"}, Extended(64)},
      {{"\x1b[18~"}, Extended(65)},
      {{"\x1b[19~"}, Extended(66)},
      {{"\x1b[20~"}, Extended(67)},
      {{"\x1b[21~"}, Extended(68)},
      {{"\x1b[23~"}, Extended(133)},
      {{"\x1b[24~"}, Extended(134)},
      {{"\x1bOM"}, Char(13)},
      {{std::string_view("\0", 1)}, Extended(3)},
  };
  for (const Row& row : rows) {
    for (const std::string_view sequence : row.sequences) ExpectKeyThenLetter(sequence, row.key);
  }
}

TEST(KeyTable, EveryPrintableCharacterIsItsOwnCode) {
  for (int code = 0x20; code <= 0x7e; ++code) {
    ExpectKeyThenLetter(std::string(1, static_cast<char>(code)), Char(code));
  }
}

// ESC O j to ESC O y, the keypad's keys in application keypad mode, type
// these characters in this order.
TEST(KeyTable, EveryKeypadKeyTypesItsCharacter) {
  constexpr std::string_view kKeypad = "*+,-./0123456789";
  ASSERT_EQ(kKeypad.size(), static_cast<std::size_t>('y' - 'j' + 1));
  for (std::size_t i = 0; i < kKeypad.size(); ++i) {
    const std::string sequence = std::string("\x1bO") + static_cast<char>('j' + i);
    ExpectKeyThenLetter(sequence, Char(kKeypad[i]));
  }
}

// An X10 mouse report is ESC [ M and three bytes of any value: button,
// column and row. Each value at each place belongs to the report.
TEST(KeyTable, EveryMouseReportIsOneKey) {
  for (int place = 0; place < 3; ++place) {
    for (int value = 0; value <= 0xff; ++value) {
      std::string report = "\x1b[M !!";
      report[3 + static_cast<std::size_t>(place)] = static_cast<char>(value);
      ExpectKeyThenLetter(report, kUnused);
    }
  }
}

// Every complete sequence that the rows above do not name: each final byte
// of a CSI (with and without parameters), of an SS3, of the linux console's
// ESC [ [, and every number before "~".
TEST(KeyTable, EveryOtherCompleteSequenceIsOneUnusedKey) {
  // clang-format off
  const std::string_view named[] = {
      "\x1b[A",   "\x1b[B",   "\x1b[C",   "\x1b[D",   "\x1b[H",   "\x1b[F",
      "\x1bOA",   "\x1bOB",   "\x1bOC",   "\x1bOD",   "\x1bOH",   "\x1bOF",
      "\x1bOP",   "\x1bOQ",   "\x1bOR",   "\x1bOS",   "\x1bOM",
      "\x1b[[A",  "\x1b[[B",  "\x1b[[C",  "\x1b[[D",  "\x1b[[E",
      "\x1b[1~",  "\x1b[2~",  "\x1b[3~",  "\x1b[4~",  "\x1b[5~",  "\x1b[6~",
      "\x1b[7~",  "\x1b[8~",  "\x1b[15~", "\x1b[17~", "\x1b[18~", "\x1b[19~",
      "\x1b[20~", "\x1b[21~", "\x1b[23~", "\x1b[24~",
      // Also keys: F1 to F4 as vt220 and rxvt send them.
      "\x1b[11~", "\x1b[12~", "\x1b[13~", "\x1b[14~",
  };
  // clang-format on

  const auto isNamed = [&named](std::string_view sequence) {
    for (const std::string_view name : named) {
      if (name == sequence) return true;
    }
    return false;
  };
  const auto expectUnused = [&](const std::string& sequence) {
    if (!isNamed(sequence)) ExpectKeyThenLetter(sequence, kUnused);
  };
  for (int final = 0x40; final <= 0x7e; ++final) {
    const char f = static_cast<char>(final);
    // ESC [ M begins a mouse report, ESC [ [ a key of the linux console.
    if (f != 'M' && f != '[') expectUnused(std::string("\x1b[") + f);
    expectUnused(std::string("\x1b[1;5") + f);
    expectUnused(std::string("\x1b[?25") + f);
    if (f < 'j' || f > 'y') expectUnused(std::string("\x1bO") + f);
    expectUnused(std::string("\x1b[[") + f);
  }
  for (int number = 0; number <= 99; ++number) expectUnused("\x1b[" + std::to_string(number) + "~");
}

// Alt with a key: ESC right before a sequence of the table (as rxvt sends
// Alt with a cursor key), or before a printable character, is one key.
TEST(KeyTable, EscRightBeforeAKeyIsOneUnusedKey) {
  for (const std::string_view sequence :
       {"\x1b[A",   "\x1bOA",  "\x1b[B",  "\x1bOB",  "\x1b[C",  "\x1bOC",  "\x1b[D",
        "\x1bOD",   "\x1b[H",  "\x1bOH",  "\x1b[1~", "\x1b[7~", "\x1b[F",  "\x1bOF",
        "\x1b[4~",  "\x1b[8~", "\x1b[2~", "\x1b[3~", "\x1b[5~", "\x1b[6~", "\x1bOP",
        "\x1b[24~", "\x1b[[A", "\x1bOM",  "\x1bOj"}) {
    std::string withEsc(1, '\x1b');
    withEsc += sequence;
    ExpectKeyThenLetter(withEsc, kUnused);
  }
  for (int code = 0x20; code <= 0x7e; ++code) {
    // ESC [ and ESC O begin the sequences above.
    if (code == '[' || code == 'O') continue;
    ExpectKeyThenLetter(std::string("\x1b") + static_cast<char>(code), kUnused);
  }
}

// ESC alone is the Esc key once about 50 ms have passed with nothing after
// it; two ESCs with nothing after them are the Esc key twice.
TEST(KeyTable, EscAloneIsTheEscKeyAfterAPause) {
  for (const int escapes : {1, 2}) {
    KeyDecoder decoder;
    decoder.Feed(std::string(static_cast<std::size_t>(escapes), '\x1b'), kStart);
    decoder.Resolve(kStart + 10ms);
    EXPECT_FALSE(decoder.HasKey()) << escapes << ": a sequence may still follow";
    decoder.Resolve(kStart + 100ms);
    decoder.Feed("z", kStart + 100ms);
    Keys keys;
    while (decoder.HasKey()) keys.push_back(decoder.Pop());
    Keys expected(static_cast<std::size_t>(escapes), Char(27));
    expected.push_back(kLetter);
    EXPECT_EQ(keys, expected) << escapes << " escapes give " << Shown(keys);
  }
}

}  // namespace
}  // namespace console
