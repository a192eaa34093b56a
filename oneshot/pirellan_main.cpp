// PIRELLAN: the binary value given as its argument, in base 10.
#include "console/posix/terminal.h"
#include "oneshot/main_flow.h"
#include "oneshot/programs.h"

int main(int argc, char** argv) {
  // The converters only stream text: no terminal describer, so the terminfo
  // library is neither linked nor loaded.
  console::ConsoleSession session(argc, argv);
  oneshot::RunConverter(oneshot::kPirellan);
}
