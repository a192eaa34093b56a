// The fake terminal of the unit tests.
#include "tests/support/fake_terminal.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <utility>

namespace console {

FakeTerminal::FakeTerminal(std::vector<std::string> arguments)
    : console_(*this, std::move(arguments)) {
  renderer_.SetCapabilities({.backgroundColourErase = true, .cursorShapes = true});
  InstallConsole(&console_);
}

// Passes null whatever console is installed at that moment, so the lifetimes of two fakes should
// not overlap.
FakeTerminal::~FakeTerminal() { InstallConsole(nullptr); }

void FakeTerminal::Type(std::string_view bytes) {
  keys_.Feed(bytes, KeySource::Clock::now());
  keys_.EndOfBytes();
}

void FakeTerminal::TypeOneByOne(std::vector<std::string> keys) {
  typeLater_.insert(typeLater_.end(), std::make_move_iterator(keys.begin()),
                    std::make_move_iterator(keys.end()));
}

namespace {

// A reading of the clock as a time since the epoch of the calendar.
std::chrono::milliseconds SinceEpoch(const LocalTime& time) {
  using namespace std::chrono;
  // The local reading is counted as if it were UTC, so no daylight saving shift enters the
  // difference of two readings.
  const sys_days day =
      year_month_day{year{time.date.year}, month{static_cast<unsigned>(time.date.month)},
                     std::chrono::day{static_cast<unsigned>(time.date.day)}};
  return day.time_since_epoch() + hours{time.time.hour} + minutes{time.time.minute} +
         seconds{time.time.second} + milliseconds{time.time.hundredths * 10};
}

}  // namespace

void FakeTerminal::SetClock(const LocalTime& now) {
  constexpr std::chrono::milliseconds kDay = std::chrono::hours{24};
  auto step = SinceEpoch(now) - SinceEpoch(now_);
  // The remainder of a negative step is zero or negative, so adding a day gives more than 0 and at
  // most 24 hours: from 23:00 back to 01:00 on the same date is -22 h, which becomes 2 h.
  if (step < std::chrono::milliseconds::zero()) step = step % kDay + kDay;
  elapsed_ += step;
  now_ = now;
}

std::string FakeTerminal::Row(int row) const { return Screen().TrimmedRowCodes(row); }

void FakeTerminal::Stream(std::string_view codes, const Attribute& attribute) {
  stream_ += codes;
  bells_ += static_cast<int>(std::count(codes.begin(), codes.end(), '\a'));
  // Pieces are runs of one attribute, not calls: "ab" then "c" in the same attribute make the
  // single piece "abc".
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
  // Taken even when rendering is off, because the bells and scrolls of screen mode are counted
  // from these events.
  const std::vector<ScreenEvent> events = model_->TakeEvents();
  for (const ScreenEvent& event : events) {
    if (event.kind == ScreenEvent::Kind::kBell) ++bells_;
    if (event.kind == ScreenEvent::Kind::kScroll) {
      ++scrolls_;
      // There is an entry to count in before any key, since the vector starts with one and WaitKey
      // only appends.
      ++scrollsPerKey_.back();
    }
  }
  if (rendering_) rendered_.back() += renderer_.Render(*model_, events, size_);
}

bool FakeTerminal::KeyWaiting() {
  if (!keys_.HasKey()) Flush();
  return keys_.HasKey();
}

// As the real devices: a queued key comes back without a flush; only where
// a terminal would block (no key typed yet) does it flush first.
std::optional<Key> FakeTerminal::WaitKey() {
  if (!keys_.HasKey()) Flush();
  // Goes on to the next string when one yields no complete key.
  for (; !keys_.HasKey() && !typeLater_.empty(); typeLater_.pop_front()) Type(typeLater_.front());
  if (!keys_.HasKey()) return std::nullopt;
  // Opened only after the flush above, whose bytes belong to the previous key; when the keys run
  // out, no entry is added.
  rendered_.emplace_back();
  scrollsPerKey_.push_back(0);
  return keys_.Pop();
}

// Keys still held in typeLater_ stay, as they have not been typed yet.
void FakeTerminal::DiscardKeys() { keys_.Clear(); }

void FakeTerminal::Exit(int code) {
  // Puts the last output into the records before the exception unwinds the program.
  Flush();
  throw ProgramEnded{code};
}

}  // namespace console
