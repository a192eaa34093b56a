// Plain lines of text from the screen model.
#include "console/transcript.h"

#include "console/console.h"
#include "console/cp437.h"

namespace console {

void Transcript::Take(ScreenModel& model, std::string& out) {
  // Bells and rows go out in event order, so a bell keeps its place between lines.
  for (const ScreenEvent& event : model.TakeEvents()) {
    if (event.kind == ScreenEvent::Kind::kRowLeft) {
      out += Cp437ToUtf8(event.row);
      out += kLineEnd;
    } else if (event.kind == ScreenEvent::Kind::kBell) {
      out += '\a';
    }
  }
}

void Transcript::Finish(const ScreenModel& model, std::string& out) {
  std::string row = model.RowCodes(model.ScreenRow());
  // For "AB  " the last non-blank is at 1, so erasing starts at 2; in a blank row npos + 1 wraps
  // to 0 and nothing is left.
  row.erase(row.find_last_not_of(' ') + 1);
  out += Cp437ToUtf8(row);
}

}  // namespace console
