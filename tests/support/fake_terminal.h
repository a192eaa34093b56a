// A fake terminal for unit tests: scripted keys, the same screen model as the
// real console, a fixed clock, and an end of the program that a test can
// catch. Making one installs a console on it for the free functions. In
// screen mode every flush goes through the real renderer, so that the bytes
// a terminal would be sent can be looked at too.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "console/core/capabilities.h"
#include "console/core/key_source.h"
#include "console/core/renderer.h"
#include "console/services/console.h"

namespace console {

// Thrown where a program would end: by EndProgram, a break or the end of the
// scripted keys.
struct ProgramEnded {
  int code;
};

class FakeTerminal final : public Device {
 public:
  // Arguments in code page 437, already split.
  explicit FakeTerminal(std::vector<std::string> arguments = {});
  ~FakeTerminal() override;
  FakeTerminal(const FakeTerminal&) = delete;
  FakeTerminal& operator=(const FakeTerminal&) = delete;

  // Bytes as a terminal sends them for key presses ("ff\r", "\x1b[A"). An Esc
  // at the end of the bytes counts as the Esc key alone.
  void Type(std::string_view bytes);
  // Keys typed one at a time, as a user types them: each goes in (as Type
  // does) when the program waits for a key and none is left, so that
  // KeyWaiting sees none in between.
  void TypeOneByOne(std::vector<std::string> keys);
  // A break request, as if Ctrl-C had been pressed during output.
  void RequestBreak() { breakRequested_ = true; }
  // Both clocks move on to now: the wall clock shows it, and the elapsed
  // clock advances by the time from the wall clock's old reading to now (to
  // the next time of day now shows, when now is earlier: a time of day alone
  // goes round at midnight).
  void SetClock(const LocalTime& now);
  // The wall clock alone shows now, as after a step of the system clock or a
  // change to or from daylight saving time; the elapsed clock stays.
  void SetWallClock(const LocalTime& now) { now_ = now; }

  // The console's model, in stream mode too (where the device is given
  // only the text).
  const ScreenModel& Screen() const { return console_.Screen(); }
  // True once the program set up the screen (InitScreen).
  bool InScreenMode() const { return model_ != nullptr; }
  // The codes of a screen row, trailing blanks cut.
  std::string Row(int row) const;
  // Everything written in stream mode, as codes, bells included.
  const std::string& StreamOutput() const { return stream_; }
  // The attribute of each piece written in stream mode, in order.
  struct Piece {
    std::string codes;
    Attribute attribute;
  };
  const std::vector<Piece>& StreamPieces() const { return pieces_; }
  int Bells() const { return bells_; }
  int Scrolls() const { return scrolls_; }
  int Flushes() const { return flushes_; }

  // The terminal that the renderer draws for: its size and what it can do
  // (by default 80x25, with background colour erase and cursor shapes). Set
  // before the screen is set up.
  void SetTerminal(TerminalSize size, const TerminalCapabilities& capabilities);
  // The bytes rendered in screen mode, split where the program took a key:
  // entry 0 is what was sent before the first key was taken, entry n what
  // was sent after the n-th key until the program waited for the next one.
  const std::vector<std::string>& RenderedPerKey() const { return rendered_; }
  // The window's scrolls, split likewise.
  const std::vector<int>& ScrollsPerKey() const { return scrollsPerKey_; }
  // Flushes without the renderer from now on: bells and scrolls are still
  // counted. For fuzzers that look at the screen model alone and run many
  // times faster so.
  void SkipRendering() { rendering_ = false; }

  // Device
  void Stream(std::string_view codes, const Attribute& attribute) override;
  void StartScreen(ScreenModel& model) override;
  void Flush() override;
  bool KeyWaiting() override;
  std::optional<Key> WaitKey() override;
  bool BreakRequested() override { return breakRequested_; }
  void DiscardKeys() override;
  LocalTime Now() override { return now_; }
  std::chrono::nanoseconds Elapsed() override { return elapsed_; }
  [[noreturn]] void Exit(int code) override;

 private:
  Console console_;
  KeySource keys_;
  ScreenModel* model_ = nullptr;
  ScreenRenderer renderer_;
  TerminalSize size_;
  std::deque<std::string> typeLater_;
  std::vector<std::string> rendered_{1};
  std::vector<int> scrollsPerKey_{0};
  bool rendering_ = true;
  LocalTime now_{Date{2003, 1, 5, 0}, TimeOfDayValue{9, 5, 3, 0}};
  std::chrono::nanoseconds elapsed_{};
  std::string stream_;
  std::vector<Piece> pieces_;
  int bells_ = 0;
  int scrolls_ = 0;
  int flushes_ = 0;
  bool breakRequested_ = false;
};

}  // namespace console
