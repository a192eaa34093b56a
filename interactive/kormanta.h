// The interactive converter's main program: the help parameter, the banner
// above a window, the conversion passes, and the closing date and elapsed
// time.
#pragma once

#include <cstdint>
#include <string_view>

namespace kormanta {

inline constexpr std::string_view kProgramName = "KORMANTA";
inline constexpr std::string_view kVersion = "2.6";
inline constexpr std::string_view kReleaseDate = "Sat 1-Aug-98";

// Normal text is yellow on black; the highlight is black on background 14,
// which shows as brown (6), since a background keeps its low three bits.
inline constexpr int kNormalForeground = 14;
inline constexpr int kNormalBackground = 0;
inline constexpr int kHighlightForeground = 0;
inline constexpr int kHighlightBackground = 14;

// Sets the argument count and writes the help text for a single "?", or the
// refusal for any other argument; nothing when there is none.
void ShowHelp(std::int16_t& argumentCount);

// Sets up the screen and writes the banner on rows 1 to 5.
void ShowBanner();

void HighlightOn();
void HighlightOff();

// The whole program, from the clock's start value to the closing report.
[[noreturn]] void RunKormanta();

}  // namespace kormanta
