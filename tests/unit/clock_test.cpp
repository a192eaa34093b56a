// The clock reports against a fixed clock.
#include "interactive/clock.h"

#include <gtest/gtest.h>

#include "console/fake_terminal.h"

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
