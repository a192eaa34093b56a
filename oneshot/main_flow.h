// The main flow of the one-shot converters: title line, argument check,
// digit check, conversion and the result line with the value highlighted.
#pragma once

#include <cstdint>
#include <string_view>

namespace oneshot {

// The constants that make the one main flow into one of the three programs;
// each program's main file names its own.
struct ProgramConstants {
  std::string_view title;      // given to ShowTitle; ends with a blank
  std::string_view name;       // in the usage line
  std::string_view usageWord;  // with its leading blank
  std::int16_t sourceBase;
  std::int16_t targetBase;
};

inline constexpr std::string_view kVersion = "1.2";

// Writes the usage line and ends the program; no bell.
[[noreturn]] void ShowUsage(const ProgramConstants& program);

// Runs the converter from start to end; every path ends the program.
[[noreturn]] void RunConverter(const ProgramConstants& program);

}  // namespace oneshot
