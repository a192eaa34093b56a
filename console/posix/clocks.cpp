// The clocks of a real machine.
#include "console/posix/clocks.h"

#include <ctime>

namespace console {

LocalTime LocalClock() {
  timespec now{};
  // One reading supplies both the calendar fields and the hundredths, so the two belong to the
  // same second.
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  // tm counts years from 1900 and months from 0: 125 and 0 become 2025 and 1. The nanoseconds are
  // cut, not rounded: 987,654,321 gives 98.
  return LocalTime{Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday},
                   TimeOfDayValue{local.tm_hour, local.tm_min, local.tm_sec,
                                  static_cast<int>(now.tv_nsec / 10'000'000)}};
}

std::chrono::nanoseconds BootClock() {
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

}  // namespace console
