// The screen model as plain lines of text, for a device that cannot place
// the cursor: a row is written when the cursor leaves it, and before every
// wait for a key the part of the cursor's row not yet written goes out, so
// that the question is seen before it is answered; the bell is byte 7.
#pragma once

#include <string>
#include <string_view>

#include "console/screen_model.h"

namespace console {

class Transcript {
 public:
  // Called at every flush, so before every wait for a key. Appends to out,
  // in the process's character set, what the model's events since the last call say (every bell,
  // and the rest of every row left, with a line end), then the part of the
  // cursor's row not yet written, with no line end. A row that changed
  // where it was already written is written again whole on a fresh line.
  void Take(ScreenModel& model, std::string& out);

  // At the end: appends the rest of the row the cursor is on, which has not
  // been left, without trailing blanks and without a line end of its own.
  void Finish(const ScreenModel& model, std::string& out);

  // True when part of the current row has been written: the output's last
  // line has no line end yet.
  bool RowStarted() const { return !written_.empty(); }

 private:
  // Brings the written part of the current row up to codes: appends what
  // codes adds to it, or, when codes differ where they were written, ends
  // that line and writes codes on a fresh one.
  void WriteRow(std::string_view codes, std::string& out);

  // The codes of the current row written so far, from its first column.
  std::string written_;
};

}  // namespace console
