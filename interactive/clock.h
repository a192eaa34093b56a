// The clock, date and elapsed-time reports that close a run of the
// interactive converter: the time of day as seconds, the date and the time
// as text, and the time since a start value as hours to hundredths.
#pragma once

#include "console/core/bounded_string.h"

namespace clock_report {

using console::Text;

// The time of day in seconds since midnight, the hundredths as fraction:
// the local time at the first call, advanced from then on by the time that
// really passed (the wall clock is read once).
double SecondsSinceMidnight();

// The whole part, cut toward zero, of a / b; a b of zero counts as 1.
double WholeQuotient(double a, double b);

// The whole part of a - WholeQuotient(a, b) * b, with the b passed.
double WholeRemainder(double a, double b);

// Today as "Wed 3-March-1999".
Text DateText();

// The time of day as "09:05:00".
Text TimeText();

// Writes "DATE: ", the date, a blank and the time; no line end.
void ShowDateTime();

// Writes "ELAPSED: " and the time since start as 00:01:05.27; no line end.
// A run across midnight counts from the start to the end of the day and on.
void ShowElapsed(double start);

}  // namespace clock_report
