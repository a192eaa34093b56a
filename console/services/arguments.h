// The command line as the programs see it: the words that the shell passes
// are split again at every run of characters with codes up to 32 (blanks and
// control characters), so that quoting makes no difference.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/core/character_set.h"

namespace console {

// Splits the words argv[1] .. argv[argc - 1] at runs of bytes up to 32; the
// pieces are returned as bytes, unchanged.
std::vector<std::string> SplitArguments(int argc, const char* const* argv);

// The name the program was started by, without its folder; for messages.
std::string ProgramName(int argc, const char* const* argv);

// The same, with each piece turned into code page 437 codes from the
// character set it was given in (UTF-8, or bytes of a Latin set).
std::vector<std::string> ConsoleArguments(int argc, const char* const* argv,
                                          CharacterSet characterSet);

}  // namespace console
