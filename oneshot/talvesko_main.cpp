// TALVESKO: the hexadecimal value given as its argument, in base 10.
#include "console/posix/console_session.h"
#include "oneshot/main_flow.h"

namespace {

constexpr oneshot::ProgramConstants kTalvesko{
    .title = "TALVESKO by ",
    .name = "TALVESKO",
    .usageWord = " HexadecimalValue",
    .sourceBase = 16,
    .targetBase = 10,
};

}  // namespace

int main(int argc, char** argv) {
  // The converters only stream text: no terminal describer, so the terminfo
  // library is neither linked nor loaded.
  console::ConsoleSession session(argc, argv);
  oneshot::RunConverter(kTalvesko);
}
