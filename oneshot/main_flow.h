// The main flow of the one-shot converters: title line, argument check,
// digit check, conversion and the result line with the value highlighted.
#pragma once

#include "oneshot/programs.h"

namespace oneshot {

inline constexpr std::string_view kVersion = "1.2";

// Writes the usage line and ends the program; no bell.
[[noreturn]] void ShowUsage(const ProgramConstants& program);

// Runs the converter from start to end; every path ends the program.
[[noreturn]] void RunConverter(const ProgramConstants& program);

}  // namespace oneshot
