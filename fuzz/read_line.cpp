// Fuzz target for the console's plain line input, ReadLine: any key bytes
// typed on the fake terminal, read as one line after another (so that the
// keys that bring back the previous entry have one) until the keys run out.
//
// Checked for every line:
// - It is what the key rules make of the keys: printable characters are
//   kept up to 126, BackSpace and Ctrl-S erase the last, Esc and Ctrl-A all,
//   Ctrl-D brings back one character of the previous entry and Ctrl-F all
//   of the rest, extended keys are ignored as a whole, Enter ends the line.
// - It holds at most 126 characters, all with codes of 32 or more.
// - The echo shows the line: what was written, played on an unbounded row,
//   leaves exactly the line there, with the cursor after it and a line end
//   at the end; no bell. A line that never grew past 79 characters is also
//   on its row of the screen, followed by blanks only.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "console/core/key_decoder.h"
#include "console/services/console.h"
#include "fuzz/fuzz_check.h"
#include "tests/support/fake_terminal.h"

namespace {

using console::FakeTerminal;
using console::Key;
namespace keycode = console::keycode;
using console::ProgramEnded;
using fuzz::Fail;
using fuzz::Printable;
using fuzz::Require;

constexpr std::size_t kCapacity = 126;

// The keys the fake terminal makes of the bytes, decoded the same way.
std::vector<Key> KeysOf(const std::string& bytes) {
  console::KeyDecoder decoder;
  const auto now = console::KeyDecoder::Clock::now();
  decoder.Feed(bytes, now);
  decoder.Resolve(now + std::chrono::seconds(1));
  std::vector<Key> keys;
  while (decoder.HasKey()) keys.push_back(decoder.Pop());
  return keys;
}

// The line the rules make of keys from next on, and the longest the line
// grew meanwhile; empty when the keys run out before Enter.
struct ExpectedLine {
  bool ended = false;
  std::string line;
  std::size_t longest = 0;
};

ExpectedLine NextLine(const std::vector<Key>& keys, std::size_t& next,
                      const std::string& previous) {
  ExpectedLine expected;
  std::string& line = expected.line;
  const auto bringBack = [&] {
    if (line.size() >= previous.size() || line.size() >= kCapacity) return false;
    const auto c = static_cast<unsigned char>(previous[line.size()]);
    if (c < keycode::kFirstPrintable) return false;
    line += static_cast<char>(c);
    return true;
  };
  while (next < keys.size()) {
    const Key key = keys[next++];
    if (key.kind != Key::Kind::kChar) continue;  // extended keys and Ctrl-Space
    const std::uint8_t code = key.code;
    if (code == keycode::kEnter) {
      expected.ended = true;
      return expected;
    }
    if (code >= keycode::kFirstPrintable) {
      if (line.size() < kCapacity) line += static_cast<char>(code);
    } else if (code == keycode::kBackSpace || code == keycode::kCtrlS) {
      if (!line.empty()) line.pop_back();
    } else if (code == keycode::kEsc || code == keycode::kCtrlA) {
      line.clear();
    } else if (code == keycode::kCtrlD) {
      bringBack();
    } else if (code == keycode::kCtrlF) {
      while (bringBack()) {
      }
    }
    expected.longest = std::max(expected.longest, line.size());
  }
  return expected;
}

// Plays the echo on an unbounded row: characters are stored at the cursor,
// 8 steps back; the echo must end with the line end.
void CheckEcho(const std::string& echo, const std::string& line) {
  Require(echo.size() >= 2 && echo.substr(echo.size() - 2) == "\r\n",
          "the echo must end with the line end");
  std::string row;
  std::size_t cursor = 0;
  for (const char c : echo.substr(0, echo.size() - 2)) {
    const auto code = static_cast<unsigned char>(c);
    if (code == 8) {
      Require(cursor > 0, "the echo stepped back before the start of the line");
      --cursor;
    } else if (code >= 32) {
      if (cursor == row.size()) row += ' ';
      row[cursor++] = c;
    } else {
      Fail("the echo holds the control code " + std::to_string(code));
    }
  }
  const std::size_t end = row.find_last_not_of(' ') + 1;
  const bool shown = cursor == line.size() && row.substr(0, line.size()) == line &&
                     row.find_first_not_of(' ', line.size()) == std::string::npos;
  if (!shown) {
    Fail("the echo \"" + Printable(echo) + "\" leaves \"" + Printable(row.substr(0, end)) +
         "\", the line is \"" + Printable(line) + "\"");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  // Ctrl-C would end the program as a break, which is not ReadLine's.
  bytes.erase(std::remove(bytes.begin(), bytes.end(), '\x03'), bytes.end());
  const std::vector<Key> keys = KeysOf(bytes);

  FakeTerminal terminal;
  terminal.Type(bytes);
  std::size_t next = 0;
  std::string previous;
  for (;;) {
    const std::size_t written = terminal.StreamOutput().size();
    const int row = terminal.Screen().ScreenRow();
    Require(terminal.Screen().ScreenColumn() == 1, "a line must start at the left edge");
    const ExpectedLine expected = NextLine(keys, next, previous);
    std::string line;
    try {
      line = console::ReadLine();
    } catch (const ProgramEnded& ended) {
      Require(!expected.ended && ended.code == 255,
              "running out of keys must end the program with 255");
      break;
    }
    Require(expected.ended, "ReadLine returned without Enter");
    if (line != expected.line) {
      Fail("ReadLine gave \"" + Printable(line) + "\", the keys make \"" +
           Printable(expected.line) + "\"");
    }
    Require(line.size() <= kCapacity, "a line holds more than 126 characters");
    for (const char c : line) {
      Require(static_cast<unsigned char>(c) >= 32, "a line holds a control code");
    }
    CheckEcho(terminal.StreamOutput().substr(written), line);

    // A line that never reached column 80 stands on its row, which the
    // line end scrolled up by one if it was the bottom one.
    if (expected.longest < 80) {
      const int lineRow = row == console::kScreenRows ? row - 1 : row;
      const std::string shown = terminal.Screen().RowCodes(lineRow);
      Require(shown.substr(0, line.size()) == line &&
                  shown.find_first_not_of(' ', line.size()) == std::string::npos,
              "the screen does not show the line");
    }
    previous = line;
  }
  Require(terminal.Bells() == 0, "ReadLine rings no bell");
  return 0;
}
