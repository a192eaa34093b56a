// The screen model as plain lines of text, for a device that cannot place
// the cursor: a row is written when the cursor leaves it, and before every
// wait for a key the part of the cursor's row not yet written goes out, so
// that the question is seen before it is answered; the bell is byte 7.
#pragma once

#include <string>
#include <string_view>

#include "console/core/character_set.h"
#include "console/core/screen_model.h"

namespace console {

class Transcript {
 public:
  // Rows go out in the character set of the device's output.
  Transcript() = default;
  explicit Transcript(CharacterSet characterSet) : characterSet_(characterSet) {}

  // Called at every flush, so before every wait for a key. Appends to out
  // what the model's events since the last call say (every bell, and the
  // rest of every row left, with a line end), then the part of the cursor's
  // row not yet written, with no line end. A row that changed
  // where it was already written is written again whole on a fresh line.
  void Render(ScreenModel& model, std::string& out);

  // At the end: appends the rest of the row the cursor is on, which has not
  // been left, without trailing blanks and without a line end of its own.
  void Finish(const ScreenModel& model, std::string& out);

  // True when part of the current row has been written: the output's last
  // line has no line end yet.
  bool RowStarted() const { return !written_.empty() && !lineEndShown_; }

  // The terminal itself has shown codes after what was written and, when
  // lineEnded, a line end after them: its own echo of what was typed on a
  // cooked terminal. They count as written, so that each answer shows once;
  // a row that then differs from what the terminal showed goes out again
  // whole on the fresh line.
  void Shown(std::string_view codes, bool lineEnded);

  // After a stop: the part of the current row written so far goes out again
  // at the next Render, from its first column, on the fresh line that the
  // shell leaves after its own messages.
  void WriteRowAgain() {
    written_.clear();
    lineEndShown_ = false;
  }

 private:
  // Brings the written part of the current row up to codes: appends what
  // codes adds to it, or, when codes differ where they were written, ends
  // that line and writes codes on a fresh one.
  void WriteRow(std::string_view codes, std::string& out);

  CharacterSet characterSet_ = CharacterSet::kUtf8;
  // The codes of the current row written so far, from its first column.
  std::string written_;
  // The terminal has ended the line after written_: the output stands at the
  // start of a fresh line.
  bool lineEndShown_ = false;
};

}  // namespace console
