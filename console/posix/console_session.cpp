// The console on a real machine: the controlling terminal when the process
// has one, plain text on the standard streams when it has none.
#include "console/posix/console_session.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "console/core/character_set.h"
#include "console/posix/locale_character_set.h"
#include "console/posix/plain_device.h"
#include "console/posix/tty_device.h"
#include "console/services/arguments.h"

namespace console {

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
