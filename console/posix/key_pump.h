// The wait for a key that both real devices share, over their one read of
// the input (TerminalInput) and the key decoder (KeySource). It keeps the
// keyboard contract of console/services/device.h: a queued key comes back
// at once, without a flush; more input that is waiting is read without a
// flush too, but the device flushes at least once every
// kReadsBetweenFlushes bytes; only before it blocks does it always flush.
// The device keeps what is its own: signals, the foreground, the answers
// taken out of the bytes, the end of input.
#pragma once

#include <optional>

#include "console/core/key_source.h"
#include "console/posix/terminal_input.h"

namespace console {

class KeyPump {
 public:
  using Clock = KeySource::Clock;

  // What a device's wait for a key does next.
  enum class Turn {
    kKey,           // a key is queued: Pop it
    kReadOn,        // input is waiting: read it now, without a flush
    kFlushAndWait,  // flush, then wait for input
  };

  KeyPump(TerminalInput& input, KeySource& keys) : input_(input), keys_(keys) {}

  // mayRead: the input may be read now (a terminal is not, from outside the
  // foreground).
  Turn Next(bool mayRead);

  // The device has flushed: the count of bytes read since starts again.
  void Flushed() { readsSinceFlush_ = 0; }

  // Waits until the deadline at most (none: no limit) and reads once.
  TerminalInput::Result Read(std::optional<Clock::time_point> deadline) {
    return input_.Wait(deadline);
  }

  // After a read: resolves what the time has decided, or, once no more
  // input can come, everything held.
  void Resolve(bool ended) {
    if (ended) {
      keys_.EndOfBytes();
    } else {
      keys_.Resolve(Clock::now());
    }
  }

 private:
  TerminalInput& input_;
  KeySource& keys_;
  int readsSinceFlush_ = 0;
};

}  // namespace console
