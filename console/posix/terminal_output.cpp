// The three forms of the terminal's output and their way out.
#include "console/posix/terminal_output.h"

#include "console/services/console.h"

namespace console {

void TerminalOutput::StartScreen(ScreenModel& model, const TerminalDescription& description,
                                 const std::string& cursorRestore) {
  model_ = &model;
  plain_ = !description.screenMode;
  model.SetRecording(true, plain_);
  if (plain_) return;
  renderer_.SetCapabilities(description.capabilities);
  renderer_.SetCursorRestore(cursorRestore);
  renderer_.SetKeypadSequences(description.keypadTransmit, description.keypadLocal);
  renderer_.Invalidate();
}

void TerminalOutput::Draw(std::string& out) {
  if (model_ == nullptr) return;
  if (plain_) {
    transcript_.Take(*model_, out);
  } else {
    out += renderer_.Render(*model_, model_->TakeEvents(), size_);
    drawn_ = true;
  }
}

void TerminalOutput::SetSize(TerminalSize size) {
  size_ = size;
  stream_.SetWidth(size.columns);
  if (model_ != nullptr && !plain_) renderer_.Invalidate();
}

void TerminalOutput::Resume() {
  stream_.Forget();
  if (model_ != nullptr && !plain_) renderer_.Invalidate();
  if (model_ != nullptr && plain_) transcript_.WriteRowAgain();
}

void TerminalOutput::Leave(std::string& out, WayOut way, bool drawing) {
  if (model_ == nullptr) {
    stream_.Finish(out);
  } else if (!drawing) {
    // Another program has the terminal: only the modes go back.
    out.clear();
    if (!plain_ && drawn_) out += renderer_.LeaveModes();
  } else if (plain_) {
    transcript_.Take(*model_, out);
    if (way == WayOut::kProgramEnd) transcript_.Finish(*model_, out);
    // The shell's prompt starts on a line of its own (a stop leaves the
    // row to be finished when the program goes on).
    if (way != WayOut::kSuspend && transcript_.RowStarted()) out += kLineEnd;
  } else if (drawn_ || way == WayOut::kProgramEnd) {
    out += renderer_.Render(*model_, model_->TakeEvents(), size_);
    out += renderer_.Finish(*model_, size_);
  }
  drawn_ = false;
}

std::string TerminalOutput::LeavingBytes(bool atLineStart) const {
  if (model_ != nullptr && !plain_) {
    return drawn_ ? renderer_.FinishSequence(*model_, size_) : std::string();
  }
  std::string bytes = model_ == nullptr ? stream_.FinishSequence() : std::string();
  if (!atLineStart) bytes += kLineEnd;
  return bytes;
}

}  // namespace console
