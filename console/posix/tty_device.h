// The console on the controlling terminal: raw keys, stream mode before the
// screen is set up, the diffing renderer after it, and the signals that the
// terminal brings (break, suspend, resize, hang-up).
#pragma once

#include <termios.h>

#include <memory>

#include "console/core/character_set.h"
#include "console/core/terminfo.h"
#include "console/services/console.h"

namespace console {

// The device for the terminal open on fd, whose settings at start were
// these, in the locale's character set. It takes fd over and closes it at
// the end. Screen mode asks describe what the terminal can do (nullptr:
// TERM's name alone decides).
std::unique_ptr<Device> MakeTerminalDevice(int fd, const termios& settings,
                                           TerminalDescriber describe, CharacterSet characterSet);

}  // namespace console
