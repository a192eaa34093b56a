// A small screen-mode program for the end-to-end tests of the console: it
// draws a banner above a window, then reads lines and acts on them, so that
// tests can drive the terminal layer (scrolling, keys, signals, resizes)
// before any real program needs it.
//
// Each prompt carries its number, "[1] ", "[2] ", ..., so that a test can
// wait for the one after the line it typed. Lines: "quit" ends with 0, "shape" sets the insert
// cursor, "bell" rings, "key" reads two key codes and writes them, "end" writes a last row with no
// line end and ends; any other line is echoed.
#include <string>

#include "console/posix/console_session.h"
#include "console/posix/terminfo_reader.h"
#include "console/services/bell.h"
#include "console/services/console.h"

int main(int argc, char** argv) {
  console::ConsoleSession session(argc, argv, console::DescribeTerminal);
  using namespace console;
  InitScreen();
  SetForeground(14);
  SetBackground(0);
  WriteLine("PROBE banner row 1");
  for (int row = 2; row <= 4; ++row) WriteLine("banner row " + std::to_string(row));
  WriteText(std::string(79, static_cast<char>(205)));
  SetWindow(1, 6, 80, 24);
  for (int prompt = 1;; ++prompt) {
    WriteText("[");
    WriteText(prompt);
    WriteText("] ");
    const std::string line = ReadLine();
    if (line == "quit") {
      EndProgram(0);
    } else if (line == "shape") {
      SetCursorShape(3, GetCursorShape().end);
    } else if (line == "bell") {
      SoundBell();
    } else if (line == "key") {
      const int first = NextKey();
      const int second = first == 0 ? NextKey() : -1;
      WriteText("keys ");
      WriteText(first);
      WriteText(" ");
      WriteLine(second);
    } else if (line == "end") {
      WriteText("last row");
      EndProgram(0);
    } else {
      WriteLine("echo: " + line);
    }
  }
}
