// What lies behind the console: the keyboard side and the output side of a
// device, its clocks, and the end of the process. The devices are the real
// terminal, plain text without a terminal, and the fake terminal of the
// unit tests.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "console/core/key_decoder.h"
#include "console/core/local_time.h"
#include "console/core/screen_model.h"

namespace console {

// Output is written in one piece at every flush; a long stream of text in
// stream mode, or on GELMAR's standard output, goes out whenever this much is
// pending.
inline constexpr std::size_t kStreamFlushThreshold = 4096;

// While more input is waiting a device reads on without flushing, but
// flushes at least once for this many bytes read, so that the output (the
// bells among it) waiting to go out stays bounded during a flood of input.
inline constexpr int kReadsBetweenFlushes = 256;

// The keys the device brings. The contract, the same for every device (the
// terminal, plain text, the fake terminal of the tests): a device flushes
// only before it blocks. A key already queued comes back at once, without a
// flush; so does one read from input that was already waiting (but at
// least every kReadsBetweenFlushes bytes read the device flushes). Only when
// it must wait for a key does it flush first, so that what the keys so far
// did is shown before the user types the next.
class Keyboard {
 public:
  virtual ~Keyboard() = default;

  // True when a key is waiting; never blocks. When none is queued, what the
  // keys taken so far did goes out before the device looks for more, so
  // that a program that only asks this keeps its output bounded too.
  virtual bool KeyWaiting() = 0;

  // The next key, by the contract above. Empty at the end of input (a
  // terminal that went away, or the end of standard input).
  virtual std::optional<Key> WaitKey() = 0;

  // True once a break request (Ctrl-C) has arrived.
  virtual bool BreakRequested() = 0;

  // Forgets the keys waiting (a break discards them).
  virtual void DiscardKeys() = 0;

  // True when the terminal itself has already shown "^C" for the break.
  virtual bool EchoedBreak() { return false; }
};

// What the device shows.
class Display {
 public:
  virtual ~Display() = default;

  // Stream mode, before the screen is set up: codes written where the
  // terminal's cursor stands, in the attribute given.
  virtual void Stream(std::string_view codes, const Attribute& attribute) = 0;

  // Screen mode from now on: the model is the truth and the device shows it.
  virtual void StartScreen(ScreenModel& model) = 0;

  // Sends everything pending (screen mode: brings the terminal up to date).
  virtual void Flush() = 0;
};

class Device : public Keyboard, public Display, public Clocks {
 public:
  // Flushes, leaves the terminal as it was found and ends the process.
  [[noreturn]] virtual void Exit(int code) = 0;
};

}  // namespace console
