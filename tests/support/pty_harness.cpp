// The end-to-end test harness: a program in a pseudo-terminal whose output
// libvterm turns into a screen, and a program run with no terminal at all.
#include "tests/support/pty_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <system_error>

// ExecImage copies the inherited entries from here.
extern char** environ;

namespace e2e {

// SetTermProp stores libvterm's number in cursorShape_ unconverted, so the header's constants have
// to keep the same values.
static_assert(kCursorBlock == VTERM_PROP_CURSORSHAPE_BLOCK);
static_assert(kCursorUnderline == VTERM_PROP_CURSORSHAPE_UNDERLINE);
static_assert(kCursorBar == VTERM_PROP_CURSORSHAPE_BAR_LEFT);

namespace {

using Clock = std::chrono::steady_clock;

// How long one poll waits when the end of the program cannot be polled for
// (a kernel without pidfd_open): the program is then checked this often.
constexpr std::chrono::milliseconds kReapInterval{10};

// How many reads one round takes at most, so that a program that writes
// without pause cannot keep a wait from seeing its deadline.
constexpr int kReadsPerRound = 16;

// How long a terminal's buffer gets no room before it counts as full.
constexpr std::chrono::milliseconds kFullAfter{50};

// Call it straight after the failed call: it reads errno, which another library call in between
// could change.
[[noreturn]] void ThrowErrno(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// Takes the descriptor by reference and leaves -1 behind, so that closing twice does nothing and
// cannot hit a descriptor that has since been given the same number.
void CloseFd(int& fd) {
  if (fd >= 0) {
    close(fd);
    fd = -1;
  }
}

// Owns one file descriptor.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { CloseFd(fd_); }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  int Get() const { return fd_; }
  // Closes what it holds before taking the new descriptor; without an argument it only closes,
  // which is how the ends of pipes are given up early.
  void Reset(int fd = -1) {
    CloseFd(fd_);
    fd_ = fd;
  }
  // Hands the descriptor to the caller, who must now close it; the destructor then finds -1.
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_ = -1;
};

// Keeps a descriptor clear of 0, 1 and 2 and closed on exec, so that the
// child's dup2 onto its standard streams can never overwrite another of
// them, even when the test process runs with a standard stream closed.
// Takes the descriptor over: on failure it is closed.
int Prepare(int fd, const std::string& what) {
  if (fd < 0) ThrowErrno(what);
  UniqueFd original(fd);
  if (fd <= STDERR_FILENO) {
    // Picks the lowest free number from 3 up, already closed on exec. The guard closes the low
    // original on return, and on a throw as well.
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (moved < 0) ThrowErrno(what);
    return moved;
  }
  if (fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) ThrowErrno(what);
  return original.Release();
}

void SetNonBlocking(int fd) {
  // The old flags are read first so that only O_NONBLOCK is added. The flag belongs to the open
  // file description, so every duplicate of the descriptor, also one in a child, sees it.
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) ThrowErrno("fcntl O_NONBLOCK");
}

void MakePipe(UniqueFd& readEnd, UniqueFd& writeEnd) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) ThrowErrno("pipe2");
  // Guards the write end while the read end is prepared, since that step can throw; Prepare looks
  // after the read end itself.
  UniqueFd writeGuard(ends[1]);
  readEnd.Reset(Prepare(ends[0], "pipe2"));
  writeEnd.Reset(Prepare(writeGuard.Release(), "pipe2"));
}

int PollTimeout(Clock::time_point deadline) {
  // Rounded up, so that 0.3 ms left become a wait of 1 ms; rounded down they would be 0 and the
  // caller would spin until the deadline. A deadline already past gives 0, a poll that does not
  // wait.
  auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
}

// The descriptor becomes readable when the process ends, so one poll can wait for the output and
// for the end of the program together.
int OpenPidFd(pid_t pid) {
  // Always close-on-exec; -1 on kernels before 5.3.
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

// A wait status that is neither an exit nor a death by signal gives a default ExitStatus.
ExitStatus DecodeWaitStatus(int waitStatus) {
  if (WIFEXITED(waitStatus)) return ExitStatus::ExitedWith(WEXITSTATUS(waitStatus));
  if (WIFSIGNALED(waitStatus)) return ExitStatus::KilledBy(WTERMSIG(waitStatus));
  return {};
}

// Blocks until the child is reaped.
ExitStatus Reap(pid_t pid) {
  int waitStatus = 0;
  while (waitpid(pid, &waitStatus, 0) < 0) {
    // Any other error, such as no such child, gives the default status instead of a loop without
    // end.
    if (errno != EINTR) return {};
  }
  return DecodeWaitStatus(waitStatus);
}

// The characters 0xA0 to 0xFF of a Latin-1 terminal in the UTF-8 that
// libvterm reads (its 8-bit mode knows no Latin-1 right half); the other
// bytes pass unchanged, so that a C1 control shows as a bad character.
std::string Latin1AsUtf8(std::string_view bytes) {
  std::string utf8;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    // For example 0xE9 becomes 0xC3 0xA9: the upper two bits, 3, go into the first byte and the
    // lower six, 0x29, into the second.
    if (byte >= 0xA0) {
      utf8 += static_cast<char>(0xC0 | (byte >> 6));
      utf8 += static_cast<char>(0x80 | (byte & 0x3F));
    } else {
      utf8 += c;
    }
  }
  return utf8;
}

// Ends a child that has not ended: its whole process group (the child leads
// a session of its own, so the group is its own), then the child itself.
ExitStatus KillAndReap(pid_t pid) {
  // The group goes first, so that processes the program started and left in it die too. The second
  // call reaches the child even where no group has its number. SIGKILL cannot be caught, so the
  // blocking Reap that follows comes to an end.
  kill(-pid, SIGKILL);
  kill(pid, SIGKILL);
  return Reap(pid);
}

// Everything the child needs to start the program, built before fork: after
// fork the child makes only async-signal-safe calls.
class ExecImage {
 public:
  ExecImage(const std::string& program, const std::vector<std::string>& arguments,
            std::vector<std::pair<std::string, std::string>> settings)
      : program_(program) {
    // The programs' character set comes from the locale: a UTF-8 one unless
    // the test sets another, whatever the locale of the test itself.
    if (std::none_of(settings.begin(), settings.end(),
                     [](const auto& setting) { return setting.first == "LC_ALL"; })) {
      settings.emplace_back("LC_ALL", "C.UTF-8");
    }
    // Colours in stream mode unless the test asks for none, whatever the
    // NO_COLOR of the person who runs the tests: empty means unset.
    if (std::none_of(settings.begin(), settings.end(),
                     [](const auto& setting) { return setting.first == "NO_COLOR"; })) {
      settings.emplace_back("NO_COLOR", "");
    }
    argumentStorage_.push_back(program);
    argumentStorage_.insert(argumentStorage_.end(), arguments.begin(), arguments.end());
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
      std::string_view text(*entry);
      bool replaced = std::any_of(settings.begin(), settings.end(), [&](const auto& setting) {
        return text.size() > setting.first.size() && text.starts_with(setting.first) &&
               text[setting.first.size()] == '=';
      });
      if (!replaced) environmentStorage_.emplace_back(text);
    }
    for (const auto& [name, value] : settings) environmentStorage_.push_back(name + "=" + value);
    for (std::string& argument : argumentStorage_) argv_.push_back(argument.data());
    argv_.push_back(nullptr);
    for (std::string& entry : environmentStorage_) envp_.push_back(entry.data());
    envp_.push_back(nullptr);
    long openMax = sysconf(_SC_OPEN_MAX);
    maxFd_ = openMax > 0 && openMax < 65536 ? static_cast<int>(openMax) : 65536;
  }

  // In the child: default signal handling, no blocked signal, no descriptor
  // but 0, 1 and 2 across exec, then the program. When exec fails, errno
  // goes to errorFd and the child ends with 127.
  [[noreturn]] void Exec(int errorFd) const {
    // A signal mask survives exec, and RunWithoutTerminal forks with SIGPIPE blocked; without this
    // the program would start with it blocked too.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    // Ignored signals would also stay ignored across exec. The calls for SIGKILL and SIGSTOP fail,
    // which does no harm since those two are at their default anyway.
    for (int signal = 1; signal < NSIG; ++signal) sigaction(signal, &defaultAction, nullptr);
    // Marks the descriptors instead of closing them, so that errorFd still works when exec fails.
    // Where the call is not available, the loop below marks them one by one.
    if (close_range(STDERR_FILENO + 1, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
      for (int fd = STDERR_FILENO + 1; fd < maxFd_; ++fd) fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    // Returns only on failure, with errno set for the report.
    execve(program_.c_str(), argv_.data(), envp_.data());
    ReportAndExit(errorFd);
  }

  [[noreturn]] static void ReportAndExit(int errorFd) {
    // Saved first, because write may change errno.
    int error = errno;
    ssize_t written = write(errorFd, &error, sizeof error);
    static_cast<void>(written);
    // Not exit: that would run the exit handlers and flush the output buffers the child has copied
    // from the test process.
    _exit(127);
  }

 private:
  std::string program_;
  std::vector<std::string> argumentStorage_;
  std::vector<std::string> environmentStorage_;
  std::vector<char*> argv_;
  std::vector<char*> envp_;
  int maxFd_ = 0;
};

// Waits for the child's word on exec: the pipe closes on a successful exec,
// or carries errno. Throws (after reaping the child) when exec failed.
void AwaitExec(int errorReadFd, pid_t pid, const std::string& program) {
  int error = 0;
  ssize_t got;
  do {
    got = read(errorReadFd, &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  // End of file: exec closed the last write end, so the program is running.
  if (got == 0) return;
  Reap(pid);
  // A read error or a cut message holds no usable errno, so EIO stands in for it.
  if (got != static_cast<ssize_t>(sizeof error)) error = EIO;
  throw std::system_error(error, std::generic_category(), "cannot run " + program);
}

// Starts the image in a session of its own with no controlling terminal, its
// standard streams on the descriptors given, and returns once it has been
// executed (throws when it could not be).
pid_t StartWithoutTerminal(const ExecImage& image, const std::string& program, int input,
                           int output, int errors) {
  UniqueFd execRead;
  UniqueFd execWrite;
  MakePipe(execRead, execWrite);
  const pid_t pid = fork();
  if (pid < 0) ThrowErrno("fork");
  if (pid == 0) {
    // dup2 leaves the new descriptor open across exec, even though its source is marked to be
    // closed. Prepare has put the sources above 2, so none of the three calls overwrites a source
    // still needed.
    if (setsid() < 0 || dup2(input, STDIN_FILENO) < 0 || dup2(output, STDOUT_FILENO) < 0 ||
        dup2(errors, STDERR_FILENO) < 0) {
      ExecImage::ReportAndExit(execWrite.Get());
    }
    image.Exec(execWrite.Get());
  }
  // The parent's copy has to go before AwaitExec, which waits for the end of this pipe.
  execWrite.Reset();
  AwaitExec(execRead.Get(), pid, program);
  return pid;
}

int PcColour(const VTermColor& colour, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
    return kDefaultColour;
  }
  // Only the 16 indexed colours have a PC number; RGB colours and higher indexes are reported as
  // unmapped.
  if (!VTERM_COLOR_IS_INDEXED(&colour) || colour.indexed.idx > 15) return kUnmappedColour;
  int ansi = colour.indexed.idx;
  // The two orders differ in red and blue, bits 0 and 2, which change places; green and the bright
  // bit stay. ANSI 1 (red) becomes 4, ANSI 3 becomes 6, and ANSI 12 (bright blue) becomes 9.
  return (ansi & 0b1010) | ((ansi & 0b0001) << 2) | ((ansi & 0b0100) >> 2);
}

// One to four bytes by the size of the code point: U+2550 is below 0x10000 and gives the three
// bytes E2 95 90.
void AppendUtf8(std::string& out, char32_t codePoint) {
  auto byte = [&](char32_t value) { out.push_back(static_cast<char>(value)); };
  if (codePoint < 0x80) {
    byte(codePoint);
  } else if (codePoint < 0x800) {
    byte(0xC0 | (codePoint >> 6));
    byte(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    byte(0xE0 | (codePoint >> 12));
    byte(0x80 | ((codePoint >> 6) & 0x3F));
    byte(0x80 | (codePoint & 0x3F));
  } else {
    byte(0xF0 | (codePoint >> 18));
    byte(0x80 | ((codePoint >> 12) & 0x3F));
    byte(0x80 | ((codePoint >> 6) & 0x3F));
    byte(0x80 | (codePoint & 0x3F));
  }
}

// libvterm marks the right half of a double-width character this way.
constexpr std::uint32_t kWideCharacterTail = 0xFFFFFFFF;

Cell MakeCell(const VTermScreenCell& source) {
  Cell cell;
  if (source.chars[0] == kWideCharacterTail) {
    // The right half adds no text, so a row put together from its cells holds a double-width
    // character once.
    cell.text.clear();
    cell.character = 0;
  } else if (source.chars[0] != 0) {
    cell.text.clear();
    cell.character = source.chars[0];
    // A cell may hold combining characters after the base one; all go into text, while character
    // keeps the base alone.
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && source.chars[i] != 0; ++i) {
      AppendUtf8(cell.text, source.chars[i]);
    }
  }
  cell.foreground = PcColour(source.fg, true);
  cell.background = PcColour(source.bg, false);
  cell.blink = source.attrs.blink != 0;
  cell.bold = source.attrs.bold != 0;
  cell.reverse = source.attrs.reverse != 0;
  return cell;
}

std::string TrimTrailingBlanks(std::string text) {
  // With nothing but blanks the search gives npos, and npos + 1 is 0, so the whole text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Where the escape sequence that starts at bytes[start] (an ESC) ends.
std::size_t SequenceEnd(std::string_view bytes, std::size_t start) {
  auto in = [&](std::size_t i, unsigned char low, unsigned char high) {
    auto byte = static_cast<unsigned char>(bytes[i]);
    return i < bytes.size() && byte >= low && byte <= high;
  };
  std::size_t i = start + 1;
  if (i >= bytes.size()) return i;
  char introducer = bytes[i];
  // CSI: parameter bytes, intermediate bytes, then one final byte. With start 0, ESC [ 3 1 m ends
  // at 5. A byte that fits none of these is not taken in, and the sequence ends before it.
  if (introducer == '[') {
    ++i;
    while (i < bytes.size() && in(i, 0x30, 0x3F)) ++i;
    while (i < bytes.size() && in(i, 0x20, 0x2F)) ++i;
    if (i < bytes.size() && in(i, 0x40, 0x7E)) ++i;
    return i;
  }
  // The introducers of string sequences such as OSC and DCS: their text runs to a BEL or to ESC
  // and a backslash, so no final byte is looked for inside it.
  if (std::string_view("]PX^_").find(introducer) != std::string_view::npos) {
    for (++i; i < bytes.size(); ++i) {
      if (bytes[i] == '\a') return i + 1;
      if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '\\') return i + 2;
    }
    return i;
  }
  while (i < bytes.size() && in(i, 0x20, 0x2F)) ++i;
  // The remaining sequences are intermediate bytes and one final byte: ESC ( B is three bytes
  // long.
  return i < bytes.size() ? i + 1 : i;
}

// Blocks SIGPIPE while a pipe to a child is written, so that a child that
// ends without reading its input makes write fail with EPIPE instead of
// killing the test; a SIGPIPE raised meanwhile is taken before unblocking.
class SigpipeBlock {
 public:
  SigpipeBlock() {
    sigemptyset(&set_);
    sigaddset(&set_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set_, &previous_);
  }
  ~SigpipeBlock() {
    // The caller had SIGPIPE blocked already: the mask is then as it was, and a pending signal is
    // left for the caller to deal with.
    if (sigismember(&previous_, SIGPIPE)) return;
    sigset_t pending;
    sigpending(&pending);
    if (sigismember(&pending, SIGPIPE)) {
      int taken = 0;
      // Does not block, as the signal is known to be pending. It has to be taken before the mask
      // is put back, or it would be delivered at that moment and kill the test.
      sigwait(&set_, &taken);
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  SigpipeBlock(const SigpipeBlock&) = delete;
  SigpipeBlock& operator=(const SigpipeBlock&) = delete;

 private:
  sigset_t set_{};
  sigset_t previous_{};
};

}  // namespace

std::ostream& operator<<(std::ostream& out, const ExitStatus& status) {
  switch (status.kind) {
    case ExitStatus::Kind::kStillRunning:
      return out << "still running";
    case ExitStatus::Kind::kExited:
      return out << "exit code " << status.value;
    case ExitStatus::Kind::kSignalled:
      return out << "killed by signal " << status.value << " (" << strsignal(status.value) << ")";
  }
  return out;
}

std::ostream& operator<<(std::ostream& out, const Position& position) {
  return out << "(column " << position.column << ", row " << position.row << ")";
}

TerminalSettings TerminalSettings::From(const termios& settings) {
  TerminalSettings result;
  result.inputFlags = settings.c_iflag;
  result.outputFlags = settings.c_oflag;
  result.controlFlags = settings.c_cflag;
  result.localFlags = settings.c_lflag;
  // Needs room in controlCharacters for every element of c_cc.
  std::copy(std::begin(settings.c_cc), std::end(settings.c_cc), result.controlCharacters.begin());
  result.inputSpeed = cfgetispeed(&settings);
  result.outputSpeed = cfgetospeed(&settings);
  return result;
}

std::ostream& operator<<(std::ostream& out, const TerminalSettings& settings) {
  // Built in a stream of its own, so that the change to hexadecimal does not stick to the caller's
  // stream.
  std::ostringstream text;
  text << std::hex << "iflag 0x" << settings.inputFlags << " oflag 0x" << settings.outputFlags
       << " cflag 0x" << settings.controlFlags << " lflag 0x" << settings.localFlags << " cc";
  // As an int, since cc_t is a character type and would be written as a raw byte.
  for (cc_t character : settings.controlCharacters) text << ' ' << static_cast<int>(character);
  text << std::dec << " speed " << settings.inputSpeed << '/' << settings.outputSpeed;
  return out << text.str();
}

// ---------------------------------------------------------------------------
// The libvterm side.

std::ostream& operator<<(std::ostream& out, const Rgb& colour) {
  return out << "rgb(" << colour.red << ", " << colour.green << ", " << colour.blue << ")";
}

namespace {

// Before the reset, so that the screen starts blank in them.
void SetThemeColours(VTerm* vterm) {
  VTermColor foreground;
  VTermColor background;
  vterm_color_rgb(&foreground, static_cast<std::uint8_t>(kThemeForeground.red),
                  static_cast<std::uint8_t>(kThemeForeground.green),
                  static_cast<std::uint8_t>(kThemeForeground.blue));
  vterm_color_rgb(&background, static_cast<std::uint8_t>(kThemeBackground.red),
                  static_cast<std::uint8_t>(kThemeBackground.green),
                  static_cast<std::uint8_t>(kThemeBackground.blue));
  vterm_state_set_default_colors(vterm_obtain_state(vterm), &foreground, &background);
}

}  // namespace

// Plain functions that libvterm can call: user is the session given at registration, and a result
// of 1 tells libvterm that the event was handled. They run inside vterm_input_write, and therefore
// in the middle of FeedTerminal, ShowOnScreen or a resize.
struct PtySession::Callbacks {
  static int SetTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* session = static_cast<PtySession*>(user);
    if (prop == VTERM_PROP_CURSORSHAPE) session->cursorShape_ = value->number;
    if (prop == VTERM_PROP_CURSORVISIBLE) session->cursorVisible_ = value->boolean != 0;
    return 1;
  }

  static int Bell(void* user) {
    ++static_cast<PtySession*>(user)->bellCount_;
    return 1;
  }

  static int Damage(VTermRect rect, void* user) {
    // The end row and end column of a libvterm rectangle lie just outside it, and MarkWritten
    // takes them that way.
    static_cast<PtySession*>(user)->MarkWritten(rect.start_row, rect.end_row, rect.start_col,
                                                rect.end_col);
    return 1;
  }

  static int PushLine(int columns, const VTermScreenCell* cells, void* user) {
    std::string text;
    for (int column = 0; column < columns; ++column) text += MakeCell(cells[column]).text;
    // Called for each row that leaves the top of the screen, so scrolledOff_ holds these rows in
    // the order they left.
    static_cast<PtySession*>(user)->scrolledOff_.push_back(TrimTrailingBlanks(std::move(text)));
    return 1;
  }

  // What the terminal answers to queries goes back to the program.
  static void Output(const char* bytes, std::size_t length, void* user) {
    // The same queue as the keys of SendKeys, so that the program reads answers and keys in the
    // order they were queued.
    static_cast<PtySession*>(user)->pendingInput_.append(bytes, length);
  }

  // The answers that the options let through. libvterm sends each answer
  // in one piece.
  static void Answer(const char* bytes, std::size_t length, void* user) {
    const QueryAnswers answers = static_cast<PtySession*>(user)->answers_;
    const std::string_view answer(bytes, length);
    // The form of a reply to a request for the cursor style: ESC P 1 $ r, the value, a blank and
    // q, then the string end. Answers to other queries do not match and still pass under
    // kWithoutCursorStyle.
    const bool cursorStyle = answer.starts_with("\x1bP1$r") && answer.ends_with(" q\x1b\\");
    if (answers == QueryAnswers::kNone ||
        (answers == QueryAnswers::kWithoutCursorStyle && cursorStyle)) {
      return;
    }
    auto* session = static_cast<PtySession*>(user);
    // Every answer waits equally long, so the queue is in order of its due times and only its
    // front needs to be looked at.
    if (session->answerDelay_.count() > 0) {
      session->heldAnswers_.push_back(
          {Clock::now() + session->answerDelay_, std::string(bytes, length)});
      return;
    }
    Output(bytes, length, user);
  }

  // Value-initialised, then the callbacks used are set: the others stay null
  // whatever members the installed libvterm has (0.3 added sb_clear to 0.1's).
  static constexpr VTermScreenCallbacks kScreen = [] {
    VTermScreenCallbacks callbacks{};
    callbacks.settermprop = &SetTermProp;
    callbacks.bell = &Bell;
    callbacks.sb_pushline = &PushLine;
    // Without a moverect callback libvterm reports a scroll as the damage
    // of every cell it moves.
    callbacks.damage = &Damage;
    return callbacks;
  }();
};

PtySession::PtySession(const std::string& program, const std::vector<std::string>& arguments,
                       PtyOptions options)
    : columns_(options.columns), rows_(options.rows) {
  try {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns_);
    size.ws_row = static_cast<unsigned short>(rows_);
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) ThrowErrno("openpty");
    UniqueFd slaveGuard(slave);
    master_ = Prepare(master, "openpty");
    slave_ = Prepare(slaveGuard.Release(), "openpty");

    termios settings{};
    if (tcgetattr(slave_, &settings) != 0) ThrowErrno("tcgetattr");
    settingsAtStart_ = TerminalSettings::From(settings);
    startSettings_ = settings;

    cellWrittenAt_.assign(static_cast<std::size_t>(rows_ * columns_), 0);
    vterm_ = vterm_new(rows_, columns_);
    vterm_set_utf8(vterm_, 1);
    latin1_ = options.latin1;
    screen_ = vterm_obtain_screen(vterm_);
    vterm_screen_set_callbacks(screen_, &Callbacks::kScreen, this);
    answers_ = options.answers;
    answerDelay_ = options.answerDelay;
    shiftsInDefaultColours_ = options.shiftsInDefaultColours;
    vterm_output_set_callback(vterm_, &Callbacks::Answer, this);
    if (options.themeColours) SetThemeColours(vterm_);
    vterm_screen_reset(screen_, 1);
    // The reset announces libvterm's own defaults; only what the program
    // sets counts.
    cursorShape_.reset();
    cursorVisible_ = true;

    options.environment.insert(options.environment.begin(), {"TERM", options.terminalType});
    ExecImage image(program, arguments, options.environment);
    if (options.outputStoppedAtStart) {
      // Ctrl-S, and the wait until the line discipline has taken it.
      if (write(master_, "\x13", 1) != 1) ThrowErrno("write");
      const auto deadline = Clock::now() + kDefaultTimeout;
      pollfd room{slave_, POLLOUT, 0};
      while (poll(&room, 1, 0) == 1 && (room.revents & POLLOUT) && Clock::now() < deadline) {
        poll(nullptr, 0, 1);
      }
    }
    if (options.readerStalledAtStart) StallReader();
    if (options.secondWriterAtStart && !StartSecondWriter()) {
      throw std::runtime_error("the second writer did not block");
    }
    // After the second writer, which must not hold the pipe's write end.
    UniqueFd errorRead;
    UniqueFd errorWrite;
    MakePipe(errorRead, errorWrite);

    pid_ = fork();
    if (pid_ < 0) ThrowErrno("fork");
    if (pid_ == 0) {
      if (login_tty(slave_) != 0) ExecImage::ReportAndExit(errorWrite.Get());
      image.Exec(errorWrite.Get());
    }
    errorWrite.Reset();
    try {
      AwaitExec(errorRead.Get(), pid_, program);
    } catch (...) {
      status_ = ExitStatus::ExitedWith(127);
      throw;
    }
    pidFd_ = OpenPidFd(pid_);
    SetNonBlocking(master_);
  } catch (...) {
    ReleaseResources();
    throw;
  }
}

PtySession::~PtySession() { ReleaseResources(); }

void PtySession::ReleaseResources() {
  // The second writer first: a program that waits for the terminal's output
  // to drain waits for it, even when killed.
  if (secondWriter_ > 0) KillAndReap(secondWriter_);
  secondWriter_ = -1;
  if (pid_ > 0 && !Ended()) status_ = KillAndReap(pid_);
  if (status_.kind == ExitStatus::Kind::kStillRunning) status_ = ExitStatus::KilledBy(SIGKILL);
  CloseFd(pidFd_);
  CloseFd(slave_);
  CloseFd(master_);
  if (vterm_ != nullptr) {
    vterm_free(vterm_);
    vterm_ = nullptr;
  }
}

// One round of the session: release due answers, wait for an event until the deadline at most,
// move bytes both ways, then look for the end of the child. The waits of this class are built on
// it; nothing moves between their calls, as there is no thread behind it.
bool PtySession::Service(Clock::time_point deadline) {
  if (Finished()) return false;
  ReleaseAnswers();
  pollfd fds[2] = {};
  nfds_t count = 0;
  int masterIndex = -1;
  // The master is polled only while there is something to read or write. Room for writing is asked
  // for only with input pending: the master nearly always has room, and poll would return at once
  // each time.
  if (!outputEnded_ && (Reading() || !pendingInput_.empty())) {
    masterIndex = static_cast<int>(count);
    fds[count++] = {
        master_,
        static_cast<short>((Reading() ? POLLIN : 0) | (pendingInput_.empty() ? 0 : POLLOUT)), 0};
  }
  int timeout = PollTimeout(deadline);
  if (!heldAnswers_.empty()) {
    // Wakes in time for the next held answer, even when the terminal stays silent.
    timeout = std::min(timeout, PollTimeout(heldAnswers_.front().due));
  }
  if (!Ended()) {
    if (pidFd_ >= 0) {
      // Serves only to wake the poll; its result is not looked at, because CheckChild asks in
      // every round.
      fds[count++] = {pidFd_, POLLIN, 0};
    } else {
      timeout = std::min(timeout, static_cast<int>(kReapInterval.count()));
    }
  }
  int ready = poll(fds, count, timeout);
  // An interrupted poll is treated as a round with no events, and the caller's loop comes round
  // again.
  if (ready < 0 && errno != EINTR) ThrowErrno("poll");
  if (ready > 0 && masterIndex >= 0) {
    short events = fds[masterIndex].revents;
    // A hang-up or error also leads to a read, since it is the read that finds the end of the
    // output.
    if (Reading() && (events & (POLLIN | POLLHUP | POLLERR)) != 0) ReadAvailable();
    if ((events & POLLOUT) != 0) WriteAvailable();
  }
  CheckChild();
  return !Finished();
}

void PtySession::ReleaseAnswers() {
  const auto now = Clock::now();
  while (!heldAnswers_.empty() && heldAnswers_.front().due <= now) {
    pendingInput_ += heldAnswers_.front().bytes;
    heldAnswers_.pop_front();
  }
}

void PtySession::ReadAvailable() {
  char buffer[65536];
  for (int round = 0; round < kReadsPerRound; ++round) {
    ssize_t got = read(master_, buffer, sizeof buffer);
    if (got > 0) {
      // Added before the bytes are fed, because MarkWritten records the size of raw_. A cell's
      // mark is thus the length of the output including the whole read that wrote it, and not the
      // exact byte.
      raw_.append(buffer, static_cast<std::size_t>(got));
      const std::string_view bytes(buffer, static_cast<std::size_t>(got));
      // Set only while the program's own output is fed, so that MarkWritten can tell it from
      // ShowOnScreen and from the damage of a resize.
      feedingOutput_ = true;
      FeedTerminal(latin1_ ? Latin1AsUtf8(bytes) : std::string(bytes));
      feedingOutput_ = false;
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    // Everything there was has been read, but the terminal is still open.
    if (got < 0 && errno == EAGAIN) return;
    // 0 or EIO: no slave side is open any more and everything has been read.
    EndOfOutput();
    return;
  }
}

void PtySession::FeedTerminal(std::string_view bytes) {
  if (!shiftsInDefaultColours_) {
    vterm_input_write(vterm_, bytes.data(), bytes.size());
    return;
  }
  // Each ICH (CSI n @) and DCH (CSI n P) is made in the default colours and
  // the colours then given back; a sequence cut by the end of a read waits
  // for the rest.
  heldOutput_.append(bytes);
  // A view into heldOutput_: that string must not change before the last feed below.
  const std::string_view output = heldOutput_;
  const auto feed = [this](std::string_view part) {
    vterm_input_write(vterm_, part.data(), part.size());
  };
  std::size_t fed = 0;
  // The end of the part that may be fed now: all of it, unless a cut sequence is found, which then
  // starts here.
  std::size_t held = output.size();
  for (std::size_t at = output.find('\x1b'); at != std::string_view::npos;
       at = output.find('\x1b', at + 1)) {
    // A lone ESC at the end: the next read decides what it begins.
    if (at + 1 == output.size()) {
      held = at;
      break;
    }
    if (output[at + 1] != '[') continue;
    std::size_t end = at + 2;
    while (end < output.size() && output[end] >= 0x30 && output[end] <= 0x3f) ++end;
    if (end == output.size()) {
      held = at;
      break;
    }
    // Other sequences are not split off; they go out with the text around them in a later feed.
    if (output[end] != '@' && output[end] != 'P') continue;
    // In "ab", ESC [ 2 @, "cd" the ESC is at 2 and the '@' at 5: "ab" is fed first, then the save
    // and reset, then the four bytes of the sequence, then the restore. fed becomes 6, and "cd"
    // follows with the rest.
    feed(output.substr(fed, at - fed));
    feed(
        "\x1b"
        "7\x1b[0m");
    feed(output.substr(at, end + 1 - at));
    feed(
        "\x1b"
        "8");
    fed = end + 1;
  }
  feed(output.substr(fed, held - fed));
  // Drops what was fed and keeps a cut sequence at the front, where the next read is appended to
  // it.
  heldOutput_.erase(0, held);
}

void PtySession::EndOfOutput() {
  outputEnded_ = true;
  feedingOutput_ = true;
  // A sequence that was still waiting for its rest will get none, so it is given to libvterm as it
  // stands.
  vterm_input_write(vterm_, heldOutput_.data(), heldOutput_.size());
  feedingOutput_ = false;
  heldOutput_.clear();
}

void PtySession::MarkWritten(int startRow, int endRow, int startColumn, int endColumn) {
  if (!feedingOutput_) return;
  // Counted from 0 with the ends outside, and clamped to the screen so that the index stays inside
  // cellWrittenAt_.
  for (int row = std::max(startRow, 0); row < std::min(endRow, rows_); ++row) {
    for (int column = std::max(startColumn, 0); column < std::min(endColumn, columns_); ++column) {
      cellWrittenAt_[static_cast<std::size_t>(row * columns_ + column)] = raw_.size();
    }
  }
}

void PtySession::WriteAvailable() {
  while (!pendingInput_.empty()) {
    ssize_t written = write(master_, pendingInput_.data(), pendingInput_.size());
    if (written > 0) {
      pendingInput_.erase(0, static_cast<std::size_t>(written));
      // A running total for the whole session; SendKeys compares it with its target.
      inputWritten_ += static_cast<std::size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    // No room now: the rest stays queued, and Service asks for POLLOUT until it has gone.
    if (written < 0 && errno == EAGAIN) return;
    pendingInput_.clear();  // the terminal has gone: nobody can read it
    return;
  }
}

void PtySession::CheckChild() {
  if (Ended()) return;
  int waitStatus = 0;
  pid_t reaped;
  do {
    reaped = waitpid(pid_, &waitStatus, WNOHANG);
  } while (reaped < 0 && errno == EINTR);
  // 0 while the child still runs, -1 on an error: the status is left as it is in both cases.
  if (reaped != pid_) return;
  status_ = DecodeWaitStatus(waitStatus);
  AfterChildEnded();
}

void PtySession::AfterChildEnded() {
  termios settings{};
  // Has to come before the slave is closed, as the settings are read through it. These are the
  // settings the program left behind.
  if (tcgetattr(slave_, &settings) == 0) settingsAtExit_ = TerminalSettings::From(settings);
  // With the harness's own slave descriptor closed, the master reports the
  // end of the output once everything written has been read.
  CloseFd(slave_);
  CloseFd(pidFd_);
}

// A deadline of now makes the poll return at once: one round that takes what is there without
// waiting.
void PtySession::Pump() { Service(Clock::now()); }

bool PtySession::WaitUntil(const std::function<bool()>& condition,
                           std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  // Asked before any round, so a condition that already holds does not move the session on.
  if (condition()) return true;
  // The condition is looked at before the clock, so one that came true in the last round still
  // counts. Even a timeout of 0 gets one round.
  while (Service(deadline)) {
    if (condition()) return true;
    if (Clock::now() >= deadline) return false;
  }
  // The round that finished the session may also have made the condition true.
  return condition();
}

bool PtySession::WaitForText(std::string_view text, std::chrono::milliseconds timeout) {
  return WaitUntil(
      [&] {
        for (int row = 1; row <= rows_; ++row) {
          // Trailing blanks are kept, so that a prompt such as "$ " can be waited for. The text
          // has to stand within one row: a text wrapped over two is not found.
          if (RowText(row, Trailing::kKeep).find(text) != std::string::npos) return true;
        }
        return false;
      },
      timeout);
}

bool PtySession::SendKeys(std::string_view bytes, std::chrono::milliseconds timeout) {
  if (Ended() || master_ < 0) return false;
  // Counts what is queued already, including answers to queries, because the new bytes go behind
  // it. True therefore means that the terminal has taken all of them, not that the program has
  // read them.
  std::size_t target = inputWritten_ + pendingInput_.size() + bytes.size();
  pendingInput_.append(bytes);
  WriteAvailable();
  // After a timeout the unsent bytes stay queued, and later rounds still send them.
  return WaitUntil([&] { return inputWritten_ >= target; }, timeout);
}

// Waits first for the end of the child and then for the end of its output, each with the full
// timeout, so it may take up to twice as long. Without the second wait the screen could lack the
// program's last output.
ExitStatus PtySession::WaitForExit(std::chrono::milliseconds timeout) {
  if (!WaitUntil([&] { return Ended(); }, timeout)) return status_;
  // The drain has a deadline of its own: a process that the program left
  // behind may hold the terminal open.
  WaitUntil([&] { return outputEnded_; }, timeout);
  return status_;
}

void PtySession::SendSignal(int signal) {
  // After the reaping the number may belong to another process, so nothing is sent then.
  if (!Ended()) kill(pid_, signal);
}

void PtySession::StopOutput() {
  // Stops the output through the slave, so that no Ctrl-S has to pass through the input of the
  // terminal.
  if (tcflow(slave_, TCOOFF) != 0) ThrowErrno("tcflow");
}

void PtySession::PutBackSettingsAtStart() {
  if (tcsetattr(slave_, TCSANOW, &startSettings_) != 0) ThrowErrno("tcsetattr");
}

void PtySession::StallReader() {
  // Filling the buffer makes the next write of the program block at once; otherwise it could still
  // write as much as the kernel buffers before it stalls.
  readerStalled_ = true;
  FillOutputBuffer();
}

// Writes NUL bytes (which libvterm shows as nothing) through an open of the
// terminal's own, non-blocking, until the buffers towards the master are
// full: the kernel moves bytes on from one to the next behind the writer,
// so that the buffer is full once no room has come for a while.
void PtySession::FillOutputBuffer() {
  char name[128];
  if (ptsname_r(master_, name, sizeof name) != 0) ThrowErrno("ptsname_r");
  // A new open and not slave_: O_NONBLOCK set on slave_ would also reach the program, whose
  // streams are duplicates of it. O_NOCTTY keeps the terminal from becoming the controlling one of
  // the test process.
  UniqueFd filler(open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (filler.Get() < 0) ThrowErrno("open " + std::string(name));
  const std::string zeros(4096, '\0');
  pollfd room{filler.Get(), POLLOUT, 0};
  do {
    // Ends at the first write that fails. EAGAIN is the expected reason; the poll then gives the
    // kernel 50 ms to make room, and the loop goes on if it does.
    while (write(filler.Get(), zeros.data(), zeros.size()) > 0) {
    }
    if (errno != EAGAIN) ThrowErrno("filling the terminal");
  } while (poll(&room, 1, static_cast<int>(kFullAfter.count())) == 1);
}

bool PtySession::BlockInWrite(Stall stall, const std::string& key) {
  if (stall == Stall::kOutputStopped) {
    StopOutput();
  } else {
    StallReader();
  }
  return SendKeys(key) && WaitUntilBlockedInWrite();
}

bool PtySession::WaitForFirstQuestion(std::chrono::milliseconds timeout) {
  return WaitUntil(
      [&] { return RowText(7) == "FROM BASE (RETURN=10)?" && CursorPosition() == Position{24, 7}; },
      timeout);
}

void PrintTo(PtySession::Stall stall, std::ostream* out) {
  *out << (stall == PtySession::Stall::kOutputStopped ? "output stopped" : "nobody reads");
}

void NoCoreFiles() {
  rlimit none{0, 0};
  getrlimit(RLIMIT_CORE, &none);
  none.rlim_cur = 0;
  setrlimit(RLIMIT_CORE, &none);
}

bool PtySession::WaitUntilBlockedInWrite(std::chrono::milliseconds timeout) {
  const std::string path = "/proc/" + std::to_string(pid_) + "/syscall";
  // The kernel's file starts with the number of the system call the process is blocked in. The
  // blank after it keeps a call number 1 from matching a line that starts with 16.
  const std::string write = std::to_string(SYS_write) + " ";
  const auto deadline = Clock::now() + timeout;
  while (!Ended()) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    if (line.starts_with(write)) return true;
    if (Clock::now() >= deadline) return false;
    // Rounds of 2 ms at most, so that the session keeps moving and the file is looked at again
    // soon.
    Service(std::min(deadline, Clock::now() + std::chrono::milliseconds(2)));
  }
  return false;
}

bool PtySession::StartSecondWriter(std::chrono::milliseconds timeout) {
  if (secondWriter_ > 0) return false;
  secondWriter_ = fork();
  if (secondWriter_ < 0) ThrowErrno("fork");
  if (secondWriter_ == 0) {
    const char nothing = '\0';
    _exit(write(slave_, &nothing, 1) == 1 ? 0 : 1);
  }
  const std::string path = "/proc/" + std::to_string(secondWriter_) + "/syscall";
  const std::string write = std::to_string(SYS_write) + " ";
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    if (line.starts_with(write)) return true;
    if (Clock::now() >= deadline) return false;
    if (pid_ > 0 && !Ended()) {
      Service(std::min(deadline, Clock::now() + std::chrono::milliseconds(2)));
    } else {
      poll(nullptr, 0, 2);
    }
  }
}

void PtySession::Resize(int columns, int rows) {
  ClaimSize(columns, rows);
  vterm_set_size(vterm_, rows, columns);
  columns_ = columns;
  rows_ = rows;
  cellWrittenAt_.assign(static_cast<std::size_t>(rows_ * columns_), 0);
}

void PtySession::ClaimSize(int columns, int rows) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  if (ioctl(master_, TIOCSWINSZ, &size) != 0) ThrowErrno("TIOCSWINSZ");
}

ExitStatus PtySession::HangUp(std::chrono::milliseconds timeout) {
  // Takes the output that is waiting, as closing the master loses it.
  Pump();
  // Closing the master hangs the terminal up, and the kernel sends SIGHUP to the program as the
  // leader of its session.
  CloseFd(master_);
  pendingInput_.clear();
  outputEnded_ = true;  // nothing more can be read
  return WaitForExit(timeout);
}

void PtySession::ShowOnScreen(std::string_view bytes) {
  // Goes to libvterm alone: the bytes are not added to raw_, and the cells they change get no
  // mark.
  vterm_input_write(vterm_, bytes.data(), bytes.size());
}

std::optional<std::chrono::microseconds> PtySession::ProcessorTime() const {
  if (Ended()) return std::nullopt;
  std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
  std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The command name, in parentheses, may hold blanks: count fields after it.
  const std::size_t nameEnd = content.rfind(')');
  if (nameEnd == std::string::npos) return std::nullopt;
  std::istringstream fields(content.substr(nameEnd + 1));
  std::string field;
  long long ticks = 0;
  int found = 0;
  // Field 3 is the first after the name; 14 and 15 are utime and stime.
  for (int index = 3; index <= 15 && fields >> field; ++index) {
    if (index >= 14) {
      ticks += std::stoll(field);
      ++found;
    }
  }
  // Both fields are needed; with one missing the sum would look valid and be too small.
  if (found != 2) return std::nullopt;
  // With 100 ticks a second one step is 10 ms, so 7 ticks give 70 ms. Shorter use of the processor
  // may not show.
  return ticks * ProcessorTimeStep();
}

std::optional<long long> PtySession::ContextSwitches() const {
  if (Ended()) return std::nullopt;
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  long long switches = 0;
  int found = 0;
  for (std::string line; std::getline(status, line);) {
    // Two tests are needed, as the second name does not start with the first.
    if (line.starts_with("voluntary_ctxt_switches:") ||
        line.starts_with("nonvoluntary_ctxt_switches:")) {
      switches += std::stoll(line.substr(line.find(':') + 1));
      ++found;
    }
  }
  if (found != 2) return std::nullopt;
  return switches;
}

bool PtySession::WaitUntilAsleep(std::chrono::milliseconds timeout) {
  const std::string path = "/proc/" + std::to_string(pid_) + "/stat";
  const auto deadline = Clock::now() + timeout;
  while (!Ended()) {
    std::ifstream stat(path);
    std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The state, field 3, follows the name in parentheses; S: an
    // interruptible sleep, as in poll(2) or read(2).
    const std::size_t nameEnd = content.rfind(')');
    // Compares four characters from the parenthesis on: the parenthesis, a blank, the state and a
    // blank.
    const bool asleep = nameEnd != std::string::npos && content.compare(nameEnd, 4, ") S ") == 0;
    // Nothing on its way to the program either: poll(2) on the terminal
    // moves what the kernel still buffers to the program's side first.
    pollfd unread{slave_, POLLIN, 0};
    // A sleeping program with input still on its way is about to wake, so all three places where
    // input can wait must be empty: the two queues here and the terminal itself.
    const bool delivered =
        pendingInput_.empty() && heldAnswers_.empty() && poll(&unread, 1, 0) == 0;
    if (asleep && delivered) return true;
    if (Clock::now() >= deadline) return false;
    Service(std::min(deadline, Clock::now() + std::chrono::milliseconds(2)));
  }
  return false;
}

std::string PtySession::RowText(int row, Trailing trailing) const {
  std::string text;
  for (int column = 1; column <= columns_; ++column) text += CellAt(column, row).text;
  return trailing == Trailing::kTrim ? TrimTrailingBlanks(std::move(text)) : text;
}

Cell PtySession::CellAt(int column, int row) const {
  // Columns and rows count from 1 here and from 0 in libvterm; a place off the screen gives a
  // default cell.
  if (column < 1 || column > columns_ || row < 1 || row > rows_) return {};
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  return MakeCell(cell);
}

Rgb PtySession::BackgroundShown(int column, int row) const {
  VTermScreenCell cell{};
  if (column >= 1 && column <= columns_ && row >= 1 && row <= rows_) {
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  } else {
    vterm_state_get_default_colors(vterm_obtain_state(vterm_), nullptr, &cell.bg);
  }
  // Converted in place: an indexed or default colour gets its red, green and blue only by this
  // call.
  vterm_screen_convert_color_to_rgb(screen_, &cell.bg);
  return {cell.bg.rgb.red, cell.bg.rgb.green, cell.bg.rgb.blue};
}

std::size_t PtySession::CellWrittenAt(int column, int row) const {
  if (column < 1 || column > columns_ || row < 1 || row > rows_) return 0;
  // Column 3 of row 2 on a screen 80 wide is entry 82. 0 comes back for a cell off the screen, or
  // for one not written since the start or the last resize.
  return cellWrittenAt_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)];
}

Position PtySession::CursorPosition() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return {position.col + 1, position.row + 1};
}

std::string PtySession::ScreenDump() const {
  std::ostringstream dump;
  for (int row = 1; row <= rows_; ++row) {
    dump << std::setw(2) << row << " |" << RowText(row) << "\n";
  }
  return dump.str();
}

std::optional<TerminalSettings> PtySession::CurrentSettings() const {
  termios settings{};
  // The slave is closed once the child has ended, so there is nothing to read then;
  // settingsAtExit_ holds the last settings.
  if (slave_ < 0 || tcgetattr(slave_, &settings) != 0) return std::nullopt;
  return TerminalSettings::From(settings);
}

std::chrono::microseconds ProcessorTimeStep() {
  const long ticksPerSecond = sysconf(_SC_CLK_TCK);
  // Falls back on 100 ticks a second, which gives 10,000 microseconds, when the system names no
  // rate.
  return std::chrono::microseconds(1'000'000 / (ticksPerSecond > 0 ? ticksPerSecond : 100));
}

// ---------------------------------------------------------------------------
// No terminal.

ProcessResult RunWithoutTerminal(const std::string& program,
                                 const std::vector<std::string>& arguments,
                                 const std::optional<std::string>& input,
                                 std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  // TERM stays set: the programs must tell a terminal by /dev/tty alone.
  ExecImage image(program, arguments, {{"TERM", "xterm-256color"}});
  UniqueFd inputRead;
  UniqueFd inputWrite;
  // No input means /dev/null; an empty input still gets a pipe, which is closed right after the
  // start. The program reads an end of file in both cases.
  if (input.has_value()) {
    MakePipe(inputRead, inputWrite);
  } else {
    inputRead.Reset(Prepare(open("/dev/null", O_RDONLY | O_CLOEXEC), "/dev/null"));
  }
  UniqueFd outputRead;
  UniqueFd outputWrite;
  UniqueFd errorsRead;
  UniqueFd errorsWrite;
  MakePipe(outputRead, outputWrite);
  MakePipe(errorsRead, errorsWrite);
  SigpipeBlock sigpipeBlock;

  const pid_t pid =
      StartWithoutTerminal(image, program, inputRead.Get(), outputWrite.Get(), errorsWrite.Get());
  // The child's ends must be closed here: otherwise the outputs would never reach their end, and a
  // write to a program that has gone would not fail.
  inputRead.Reset();
  outputWrite.Reset();
  errorsWrite.Reset();

  ProcessResult result;
  std::size_t inputSent = 0;
  if (input.has_value() && input->empty()) inputWrite.Reset();
  // Only the harness's ends are changed. The other end of a pipe is an open file of its own, so
  // the program's streams stay blocking.
  if (inputWrite.Get() >= 0) SetNonBlocking(inputWrite.Get());
  SetNonBlocking(outputRead.Get());
  SetNonBlocking(errorsRead.Get());
  UniqueFd pidFd(OpenPidFd(pid));
  bool ended = false;

  auto drain = [](UniqueFd& fd, std::string& into) {
    char buffer[65536];
    for (int round = 0; round < kReadsPerRound; ++round) {
      ssize_t got = read(fd.Get(), buffer, sizeof buffer);
      if (got > 0) {
        into.append(buffer, static_cast<std::size_t>(got));
      } else if (got < 0 && errno == EINTR) {
        continue;
      } else {
        // errno means something only after a failure, so the end of file, 0, is tested first. A
        // closed descriptor is how the loop below knows that this output is complete.
        if (got == 0 || errno != EAGAIN) fd.Reset();
        return;
      }
    }
  };

  // The end of the child alone is not enough, since output may still be in the pipes. A process it
  // left behind that holds them open keeps the loop going until the deadline.
  while (!(ended && outputRead.Get() < 0 && errorsRead.Get() < 0) && Clock::now() < deadline) {
    pollfd fds[4] = {};
    nfds_t count = 0;
    auto add = [&](int fd, short events) {
      // A closed stream takes no slot and gets the index -1, which readyFor answers with false.
      if (fd < 0) return -1;
      fds[count] = {fd, events, 0};
      return static_cast<int>(count++);
    };
    int outputIndex = add(outputRead.Get(), POLLIN);
    int errorsIndex = add(errorsRead.Get(), POLLIN);
    int inputIndex = add(inputWrite.Get(), POLLOUT);
    int timeoutMs = PollTimeout(deadline);
    if (!ended) {
      if (pidFd.Get() >= 0) {
        add(pidFd.Get(), POLLIN);
      } else {
        timeoutMs = std::min(timeoutMs, static_cast<int>(kReapInterval.count()));
      }
    }
    int ready = poll(fds, count, timeoutMs);
    if (ready < 0 && errno != EINTR) ThrowErrno("poll");
    auto readyFor = [&](int index, short events) {
      return ready > 0 && index >= 0 && (fds[index].revents & events) != 0;
    };
    if (readyFor(outputIndex, POLLIN | POLLHUP | POLLERR)) drain(outputRead, result.standardOutput);
    if (readyFor(errorsIndex, POLLIN | POLLHUP | POLLERR)) drain(errorsRead, result.standardError);
    // POLLERR reports that the program has closed its input; the write then fails with EPIPE,
    // which closes this end too.
    if (readyFor(inputIndex, POLLOUT | POLLHUP | POLLERR)) {
      ssize_t written =
          write(inputWrite.Get(), input->data() + inputSent, input->size() - inputSent);
      // A pipe may take only part of the input; the next round goes on from here.
      if (written > 0) inputSent += static_cast<std::size_t>(written);
      bool failed = written < 0 && errno != EINTR && errno != EAGAIN;
      if (failed || inputSent == input->size()) inputWrite.Reset();  // end of input
    }
    if (!ended) {
      int waitStatus = 0;
      if (waitpid(pid, &waitStatus, WNOHANG) == pid) {
        result.status = DecodeWaitStatus(waitStatus);
        ended = true;
        pidFd.Reset();
      }
    }
  }
  if (!ended) KillAndReap(pid);  // result.status stays kStillRunning
  return result;
}

// ---------------------------------------------------------------------------
// A program without a terminal, step by step.

PlainSession::PlainSession(const std::string& program, const std::vector<std::string>& arguments) {
  ExecImage image(program, arguments, {{"TERM", "xterm-256color"}});
  UniqueFd inputRead;
  UniqueFd inputWrite;
  UniqueFd outputRead;
  UniqueFd outputWrite;
  MakePipe(inputRead, inputWrite);
  MakePipe(outputRead, outputWrite);
  UniqueFd errors(Prepare(open("/dev/null", O_WRONLY | O_CLOEXEC), "/dev/null"));

  pid_ = StartWithoutTerminal(image, program, inputRead.Get(), outputWrite.Get(), errors.Get());
  inputRead.Reset();
  outputWrite.Reset();
  SetNonBlocking(inputWrite.Get());
  SetNonBlocking(outputRead.Get());
  // The guards own the descriptors until the end, because the destructor that would close these
  // members does not run when the constructor throws.
  inputFd_ = inputWrite.Release();
  outputFd_ = outputRead.Release();
}

PlainSession::~PlainSession() {
  // Both pipes are closed before the child is dealt with; a program that has not been seen to end
  // is killed, not waited for.
  CloseFd(inputFd_);
  CloseFd(outputFd_);
  if (status_.kind == ExitStatus::Kind::kStillRunning) KillAndReap(pid_);
}

bool PlainSession::Send(std::string_view bytes, std::chrono::milliseconds timeout) {
  SigpipeBlock sigpipeBlock;
  const auto deadline = Clock::now() + timeout;
  while (!bytes.empty() && inputFd_ >= 0) {
    ssize_t written = write(inputFd_, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    // EINTR and EAGAIN go on to the poll below. Any other error means that the program no longer
    // reads, and the rest is not sent.
    if (written < 0 && errno != EINTR && errno != EAGAIN) return false;
    if (Clock::now() >= deadline) return false;
    // Room in the pipe comes when the program reads; its output is taken
    // meanwhile, so that neither side can block the other.
    pollfd fds[2] = {{inputFd_, POLLOUT, 0}, {outputFd_, POLLIN, 0}};
    // After the end of the output only the first entry is polled, and the events of the second
    // stay 0. A deadline of now lets ReadOutput take what is there without a wait.
    if (poll(fds, outputFd_ >= 0 ? 2 : 1, PollTimeout(deadline)) > 0 &&
        (fds[1].revents & (POLLIN | POLLHUP)) != 0) {
      ReadOutput(Clock::now());
    }
  }
  return bytes.empty();
}

bool PlainSession::WaitForOutput(std::string_view text, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    const std::size_t found = output_.find(text, passed_);
    if (found != std::string::npos) {
      // The next wait looks only behind this match: with the output "a b a", two waits for "a"
      // move passed_ to 1 and then to 5.
      passed_ = found + text.size();
      return true;
    }
    if (!ReadOutput(deadline) || Clock::now() >= deadline) {
      return output_.find(text, passed_) != std::string::npos;
    }
  }
}

void PlainSession::CloseInput() { CloseFd(inputFd_); }

ExitStatus PlainSession::WaitForExit(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  // Reading on matters as much as waiting: a program whose output pipe is full would block and
  // never end.
  while (ReadOutput(deadline) && Clock::now() < deadline) {
  }
  if (outputFd_ >= 0) return status_;  // the output goes on: still running
  // A program may close its output before it ends, so the end itself is asked for every 10 ms
  // until the deadline.
  while (status_.kind == ExitStatus::Kind::kStillRunning) {
    int waitStatus = 0;
    const pid_t reaped = waitpid(pid_, &waitStatus, WNOHANG);
    if (reaped == pid_) {
      status_ = DecodeWaitStatus(waitStatus);
    } else if (reaped < 0 && errno != EINTR) {
      break;
    } else if (Clock::now() >= deadline) {
      break;
    } else {
      poll(nullptr, 0, static_cast<int>(kReapInterval.count()));
    }
  }
  return status_;
}

// True means that the output is still open, not that bytes have arrived: a timeout gives true as
// well, so callers have to check their own deadline.
bool PlainSession::ReadOutput(Clock::time_point deadline) {
  if (outputFd_ < 0) return false;
  pollfd fd{outputFd_, POLLIN, 0};
  if (poll(&fd, 1, PollTimeout(deadline)) <= 0) return true;
  char buffer[65536];
  for (int round = 0; round < kReadsPerRound; ++round) {
    const ssize_t got = read(outputFd_, buffer, sizeof buffer);
    if (got > 0) {
      output_.append(buffer, static_cast<std::size_t>(got));
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      // The end of file or a real error closes the descriptor, and later calls return false at
      // once.
      if (got == 0 || errno != EAGAIN) CloseFd(outputFd_);
      break;
    }
  }
  return outputFd_ >= 0;
}

// ---------------------------------------------------------------------------
// Escape sequences.

std::vector<std::string> EscapeSequences(std::string_view bytes) {
  std::vector<std::string> sequences;
  // Each search goes on from the end of the last sequence, so an ESC inside a string sequence does
  // not start another one.
  for (std::size_t i = bytes.find('\x1b'); i != std::string_view::npos; i = bytes.find('\x1b', i)) {
    std::size_t end = SequenceEnd(bytes, i);
    sequences.emplace_back(bytes.substr(i, end - i));
    i = end;
  }
  return sequences;
}

std::string WithoutEscapeSequences(std::string_view bytes) {
  std::string text;
  std::size_t i = 0;
  for (std::size_t escape = bytes.find('\x1b'); escape != std::string_view::npos;
       escape = bytes.find('\x1b', i)) {
    // Copies the text between two sequences: "ab", ESC [ 1 m, "cd" gives "abcd".
    text.append(bytes.substr(i, escape - i));
    i = SequenceEnd(bytes, escape);
  }
  text.append(bytes.substr(std::min(i, bytes.size())));
  return text;
}

std::string Visible(std::string_view bytes) {
  std::string text;
  for (char byte : bytes) {
    if (byte == '\x1b') {
      text += "<ESC>";
    } else if (static_cast<unsigned char>(byte) < 32) {
      text += '<' + std::to_string(static_cast<unsigned char>(byte)) + '>';
    } else {
      text += byte;
    }
  }
  return text;
}

std::string DoubleRule(int length) {
  std::string rule;
  // Each character is three bytes in UTF-8, so the result has 3 * length bytes; a length of 0 or
  // less gives an empty string.
  for (int i = 0; i < length; ++i) rule += "\u2550";
  return rule;
}

bool IsClosingRow(const std::string& row) {
  static const std::regex kClosingRow(
      R"( DATE: (Sun|Mon|Tue|Wed|Thu|Fri|Sat) \d{1,2}-[A-Z][a-z]+-\d{4} \d\d:\d\d:\d\d   ELAPSED: \d\d:\d\d:\d\d\.\d\d)");
  // The whole row must match, from the leading blank to the hundredths, as in " DATE: Sun
  // 5-Jan-2003 09:05:03   ELAPSED: 00:00:01.25".
  return std::regex_match(row, kClosingRow);
}

}  // namespace e2e

namespace e2e {

PtyOptions InteractiveShellOptions(PtyOptions options) {
  // Gives the shell a known prompt that a test can wait for; ExecImage drops the inherited entries
  // of these names.
  options.environment.insert(options.environment.end(),
                             {{"PS1", "$ "}, {"HISTFILE", ""}, {"ENV", ""}, {"BASH_ENV", ""}});
  return options;
}

// Follows the colour state through all SGR sequences and returns the offset of each line feed that
// is sent while something is still set. The state carries over from line to line until a sequence
// resets it.
std::vector<std::size_t> ColouredLineEnds(std::string_view bytes) {
  std::vector<std::size_t> coloured;
  bool foreground = false;
  bool background = false;
  bool other = false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' && (foreground || background || other)) coloured.push_back(i);
    if (bytes[i] != '\x1b') continue;
    const std::size_t end = SequenceEnd(bytes, i);
    const std::string_view sequence = bytes.substr(i, end - i);
    // Three bytes is the shortest form, ESC [ m; other sequences do not touch the state.
    if (sequence.size() >= 3 && sequence[1] == '[' && sequence.back() == 'm') {
      // Cuts off ESC [ in front and the m at the end: from ESC [ 1 ; 3 1 m, seven bytes, the four
      // of "1;31" remain.
      std::string_view parameters = sequence.substr(2, sequence.size() - 3);
      if (parameters.empty()) foreground = background = other = false;
      while (!parameters.empty()) {
        const std::size_t separator = std::min(parameters.find(';'), parameters.size());
        const std::string_view parameter = parameters.substr(0, separator);
        // An empty parameter counts as 0, so ";31" resets first and then sets the foreground.
        if (parameter.empty() || parameter == "0") {
          foreground = background = other = false;
        } else if (parameter == "39") {
          foreground = false;
        } else if (parameter == "49") {
          background = false;
        } else if (parameter == "25") {
          other = false;
        } else if (parameter.size() == 2 && (parameter[0] == '3' || parameter[0] == '9')) {
          // The tests for 39 and 49 have to stand before this one and the next, which would take
          // them for colours.
          foreground = true;
        } else if ((parameter.size() == 2 && parameter[0] == '4') ||
                   (parameter.size() == 3 && parameter.starts_with("10"))) {
          background = true;
        } else {
          other = true;
        }
        // Also skips the separator; after the last parameter there is none, and the smaller value
        // keeps the cut within the text.
        parameters.remove_prefix(std::min(separator + 1, parameters.size()));
      }
    }
    // The loop's own step then lands on the first byte after the sequence.
    i = end - 1;
  }
  return coloured;
}

}  // namespace e2e
