// What the fuzz targets share: a property that does not hold prints what was
// wrong and aborts, so that libFuzzer keeps the input as a crash artifact;
// and a printable form of bytes for those messages.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzz {

// Bytes with everything outside printable ASCII written as \xNN.
inline std::string Printable(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      shown += c;
    } else {
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 15];
    }
  }
  return shown;
}

[[noreturn]] inline void Fail(std::string_view what) {
  std::fprintf(stderr, "\n==== property failed: %.*s\n", static_cast<int>(what.size()),
               what.data());
  std::abort();
}

// Checks a property; the message is a plain literal so that a check that
// holds costs nothing. Use Fail directly for a message with details.
inline void Require(bool holds, const char* what) {
  if (!holds) Fail(what);
}

}  // namespace fuzz
