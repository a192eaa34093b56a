// KORMANTA, the interactive converter between number bases 2 to 36.
#include "console/terminal.h"
#include "interactive/kormanta.h"

int main(int argc, char** argv) {
  console::ConsoleSession session(argc, argv);
  kormanta::RunKormanta();
}
