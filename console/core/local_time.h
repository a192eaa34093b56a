// The date and time as the programs read them, and the clocks that a device
// reads them from.
#pragma once

#include <chrono>

namespace console {

struct Date {
  int year = 1980;  // 1980..2099
  int month = 1;    // 1..12
  int day = 1;      // 1..31
  int weekday = 0;  // 0..6, 0 = Sunday
};

struct TimeOfDayValue {
  int hour = 0;        // 0..23
  int minute = 0;      // 0..59
  int second = 0;      // 0..59
  int hundredths = 0;  // 0..99
};

struct LocalTime {
  Date date;
  TimeOfDayValue time;
};

// The two clocks behind the console.
class Clocks {
 public:
  virtual ~Clocks() = default;

  // The wall clock, in local time.
  virtual LocalTime Now() = 0;

  // The elapsed clock: the time that really passed since a fixed moment (on
  // a real machine the boot, a suspend counted), which no step of the wall
  // clock and no change to or from daylight saving time moves.
  virtual std::chrono::nanoseconds Elapsed() = 0;
};

}  // namespace console
