// The shared wait for a key.
#include "console/posix/key_pump.h"

#include "console/services/device.h"

namespace console {

KeyPump::Turn KeyPump::Next(bool mayRead) {
  if (keys_.HasKey()) return Turn::kKey;
  if (mayRead && readsSinceFlush_ < kReadsBetweenFlushes && input_.Ready()) {
    ++readsSinceFlush_;
    return Turn::kReadOn;
  }
  return Turn::kFlushAndWait;
}

}  // namespace console
