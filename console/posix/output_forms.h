// The three forms of what the program shows on the terminal, behind one
// small interface: stream mode's text where the terminal's cursor stands
// (StreamForm, over StreamText); in screen mode either plain lines of text
// on a terminal that cannot place the cursor (LinesForm, over Transcript)
// or the screen brought up to date by the renderer (ScreenForm, over
// ScreenRenderer). Each form says which bytes leave the terminal clean, and
// those same rules give the bytes that a fatal signal sends.
//
// Pure: they append bytes; the caller writes them.
#pragma once

#include <string>
#include <string_view>

#include "console/core/character_set.h"
#include "console/core/renderer.h"
#include "console/core/screen_model.h"
#include "console/core/stream_text.h"
#include "console/core/terminfo.h"
#include "console/core/transcript.h"
#include "console/posix/way_out.h"

namespace console {

class OutputForm {
 public:
  virtual ~OutputForm() = default;

  // Appends what brings the terminal up to date with what the program wrote.
  virtual void Show(std::string& out) = 0;

  // Appends the bytes that leave the terminal as it was found, out holding
  // what waits to be sent. Only while drawing (in the foreground) is
  // anything shown; outside it the screen forms send their modes alone.
  virtual void Leave(std::string& out, WayOut way, bool drawing) = 0;

  // What leaves the terminal clean from what has been sent so far, when
  // the sent bytes end at the start of a line or not: the same rules as
  // Leave, with nothing shown first.
  virtual std::string LeavingBytes(bool atLineStart) const = 0;

  // The terminal is this size now (at start, after a resize or a continue).
  virtual void Resize(TerminalSize size) = 0;

  // Another program had the terminal (after a stop): everything is shown
  // again.
  virtual void Resume() = 0;
};

// Stream mode: the text comes with Write, as the program streams it.
class StreamForm final : public OutputForm {
 public:
  // Without colours no SGR sequence is written.
  StreamForm(bool colours, CharacterSet characterSet) : text_(colours, 0, characterSet) {}

  // Appends codes written in the attribute where the terminal's cursor stands.
  void Write(std::string& out, std::string_view codes, const Attribute& attribute) {
    text_.Append(out, codes, attribute);
  }

  void Show(std::string&) override {}  // the text went out as it came
  // Stream-mode text is the program's output: its end goes out as any
  // program's does, in the foreground or not.
  void Leave(std::string& out, WayOut, bool) override { text_.Finish(out); }
  std::string LeavingBytes(bool atLineStart) const override;
  void Resize(TerminalSize size) override { text_.SetWidth(size.columns); }
  void Resume() override { text_.Forget(); }  // the colours are set in full again

 private:
  StreamText text_;
};

// Screen mode as plain lines of text, a row written when the cursor leaves it.
class LinesForm final : public OutputForm {
 public:
  LinesForm(ScreenModel& model, CharacterSet characterSet)
      : model_(model), transcript_(characterSet) {}

  void Show(std::string& out) override { transcript_.Render(model_, out); }
  void Leave(std::string& out, WayOut way, bool drawing) override;
  std::string LeavingBytes(bool atLineStart) const override;
  void Resize(TerminalSize) override {}
  // The current question goes out again, whole, on the fresh line the
  // shell leaves.
  void Resume() override { transcript_.WriteRowAgain(); }

 private:
  ScreenModel& model_;
  Transcript transcript_;
};

// Screen mode drawn by the renderer.
class ScreenForm final : public OutputForm {
 public:
  ScreenForm(ScreenModel& model, const TerminalDescription& description,
             const std::string& cursorRestore, TerminalSize size, CharacterSet characterSet);

  // The sequence that gives the user's cursor shape back at the end.
  void SetCursorRestore(const std::string& sequence) { renderer_.SetCursorRestore(sequence); }

  void Show(std::string& out) override;
  void Leave(std::string& out, WayOut way, bool drawing) override;
  std::string LeavingBytes(bool atLineStart) const override;
  // The next drawing draws the whole screen.
  void Resize(TerminalSize size) override;
  void Resume() override { renderer_.Invalidate(); }

 private:
  ScreenModel& model_;
  ScreenRenderer renderer_;
  TerminalSize size_;
  bool drawn_ = false;  // the renderer has drawn since screen mode started or was left
};

}  // namespace console
