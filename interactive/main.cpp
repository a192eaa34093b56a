// KORMANTA, the interactive converter between number bases 2 to 36.
#include "console/posix/console_session.h"
#include "console/posix/terminfo_reader.h"
#include "interactive/kormanta.h"

int main(int argc, char** argv) {
  console::ConsoleSession session(argc, argv, console::DescribeTerminal);
  kormanta::RunKormanta();
}
