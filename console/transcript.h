// The screen model as plain lines of text, for a device that cannot place
// the cursor: a row is written when the cursor leaves it, and the bell as
// byte 7.
#pragma once

#include <string>

#include "console/screen_model.h"

namespace console {

class Transcript {
 public:
  // Appends to out, as UTF-8, what the model's events since the last call
  // say: every row left, with a line end, and every bell.
  void Take(ScreenModel& model, std::string& out);

  // Appends the row the cursor is on, which has not been left: it ends the
  // output as it stands, without a line end of its own.
  void Finish(const ScreenModel& model, std::string& out);
};

}  // namespace console
