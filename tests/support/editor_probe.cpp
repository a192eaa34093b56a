// A test-only program that runs the line editor once in screen mode, inside
// a window like the converter's, and shows the line it returned. Argument 1
// is the prompt ('_' stands for a blank, since the command line is split at
// blanks), argument 2 the previous value.
#include <string>

#include "console/posix/console_session.h"
#include "console/posix/terminfo_reader.h"
#include "console/services/console.h"
#include "interactive/line_editor.h"

int main(int argc, char** argv) {
  console::ConsoleSession session(argc, argv, console::DescribeTerminal);
  std::string prompt = console::Argument(1);
  for (char& c : prompt) {
    if (c == '_') c = ' ';
  }
  console::InitScreen();
  console::SetForeground(14);
  console::SetBackground(0);
  console::SetWindow(1, 6, 80, 24);
  editor::Text result;
  editor::EDREADLN(prompt, console::Argument(2), result);
  console::WriteText("RESULT [");
  console::WriteText(result);
  console::WriteText("]");
  console::EndProgram(0);
}
