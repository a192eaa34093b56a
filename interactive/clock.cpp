// The date and time line from the console's clocks, and the elapsed time
// worked out in floating arithmetic, each field two digits.
#include "interactive/clock.h"

#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "console/services/console.h"

namespace clock_report {

namespace {

using Field = console::BoundedString<21>;
using TimeField = console::BoundedString<2>;

constexpr double kSecondsPerDay = 86400.0;

constexpr std::array<std::string_view, 12> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// Weekday w (0 = Sunday) is the three characters from position 3w.
constexpr std::string_view kWeekdays = "SunMonTueWedThuFriSat";

// What a clock outside its range (a month or weekday it cannot give) shows:
// a visible mark rather than a wrong name.
constexpr std::string_view kUnknownName = "???";

TimeField TwoDigits(int value) {
  std::string digits = std::to_string(value);
  if (value >= 0 && value < 10) digits.insert(0, 1, '0');
  return digits;
}

// Writes a field of 0..99 as two digits, each as a whole number.
void WriteTwoDigits(double field) {
  console::WriteText(static_cast<std::int32_t>(WholeQuotient(field, 10)));
  console::WriteText(static_cast<std::int32_t>(WholeRemainder(field, 10)));
}

}  // namespace

// The elapsed clock, not the wall clock, carries the time of day on from the
// first call: a step of the system clock or a change to or from daylight
// saving time does not change the ELAPSED report.
double SecondsSinceMidnight() { return console::SteadyTimeOfDay() / 100.0; }

double WholeQuotient(double a, double b) {
  if (b == 0) b = 1;
  return std::trunc(a / b);
}

double WholeRemainder(double a, double b) {
  const double quotient = WholeQuotient(a, b);
  return std::trunc(a - quotient * b);
}

Text DateText() {
  const console::Date today = console::TodayDate();
  const Field year = std::to_string(today.year);
  const Field day = std::to_string(today.day);
  const Field month = today.month >= 1 && today.month <= 12
                          ? Field(kMonthNames[static_cast<std::size_t>(today.month - 1)])
                          : Field(kUnknownName);
  const Field weekday =
      today.weekday >= 0 && today.weekday <= 6
          ? Field(kWeekdays.substr(static_cast<std::size_t>(today.weekday) * 3, 3))
          : Field(kUnknownName);
  Text text = weekday;
  text += " ";
  text += day;
  text += "-";
  text += month;
  text += "-";
  text += year;
  return text;
}

Text TimeText() {
  const console::TimeOfDayValue now = console::TimeOfDay();
  Text text = TwoDigits(now.hour);
  text += ":";
  text += TwoDigits(now.minute);
  text += ":";
  text += TwoDigits(now.second);
  return text;
}

void ShowDateTime() {
  console::WriteText("DATE: ");
  console::WriteText(DateText());
  console::WriteText(" ");
  console::WriteText(TimeText());
}

void ShowElapsed(double start) {
  const double now = SecondsSinceMidnight();
  double difference = now - start;
  if (difference < 0) difference += kSecondsPerDay;
  // Both times are whole hundredths, but their floating difference can fall
  // a hair short of one: 0.999999 would split into 0 seconds and 100
  // hundredths. Rounded to whole hundredths first, every field is 0..99.
  difference = std::round(difference * 100) / 100;
  const double whole = std::trunc(difference);
  const double hundredths = std::trunc((difference - whole) * 100 + 0.5);
  const double hours = WholeQuotient(whole, 3600);
  const double rest = WholeRemainder(whole, 3600);
  const double minutes = WholeQuotient(rest, 60);
  const double seconds = WholeRemainder(rest, 60);

  console::WriteText("ELAPSED: ");
  WriteTwoDigits(hours);
  console::WriteText(":");
  WriteTwoDigits(minutes);
  console::WriteText(":");
  WriteTwoDigits(seconds);
  console::WriteText(".");
  WriteTwoDigits(hundredths);
}

}  // namespace clock_report
