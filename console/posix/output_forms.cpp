// The three forms of the terminal's output and their way out.
#include "console/posix/output_forms.h"

namespace console {

namespace {

// The program's own end, a break's included, finishes what it shows.
bool Finishes(WayOut way) { return way == WayOut::kEnd || way == WayOut::kBreak; }

}  // namespace

std::string StreamForm::LeavingBytes(bool atLineStart) const {
  std::string bytes = text_.LeavingBytes();
  if (!atLineStart) bytes += kLineEnd;
  return bytes;
}

void LinesForm::Leave(std::string& out, WayOut way, bool drawing) {
  if (!drawing) {
    out.clear();  // another program has the terminal
    return;
  }
  transcript_.Render(model_, out);
  if (Finishes(way)) transcript_.Finish(model_, out);
  // The shell's prompt starts on a line of its own (a stop leaves the row
  // to be finished when the program goes on).
  if (!GoesOn(way) && transcript_.RowStarted()) out += kLineEnd;
}

std::string LinesForm::LeavingBytes(bool atLineStart) const {
  return atLineStart ? std::string() : std::string(kLineEnd);
}

ScreenForm::ScreenForm(ScreenModel& model, const TerminalDescription& description,
                       const std::string& cursorRestore, TerminalSize size,
                       CharacterSet characterSet)
    : model_(model), renderer_(characterSet), size_(size) {
  renderer_.SetCapabilities(description.capabilities);
  renderer_.SetCursorRestore(cursorRestore);
  renderer_.SetKeypadSequences(description.keypadTransmit, description.keypadLocal);
  renderer_.Invalidate();
}

void ScreenForm::Show(std::string& out) {
  out += renderer_.Render(model_, model_.TakeEvents(), size_);
  drawn_ = true;
}

void ScreenForm::Leave(std::string& out, WayOut way, bool drawing) {
  if (!drawing) {
    // Another program has the terminal: only the modes go back.
    out.clear();
    if (drawn_) out += renderer_.LeaveModes();
  } else if (drawn_ || Finishes(way)) {
    out += renderer_.Render(model_, model_.TakeEvents(), size_);
    out += renderer_.Leave(model_, size_);
  }
  drawn_ = false;
}

std::string ScreenForm::LeavingBytes(bool) const {
  return drawn_ ? renderer_.LeavingBytes(model_, size_) : std::string();
}

void ScreenForm::Resize(TerminalSize size) {
  size_ = size;
  renderer_.Invalidate();
}

}  // namespace console
