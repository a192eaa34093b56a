// The one main flow of the three one-shot converters.
#include "oneshot/main_flow.h"

#include "console/services/console.h"
#include "interactive/result_line.h"
#include "oneshot/converter.h"

namespace oneshot {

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
  // A bad digit ends the program here, so ParseInBase sees digits of sourceBase only. With bases 2
  // and 10, "1010" parses to 10 and is formatted as "10".
  CheckDigits(program.sourceBase, value);
  const std::int32_t parsed = ParseInBase(value, program.sourceBase);
  Text result = FormatInBase(parsed, program.targetBase);
  result = GroupDigits(result, program.targetBase);

  result_line::WriteResultLine<HighlightOn, HighlightOff>(value, program.sourceBase, result,
                                                          program.targetBase);
  console::EndProgram(0);
}

}  // namespace oneshot
