// The routines of GELMAR, the largest-common-divisor tool: the switch scan,
// the pick-up and reading of the two integer arguments, the divisor loop and
// the texts it writes. Everything goes to standard output; nothing touches
// the screen or the keyboard.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "console/core/bounded_string.h"

namespace divisor {

using console::Text;
using SwitchText = console::BoundedString<2>;

// The switches the program accepts, in lower case: batch mode, help, help.
inline const std::array<SwitchText, 3> ValidSwitches = {"/b", "/h", "/?"};

inline constexpr std::string_view kTitle = "Largest common divisor";
inline constexpr std::string_view kVersion = "1.1";
inline constexpr std::string_view kDate = "1-Aug-98";

// The letters A to Z become a to z; every other byte, those above 127
// included, stays as it is.
Text LowerCaseText(Text text);

// Goes through the arguments: "/b" sets batch, "/h" and "/?" set help, in
// either case. Any other argument beginning with "/" is reported with the
// usage lines and the bell, and ends the program with exit code 0.
void ScanSwitches(bool& help, bool& batch);

// The first and second argument that do not begin with "/", as typed; empty
// when there are fewer. Each keeps its first 255 characters, after as many of
// the leading zeros of its digits are dropped as it takes to fit.
void TakeIntegerArguments(Text& firstText, Text& secondText);

// How an integer text reads: its value, or the 1-based position of the
// error (one past the end when the text stops too early or the decimal
// value lies outside the 32-bit range).
struct IntegerReading {
  std::int32_t value = 0;
  std::size_t errorPosition = 0;  // 0: no error
};

// Reads a decimal integer or a "$" hexadecimal one, with optional leading
// blanks and sign. Writes nothing.
IntegerReading ReadIntegerText(std::string_view text);

// Reads the text as ReadIntegerText does. On an error writes "ERROR IN VALUE",
// the text (its C1 controls as "?") and a caret under the offending
// character, and returns false.
bool ParseIntegerArgument(const Text& text, std::int32_t& value);

// The divisor loop over truncating remainders; the sign of the result is
// whatever the loop gives, and no pair of arguments can overflow it.
std::int32_t CommonDivisor(std::int32_t a, std::int32_t b);

// The two banner lines: title, credit, version and date; the affiliation.
void PrintBanner(std::string_view title, std::string_view version, std::string_view date);

// The banner, the contact line, the usage lines and what the program does.
void PrintHelp();

// The command line's form, and a second line pointing at the batch switch.
void PrintUsage();

// Character 7 on standard output, with no line end.
void SoundBell();

}  // namespace divisor
