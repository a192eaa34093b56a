// The clock reports against a fixed clock.
#include "interactive/clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "tests/support/fake_terminal.h"

namespace clock_report {
namespace {

using console::Date;
using console::FakeTerminal;
using console::LocalTime;
using console::TimeOfDayValue;

LocalTime At(int hour, int minute, int second, int hundredths) {
  return LocalTime{Date{2003, 1, 5, 0}, TimeOfDayValue{hour, minute, second, hundredths}};
}

TEST(ClockTest, SecondsSinceMidnightKeepsTheHundredthsAsFraction) {
  FakeTerminal terminal;
  terminal.SetClock(At(13, 7, 45, 50));
  EXPECT_EQ(SecondsSinceMidnight(), 47265.5);
  terminal.SetClock(At(0, 0, 0, 0));
  EXPECT_EQ(SecondsSinceMidnight(), 0.0);
  terminal.SetClock(At(23, 59, 59, 99));
  EXPECT_DOUBLE_EQ(SecondsSinceMidnight(), 86399.99);
}

TEST(ClockTest, WholeQuotientAndRemainderCutTowardZero) {
  struct Case {
    double a, b, quotient, remainder;
  };
  const Case cases[] = {
      {65, 60, 1, 5}, {7, 0, 7, 7}, {-7, 2, -3, -1}, {7.9, 1, 7, 0}, {0, 5, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WholeQuotient(c.a, c.b), c.quotient) << c.a << " / " << c.b;
    EXPECT_EQ(WholeRemainder(c.a, c.b), c.remainder) << c.a << " / " << c.b;
  }
}

TEST(ClockTest, DateAndTimeTexts) {
  struct Case {
    Date date;
    TimeOfDayValue time;
    std::string dateText, timeText;
  };
  const Case cases[] = {
      {{2003, 1, 5, 0}, {9, 5, 3, 0}, "Sun 5-January-2003", "09:05:03"},
      {{1999, 3, 3, 3}, {0, 0, 0, 0}, "Wed 3-March-1999", "00:00:00"},
      {{2026, 12, 22, 2}, {23, 59, 59, 99}, "Tue 22-December-2026", "23:59:59"},
      {{2026, 13, 22, 7},
       {12, 0, 0, 0},
       "??? 22-\?\?\?-2026",
       "12:00:00"},  // off the clock's range
      {{2026, 0, 1, -1}, {12, 0, 0, 0}, "??? 1-\?\?\?-2026", "12:00:00"},
  };
  for (const Case& c : cases) {
    FakeTerminal terminal;
    terminal.SetClock(LocalTime{c.date, c.time});
    EXPECT_EQ(DateText(), c.dateText);
    EXPECT_EQ(TimeText(), c.timeText);
    ShowDateTime();
    EXPECT_EQ(terminal.StreamOutput(), "DATE: " + c.dateText + " " + c.timeText);
  }
}

// Every month's name and every weekday's abbreviation, as the date shows
// them: the names in full, the weekdays from Sunday (0) to Saturday (6).
TEST(ClockTest, EveryMonthAndWeekdayHasItsName) {
  const char* const months[] = {"January",   "February", "March",    "April",
                                "May",       "June",     "July",     "August",
                                "September", "October",  "November", "December"};
  const char* const weekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  for (int month = 1; month <= 12; ++month) {
    for (int weekday = 0; weekday <= 6; ++weekday) {
      FakeTerminal terminal;
      terminal.SetClock(LocalTime{Date{2027, month, 3, weekday}, TimeOfDayValue{12, 0, 0, 0}});
      EXPECT_EQ(DateText(), std::string(weekdays[weekday]) + " 3-" + months[month - 1] + "-2027");
    }
  }
}

TEST(ClockTest, ElapsedTimeAcrossMidnightAndNeverThreeDigits) {
  struct Case {
    LocalTime start, end;
    std::string shown;
  };
  const Case cases[] = {
      {At(0, 1, 40, 0), At(0, 2, 45, 27), "ELAPSED: 00:01:05.27"},
      {At(12, 0, 0, 0), At(12, 0, 0, 0), "ELAPSED: 00:00:00.00"},
      {At(23, 59, 59, 70), At(0, 0, 0, 0), "ELAPSED: 00:00:00.30"},
      {At(22, 30, 15, 5), At(1, 45, 20, 0), "ELAPSED: 03:15:04.95"},
      {At(10, 0, 0, 0), At(11, 0, 0, 0), "ELAPSED: 01:00:00.00"},  // a day later: lost
      // The floating difference is 0.9999999999999999: one second, not 0.100.
      {At(0, 0, 0, 13), At(0, 0, 1, 13), "ELAPSED: 00:00:01.00"},
      {At(0, 0, 0, 0), At(23, 59, 59, 99), "ELAPSED: 23:59:59.99"},
  };
  for (const Case& c : cases) {
    FakeTerminal terminal;
    terminal.SetClock(c.start);
    const double start = SecondsSinceMidnight();
    terminal.SetClock(c.end);
    ShowElapsed(start);
    EXPECT_EQ(terminal.StreamOutput(), c.shown);
  }
}

// The wall clock's reading moved on by hundredths (either way), its time of
// day going round at midnight; the date stays.
LocalTime Shifted(LocalTime time, int hundredths) {
  constexpr int kDay = 8'640'000;
  const TimeOfDayValue& t = time.time;
  int total = ((t.hour * 60 + t.minute) * 60 + t.second) * 100 + t.hundredths + hundredths;
  total = (total % kDay + kDay) % kDay;
  time.time = TimeOfDayValue{total / 360'000, total / 6'000 % 60, total / 100 % 60, total % 100};
  return time;
}

// The wall clock jumps during a run (a change to or from daylight saving
// time, a step of the system clock); the report counts the time that really
// passed, and a run of a day or more shows the time past its last full day.
TEST(ClockTest, ElapsedTimeIsTheTimeThatReallyPassedWhateverTheWallClockDoes) {
  constexpr int kHour = 360'000;
  const struct {
    const char* name;
    LocalTime start;
    int jump;    // the wall clock's step, hundredths
    int passed;  // the time that really passed after it, hundredths
    std::string shown;
  } cases[] = {
      {"forward an hour", At(1, 59, 55, 0), kHour, 1'000, "ELAPSED: 00:00:10.00"},
      {"back a second", At(12, 0, 0, 0), -100, 25, "ELAPSED: 00:00:00.25"},
      {"back an hour across midnight", At(0, 29, 58, 0), -kHour, 400, "ELAPSED: 00:00:04.00"},
      {"forward across midnight", At(23, 59, 0, 0), 2 * kHour, 500, "ELAPSED: 00:00:05.00"},
      {"no jump, the run across midnight", At(23, 59, 50, 0), 0, 2'000, "ELAPSED: 00:00:20.00"},
      {"a day and five seconds", At(10, 0, 0, 0), 0, 24 * kHour + 500, "ELAPSED: 00:00:05.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTerminal terminal;
    terminal.SetClock(c.start);
    const double start = SecondsSinceMidnight();
    LocalTime wall = Shifted(c.start, c.jump);
    terminal.SetWallClock(wall);
    // Both clocks move on together, at most half a day at a time.
    for (int left = c.passed; left > 0;) {
      const int step = std::min(left, 12 * kHour);
      wall = Shifted(wall, step);
      terminal.SetClock(wall);
      left -= step;
    }
    const double now = SecondsSinceMidnight();
    EXPECT_GE(now, 0.0);
    EXPECT_LT(now, 86400.0);
    ShowElapsed(start);
    EXPECT_EQ(terminal.StreamOutput(), c.shown);
    // The time of the DATE line is the wall clock's.
    char wallText[16];
    std::snprintf(wallText, sizeof wallText, "%02d:%02d:%02d", wall.time.hour, wall.time.minute,
                  wall.time.second);
    EXPECT_EQ(TimeText(), std::string_view(wallText));
  }
}

TEST(ClockTest, NoFieldHasThreeDigitsForAnyPairOfHundredths) {
  FakeTerminal terminal;
  for (int first = 0; first < 100; ++first) {
    for (int second = 0; second < 100; ++second) {
      terminal.SetClock(At(7, 59, 58, first));
      const double start = SecondsSinceMidnight();
      terminal.SetClock(At(7, 59, 59, second));
      const std::size_t before = terminal.StreamOutput().size();
      ShowElapsed(start);
      ASSERT_EQ(terminal.StreamOutput().size() - before, 20u) << first << ' ' << second;
    }
  }
}

}  // namespace
}  // namespace clock_report
