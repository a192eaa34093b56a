// The control bytes, the PC's key codes and its scan codes, each named once:
// the bytes a terminal sends for keys and the ones the suite sends to it
// (control::), the codes NextKey gives the programs (keycode::), and the
// scan codes of the extended keys (scan::). The key decoder, the console,
// the escape sequences and the programs refer to these names.
#pragma once

#include <cstdint>
#include <string_view>

namespace console {

// Control bytes, as they travel to or from a terminal.
namespace control {
inline constexpr char kNul = '\0';      // Ctrl-Space, Ctrl-@
inline constexpr char kCtrlC = '\x03';  // the break request in raw mode
inline constexpr char kBell = '\a';
inline constexpr char kBackSpace = '\b';
inline constexpr char kLineFeed = '\n';
inline constexpr char kCarriageReturn = '\r';
inline constexpr char kEscape = '\x1b';
inline constexpr char kDelete = '\x7f';  // the usual BackSpace key

// The line end that WriteLine writes, 13 and 10: back to the window's left
// edge, then one row down.
inline constexpr std::string_view kLineEnd = "\r\n";
// One character back, blanked, and back again: the echo of an erased one.
inline constexpr std::string_view kEraseBack = "\b \b";
// The bell, as a text to write.
inline constexpr std::string_view kBellText = "\a";
}  // namespace control

// The codes that NextKey gives for the keys the programs act on. An extended
// key gives kExtended and then its scan code (scan::kHome, ...); Ctrl-Space
// is one too, with scan::kCtrl2.
namespace keycode {
inline constexpr int kExtended = 0;
inline constexpr int kCtrlA = 1;
inline constexpr int kCtrlD = 4;
inline constexpr int kCtrlF = 6;
inline constexpr int kBackSpace = 8;
inline constexpr int kEnter = 13;
inline constexpr int kCtrlS = 19;
inline constexpr int kEsc = 27;
inline constexpr int kFirstPrintable = 32;  // the blank, the lowest code of a character
}  // namespace keycode

// Scan codes of the extended keys.
namespace scan {
inline constexpr std::uint8_t kCtrl2 = 3;  // Ctrl-Space (NUL): no program uses it
inline constexpr std::uint8_t kF1 = 59;    // F1 to F10 are 59 to 68
inline constexpr std::uint8_t kHome = 71;
inline constexpr std::uint8_t kUp = 72;
inline constexpr std::uint8_t kPageUp = 73;
inline constexpr std::uint8_t kLeft = 75;
inline constexpr std::uint8_t kRight = 77;
inline constexpr std::uint8_t kEnd = 79;
inline constexpr std::uint8_t kDown = 80;
inline constexpr std::uint8_t kPageDown = 81;
inline constexpr std::uint8_t kInsert = 82;
inline constexpr std::uint8_t kDelete = 83;
inline constexpr std::uint8_t kF11 = 133;
inline constexpr std::uint8_t kF12 = 134;
// Any other escape sequence (an X10 mouse report among them), a key with Alt,
// or a character without a code: a scan code that no program acts on, so
// that it is refused.
inline constexpr std::uint8_t kUnknown = 255;
}  // namespace scan

}  // namespace console
