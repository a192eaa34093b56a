// The console on a real machine: the controlling terminal, or plain text on
// the standard streams when there is none. A ConsoleSession, made first
// thing in main, sets it up and installs the console for the free functions.
#pragma once

#include <memory>

#include "console/core/terminfo.h"
#include "console/services/console.h"

namespace console {

class ConsoleSession {
 public:
  // describe tells screen mode what the terminal can do: DescribeTerminal
  // (console/posix/terminfo_reader.h) for a program that draws screens; a program
  // that only streams text leaves it out and never loads the terminfo library.
  ConsoleSession(int argc, const char* const* argv, TerminalDescriber describe = nullptr);
  ~ConsoleSession();
  ConsoleSession(const ConsoleSession&) = delete;
  ConsoleSession& operator=(const ConsoleSession&) = delete;

 private:
  std::unique_ptr<Device> device_;
  std::unique_ptr<Console> console_;
};

}  // namespace console
