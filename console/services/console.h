// The console services that the programs use: screen, keyboard, clock,
// command line and process. The programs call the free functions; behind
// them stands one Console, which keeps the screen model and talks to a
// Device: the real terminal, plain text without a terminal, or the fake
// terminal of the unit tests. The code that uses the console cannot tell
// which one it has.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/core/control_codes.h"
#include "console/core/key_decoder.h"
#include "console/core/local_time.h"
#include "console/core/screen_model.h"
#include "console/services/device.h"

namespace console {

class Console {
 public:
  // Arguments as the programs see them: already split and in code page 437.
  Console(Device& device, std::vector<std::string> arguments);

  void InitScreen();
  void SetWindow(int left, int top, int right, int bottom);
  void MoveCursor(int column, int row);
  int CursorColumn() const { return screen_.CursorColumn(); }
  int CursorRow() const { return screen_.CursorRow(); }
  void SetForeground(int colour) { screen_.SetForeground(colour); }
  void SetBackground(int colour) { screen_.SetBackground(colour); }
  void WriteText(std::string_view codes);
  std::string ReadLine();
  bool KeyWaiting();
  void WaitForKey();
  int NextKey();
  CursorShape GetCursorShape() const { return screen_.GetCursorShape(); }
  void SetCursorShape(int start, int end);
  Date TodayDate() { return device_.Now().date; }
  TimeOfDayValue TimeOfDay() { return device_.Now().time; }
  std::int32_t SteadyTimeOfDay();
  int ArgumentCount() const { return static_cast<int>(arguments_.size()); }
  std::string Argument(int index) const;
  [[noreturn]] void EndProgram(int code);

  // What the program drew, in either mode: for a device that owns its
  // console (the fake terminal of the tests) and must look at the model in
  // stream mode too, where no device is given it.
  const ScreenModel& Screen() const { return screen_; }

 private:
  [[noreturn]] void Break();

  Device& device_;
  ScreenModel screen_;
  bool screenMode_ = false;
  bool breaking_ = false;
  std::vector<std::string> arguments_;
  std::string previousEntry_;                // the line ReadLine returned last
  std::optional<std::uint8_t> pendingScan_;  // second half of an extended key
  std::optional<Key> pendingKey_;            // read by WaitForKey, not yet taken
  // The wall clock's time of day and the elapsed clock at the first call of
  // SteadyTimeOfDay.
  struct ClockStart {
    std::int32_t timeOfDay;  // hundredths of a second since midnight
    std::chrono::nanoseconds elapsed;
  };
  std::optional<ClockStart> clockStart_;
};

// The console that the free functions below use.
void InstallConsole(Console* console);
Console& CurrentConsole();

// The operations of the console, as the programs call them. Texts are code
// page 437 codes.
void InitScreen();
void SetWindow(int left, int top, int right, int bottom);
void MoveCursor(int column, int row);
int CursorColumn();
int CursorRow();
void SetForeground(int colour);
void SetBackground(int colour);
void WriteText(std::string_view text);
void WriteText(std::int32_t number);  // decimal, '-' when negative
void WriteText(char) = delete;        // a character is a text of one: WriteText({&c, 1})
void WriteLine(std::string_view text = {});
void WriteLine(std::int32_t number);
void WriteLine(char) = delete;
std::string ReadLine();
bool KeyWaiting();
// Blocks, using no processor time, until KeyWaiting would report a key;
// the key is not consumed.
void WaitForKey();
int NextKey();
CursorShape GetCursorShape();
void SetCursorShape(int start, int end);
Date TodayDate();
TimeOfDayValue TimeOfDay();
// The local time of day in hundredths of a second since midnight, read from
// the wall clock at the first call and advanced from then on by the elapsed
// clock: the time that really passed, whatever the wall clock does. It goes
// round at midnight: 0 <= value < kHundredthsPerDay.
std::int32_t SteadyTimeOfDay();
inline constexpr std::int32_t kHundredthsPerDay = 8'640'000;
int ArgumentCount();
std::string Argument(int index);
[[noreturn]] void EndProgram(int code);

}  // namespace console
