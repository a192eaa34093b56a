// The questions of each conversion: a base, with a default that Enter
// accepts and a range, and the value, through the line editor with recall of
// the previous value. Each question repeats until its answer can be used.
#pragma once

#include <cstdint>

#include "console/core/bounded_string.h"

namespace kormanta {

using console::Text;

// The last line typed at the value question that was neither empty nor "?",
// exactly as typed. The main program empties it once at start.
extern Text PreviousValue;

// The decimal form of value: "-" when negative, no leading zeros or blanks.
void IntegerToText(std::int16_t value, Text& text);

// Reads text as a 16-bit integer: an optional sign in first place, then
// decimal digits only, at most 38 characters (37 after a '-'). ok tells
// whether it could; number is set only then.
void TextToInteger(Text text, std::int16_t& number, bool& ok);

// Asks "prompt (RETURN=default)? " until the line (or the default, for Enter
// alone) reads as an integer.
void AskInteger(Text prompt, std::int16_t& number, std::int16_t defaultValue);

// Asks as AskInteger does until the number lies from minimum to maximum.
void AskBase(Text prompt, std::int16_t& number, std::int16_t minimum, std::int16_t maximum,
             std::int16_t defaultValue);

// Asks for the value to convert: 1 to 56 digits and letters, upper-cased.
void AskValue(Text& value);

}  // namespace kormanta
