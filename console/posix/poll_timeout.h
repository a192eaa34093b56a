// The timeout for poll(2) that ends at a key decoder's deadline.
#pragma once

#include <chrono>
#include <optional>

#include "console/core/key_decoder.h"

namespace console {

// Milliseconds until the deadline (never negative), or -1 (no limit) when
// there is none.
inline int MillisecondsUntil(std::optional<KeyDecoder::Clock::time_point> deadline) {
  if (!deadline) return -1;
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(*deadline - KeyDecoder::Clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

}  // namespace console
