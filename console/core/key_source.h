// The keys decoded from the bytes a device receives, for every device
// alike: the bytes go to the key decoder as they arrive, and a sequence
// left unfinished is resolved when its time is up or when no more bytes can
// follow.
#pragma once

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "console/core/key_decoder.h"

namespace console {

class KeySource {
 public:
  using Clock = KeyDecoder::Clock;

  KeySource() = default;
  explicit KeySource(KeyDecoder::Options options) : decoder_(options) {}

  void SetTerminalKeys(std::vector<TerminalKey> keys) { decoder_.SetTerminalKeys(std::move(keys)); }

  // Bytes as they arrived, at the time given.
  void Feed(std::string_view bytes, Clock::time_point now) { decoder_.Feed(bytes, now); }

  // The time is now: a sequence whose time is up is resolved (a lone Esc
  // becomes the Esc key).
  void Resolve(Clock::time_point now) { decoder_.Resolve(now); }

  // No more bytes follow (the end of the input, or the last of a script of
  // keys): a sequence left unfinished is resolved at once.
  void EndOfBytes() { decoder_.Resolve(Clock::time_point::max()); }

  // When Resolve must be called; empty when nothing waits for its time.
  std::optional<Clock::time_point> Deadline() const { return decoder_.Deadline(); }

  bool HasKey() const { return decoder_.HasKey(); }
  Key Pop() { return decoder_.Pop(); }
  void Clear() { decoder_.Clear(); }

 private:
  KeyDecoder decoder_;
};

}  // namespace console
