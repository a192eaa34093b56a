// The bytes on their way to the terminal. A write to the terminal may block
// (output stopped with Ctrl-S or tcflow, nobody reading): a break or an end
// signal interrupts it and is acted on at once. The way-out bytes then wait
// for room only for a while, so that the settings go back in any case.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace console {

class TerminalWriter {
 public:
  explicit TerminalWriter(int fd) : fd_(fd) {}

  // What waits to be sent; callers append to it.
  std::string& Pending() { return pending_; }

  // Sends what is pending. A write interrupted by a break or an end signal
  // gives way to it: what was not sent stays pending. False when a write
  // failed (the terminal went away).
  bool Send();

  // Sends what is pending on the way out and forgets the rest. In a hurry
  // (a signal or a break has begun the way out, or interrupts the write)
  // the bytes wait for room only for a while.
  void SendWayOut(bool hurry);

  // The bytes sent so far end at the start of a line (or none were sent).
  bool AtLineStart() const { return lastSent_ == '\n' || lastSent_ == 0; }

 private:
  std::size_t WriteForAWhile(std::string_view bytes);

  int fd_;
  std::string pending_;
  char lastSent_ = 0;
};

}  // namespace console
