// The terminal's output: stream mode, then the screen in its form.
#include "console/posix/terminal_output.h"

namespace console {

void TerminalOutput::StartScreen(ScreenModel& model, const TerminalDescription& description,
                                 const std::string& cursorRestore) {
  const bool lines = !description.screenMode;
  model.SetRecording(true, lines);
  if (lines) {
    screen_ = std::make_unique<LinesForm>(model, characterSet_);
    // With no drawn screen, SetCursorRestore does nothing in the plain lines form.
    drawnScreen_ = nullptr;
    return;
  }
  auto screen = std::make_unique<ScreenForm>(model, description, cursorRestore, size_, characterSet_);
  // Taken before the move empties screen; screen_ owns the object, and this pointer only reaches
  // what OutputForm does not offer.
  drawnScreen_ = screen.get();
  screen_ = std::move(screen);
}

void TerminalOutput::SetSize(TerminalSize size) {
  // Kept for StartScreen, which hands it to a ScreenForm created later.
  size_ = size;
  stream_.Resize(size);
  if (screen_) screen_->Resize(size);
}

void TerminalOutput::Resume() {
  stream_.Resume();
  if (screen_) screen_->Resume();
}

}  // namespace console
