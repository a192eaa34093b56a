// PIRELLAN: the binary value given as its argument, in base 10.
#include "console/posix/console_session.h"
#include "oneshot/main_flow.h"

namespace {

constexpr oneshot::ProgramConstants kPirellan{
    .title = "PIRELLAN by ",
    .name = "PIRELLAN",
    .usageWord = " BinaryValue",
    .sourceBase = 2,
    .targetBase = 10,
};

}  // namespace

int main(int argc, char** argv) {
  // The converters only stream text: no terminal describer, so the terminfo
  // library is neither linked nor loaded.
  console::ConsoleSession session(argc, argv);
  oneshot::RunConverter(kPirellan);
}
