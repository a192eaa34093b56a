// What the program shows on the terminal, in one of three forms: stream
// mode's text before the screen is set up (StreamText), and in screen mode
// either plain lines of text on a terminal that cannot place the cursor
// (Transcript) or the screen brought up to date by the renderer
// (ScreenRenderer). Each form says which bytes leave the terminal clean,
// and those same rules give the bytes that a fatal signal sends.
//
// Pure: it appends bytes; the caller writes them.
#pragma once

#include <string>
#include <string_view>

#include "console/core/character_set.h"
#include "console/core/renderer.h"
#include "console/core/screen_model.h"
#include "console/core/stream_text.h"
#include "console/core/terminfo.h"
#include "console/core/transcript.h"

namespace console {

// The ways the program leaves the terminal: its end, a stop (Ctrl-Z), or an
// end signal.
enum class WayOut { kProgramEnd, kSuspend, kSignal };

class TerminalOutput {
 public:
  // Without colours (TERM names a terminal that has none, or NO_COLOR asks
  // for none) stream mode writes no SGR sequence. Every form writes its
  // glyphs in the terminal's character set.
  explicit TerminalOutput(bool colours, CharacterSet characterSet = CharacterSet::kUtf8)
      : stream_(colours, 0, characterSet), transcript_(characterSet), renderer_(characterSet) {}

  // Stream mode: codes where the terminal's cursor stands.
  void Stream(std::string& out, std::string_view codes, const Attribute& attribute) {
    stream_.Append(out, codes, attribute);
  }

  // Screen mode from now on, as plain lines when the terminal's description
  // allows no screen mode.
  void StartScreen(ScreenModel& model, const TerminalDescription& description,
                   const std::string& cursorRestore);
  bool InScreenMode() const { return model_ != nullptr; }

  // Screen mode: appends what brings the terminal up to date with the model.
  void Draw(std::string& out);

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
  void SetCursorRestore(const std::string& sequence) { renderer_.SetCursorRestore(sequence); }

  // Appends the bytes that leave the terminal as it was found. Only while
  // drawing (in the foreground) is anything shown; outside it the screen
  // only gets its modes back. Stream-mode text is the program's output and
  // goes out as any program's does.
  void Leave(std::string& out, WayOut way, bool drawing);

  // What leaves the terminal clean from what has been sent so far, when the
  // sent bytes end at the start of a line or not: the same rules as Leave,
  // with nothing drawn first.
  std::string LeavingBytes(bool atLineStart) const;

 private:
  ScreenModel* model_ = nullptr;  // screen mode once set
  bool plain_ = false;            // screen mode as plain lines of text
  bool drawn_ = false;            // the renderer has drawn since screen mode started
  TerminalSize size_{};
  StreamText stream_;
  Transcript transcript_;
  ScreenRenderer renderer_;
};

}  // namespace console
