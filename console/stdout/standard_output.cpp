// Buffered standard output whose failure ends the program.
#include "console/stdout/standard_output.h"

#include <csignal>
#include <cstdlib>

#include "console/core/control_codes.h"
#include "console/core/cp437.h"
#include "console/posix/posix_io.h"
#include "console/services/arguments.h"
#include "console/services/device.h"

namespace console::standard_output {

namespace {

// Bytes in the order written, held until the threshold, EndProgram or TakePendingOutput empties
// it. Nothing sends the rest on a plain return from main, so a program has to leave through
// EndProgram.
std::string pending;
std::vector<std::string> arguments;
std::string programName;
CharacterSet characterSet = CharacterSet::kUtf8;

void Flush() {
  WriteStandardOutput(pending, programName);
  pending.clear();
}

}  // namespace

void StartProgram(int argc, const char* const* argv, CharacterSet set) {
  std::signal(SIGPIPE, SIG_IGN);  // a closed pipe shows as a failed write
  characterSet = set;
  arguments = SplitArguments(argc, argv);
  programName = ProgramName(argc, argv);
}

void WriteText(std::string_view bytes) {
  pending += bytes;
  // Tested after the append, so a text is never split: 4000 bytes pending and 200 more go out
  // together as 4200.
  if (pending.size() >= kStreamFlushThreshold) Flush();
}

void WriteText(std::int32_t number) { WriteText(std::to_string(number)); }

void WriteLine(std::string_view bytes) {
  WriteText(bytes);
  WriteText(control::kLineEnd);
}

void WriteLine(std::int32_t number) {
  WriteText(number);
  WriteText(control::kLineEnd);
}

std::string EchoedText(std::string_view bytes, CharacterSet set) {
  const auto isC1 = [](char32_t value) { return value >= 0x80 && value <= 0x9F; };
  std::string echoed;
  echoed.reserve(bytes.size());
  if (set != CharacterSet::kUtf8) {
    // Every such byte is a C1 control to a terminal that is not UTF-8.
    for (const char byte : bytes) echoed += isC1(static_cast<unsigned char>(byte)) ? '?' : byte;
    return echoed;
  }
  while (!bytes.empty()) {
    const Utf8Char character = DecodeUtf8Char(bytes);
    const std::string_view taken = bytes.substr(0, character.length);
    if (character.status == Utf8Char::Status::kValid) {
      // The decoded value decides, not the single bytes: C2 85 is U+0085 and becomes one "?",
      // while C3 85 is U+00C5 and stays, although its second byte lies in the C1 range.
      echoed += isC1(character.codePoint) ? std::string_view("?") : taken;
    } else {
      // Bytes outside a valid sequence count one by one.
      for (const char byte : taken) {
        // Without the cast a signed char would turn negative and miss the range test.
        echoed += isC1(static_cast<unsigned char>(byte)) ? '?' : byte;
      }
    }
    bytes.remove_prefix(character.length);
  }
  return echoed;
}

std::string EchoedText(std::string_view bytes) { return EchoedText(bytes, characterSet); }

std::string Glyphs(std::string_view codes) { return Cp437ToText(codes, characterSet); }

int ArgumentCount() { return static_cast<int>(arguments.size()); }

std::string Argument(int index) {
  // Indexes start at 1; checking before the cast keeps 0 or a negative index from becoming a huge
  // one.
  if (index < 1 || index > ArgumentCount()) return {};
  return arguments[static_cast<std::size_t>(index - 1)];
}

void EndProgram(int code) {
  // std::exit knows nothing of the pending bytes, so they go first; if that write fails, the
  // program ends with 1 instead of the given code.
  Flush();
  std::exit(code);
}

std::string TakePendingOutput() {
  std::string taken;
  // The swap leaves the buffer empty, so no later flush sends these bytes.
  taken.swap(pending);
  return taken;
}

}  // namespace console::standard_output
