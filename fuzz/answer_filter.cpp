// Fuzz target for the filter that takes the terminal's answers out of its
// input (AnswerFilter): any bytes, in chunks at any times, with the
// questions asked at any point (or never), and Release called whenever the
// deadline it gives has come, as the console does.
//
// Checked for every input:
// - Nothing is made up or reordered: the bytes given on, from Feed and from
//   Release, are the bytes fed less some, in their order.
// - Before the questions are asked every byte passes at once, and nothing
//   waits for a time.
// - Input without ESC passes at once, whatever was asked.
// - Nothing is held for good: once every deadline given has passed and
//   Release has been called, a key typed passes at once.
// - What Release gives back arrived no later than the time it is called.
#include <fuzzer/FuzzedDataProvider.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/core/answer_filter.h"
#include "fuzz/fuzz_check.h"

namespace {

using console::AnswerFilter;
using fuzz::Fail;
using fuzz::Printable;
using fuzz::Require;

// True when part is what remains of whole with some bytes taken out.
[[clang::no_sanitize("coverage")]] bool IsSubsequence(std::string_view part,
                                                      std::string_view whole) {
  std::size_t at = 0;
  for (const char c : whole) {
    if (at < part.size() && part[at] == c) ++at;
  }
  return at == part.size();
}

class Session {
 public:
  explicit Session(bool noEscape) : noEscape_(noEscape) {}

  void Expect() {
    replies_.Expect(now_);
    asked_ = true;
  }

  void Feed(const std::string& bytes) {
    fed_ += bytes;
    const std::string keys = replies_.Feed(bytes, now_);
    if (!asked_ || noEscape_) {
      Require(keys == bytes, "bytes were held before any question, or without an ESC");
    }
    given_ += keys;
    Check();
  }

  // Time passes; Release is called at every deadline met on the way.
  void Pass(std::chrono::milliseconds time) {
    const AnswerFilter::Clock::time_point end = now_ + time;
    for (int calls = 0;; ++calls) {
      const auto deadline = replies_.Deadline();
      if (!asked_) Require(!deadline, "a deadline before any question");
      if (!deadline || *deadline > end) break;
      Require(calls < 100, "Release keeps giving deadlines that have passed");
      now_ = std::max(now_, *deadline);
      Release();
    }
    now_ = end;
    Release();
  }

  // Long after everything: nothing is held, and a key passes.
  void End() {
    Pass(std::chrono::seconds(30));
    const std::string keys = replies_.Feed("a", now_);
    if (keys != "a") {
      Fail("a key typed long after the last byte gave \"" + Printable(keys) +
           "\"; the bytes fed were \"" + Printable(fed_.substr(0, 200)) + "\"");
    }
  }

 private:
  void Release() {
    const auto released = replies_.Release(now_);
    if (!released) return;
    Require(!released->bytes.empty(), "Release gave back no bytes");
    Require(released->arrived <= now_, "Release gave back bytes that arrive later");
    given_ += released->bytes;
    Check();
  }

  void Check() const {
    if (!IsSubsequence(given_, fed_)) {
      Fail("the bytes given on, \"" + Printable(given_.substr(0, 200)) +
           "\", are not the bytes fed, \"" + Printable(fed_.substr(0, 200)) + "\", less some");
    }
  }

  bool noEscape_;
  AnswerFilter replies_;
  AnswerFilter::Clock::time_point now_{std::chrono::hours(1)};
  bool asked_ = false;
  std::string fed_;
  std::string given_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  const bool noEscape = provider.ConsumeBool();
  Session session(noEscape);
  for (int step = 0; step < 100 && provider.remaining_bytes() > 0; ++step) {
    switch (provider.ConsumeIntegralInRange(0, 5)) {
      case 0:
        session.Expect();
        break;
      case 1:
        session.Pass(std::chrono::milliseconds(provider.ConsumeIntegralInRange(0, 3000)));
        break;
      default: {
        std::string bytes =
            provider.ConsumeBytesAsString(provider.ConsumeIntegralInRange<std::size_t>(1, 80));
        if (noEscape) std::erase(bytes, '\x1b');
        session.Feed(bytes);
        session.Pass(std::chrono::milliseconds(provider.ConsumeIntegralInRange(0, 50)));
        break;
      }
    }
  }
  session.End();
  return 0;
}
