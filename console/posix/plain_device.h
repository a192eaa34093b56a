// The console without a controlling terminal: plain text in the locale's
// character set on standard output, keys from standard input.
#pragma once

#include <unistd.h>

#include <memory>
#include <string>

#include "console/core/character_set.h"
#include "console/services/console.h"

namespace console {

// The device that names programName in its messages (a failed write),
// writes and reads text in the character set and reads its keys from input.
std::unique_ptr<Device> MakePlainDevice(std::string programName, CharacterSet characterSet,
                                        int input = STDIN_FILENO);

}  // namespace console
