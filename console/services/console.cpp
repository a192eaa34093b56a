// The console: the screen model, line input and key codes over a Device.
#include "console/services/console.h"

#include <cstdlib>
#include <utility>

namespace console {

namespace {

// Keeps the screen model in step with what the program writes and turns the device's keys into key
// codes and edited lines. Text goes into the model, and until InitScreen it is streamed to the
// device as well; from then on the device works from the model it was handed. Keys pass through
// pendingKey_ and pendingScan_ to NextKey, on which ReadLine is built. A break noticed while
// writing or reading ends in Break. The free functions at the end forward to the installed
// console, so InstallConsole must come before them.
Console* installed = nullptr;

// ReadLine holds at most this many characters.
constexpr std::size_t kLineCapacity = 126;

}  // namespace

Console::Console(Device& device, std::vector<std::string> arguments)
    : device_(device), arguments_(std::move(arguments)) {}

// As setting the PC's text mode does: the screen light grey on black,
// whatever the terminal's own colours, and the current attribute the
// start-up one.
void Console::InitScreen() {
  // Cleared before StartScreen, so that the device is handed a model already in the text mode's
  // colours.
  screen_.Clear(kTextModeAttribute);
  screenMode_ = true;
  device_.StartScreen(screen_);
}

void Console::SetWindow(int left, int top, int right, int bottom) {
  screen_.SetWindow(left, top, right, bottom);
}

void Console::MoveCursor(int column, int row) { screen_.MoveCursor(column, row); }

void Console::SetCursorShape(int start, int end) {
  screen_.SetCursorShape(static_cast<std::uint8_t>(start), static_cast<std::uint8_t>(end));
}

void Console::WriteText(std::string_view codes) {
  // Break writes its own "^C" and line end through here; without the breaking_ test that nested
  // call would go straight to Exit and neither would be written.
  if (!breaking_ && device_.BreakRequested()) Break();
  screen_.Write(codes);
  if (!screenMode_) device_.Stream(codes, screen_.CurrentAttribute());
}

// The device's time of day is read at the first call only; later calls add the elapsed time to it,
// so that a clock set meanwhile does not show.
std::int32_t Console::SteadyTimeOfDay() {
  const auto elapsed = device_.Elapsed();
  if (!clockStart_) {
    const TimeOfDayValue now = device_.Now().time;
    clockStart_ = ClockStart{
        ((now.hour * 60 + now.minute) * 60 + now.second) * 100 + now.hundredths, elapsed};
  }
  const auto passed = std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::centi>>(
                          elapsed - clockStart_->elapsed)
                          .count();
  // The first remainder keeps the sum below two days, the second wraps at midnight: a start at
  // 23:59:59.50 (8639950) plus 100 hundredths gives 50.
  return static_cast<std::int32_t>((clockStart_->timeOfDay + passed % kHundredthsPerDay) %
                                   kHundredthsPerDay);
}

bool Console::KeyWaiting() {
  if (pendingScan_ || pendingKey_) return true;
  // Asked before BreakRequested, so that a break found by this very look ends the program now.
  const bool waiting = device_.KeyWaiting();
  if (device_.BreakRequested()) Break();
  return waiting;
}

void Console::WaitForKey() {
  if (pendingScan_ || pendingKey_) return;
  // The key stays here until NextKey takes it, so waiting twice consumes nothing.
  pendingKey_ = device_.WaitKey();
  if (!pendingKey_) EndProgram(255);  // the end of input ends the program like a break
  if (pendingKey_->kind == Key::Kind::kBreak) Break();
}

int Console::NextKey() {
  if (pendingScan_) {
    const int scan = *pendingScan_;
    pendingScan_.reset();
    return scan;
  }
  WaitForKey();  // a break or the end of input ends the program there
  const Key key = *pendingKey_;
  pendingKey_.reset();
  switch (key.kind) {
    case Key::Kind::kChar:
      return key.code;
    case Key::Kind::kExtended:
      // An extended key takes two calls: with code 72 this one returns 0 and the next returns 72.
      pendingScan_ = key.code;
      return 0;
    case Key::Kind::kBreak:
      break;
  }
  Break();
}

std::string Console::ReadLine() {
  std::string line;
  const auto echo = [this, &line](char c) {
    line += c;
    WriteText(std::string_view(&c, 1));
  };
  const auto eraseLast = [this, &line] {
    line.pop_back();
    WriteText(control::kEraseBack);
  };
  // One character of the previous entry beyond the current length, if any.
  const auto bringBack = [this, &line, &echo] {
    // The line's length is the index into the previous entry: after "HELLO", with "JA" typed, the
    // next character brought back is the "L" at index 2.
    if (line.size() >= previousEntry_.size() || line.size() >= kLineCapacity) return false;
    const char c = previousEntry_[line.size()];
    if (static_cast<std::uint8_t>(c) < keycode::kFirstPrintable) return false;
    echo(c);
    return true;
  };

  for (;;) {
    const int key = NextKey();
    if (key == keycode::kExtended) {
      // Left in place, the scan code would come back from the next NextKey as an ordinary
      // character.
      pendingScan_.reset();  // an extended key is ignored as a whole
    } else if (key == keycode::kEnter) {
      WriteText(kLineEnd);
      // An empty entry replaces the previous one too, leaving nothing to bring back.
      previousEntry_ = line;
      return line;
    } else if (key >= keycode::kFirstPrintable) {
      // A full line drops further characters, while Enter and the erasing keys still work.
      if (line.size() < kLineCapacity) echo(static_cast<char>(key));
    } else if (key == keycode::kBackSpace || key == keycode::kCtrlS) {
      if (!line.empty()) eraseLast();
    } else if (key == keycode::kEsc || key == keycode::kCtrlA) {
      while (!line.empty()) eraseLast();
    } else if (key == keycode::kCtrlD) {
      bringBack();
    } else if (key == keycode::kCtrlF) {
      while (bringBack()) {
      }
    }
  }
}

std::string Console::Argument(int index) const {
  if (index < 1 || index > ArgumentCount()) return {};
  return arguments_[static_cast<std::size_t>(index - 1)];
}

void Console::EndProgram(int code) {
  device_.Exit(code);
  std::abort();  // a device's Exit never returns
}

void Console::Break() {
  if (!breaking_) {
    breaking_ = true;
    pendingKey_.reset();
    pendingScan_.reset();
    device_.DiscardKeys();
    if (!device_.EchoedBreak()) WriteText("^C");
    WriteText(kLineEnd);
  }
  // Outside the test, so that a second break during the first one's output ends the program at
  // once.
  device_.Exit(255);
  std::abort();
}

// Only the pointer is kept: the console must outlive every call made through it.
void InstallConsole(Console* console) { installed = console; }
Console& CurrentConsole() { return *installed; }

void InitScreen() { CurrentConsole().InitScreen(); }
void SetWindow(int left, int top, int right, int bottom) {
  CurrentConsole().SetWindow(left, top, right, bottom);
}
void MoveCursor(int column, int row) { CurrentConsole().MoveCursor(column, row); }
int CursorColumn() { return CurrentConsole().CursorColumn(); }
int CursorRow() { return CurrentConsole().CursorRow(); }
void SetForeground(int colour) { CurrentConsole().SetForeground(colour); }
void SetBackground(int colour) { CurrentConsole().SetBackground(colour); }
void WriteText(std::string_view text) { CurrentConsole().WriteText(text); }
void WriteText(std::int32_t number) { CurrentConsole().WriteText(std::to_string(number)); }
void WriteLine(std::string_view text) {
  WriteText(text);
  WriteText(kLineEnd);
}
void WriteLine(std::int32_t number) {
  WriteText(number);
  WriteText(kLineEnd);
}
std::string ReadLine() { return CurrentConsole().ReadLine(); }
bool KeyWaiting() { return CurrentConsole().KeyWaiting(); }
void WaitForKey() { CurrentConsole().WaitForKey(); }
int NextKey() { return CurrentConsole().NextKey(); }
CursorShape GetCursorShape() { return CurrentConsole().GetCursorShape(); }
void SetCursorShape(int start, int end) { CurrentConsole().SetCursorShape(start, end); }
Date TodayDate() { return CurrentConsole().TodayDate(); }
TimeOfDayValue TimeOfDay() { return CurrentConsole().TimeOfDay(); }
std::int32_t SteadyTimeOfDay() { return CurrentConsole().SteadyTimeOfDay(); }
int ArgumentCount() { return CurrentConsole().ArgumentCount(); }
std::string Argument(int index) { return CurrentConsole().Argument(index); }
void EndProgram(int code) { CurrentConsole().EndProgram(code); }

}  // namespace console
