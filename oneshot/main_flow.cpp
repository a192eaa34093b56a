// The one main flow of the three one-shot converters.
#include "oneshot/main_flow.h"

#include <string_view>

#include "console/services/console.h"
#include "oneshot/converter.h"

namespace oneshot {

namespace {

// "FF IN BASE 16 IS  255  IN BASE 10": the result and a blank on each side
// of it in the highlight.
void WriteResultLine(std::string_view value, std::int16_t sourceBase, std::string_view result,
                     std::int16_t targetBase) {
  console::WriteText(value);
  console::WriteText(" IN BASE ");
  console::WriteText(sourceBase);
  console::WriteText(" IS ");
  HighlightOn();
  console::WriteText(" ");
  console::WriteText(result);
  console::WriteText(" ");
  HighlightOff();
  console::WriteText(" IN BASE ");
  console::WriteText(targetBase);
  console::WriteLine();
}

}  // namespace

// Each step ends the process itself when it cannot go on, so the next one needs no error check.
// The constants passed in supply the wording and both bases.
void ShowUsage(const ProgramConstants& program) {
  console::WriteText("Usage: ");
  console::WriteText(program.name);
  console::WriteLine(program.usageWord);
  console::EndProgram(0);
}

void RunConverter(const ProgramConstants& program) {
  HighlightOff();
  ShowTitle(program.title);
  console::WriteText(" (Ver. ");
  console::WriteText(kVersion);
  console::WriteLine(")");
  if (console::ArgumentCount() != 1) ShowUsage(program);

  Text value;
  CheckDigits(program.sourceBase, value);
  const std::int32_t parsed = ParseInBase(value, program.sourceBase);
  Text result = FormatInBase(parsed, program.targetBase);
  result = GroupDigits(result, program.targetBase);

  WriteResultLine(value, program.sourceBase, result, program.targetBase);
  console::EndProgram(0);
}

}  // namespace oneshot
