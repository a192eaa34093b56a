// The end-to-end test harness: runs a program in a pseudo-terminal read
// through libvterm, so that tests see the screen, the colours, the cursor,
// the bells and the exact bytes the program sent; and runs a program with
// no controlling terminal at all, for the plain-text mode.
//
// Every wait has a deadline and polls the file descriptors with poll(2);
// nothing sleeps for a fixed time. A session kills its program when it is
// destroyed and never leaves a zombie or an open descriptor behind.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <array>
#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace e2e {

inline constexpr std::chrono::milliseconds kDefaultTimeout{5000};

// What the programs send last on every way out: colours reset, a visible
// cursor of the terminal's default shape.
inline constexpr std::string_view kExitSequence = "\x1b[0m\x1b[?25h\x1b[0 q";

// What screen mode sends last, after the colours are reset and the cursor
// is placed on the fresh row: that row and every row below it erased, a
// visible cursor, the terminal's default shape.
inline constexpr std::string_view kScreenExitSequence = "\x1b[J\x1b[?25h\x1b[0 q";

// Bytes with the control characters spelt out, for failure messages.
std::string Visible(std::string_view bytes);

// A rule of double horizontal lines (code page 437's 205), as UTF-8.
std::string DoubleRule(int length = 79);

// True when a row reads as KORMANTA's closing report: " DATE: ... ELAPSED: ...".
bool IsClosingRow(const std::string& row);

// Colour numbers are those of the PC palette (0 black ... 7 light grey ...
// 15 white), mapped back from the ANSI palette by swapping bits 0 and 2.
inline constexpr int kDefaultColour = -1;   // the terminal's own default
inline constexpr int kUnmappedColour = -2;  // RGB or an index above 15

// Cursor shapes as libvterm reports them.
inline constexpr int kCursorBlock = 1;
inline constexpr int kCursorUnderline = 2;
inline constexpr int kCursorBar = 3;

// How a program ended, or that it had not ended when the wait gave up.
struct ExitStatus {
  enum class Kind { kStillRunning, kExited, kSignalled };
  Kind kind = Kind::kStillRunning;
  int value = 0;  // the exit code, or the number of the signal

  static ExitStatus ExitedWith(int code) { return {Kind::kExited, code}; }
  static ExitStatus KilledBy(int signal) { return {Kind::kSignalled, signal}; }
  friend bool operator==(const ExitStatus&, const ExitStatus&) = default;
};
std::ostream& operator<<(std::ostream& out, const ExitStatus& status);

// One cell of the terminal's screen.
struct Cell {
  std::string text = " ";     // the character (and any combining ones) as UTF-8
  char32_t character = U' ';  // the first code point; a blank for an empty cell
  int foreground = kDefaultColour;
  int background = kDefaultColour;
  bool blink = false;
  bool bold = false;
  bool reverse = false;
};

// 1-based, like the PC console: column 1..columns, row 1..rows.
struct Position {
  int column = 0;
  int row = 0;
  friend bool operator==(const Position&, const Position&) = default;
};
std::ostream& operator<<(std::ostream& out, const Position& position);

// The termios fields a program changes when it takes the keyboard (raw mode,
// echo, output processing, the control characters) and must put back.
struct TerminalSettings {
  tcflag_t inputFlags = 0;
  tcflag_t outputFlags = 0;
  tcflag_t controlFlags = 0;
  tcflag_t localFlags = 0;
  std::array<cc_t, NCCS> controlCharacters{};
  speed_t inputSpeed = 0;
  speed_t outputSpeed = 0;

  static TerminalSettings From(const termios& settings);
  friend bool operator==(const TerminalSettings&, const TerminalSettings&) = default;
};
std::ostream& operator<<(std::ostream& out, const TerminalSettings& settings);

// How the terminal answers the questions a program asks it. libvterm
// answers the device attributes (ESC [ c) and DECRQSS for the cursor style
// (ESC P $ q SP q ESC \\) as xterm does; by default the harness holds the
// cursor style answer back, as a terminal that does not know the request.
enum class QueryAnswers {
  kWithoutCursorStyle,
  kAsXterm,
  kNone,  // a terminal that answers nothing
};
// A colour as the terminal paints it.
struct Rgb {
  int red = 0;
  int green = 0;
  int blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};
std::ostream& operator<<(std::ostream& out, const Rgb& colour);

// The own colours of a light theme, as themeColours sets them: unlike any
// colour of the palette, so that a cell in them is told from black by what
// it shows.
inline constexpr Rgb kThemeForeground{0x20, 0x30, 0x40};
inline constexpr Rgb kThemeBackground{0xf0, 0xe8, 0xd0};
inline constexpr Rgb kBlack{0, 0, 0};

struct PtyOptions {
  int columns = 80;
  int rows = 25;
  std::string terminalType = "xterm-256color";  // the child's TERM
  // Set in the child's environment on top of the test's own (name, value).
  // LC_ALL is C.UTF-8 and NO_COLOR empty unless set here.
  std::vector<std::pair<std::string, std::string>> environment;
  // The terminal shows the bytes 0xA0 to 0xFF as the Latin-1 characters, as
  // an 8-bit terminal in an ISO-8859-1 locale does (RawOutput keeps the
  // bytes).
  bool latin1 = false;
  QueryAnswers answers = QueryAnswers::kWithoutCursorStyle;
  // The terminal's default colours are kThemeForeground on kThemeBackground
  // instead of libvterm's light grey on black.
  bool themeColours = false;
  // Ctrl-S typed before the program starts, in the terminal's own flow
  // control (IXON): the program's first write waits until output goes on
  // (Ctrl-Q, or Ctrl-C, which starts it again too).
  bool outputStoppedAtStart = false;
  // Nobody reads the terminal, from before the program starts: as StallReader.
  bool readerStalledAtStart = false;
  // With outputStoppedAtStart: a second writer (see StartSecondWriter) is
  // blocked on the stopped terminal before the program starts.
  bool secondWriterAtStart = false;
  // The terminal's answers to queries go to the program only this long
  // after libvterm gave them, as over a slow link.
  std::chrono::milliseconds answerDelay{0};
  // The terminal fills the cells that ICH and DCH open in its default
  // colours, whatever the current ones, though it erases and scrolls with
  // the current background (qterminal). libvterm is fed each ICH and DCH
  // between a save cursor, SGR 0 and a restore cursor, so a program that
  // uses save cursor itself is not for this option.
  bool shiftsInDefaultColours = false;
};

enum class Trailing { kTrim, kKeep };

// A program running in a pseudo-terminal. The constructor starts it (program
// is a path, not looked up in PATH) and throws std::system_error when the
// terminal cannot be made or the program cannot be executed.
//
// The program is a session leader with the pseudo-terminal as its
// controlling terminal (so /dev/tty is that terminal) and stdin, stdout and
// stderr on it. The harness keeps the slave side open as well, so that it
// can read the terminal settings before the program starts and after it has
// ended; the end of the program is noticed by its process, not by the end of
// its output, and the output is then drained to the end.
// Signals that dump core dump none in this process and what it starts.
void NoCoreFiles();

class PtySession {
 public:
  PtySession(const std::string& program, const std::vector<std::string>& arguments,
             PtyOptions options = {});
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Sends bytes to the program as typed keys. Keeps reading the program's
  // output meanwhile, so that neither side can block the other. False when
  // the bytes could not all be written before the deadline or the program
  // has gone.
  bool SendKeys(std::string_view bytes, std::chrono::milliseconds timeout = kDefaultTimeout);

  // True as soon as text appears within one row of the screen; false at the
  // deadline, or once the program has ended and its output is drained
  // without the text.
  bool WaitForText(std::string_view text, std::chrono::milliseconds timeout = kDefaultTimeout);

  // True as soon as the condition holds; it is tested after every piece of
  // output that arrives. False as for WaitForText.
  bool WaitUntil(const std::function<bool()>& condition,
                 std::chrono::milliseconds timeout = kDefaultTimeout);

  // Waits for the program to end, then reads the rest of its output (until
  // the terminal reports the end). Kind::kStillRunning at the deadline; the
  // program is then left running (the destructor kills it).
  ExitStatus WaitForExit(std::chrono::milliseconds timeout = kDefaultTimeout);

  // Reads whatever output has arrived, without waiting.
  void Pump();

  void SendSignal(int signal);

  // Stops the terminal's output as tcflow(TCOOFF) does: the program's
  // writes block; unlike Ctrl-S, no key it is sent starts the output again.
  void StopOutput();

  // Reads no more of the program's output and fills the terminal's buffer,
  // as a hung ssh session does: the program's next write blocks. Reading
  // goes on once the program has ended (the filling then comes first).
  void StallReader();

  // Reads none of the program's output until ResumeReader, without filling
  // the terminal's buffers first: the program's writes block once its output
  // fills them, a large one part way through.
  void PauseReader() { readerStalled_ = true; }
  void ResumeReader() { readerStalled_ = false; }

  // True as soon as the program is blocked in a write(2); false at the
  // deadline or once it has ended.
  bool WaitUntilBlockedInWrite(std::chrono::milliseconds timeout = kDefaultTimeout);

  // The two ways a terminal stops taking a program's output.
  enum class Stall { kOutputStopped, kNobodyReads };
  // Stalls the terminal as StopOutput or StallReader does, then types a key
  // whose echo cannot go out: true once the program is blocked writing it.
  bool BlockInWrite(Stall stall, const std::string& key = "1");

  // True once KORMANTA's first question shows, with the cursor after it.
  bool WaitForFirstQuestion(std::chrono::milliseconds timeout = kDefaultTimeout);

  // Starts a second process that writes one NUL byte (which shows nothing)
  // to the terminal, as another program on it would: on a terminal whose
  // output is stopped it blocks in the write, holding the terminal's write
  // lock. True once it is blocked; it is killed with the session, or ends
  // when the output goes on.
  bool StartSecondWriter(std::chrono::milliseconds timeout = kDefaultTimeout);

  // Sets the terminal's settings back to those found at start, as a shell
  // does when a job it runs stops.
  void PutBackSettingsAtStart();

  // True while answers to queries are held back (PtyOptions::answerDelay).
  bool HoldsAnswers() const { return !heldAnswers_.empty(); }

  // Changes the terminal's size (the program gets SIGWINCH).
  void Resize(int columns, int rows);

  // Tells the program that the terminal has this size (it gets SIGWINCH)
  // while the screen read here keeps its own: a terminal that claims more
  // than it shows.
  void ClaimSize(int columns, int rows);

  // Closes the master side of the terminal, as closing a terminal window
  // does: the kernel hangs the terminal up (the program's session gets
  // SIGHUP, its reads and writes fail). Then waits for the end of the
  // program as WaitForExit does. Output not read before is lost, and a
  // hung-up terminal has no settings to read at the end.
  ExitStatus HangUp(std::chrono::milliseconds timeout = kDefaultTimeout);

  // Shows bytes on the screen as if the next program in the terminal wrote
  // them (a shell after this one has ended): they go to libvterm only, not
  // through the pseudo-terminal, and are not added to RawOutput.
  void ShowOnScreen(std::string_view bytes);

  // The processor time, user and system, that the program has used so far,
  // counted by the kernel in steps of ProcessorTimeStep(); empty once the
  // program has ended or when /proc cannot tell.
  std::optional<std::chrono::microseconds> ProcessorTime() const;

  // How often the program has given up the processor so far: each time it
  // blocked in the kernel, or was made to (the voluntary and involuntary
  // context switches of /proc). A program blocked with no timeout adds
  // none; a wait that a timeout ends adds one each time it wakes. Empty
  // once the program has ended or when /proc cannot tell.
  std::optional<long long> ContextSwitches() const;

  // True as soon as the program sleeps in the kernel, blocked in a wait,
  // with every key and answer sent to it read: what it does next is its
  // own. False at the deadline or once it has ended. A busy wait never
  // sleeps.
  bool WaitUntilAsleep(std::chrono::milliseconds timeout = kDefaultTimeout);

  pid_t Pid() const { return pid_; }
  bool Ended() const { return status_.kind != ExitStatus::Kind::kStillRunning; }
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }

  // The screen. Rows and columns are 1-based; a cell outside the screen reads
  // as an empty cell.
  std::string RowText(int row, Trailing trailing = Trailing::kTrim) const;
  Cell CellAt(int column, int row) const;
  // The colour that the cell's background is painted in (the default
  // background in the theme's colour, or libvterm's black).
  Rgb BackgroundShown(int column, int row) const;
  Position CursorPosition() const;
  // How much of RawOutput had arrived when the program's output last wrote
  // the cell: a character, an erasure or a scroll through it, as libvterm
  // reports them (0: never, or not since the last Resize; the harness's own
  // resizes and ShowOnScreen do not count). A cell written after RawOutput().size() was some offset
  // reads more than that offset, even where it shows what it showed before.
  std::size_t CellWrittenAt(int column, int row) const;
  // Every row, numbered, for failure messages.
  std::string ScreenDump() const;
  // The rows that scrolled off the top of the screen, oldest first, trimmed.
  const std::vector<std::string>& ScrolledOffRows() const { return scrolledOff_; }

  // The last cursor shape the program set (kCursorBlock, kCursorUnderline or
  // kCursorBar); empty when it never set one. libvterm reports
  // the default shape (ESC [ 0 SP q) as a block: look in RawOutput for it.
  std::optional<int> CursorShape() const { return cursorShape_; }
  bool CursorVisible() const { return cursorVisible_; }
  int BellCount() const { return bellCount_; }

  // Every byte the program wrote, unchanged (after the terminal's own output
  // processing: with the default settings LF reaches the terminal as CR LF).
  const std::string& RawOutput() const { return raw_; }

  // The settings of the terminal when the program started, when it ended
  // (empty until then), and now (empty once the program has ended).
  const TerminalSettings& SettingsAtStart() const { return settingsAtStart_; }
  const std::optional<TerminalSettings>& SettingsAtExit() const { return settingsAtExit_; }
  std::optional<TerminalSettings> CurrentSettings() const;

 private:
  using Clock = std::chrono::steady_clock;

  // One round of waiting: for output, for room to write pending input and
  // for the end of the program, until the deadline. False when nothing more
  // can happen (the program has ended and its output is drained).
  bool Service(Clock::time_point deadline);
  void ReadAvailable();
  // Feeds the program's output to libvterm, as the options make the
  // terminal take it; the end of the output feeds what was held back.
  void FeedTerminal(std::string_view bytes);
  void EndOfOutput();
  // Marks the cells of a rectangle (0-based, ends excluded) as written by
  // the program's output, when the output is being fed.
  void MarkWritten(int startRow, int endRow, int startColumn, int endColumn);
  void WriteAvailable();
  void CheckChild();
  void AfterChildEnded();
  void ReleaseAnswers();
  void FillOutputBuffer();
  bool Reading() const { return !readerStalled_ || Ended(); }
  void ReleaseResources();
  bool Finished() const { return Ended() && outputEnded_; }

  // The libvterm callbacks, defined beside the code that reads the screen.
  struct Callbacks;
  friend struct Callbacks;

  int columns_;
  int rows_;
  pid_t pid_ = -1;
  int master_ = -1;
  int slave_ = -1;
  int pidFd_ = -1;
  pid_t secondWriter_ = -1;
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  std::string raw_;
  std::string pendingInput_;  // keys and answers to queries, not yet written
  std::size_t inputWritten_ = 0;
  bool outputEnded_ = false;
  ExitStatus status_;
  TerminalSettings settingsAtStart_;
  std::optional<TerminalSettings> settingsAtExit_;
  std::optional<int> cursorShape_;
  QueryAnswers answers_ = QueryAnswers::kWithoutCursorStyle;
  bool latin1_ = false;
  bool cursorVisible_ = true;
  int bellCount_ = 0;
  std::vector<std::string> scrolledOff_;
  bool readerStalled_ = false;
  termios startSettings_{};
  std::chrono::milliseconds answerDelay_{0};
  struct HeldAnswer {
    Clock::time_point due;
    std::string bytes;
  };
  std::deque<HeldAnswer> heldAnswers_;
  bool shiftsInDefaultColours_ = false;
  std::string heldOutput_;  // an unfinished control sequence, fed once it ends
  bool feedingOutput_ = false;
  std::vector<std::size_t> cellWrittenAt_;  // row by row, as CellWrittenAt tells
};

// The kernel's unit of processor time in /proc (a clock tick, usually 10 ms).
std::chrono::microseconds ProcessorTimeStep();

// What a program run without a terminal wrote, and how it ended.
// How a test names a stall: "output stopped", "nobody reads".
void PrintTo(PtySession::Stall stall, std::ostream* out);

struct ProcessResult {
  std::string standardOutput;
  std::string standardError;
  ExitStatus status;  // Kind::kStillRunning: killed at the deadline
};

// Runs a program with no controlling terminal: in a new session, stdin from
// /dev/null (or a pipe carrying input, closed after it), stdout and stderr to
// pipes. Waits for the end of the program and of both streams; at the
// deadline the program is killed.
ProcessResult RunWithoutTerminal(const std::string& program,
                                 const std::vector<std::string>& arguments,
                                 const std::optional<std::string>& input = std::nullopt,
                                 std::chrono::milliseconds timeout = kDefaultTimeout);

// A program run with no controlling terminal as RunWithoutTerminal runs it,
// but driven step by step, as a script that waits for each question before
// it answers: standard input is a pipe that stays open until CloseInput (or
// the end of the session), standard output a pipe whose bytes can be waited
// for. Standard error is thrown away. The destructor kills the program.
class PlainSession {
 public:
  PlainSession(const std::string& program, const std::vector<std::string>& arguments);
  ~PlainSession();
  PlainSession(const PlainSession&) = delete;
  PlainSession& operator=(const PlainSession&) = delete;

  // Writes bytes to the program's standard input. False when they could not
  // all be written before the deadline.
  bool Send(std::string_view bytes, std::chrono::milliseconds timeout = kDefaultTimeout);

  // True as soon as the output, from the first byte not yet passed by an
  // earlier wait, holds text; the wait then passes the text. False at the
  // deadline or at the end of the output.
  bool WaitForOutput(std::string_view text, std::chrono::milliseconds timeout = kDefaultTimeout);

  // Ends the program's input: it reads the end of input.
  void CloseInput();

  // Waits for the end of the program and of its output; kStillRunning at
  // the deadline.
  ExitStatus WaitForExit(std::chrono::milliseconds timeout = kDefaultTimeout);

  // Every byte written to standard output so far.
  const std::string& Output() const { return output_; }

 private:
  // Reads what the program has written, waiting until the deadline for
  // something to arrive; false once the output has ended.
  bool ReadOutput(std::chrono::steady_clock::time_point deadline);

  pid_t pid_ = -1;
  int inputFd_ = -1;
  int outputFd_ = -1;
  std::string output_;
  std::size_t passed_ = 0;
  ExitStatus status_;
};

// The escape sequences in a byte stream, each whole from its ESC, in order:
// CSI (ESC [ parameters intermediates final), strings (ESC ] ... BEL or
// ESC \, and DCS, SOS, PM, APC) and the short ESC forms. A sequence cut off
// by the end of the stream is returned as far as it goes.
std::vector<std::string> EscapeSequences(std::string_view bytes);

// The stream with every escape sequence taken out.
std::string WithoutEscapeSequences(std::string_view bytes);

}  // namespace e2e

namespace e2e {

// An interactive shell with job control, as a user has one: bash without
// its start-up files, history or line editing (so that it sends no escape
// sequence of its own), prompting "$ ".
inline constexpr const char* kInteractiveShell = "/bin/bash";
inline const std::vector<std::string> kInteractiveShellArguments = {"--norc", "--noprofile",
                                                                    "--noediting", "-i"};
PtyOptions InteractiveShellOptions(PtyOptions options = {});

// Where in a byte stream a line feed goes out while SGR has a colour or
// blink in force (any SGR but 0, 39 and 49 since the last reset): a scroll
// there brings in a coloured row on a terminal that erases with the current
// background. Offsets of the line feeds, in order.
std::vector<std::size_t> ColouredLineEnds(std::string_view bytes);

}  // namespace e2e
