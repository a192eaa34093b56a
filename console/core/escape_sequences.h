// Every escape sequence that the suite sends to a terminal, and the answers
// it takes from one, named once, with the control characters that go out
// among them:
//
// Sent in screen mode (the renderer), stream mode (stream text) and on the
// way out:
//   ESC [ params m               SGR: colours (30-37, 90-97, 39, 40-47, 49),
//                                blink (5, 25), reset (0)
//   ESC [ row ; col H            CUP: cursor placement
//   ESC [ col G                  CHA: column within the row
//   ESC [ n C, ESC [ n D         CUF, CUB: cursor right, left
//   BS, CR, LF, BEL              one left, to column 1, down (scrolling at
//                                the bottom of the scroll region), bell
//   ESC [ n @, ESC [ n P         ICH, DCH: insert or delete characters
//   ESC [ K                      EL: erase to the end of the row
//   ESC [ J                      ED: erase below
//   ESC [ 2 J, ESC [ H           ED: erase the screen; CUP: home
//   ESC [ top ; bottom r         DECSTBM: scroll region (ESC [ r: whole screen)
//   ESC 7, ESC 8                 DECSC, DECRC: cursor saved and put back
//   ESC [ Ps SP q                DECSCUSR: 2 steady block, 4 steady underline,
//                                0 the terminal's own; or the user's Ps
//   ESC [ ? 25 h                 DECTCEM: visible cursor
// Asked when screen mode starts:
//   ESC P $ q SP q ESC \         DECRQSS: which cursor style (DECSCUSR) is set
//   ESC [ c                      DA: primary device attributes
// Answers taken from the terminal's input:
//   ESC P 1 $ r Ps SP q ESC \    DECRQSS: the cursor style is Ps
//   ESC P 0 $ r ESC \            DECRQSS: not a valid request here
//   ESC [ ? Ps ; ... c           primary device attributes
//
// A parameter of 1 is left out where it is the default (ESC [ C is
// ESC [ 1 C). The terminal's keypad transmit sequences (smkx, rmkx) come
// from its terminfo entry, not from here.
#pragma once

#include <string>
#include <string_view>

#include "console/core/control_codes.h"

namespace console::escape {

// Control characters.
using control::kBackSpace;
using control::kBell;
using control::kCarriageReturn;
using control::kEscape;
using control::kLineFeed;

// ESC [: the control sequence introducer, as seven-bit bytes.
inline constexpr std::string_view kCsi = "\x1b[";

// Final bytes of the control sequences sent with a count or a column.
inline constexpr char kCursorForward = 'C';           // CUF
inline constexpr char kCursorBackward = 'D';          // CUB
inline constexpr char kCursorColumn = 'G';            // CHA
inline constexpr char kInsertCharacters = '@';        // ICH
inline constexpr char kDeleteCharacters = 'P';        // DCH
inline constexpr char kSelectGraphicRendition = 'm';  // SGR

// ESC [ n final, with n left out where it is 1 (the default).
inline std::string ControlSequence(int count, char final) {
  std::string sequence(kCsi);
  if (count != 1) sequence += std::to_string(count);
  sequence += final;
  return sequence;
}

// CUP: the cursor to a row and column, from 1.
inline std::string CursorPosition(int row, int column) {
  return std::string(kCsi) + std::to_string(row) + ';' + std::to_string(column) + 'H';
}

// DECSTBM: rows top to bottom scroll; it homes the cursor.
inline std::string ScrollRegion(int top, int bottom) {
  return std::string(kCsi) + std::to_string(top) + ';' + std::to_string(bottom) + 'r';
}
inline constexpr std::string_view kWholeScreenRegion = "\x1b[r";
// DECSC, DECRC: the cursor saved and put back around the region's reset,
// which homes the cursor.
inline constexpr std::string_view kSaveCursor = "\x1b" "7";
inline constexpr std::string_view kRestoreCursor = "\x1b" "8";

// SGR with its parameters (numbers separated by ';').
inline std::string GraphicRendition(std::string_view parameters) {
  return std::string(kCsi) + std::string(parameters) + kSelectGraphicRendition;
}
inline constexpr std::string_view kDefaultRendition = "\x1b[0m";  // SGR 0

// SGR parameters.
inline constexpr int kSgrReset = 0;
inline constexpr int kSgrBlink = 5;
inline constexpr int kSgrBlinkOff = 25;
inline constexpr int kSgrForeground = 30;  // + ANSI colour 0-7
inline constexpr int kSgrDefaultForeground = 39;
inline constexpr int kSgrBackground = 40;  // + ANSI colour 0-7
inline constexpr int kSgrDefaultBackground = 49;
inline constexpr int kSgrBrightForeground = 90;  // + ANSI colour 0-7

// Erasing.
inline constexpr std::string_view kEraseRowEnd = "\x1b[K";          // EL
inline constexpr std::string_view kEraseBelow = "\x1b[J";           // ED
inline constexpr std::string_view kHomeAndClear = "\x1b[H\x1b[2J";  // CUP, ED 2

// DECTCEM: the cursor visible.
inline constexpr std::string_view kShowCursor = "\x1b[?25h";

// DECSCUSR: the cursor's style by its number Ps.
inline std::string CursorStyle(std::string_view style) {
  return std::string(kCsi) + std::string(style) + " q";
}
inline constexpr std::string_view kSteadyBlock = "\x1b[2 q";
inline constexpr std::string_view kSteadyUnderline = "\x1b[4 q";
inline constexpr std::string_view kDefaultCursorStyle = "\x1b[0 q";

// The questions asked when screen mode starts: DECRQSS for DECSCUSR, then
// DA, whose answer every terminal gives and so ends the exchange.
inline constexpr std::string_view kCursorStyleQuestions = "\x1bP$q q\x1b\\\x1b[c";

// The answers' parts. A DECRQSS answer for a valid request is
// kValidRequestAnswer Ps kCursorStyleEnd, one for a request the terminal
// does not know begins kInvalidRequestAnswer, and a string ends with ST.
inline constexpr std::string_view kValidRequestAnswer = "\x1bP1$r";
inline constexpr std::string_view kInvalidRequestAnswer = "\x1bP0$r";
inline constexpr std::string_view kCursorStyleEnd = " q";
inline constexpr char kStringTerminator = '\\';  // after ESC: ST
inline constexpr char kControlSequence = '[';    // after ESC: CSI
// The first bytes after ESC of the strings a terminal sends: DCS, OSC, APC,
// PM and SOS.
inline constexpr std::string_view kStringIntroducers = "P]_^X";
inline constexpr char kOperatingSystemCommand = ']';  // OSC: may end with BEL
// DA's answer: ESC [ ? then parameters, and this final byte.
inline constexpr char kPrivateParameters = '?';
inline constexpr char kDeviceAttributes = 'c';

}  // namespace console::escape
