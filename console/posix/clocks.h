// The clocks of a real machine, for the devices: the local time of day and
// the time since the boot.
#pragma once

#include <chrono>

#include "console/core/local_time.h"

namespace console {

// The local clock, to the hundredth of a second.
LocalTime LocalClock();

// The system's boot-time clock (CLOCK_BOOTTIME): the time since the boot,
// a suspend included, unmoved by steps of the wall clock.
std::chrono::nanoseconds BootClock();

}  // namespace console
