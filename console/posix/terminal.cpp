// The console on a real machine: the controlling terminal when the process
// has one, plain text on the standard streams when it has none; and the
// local clock.
#include "console/posix/terminal.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <ctime>

#include "console/core/character_set.h"
#include "console/posix/locale_character_set.h"
#include "console/posix/plain_device.h"
#include "console/posix/tty_device.h"
#include "console/services/arguments.h"

namespace console {

LocalTime LocalClock() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  return LocalTime{Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday},
                   TimeOfDayValue{local.tm_hour, local.tm_min, local.tm_sec,
                                  static_cast<int>(now.tv_nsec / 10'000'000)}};
}

std::chrono::nanoseconds BootClock() {
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

ConsoleSession::ConsoleSession(int argc, const char* const* argv, TerminalDescriber describe) {
  // First of all: the devices and the arguments read in the locale's set.
  const CharacterSet characterSet = LocaleCharacterSet();
  const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios settings{};
  if (fd >= 0 && tcgetattr(fd, &settings) == 0) {
    device_ = MakeTerminalDevice(fd, settings, describe, characterSet);
  } else {
    if (fd >= 0) close(fd);
    device_ = MakePlainDevice(ProgramName(argc, argv), characterSet);
  }
  console_ = std::make_unique<Console>(*device_, ConsoleArguments(argc, argv, characterSet));
  InstallConsole(console_.get());
}

ConsoleSession::~ConsoleSession() { InstallConsole(nullptr); }

}  // namespace console
