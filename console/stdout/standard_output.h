// Console services on standard output, for a program that uses no screen:
// bytes go out unchanged (text echoed from an argument without its C1
// controls, glyphs in the locale's character set), a line ends with 13 and
// 10, and a failed write (a
// full disk, a closed pipe) ends the program at once with one line on
// standard error ("GELMAR: cannot write to standard output: No space left on
// device") and exit code 1.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/core/character_set.h"

namespace console::standard_output {

// Sets up the command line, standard output and the character set that
// echoes and glyphs are written in (the locale's, LocaleCharacterSet in
// console/posix/locale_character_set.h); the first thing in main.
void StartProgram(int argc, const char* const* argv, CharacterSet characterSet);

void WriteText(std::string_view bytes);
void WriteText(std::int32_t number);  // decimal, '-' when negative
void WriteText(char) = delete;
void WriteLine(std::string_view bytes = {});
void WriteLine(std::int32_t number);
void WriteLine(char) = delete;

// Text echoed from an argument, as it is to be written in a character set:
// each C1 control (in UTF-8, U+0080 to U+009F or a byte 0x80 to 0x9F that
// is not part of a valid UTF-8 sequence; in every other set, every byte 0x80
// to 0x9F) becomes one "?", so that no argument can act on a terminal that
// honours C1 controls; every other byte stays as it is.
std::string EchoedText(std::string_view bytes, CharacterSet set);
// The same in the program's character set.
std::string EchoedText(std::string_view bytes);

// Code page 437 codes as their glyphs in the program's character set (the
// box-drawing characters of a usage line).
std::string Glyphs(std::string_view codes);

// The command line split at runs of bytes up to 32, the pieces as bytes.
int ArgumentCount();
std::string Argument(int index);

// Flushes standard output and ends the process with the exit code.
[[noreturn]] void EndProgram(int code);

// What is written and not yet flushed; for tests of the routines that write.
std::string TakePendingOutput();

}  // namespace console::standard_output
