// The yes/no question: its hint for the default, and the loop that asks
// until Y, N or Enter alone answers.
#include "interactive/yes_no.h"

#include <string>

#include "console/core/letter_case.h"
#include "console/services/bell.h"
#include "console/services/console.h"

namespace yesno {

namespace {

using console::UpperCase;

// Matches capitals only, so AskYesNo upper-cases the default before calling.
std::string_view HintFor(char defaultLetter) {
  switch (defaultLetter) {
    case 'Y':
      return " (n,Y)? ";
    case 'N':
      return " (N,y)? ";
    default:
      return " (n,y)? ";  // no valid default: both letters small
  }
}

}  // namespace

bool AskYesNo(Text question, char defaultLetter) {
  const char upperDefault = UpperCase(defaultLetter);
  Text questionText = question;
  questionText += HintFor(upperDefault);
  for (;;) {
    console::WriteText(questionText);
    Text line = console::ReadLine();
    // Enter alone takes the same path as a typed letter, and line[0] below is sure to exist. A
    // default such as 'X' fails the test, so Enter then rings the bell and asks again.
    if (line.empty()) line = std::string(1, upperDefault);
    line[0] = UpperCase(line[0]);
    // The length test refuses whole words such as "yes".
    if (line.size() == 1 && (line[0] == 'Y' || line[0] == 'N')) return line[0] == 'Y';
    console::SoundBell();
  }
}

}  // namespace yesno
