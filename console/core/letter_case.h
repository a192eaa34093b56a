// The upper case of the programs' texts: only the letters a to z change;
// accented letters and every code from 128 up stay as they are.
#pragma once

namespace console {

constexpr char UpperCase(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace console
