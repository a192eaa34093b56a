// The fake terminal of the unit tests.
#include "console/fake_terminal.h"

#include <algorithm>
#include <utility>

namespace console {

// Plays the terminal in memory: typed bytes pass through the key decoder to WaitKey, streamed
// codes gather in pieces, and screen output is rendered into strings that are divided at each key
// taken. Bells from both streamed codes and screen events add to one count.
FakeTerminal::FakeTerminal(std::vector<std::string> arguments)
    : console_(*this, std::move(arguments)) {
  InstallConsole(&console_);
}

FakeTerminal::~FakeTerminal() { InstallConsole(nullptr); }

void FakeTerminal::Type(std::string_view bytes) {
  const auto now = KeyDecoder::Clock::now();
  decoder_.Feed(bytes, now);
  // Moves the decoder's time on by a second, so that a lone ESC is settled without a real wait.
  decoder_.Expire(now + std::chrono::seconds(1));
}

std::string FakeTerminal::Row(int row) const { return Screen().TrimmedRowCodes(row); }

void FakeTerminal::Stream(std::string_view codes, const Attribute& attribute) {
  stream_ += codes;
  bells_ += static_cast<int>(std::count(codes.begin(), codes.end(), '\a'));
  // Only the last piece can grow: "ab" then "c" in one attribute give "abc".
  if (!pieces_.empty() && pieces_.back().attribute == attribute) {
    pieces_.back().codes += codes;
  } else {
    pieces_.push_back(Piece{std::string(codes), attribute});
  }
}

void FakeTerminal::SetTerminal(TerminalSize size, const TerminalCapabilities& capabilities) {
  size_ = size;
  renderer_.SetCapabilities(capabilities);
}

void FakeTerminal::StartScreen(ScreenModel& model) {
  model_ = &model;
  model.SetRecording(true);
  renderer_.Invalidate();
}

void FakeTerminal::Flush() {
  ++flushes_;
  if (model_ == nullptr) return;
  const std::vector<ScreenEvent> events = model_->TakeEvents();
  for (const ScreenEvent& event : events) {
    if (event.kind == ScreenEvent::Kind::kBell) ++bells_;
    if (event.kind == ScreenEvent::Kind::kScroll) ++scrolls_;
  }
  if (rendering_) rendered_.back() += renderer_.Render(*model_, events, size_);
}

bool FakeTerminal::KeyWaiting() { return decoder_.HasKey(); }

std::optional<Key> FakeTerminal::WaitKey() {
  Flush();
  if (!decoder_.HasKey()) return std::nullopt;
  // Opened after the flush, so that what the program draws in answer to this key stands apart.
  rendered_.emplace_back();
  return decoder_.PopKey();
}

void FakeTerminal::DiscardKeys() { decoder_.Clear(); }

void FakeTerminal::Exit(int code) {
  Flush();
  // Thrown so that the test process outlives the program's exit.
  throw ProgramEnded{code};
}

}  // namespace console
