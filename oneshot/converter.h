// The converter routines of the one-shot converters: the radix engine's
// arithmetic with this module's 32-digit alphabets and 79-character texts,
// where an error ends the program instead of returning a marker.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/core/bounded_string.h"

namespace oneshot {

using Text = console::BoundedString<79>;

inline constexpr std::string_view kDigitChars = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
inline constexpr std::string_view kDigitValues = "123456789ABCDEFGHIJKLMNOPQRSTUV";

// Normal text is white on black; the highlight is black on light grey (the
// background 15 keeps only its low three bits, 7).
inline constexpr int kNormalForeground = 15;
inline constexpr int kNormalBackground = 0;
inline constexpr int kHighlightForeground = 0;
inline constexpr int kHighlightBackground = 15;

// Writes the title and the credit after it, with no line end.
void ShowTitle(Text title);

// Upper-cases the first argument and tests each of its characters against
// the base; the leftmost bad one is reported and ends the program. Otherwise
// sets value to it, with as many of its leading zeros dropped as it takes to
// fit in a Text.
void CheckDigits(std::int16_t base, Text& value);

// The value of the digits; an overflow is reported and ends the program.
std::int32_t ParseInBase(Text text, std::int16_t base);

// The digits of value in base. The programs pass only values of 0 or more
// and bases from 2 to 32; anything else gives the empty text.
Text FormatInBase(std::int32_t value, std::int16_t base);

// The text with one blank between groups of digits counted from the right.
Text GroupDigits(Text text, std::int16_t base);

void HighlightOn();
void HighlightOff();

// The module's bell: character 7 on the console.
void SoundBell();

}  // namespace oneshot
