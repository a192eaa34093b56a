// The console without a controlling terminal: plain UTF-8 text on standard
// output, keys from standard input.
#pragma once

#include <memory>
#include <string>

#include "console/console.h"

namespace console {

// The device that names programName in its messages (a failed write).
std::unique_ptr<Device> MakePlainDevice(std::string programName);

}  // namespace console
