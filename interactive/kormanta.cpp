// The interactive converter's main program.
#include "interactive/kormanta.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>

#include "console/services/console.h"
#include "interactive/clock.h"
#include "interactive/radix.h"
#include "interactive/value_entry.h"
#include "interactive/yes_no.h"

namespace kormanta {

namespace {

using console::WriteLine;
using console::WriteText;

constexpr std::string_view kCredit = ", by the Radix Suite developers";
// The three contact lines under the title; each is padded to 79 characters.
constexpr std::string_view kContactLines[] = {
    "Converts integers from 0 to 2147483647 between any two bases from 2 to 36.",
    "Part of the Radix Suite of number base programs.",
    "Type ? at the VALUE question for the editing keys; Ctrl-C ends the program.",
};
constexpr int kLineWidth = 79;
static_assert(std::all_of(std::begin(kContactLines), std::end(kContactLines),
                          [](std::string_view line) { return line.size() <= kLineWidth; }));
static_assert(kProgramName.size() + 6 + kVersion.size() + kCredit.size() + 2 +
                  kReleaseDate.size() <=
              kLineWidth);
constexpr char kDoubleRule = static_cast<char>(205);

// The window of all questions, messages and results: rows 6 to 24; row 25
// stays blank.
constexpr int kWindowTop = 6;
constexpr int kWindowBottom = 24;

using radix::kLargestBase;
using radix::kSmallestBase;
constexpr std::int16_t kFirstDefaultBase = 10;

void WriteHelpText() {
  WriteLine();
  WriteText(kProgramName);
  WriteText(" (Ver ");
  WriteText(kVersion);
  WriteLine(")");
  WriteLine("Converts a positive integer value from one base to another.");
  WriteLine("The valid bases are from 2 to 36.");
  WriteText("The valid integers are from 0 to ");
  WriteText(radix::kLargestInteger);
  WriteLine(".");
  WriteLine("Line editing is available in giving the value to be converted.");
}

// "FF IN BASE 16 IS  255  IN BASE 10": the result and a blank on each side
// of it in the highlight. Written where the cursor stands; the window wraps
// a line longer than its width.
void WriteResultLine(std::string_view value, std::int16_t sourceBase, std::string_view result,
                     std::int16_t targetBase) {
  WriteText(value);
  WriteText(" IN BASE ");
  WriteText(sourceBase);
  WriteText(" IS ");
  HighlightOn();
  WriteText(" ");
  WriteText(result);
  WriteText(" ");
  HighlightOff();
  WriteText(" IN BASE ");
  WriteText(targetBase);
  WriteLine();
}

// One conversion: the two bases, the value and, unless the value is
// refused, the result line with the converted value highlighted.
void ConvertOnce(std::int16_t& sourceDefault, std::int16_t& targetDefault) {
  WriteLine();
  std::int16_t sourceBase = 0;
  std::int16_t targetBase = 0;
  AskBase("FROM BASE", sourceBase, kSmallestBase, kLargestBase, sourceDefault);
  sourceDefault = sourceBase;
  AskBase("TO BASE  ", targetBase, kSmallestBase, kLargestBase, targetDefault);
  targetDefault = targetBase;
  Text value;
  AskValue(value);

  const std::int32_t number = radix::ParseInBase(value, sourceBase);
  if (number == -1) return;  // reported, with the bell
  Text result = radix::FormatInBase(number, targetBase);
  result = radix::GroupDigits(result, targetBase);
  if (result == "-1") return;

  WriteResultLine(value, sourceBase, result, targetBase);
}

}  // namespace

void ShowHelp(std::int16_t& argumentCount) {
  // Held in 16 bits, but never wrapped: any count above the largest is
  // still more than one argument.
  argumentCount = static_cast<std::int16_t>(
      std::min(console::ArgumentCount(), int{std::numeric_limits<std::int16_t>::max()}));
  if (argumentCount == 0) return;
  if (argumentCount == 1 && console::Argument(1) == "?") {
    WriteHelpText();
  } else {
    WriteLine("One ? is the only acceptable parameter.");
  }
}

void ShowBanner() {
  console::InitScreen();
  HighlightOff();
  WriteText(kProgramName);
  WriteText(", Ver ");
  WriteText(kVersion);
  WriteText(kCredit);
  WriteText(", ");
  WriteLine(kReleaseDate);
  for (std::string_view line : kContactLines) {
    std::string padded(line);
    padded.resize(kLineWidth, ' ');
    WriteLine(padded);
  }
  WriteText(std::string(kLineWidth, kDoubleRule));
}

void HighlightOn() {
  console::SetForeground(kHighlightForeground);
  console::SetBackground(kHighlightBackground);
}

void HighlightOff() {
  console::SetForeground(kNormalForeground);
  console::SetBackground(kNormalBackground);
}

void RunKormanta() {
  const double startTime = clock_report::SecondsSinceMidnight();
  std::int16_t argumentCount = 0;
  ShowHelp(argumentCount);
  // With any argument the program ends here: no banner, nothing cleared.
  if (argumentCount > 0) console::EndProgram(0);

  ShowBanner();
  console::SetWindow(1, kWindowTop, console::kScreenColumns, kWindowBottom);
  std::int16_t sourceDefault = kFirstDefaultBase;
  std::int16_t targetDefault = kFirstDefaultBase;
  PreviousValue = Text();

  do {
    ConvertOnce(sourceDefault, targetDefault);
  } while (yesno::AskYesNo("AGAIN", 'Y'));

  WriteText(" ");
  clock_report::ShowDateTime();
  WriteText("   ");
  clock_report::ShowElapsed(startTime);
  console::EndProgram(0);
}

}  // namespace kormanta
