// The bytes that a terminal sends for the keys the tests press, by name:
// what the fake terminal's Type and the pty harness's SendKeys take. The
// plain names are xterm's forms in normal cursor mode; the others name
// their form (SS3: ESC O, as in application cursor mode or keypad transmit
// mode; Vt: the vt220 "~" forms). Typed text stays text ("ff\r"), and the
// key decoder's own tests spell their sequences out, since the bytes are
// what they test. The bytes are spelled out here rather than taken from
// console/core/control_codes.h: the tests say what a terminal sends on
// their own, not what the programs expect it to send.
#pragma once

#include <string>

namespace keys {

inline const std::string kEnter = "\r";
inline const std::string kEsc = "\x1b";
inline const std::string kBackSpace = "\x7f";  // what terminals send; ^H is the other
inline const std::string kCtrlC = "\x03";      // a break request
inline const std::string kCtrlZ = "\x1a";      // a stop, where the terminal takes it as one

// The control character of Ctrl and a letter: Ctrl('D') is 4.
inline std::string Ctrl(char letter) { return std::string(1, static_cast<char>(letter & 0x1f)); }

inline const std::string kUp = "\x1b[A";
inline const std::string kDown = "\x1b[B";
inline const std::string kRight = "\x1b[C";
inline const std::string kLeft = "\x1b[D";
inline const std::string kHome = "\x1b[H";
inline const std::string kEnd = "\x1b[F";
inline const std::string kIns = "\x1b[2~";
inline const std::string kDel = "\x1b[3~";
inline const std::string kPgUp = "\x1b[5~";
inline const std::string kPgDn = "\x1b[6~";

inline const std::string kUpSs3 = "\x1bOA";
inline const std::string kDownSs3 = "\x1bOB";
inline const std::string kRightSs3 = "\x1bOC";
inline const std::string kLeftSs3 = "\x1bOD";
inline const std::string kHomeSs3 = "\x1bOH";
inline const std::string kEndSs3 = "\x1bOF";
inline const std::string kHomeVt = "\x1b[1~";
inline const std::string kEndVt = "\x1b[4~";

inline const std::string kF1 = "\x1bOP";
inline const std::string kF2 = "\x1bOQ";
inline const std::string kF3 = "\x1bOR";
inline const std::string kF4 = "\x1bOS";
inline const std::string kF5 = "\x1b[15~";
inline const std::string kF6 = "\x1b[17~";
inline const std::string kF7 = "\x1b[18~";
inline const std::string kF8 = "\x1b[19~";
inline const std::string kF9 = "\x1b[20~";
inline const std::string kF10 = "\x1b[21~";
inline const std::string kF11 = "\x1b[23~";
inline const std::string kF12 = "\x1b[24~";

// A modified key that the programs do not know: Ctrl-Right.
inline const std::string kCtrlRight = "\x1b[1;5C";

}  // namespace keys
