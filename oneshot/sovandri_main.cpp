// SOVANDRI: the decimal value given as its argument, in base 16.
#include "console/posix/console_session.h"
#include "oneshot/main_flow.h"

namespace {

constexpr oneshot::ProgramConstants kSovandri{
    .title = "SOVANDRI by ",
    .name = "SOVANDRI",
    .usageWord = " DecimalValue",
    .sourceBase = 10,
    .targetBase = 16,
};

}  // namespace

int main(int argc, char** argv) {
  // The converters only stream text: no terminal describer, so the terminfo
  // library is neither linked nor loaded.
  console::ConsoleSession session(argc, argv);
  oneshot::RunConverter(kSovandri);
}
