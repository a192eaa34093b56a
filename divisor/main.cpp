// GELMAR: the largest common divisor of two 32-bit integers from the command
// line, written to standard output; in batch mode the bare result.
#include <cstdint>

#include "console/posix/locale_character_set.h"
#include "console/stdout/standard_output.h"
#include "divisor/divisor.h"

namespace out = console::standard_output;

int main(int argc, char** argv) {
  out::StartProgram(argc, argv, console::LocaleCharacterSet());

  bool help = false;
  bool batch = false;
  divisor::ScanSwitches(help, batch);

  divisor::Text firstText;
  divisor::Text secondText;
  divisor::TakeIntegerArguments(firstText, secondText);
  if (firstText.view() == "?" || secondText.empty()) help = true;

  // Help wins over batch mode.
  if (help) {
    divisor::PrintHelp();
    out::EndProgram(0);
  }

  if (!batch) {
    divisor::PrintBanner(divisor::kTitle, divisor::kVersion, divisor::kDate);
    out::WriteLine();
  }

  // A value that cannot be read has been reported; the second one is not
  // looked at when the first fails.
  std::int32_t firstValue = 0;
  std::int32_t secondValue = 0;
  if (!divisor::ParseIntegerArgument(firstText, firstValue)) out::EndProgram(0);
  if (!divisor::ParseIntegerArgument(secondText, secondValue)) out::EndProgram(0);

  const std::int32_t result = divisor::CommonDivisor(firstValue, secondValue);
  if (!batch) {
    out::WriteText(firstValue);
    out::WriteText(" ");
    out::WriteText(secondValue);
    out::WriteText(" --> ");
  }
  out::WriteLine(result);
  out::EndProgram(0);
}
