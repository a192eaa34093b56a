// The entry point of a one-shot converter; which of the three it is comes
// from ONESHOT_PROGRAM, set by the build.
#include "console/terminal.h"
#include "oneshot/main_flow.h"

int main(int argc, char** argv) {
  // The converters only stream text: no terminal describer, so the terminfo
  // library is neither linked nor loaded.
  console::ConsoleSession session(argc, argv);
  oneshot::RunConverter(oneshot::ONESHOT_PROGRAM);
}
