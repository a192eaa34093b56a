// The console without a controlling terminal: plain UTF-8 text on standard
// output, keys from standard input.
#pragma once

#include <unistd.h>

#include <memory>
#include <string>

#include "console/services/console.h"

namespace console {

// The device that names programName in its messages (a failed write) and
// reads its keys from input.
std::unique_ptr<Device> MakePlainDevice(std::string programName, int input = STDIN_FILENO);

}  // namespace console
