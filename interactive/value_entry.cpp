// The value entry of the interactive converter. Unlike the conversion
// routines, these ring the bell before their message.
#include "interactive/value_entry.h"

#include <algorithm>
#include <string>

#include "console/core/letter_case.h"
#include "console/services/bell.h"
#include "console/services/console.h"
#include "interactive/line_editor.h"

namespace kormanta {

Text PreviousValue;

namespace {

using console::SoundBell;
using console::UpperCase;
using console::WriteLine;
using console::WriteText;

// Both prompts are 23 characters long, so that the value always starts in
// column 24 and may hold up to 56 characters.
constexpr std::string_view kFirstValuePrompt = "VALUE                ? ";
constexpr std::string_view kRecallValuePrompt = "VALUE (CrUp recalls) ? ";
constexpr std::string_view kEditingHelp =
    "Line editing: Keys BackSpace, Del, CrLf, CrRg, PgUp, Home, End, Insert, and Esc";

constexpr std::size_t kLongestText = 38;          // a leading '+' counts among them
constexpr std::size_t kLongestNegativeText = 37;  // after a leading '-'

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSign(char c) { return c == '+' || c == '-'; }
bool IsDigitOrLetter(char c) { return IsDigit(c) || (c >= 'A' && c <= 'Z'); }

}  // namespace

void IntegerToText(std::int16_t value, Text& text) {
  const bool negative = value < 0;
  int magnitude = negative ? -static_cast<int>(value) : value;
  std::string digits;
  do {
    digits += static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) digits += '-';
  std::reverse(digits.begin(), digits.end());
  text = digits;
}

void TextToInteger(Text text, std::int16_t& number, bool& ok) {
  ok = true;
  if (text.empty()) {
    ok = false;
    return;
  }
  const std::string_view characters = text;
  const bool negative = characters.front() == '-';
  if (characters.size() > (negative ? kLongestNegativeText : kLongestText)) ok = false;
  if (std::any_of(characters.begin() + 1, characters.end(), IsSign)) ok = false;
  if (!std::all_of(characters.begin(), characters.end(),
                   [](char c) { return IsSign(c) || IsDigit(c); })) {
    ok = false;
  }
  if (std::none_of(characters.begin(), characters.end(), IsDigit)) ok = false;
  if (!ok) return;

  double accumulator = 0;
  for (char c : characters) {
    if (!IsSign(c)) accumulator = accumulator * 10 + (c - '0');
  }
  if (negative) accumulator = -accumulator;
  if (accumulator < -32768 || accumulator > 32767) {
    ok = false;
    return;
  }
  number = static_cast<std::int16_t>(accumulator);
}

void AskInteger(Text prompt, std::int16_t& number, std::int16_t defaultValue) {
  Text defaultText;
  IntegerToText(defaultValue, defaultText);
  // One-digit defaults get a blank before the question mark, so that the
  // mark stands in the same column for defaults from 0 to 99.
  Text question = prompt;
  question += " (RETURN=";
  question += defaultText;
  question += ")";
  question += defaultValue >= 10 ? "? " : " ? ";
  for (bool ok = false; !ok;) {
    WriteText(question);
    Text line = console::ReadLine();
    if (line.empty()) line = defaultText;
    TextToInteger(line, number, ok);
    if (!ok) {
      SoundBell();
      WriteLine("ERROR IN INTEGER VALUE");
    }
  }
}

void AskBase(Text prompt, std::int16_t& number, std::int16_t minimum, std::int16_t maximum,
             std::int16_t defaultValue) {
  for (;;) {
    AskInteger(prompt, number, defaultValue);
    if (number >= minimum && number <= maximum) return;
    SoundBell();
    WriteText("MINIMUM ");
    WriteText(minimum);
    WriteText(" MAXIMUM ");
    WriteLine(maximum);
  }
}

void AskValue(Text& value) {
  for (;;) {
    const std::string_view prompt = PreviousValue.empty() ? kFirstValuePrompt : kRecallValuePrompt;
    Text line;
    editor::EDREADLN(prompt, PreviousValue, line);
    if (line == "?") {
      WriteLine(kEditingHelp);
      continue;
    }
    if (line.empty()) {
      SoundBell();
      continue;
    }
    PreviousValue = line;

    // From the right end, so that the position left noted is the leftmost
    // bad one; the whole line is upper-cased on the way.
    std::size_t bad = 0;
    for (std::size_t i = line.size(); i >= 1; --i) {
      line[i - 1] = UpperCase(line[i - 1]);
      if (!IsDigitOrLetter(line[i - 1])) bad = i;
    }
    if (bad == 0) {
      value = line;
      return;
    }
    SoundBell();
    WriteText("ERROR IN VALUE, ");
    WriteText(line.view().substr(bad - 1, 1));
    WriteLine(" NOT ACCEPTABLE");
  }
}

}  // namespace kormanta
