// What the program shows on the terminal: stream mode's text until the
// screen is set up, then the screen in one of its two forms (see
// output_forms.h). The current form says which bytes leave the terminal
// clean, and those same rules give the bytes that a fatal signal sends.
//
// Pure: it appends bytes; the caller writes them.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "console/core/character_set.h"
#include "console/core/screen_model.h"
#include "console/core/terminfo.h"
#include "console/posix/output_forms.h"
#include "console/posix/way_out.h"

namespace console {

class TerminalOutput {
 public:
  // Without colours (TERM names a terminal that has none, or NO_COLOR asks
  // for none) stream mode writes no SGR sequence. Every form writes its
  // glyphs in the terminal's character set.
  explicit TerminalOutput(bool colours, CharacterSet characterSet = CharacterSet::kUtf8)
      : characterSet_(characterSet), stream_(colours, characterSet) {}

  // Stream mode: codes where the terminal's cursor stands.
  void Stream(std::string& out, std::string_view codes, const Attribute& attribute) {
    stream_.Write(out, codes, attribute);
  }

  // Screen mode from now on, as plain lines when the terminal's description
  // allows no screen mode.
  void StartScreen(ScreenModel& model, const TerminalDescription& description,
                   const std::string& cursorRestore);
  bool InScreenMode() const { return screen_ != nullptr; }

  // Screen mode: appends what brings the terminal up to date with the model.
  void Draw(std::string& out) {
    if (screen_) screen_->Show(out);
  }

  // The terminal is this size now (at start, after a resize or a continue):
  // the stream's wraps are counted at the new width, and the next drawing
  // draws the whole screen.
  void SetSize(TerminalSize size);

  // Another program had the terminal (after a stop): the stream's colours
  // are set in full again, the whole screen is drawn again, and the plain
  // lines' current question goes out again, whole, on the fresh line the
  // shell leaves.
  void Resume();

  // The sequence that gives the user's cursor shape back at the end.
  void SetCursorRestore(const std::string& sequence) {
    if (drawnScreen_ != nullptr) drawnScreen_->SetCursorRestore(sequence);
  }

  // Appends the bytes that leave the terminal as it was found (see
  // OutputForm::Leave).
  void Leave(std::string& out, WayOut way, bool drawing) { Current().Leave(out, way, drawing); }

  // What leaves the terminal clean from what has been sent so far (see
  // OutputForm::LeavingBytes).
  std::string LeavingBytes(bool atLineStart) const { return Current().LeavingBytes(atLineStart); }

 private:
  OutputForm& Current() {
    if (screen_) return *screen_;
    return stream_;
  }
  const OutputForm& Current() const {
    if (screen_) return *screen_;
    return stream_;
  }

  CharacterSet characterSet_;
  TerminalSize size_{};
  StreamForm stream_;
  std::unique_ptr<OutputForm> screen_;  // once screen mode started
  ScreenForm* drawnScreen_ = nullptr;   // screen_, when the renderer draws it
};

}  // namespace console
