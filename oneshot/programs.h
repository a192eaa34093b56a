// The constants that make the one main flow into each of the three one-shot
// converters.
#pragma once

#include <cstdint>
#include <string_view>

namespace oneshot {

struct ProgramConstants {
  std::string_view title;      // given to ShowTitle; ends with a blank
  std::string_view name;       // in the usage line
  std::string_view usageWord;  // with its leading blank
  std::int16_t sourceBase;
  std::int16_t targetBase;
};

inline constexpr ProgramConstants kTalvesko{"TALVESKO by ", "TALVESKO", " HexadecimalValue", 16,
                                            10};
inline constexpr ProgramConstants kPirellan{"PIRELLAN by ", "PIRELLAN", " BinaryValue", 2, 10};
inline constexpr ProgramConstants kSovandri{"SOVANDRI by ", "SOVANDRI", " DecimalValue", 10, 16};

}  // namespace oneshot
