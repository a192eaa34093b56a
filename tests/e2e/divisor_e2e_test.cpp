// GELMAR run as a real process: its exact standard output bytes, standard
// error and exit code for the normal, batch, help, invalid-switch and
// integer-error paths, for writes that fail (a full disk, a closed pipe), and
// for writes that must wait (a non-blocking pipe left full).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#ifndef GELMAR_PATH
#error "GELMAR_PATH must be defined as the path of the GELMAR executable"
#endif

namespace {

enum class Destination {
  kPipe,        // standard output is read by the test
  kFullDisk,    // standard output is /dev/full
  kClosedPipe,  // standard output is a pipe whose read end is already closed
  // A pipe that another program left non-blocking and full: the test starts
  // reading only once GELMAR waits for room (or has ended).
  kFullNonBlockingPipe,
};

struct Outcome {
  std::string standardOutput;
  std::string standardError;
  int exitCode = -1;  // -1 when the program did not exit by itself
  int signal = 0;     // the signal that ended it, if any
};

void CloseIfOpen(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// The filler in a pipe made non-blocking and filled to the brim.
constexpr char kFiller = '.';

// Makes the write end non-blocking, as for every process that shares it,
// shrinks the buffer to a page and fills it. Returns the bytes it holds.
std::size_t FillNonBlocking(int writeEnd) {
  const int flags = fcntl(writeEnd, F_GETFL);
  if (flags < 0 || fcntl(writeEnd, F_SETFL, flags | O_NONBLOCK) != 0 ||
      fcntl(writeEnd, F_SETPIPE_SZ, 4096) < 0) {
    ADD_FAILURE() << "fcntl: " << std::strerror(errno);
    return 0;
  }
  const std::string page(4096, kFiller);
  std::size_t filled = 0;
  for (ssize_t written = 0; (written = write(writeEnd, page.data(), page.size())) > 0;) {
    filled += static_cast<std::size_t>(written);
  }
  if (errno != EAGAIN) ADD_FAILURE() << "filling the pipe: " << std::strerror(errno);
  return filled;
}

// Waits until the process sleeps in the kernel (waiting for room: GELMAR
// reads nothing) or has ended, as its /proc/PID/stat state says.
void WaitUntilAsleepOrEnded(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  for (int tries = 0; tries < 5000; ++tries) {
    std::ifstream stat(path);
    const std::string content((std::istreambuf_iterator<char>(stat)),
                              std::istreambuf_iterator<char>());
    const std::size_t nameEnd = content.rfind(')');
    if (nameEnd != std::string::npos &&
        (content.compare(nameEnd, 4, ") S ") == 0 || content.compare(nameEnd, 4, ") Z ") == 0)) {
      return;
    }
    usleep(2000);
  }
  ADD_FAILURE() << "GELMAR neither waited nor ended";
}

// The locale GELMAR runs in, as environment entries that replace the test's
// own LC_ALL: a UTF-8 one unless a test names another.
const std::vector<std::string> kUtf8Locale = {"LC_ALL=C.UTF-8"};
const std::vector<std::string> kCLocale = {"LC_ALL=C"};
const std::vector<std::string> kLatin1Locale = {"LC_ALL=en_US.ISO-8859-1",
                                                std::string("LOCPATH=") + TEST_LOCALES_PATH};

// Runs GELMAR with the arguments as its argv words, standard input from
// /dev/null, and waits for both output streams to end and for the process.
Outcome RunGelmar(const std::vector<std::string>& arguments,
                  Destination destination = Destination::kPipe,
                  const std::vector<std::string>& locale = kUtf8Locale) {
  std::vector<char*> argv;
  std::string programPath = GELMAR_PATH;
  argv.push_back(programPath.data());
  std::vector<std::string> words = arguments;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment = locale;
  const auto replaced = [&locale](std::string_view text) {
    if (text.starts_with("LC_ALL=") || text.starts_with("LOCPATH=")) return true;
    return std::any_of(locale.begin(), locale.end(), [text](const std::string& setting) {
      return text.starts_with(setting.substr(0, setting.find('=') + 1));
    });
  };
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    if (!replaced(text)) environment.emplace_back(text);
  }
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  int outPipe[2] = {-1, -1};
  int errPipe[2] = {-1, -1};
  if (pipe2(errPipe, O_CLOEXEC) != 0) ADD_FAILURE() << "pipe: " << std::strerror(errno);
  int childOut = -1;
  if (destination == Destination::kFullDisk) {
    childOut = open("/dev/full", O_WRONLY | O_CLOEXEC);
  } else {
    if (pipe2(outPipe, O_CLOEXEC) != 0) ADD_FAILURE() << "pipe: " << std::strerror(errno);
    childOut = outPipe[1];
    if (destination == Destination::kClosedPipe) CloseIfOpen(outPipe[0]);
  }
  const std::size_t filled =
      destination == Destination::kFullNonBlockingPipe ? FillNonBlocking(childOut) : 0;
  const int childIn = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (childOut < 0 || childIn < 0 || errPipe[0] < 0) {
    ADD_FAILURE() << "cannot set up the streams";
    return {};
  }

  const pid_t pid = fork();
  if (pid == 0) {
    // The program must ignore SIGPIPE itself; it starts with the default.
    signal(SIGPIPE, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (dup2(childIn, STDIN_FILENO) < 0 || dup2(childOut, STDOUT_FILENO) < 0 ||
        dup2(errPipe[1], STDERR_FILENO) < 0) {
      _exit(126);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }

  Outcome outcome;
  close(childIn);
  if (destination == Destination::kFullDisk) close(childOut);
  CloseIfOpen(outPipe[1]);
  CloseIfOpen(errPipe[1]);
  if (pid < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    CloseIfOpen(outPipe[0]);
    CloseIfOpen(errPipe[0]);
    return outcome;
  }

  if (destination == Destination::kFullNonBlockingPipe) WaitUntilAsleepOrEnded(pid);

  // Read both streams until both have ended, so that neither can block.
  constexpr int kTimeoutMilliseconds = 10000;
  while (outPipe[0] >= 0 || errPipe[0] >= 0) {
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    const int ready = poll(fds, 2, kTimeoutMilliseconds);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      ADD_FAILURE() << "GELMAR did not finish";
      kill(pid, SIGKILL);
      break;
    }
    int* streams[2] = {&outPipe[0], &errPipe[0]};
    std::string* sinks[2] = {&outcome.standardOutput, &outcome.standardError};
    for (int i = 0; i < 2; ++i) {
      if (*streams[i] < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t got = read(*streams[i], buffer, sizeof buffer);
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        CloseIfOpen(*streams[i]);
      }
    }
  }
  CloseIfOpen(outPipe[0]);
  CloseIfOpen(errPipe[0]);

  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  if (outcome.standardOutput.find_first_not_of(kFiller) < filled) {
    ADD_FAILURE() << "the pipe's filler was overwritten";
  }
  outcome.standardOutput.erase(0, std::min(filled, outcome.standardOutput.size()));
  return outcome;
}

const std::string kBanner =
    "Largest common divisor, by the Radix Suite developers, (Ver. 1.1) 1-Aug-98\r\n"
    "Part of the Radix Suite of number base programs\r\n";
const std::string kUsage =
    "Usage: GELMAR [/b] FirstInteger SecondInteger\r\n"
    "     Batchmode \xE2\x94\x80\xE2\x94\x98\r\n";
const std::string kHelp = kBanner + "Reports and suggestions: the Radix Suite project\r\n" +
                          "\r\n" + kUsage + "\r\n" +
                          "Calculates the largest common divisor of two integers.\r\n";

std::string Normal(const std::string& lines) { return kBanner + "\r\n" + lines; }
std::string Line(const std::string& text) { return text + "\r\n"; }
std::string InvalidSwitch(const std::string& argument) {
  return "\r\nInvalid switch " + argument + "\r\n" + kUsage + "\a";
}
std::string Report(const std::string& text, std::size_t position) {
  return "ERROR IN VALUE\r\n" + text + "\r\n" + std::string(position - 1, ' ') + "^\r\n";
}

struct Case {
  std::vector<std::string> arguments;
  std::string standardOutput;
};

// The arguments for a failure message, long ones cut short.
std::string Shown(const std::vector<std::string>& arguments) {
  std::vector<std::string> shown;
  for (const std::string& argument : arguments) {
    shown.push_back(argument.size() <= 40 ? argument
                                          : argument.substr(0, 40) + "... (" +
                                                std::to_string(argument.size()) + " bytes)");
  }
  return testing::PrintToString(shown);
}

void ExpectRuns(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const Outcome outcome = RunGelmar(c.arguments);
    const std::string shown = Shown(c.arguments);
    EXPECT_EQ(outcome.standardOutput, c.standardOutput) << shown;
    EXPECT_EQ(outcome.exitCode, 0) << shown << " signal " << outcome.signal;
    EXPECT_EQ(outcome.standardError, "") << shown;
  }
}

TEST(GelmarEndToEndTest, ComputesInNormalAndBatchMode) {
  ExpectRuns({
      {{"12", "18"}, Normal(Line("12 18 --> 6"))},
      {{"/b", "12", "18"}, Line("6")},
      {{"12", "18", "/b"}, Line("6")},
      {{"/B", "12", "18"}, Line("6")},
      {{"/b", "/b", "-2147483648", "$7FFFFFFF"}, Line("-1")},
      {{"-$80000000", "-2147483648"}, Normal(Line("-2147483648 -2147483648 --> -2147483648"))},
      // The command line is split again at blanks and control characters.
      {{"12 18"}, Normal(Line("12 18 --> 6"))},
      {{"/b\t12\n18"}, Line("6")},
  });
}

TEST(GelmarEndToEndTest, ShowsTheHelp) {
  ExpectRuns({
      {{"/h"}, kHelp},
      {{"/?", "12", "18"}, kHelp},
      {{"12", "18", "/H"}, kHelp},
      {{"/b", "/h", "12", "18"}, kHelp},  // help wins over batch mode
  });
}

TEST(GelmarEndToEndTest, RefusesAnInvalidSwitch) {
  ExpectRuns({
      {{"/h", "/x"}, InvalidSwitch("/x")},
      {{"/b", "1", "2", "/-b"}, InvalidSwitch("/-b")},
      {{"/x", "/y", "/h"}, InvalidSwitch("/x")},  // later arguments are not looked at
      {{"/"}, InvalidSwitch("/")},
      {{"/\xC3\x89"}, InvalidSwitch("/\xC3\x89")},
  });
}

TEST(GelmarEndToEndTest, ReportsAnIntegerThatCannotBeRead) {
  const std::string longDigits(100000, '1');
  ExpectRuns({
      {{"/b", "12x", "18"}, Report("12x", 3)},
      {{"12", "x"}, Normal(Report("x", 1))},
      {{"x", "y"}, Normal(Report("x", 1))},  // the second is not examined
      {{"$", "1"}, Normal(Report("$", 2))},
      {{"-$", "1"}, Normal(Report("-$", 3))},
      {{"+$", "1"}, Normal(Report("+$", 3))},
      {{"$123456789", "1"}, Normal(Report("$123456789", 10))},
      {{"\xC3\xA9", "5"}, Normal(Report("\xC3\xA9", 1))},
      {{"5", "7\xFF"}, Normal(Report("7\xFF", 2))},
      {{"\x7F", "5"}, Normal(Report("\x7F", 1))},
      // A text keeps its first 255 characters; 1111111111 takes no more digits.
      {{longDigits, "5"}, Normal(Report(longDigits.substr(0, 255), 11))},
      {{"/b", "5", longDigits}, Report(longDigits.substr(0, 255), 11)},
  });
}

// The edge cases, one run each, with the bytes they must give.
TEST(GelmarEndToEndTest, GivesTheExactBytesOfTheEdgeCases) {
  ExpectRuns({
      {{"12", "18"}, Normal(Line("12 18 --> 6"))},
      {{"/b", "12", "18"}, Line("6")},
      {{"18", "12"}, Normal(Line("18 12 --> 6"))},
      {{"-12", "18"}, Normal(Line("-12 18 --> 6"))},
      {{"12", "-18"}, Normal(Line("12 -18 --> -6"))},
      {{"-12", "-18"}, Normal(Line("-12 -18 --> -6"))},
      {{"0", "7"}, Normal(Line("0 7 --> 7"))},
      {{"7", "0"}, Normal(Line("7 0 --> 7"))},
      {{"0", "-7"}, Normal(Line("0 -7 --> -7"))},
      {{"-7", "0"}, Normal(Line("-7 0 --> -7"))},
      {{"0", "0"}, Normal(Line("0 0 --> 0"))},
      {{"-2147483648", "-1"}, Normal(Line("-2147483648 -1 --> -1"))},
      {{"-1", "-2147483648"}, Normal(Line("-1 -2147483648 --> -1"))},
      {{"-2147483648", "0"}, Normal(Line("-2147483648 0 --> -2147483648"))},
      {{"$10", "$18"}, Normal(Line("16 24 --> 8"))},
      {{"+007", "5"}, Normal(Line("7 5 --> 1"))},
      {{"12x", "18"}, Normal(Report("12x", 3))},
      {{"2147483648", "1"}, Normal(Report("2147483648", 11))},
      {{"3000000000", "1"}, Normal(Report("3000000000", 10))},
      {{"-2147483648", "1"}, Normal(Line("-2147483648 1 --> 1"))},
      {{"-", "5"}, Normal(Report("-", 2))},
      {{"5", "?"}, Normal(Report("?", 1))},
      {{"?", "5"}, kHelp},
      {{"5"}, kHelp},
      {{}, kHelp},
      {{"/b", "5"}, kHelp},
      {{"/B", "12", "18"}, Line("6")},
      {{"/x", "12", "18"}, InvalidSwitch("/x")},
      {{"/X", "1", "2"}, InvalidSwitch("/X")},
      {{"/bh", "1", "2"}, InvalidSwitch("/bh")},
      {{"1", "2", "3"}, Normal(Line("1 2 --> 1"))},
  });
}

// Outside a UTF-8 locale the usage line's two box-drawing characters are
// their ASCII forms, and every byte 0x80 to 0x9F of an echoed argument is
// "?"; other bytes pass as they are (e acute in Latin-1).
TEST(GelmarEndToEndTest, WritesInTheLocalesCharacterSet) {
  const std::string usage =
      "Usage: GELMAR [/b] FirstInteger SecondInteger\r\n"
      "     Batchmode -+\r\n";
  const std::string help = kBanner + "Reports and suggestions: the Radix Suite project\r\n" +
                           "\r\n" + usage + "\r\n" +
                           "Calculates the largest common divisor of two integers.\r\n";
  for (const auto& locale : {kCLocale, kLatin1Locale}) {
    SCOPED_TRACE(locale.front());
    const Outcome shown = RunGelmar({"/?"}, Destination::kPipe, locale);
    EXPECT_EQ(shown.standardOutput, help);
    const Outcome echoed = RunGelmar({"/x\xC2\x9B\xE9"}, Destination::kPipe, locale);
    EXPECT_EQ(echoed.standardOutput, "\r\nInvalid switch /x\xC2?\xE9\r\n" + usage + "\a");
    const Outcome reported = RunGelmar({"\x85"
                                        "1",
                                        "2"},
                                       Destination::kPipe, locale);
    EXPECT_EQ(reported.standardOutput, Normal(Report("?1", 1)));
  }
}

// A locale that is named but not installed (LOCPATH holds only the tests'
// Latin-1 locale): its name says UTF-8, and the usage line has its glyphs.
TEST(GelmarEndToEndTest, ALocaleNamedButNotInstalledIsReadFromItsName) {
  const std::vector<std::string> locale = {"LC_ALL=", "LC_CTYPE=", "LANG=en_US.UTF-8",
                                           std::string("LOCPATH=") + TEST_LOCALES_PATH};
  EXPECT_EQ(RunGelmar({"/?"}, Destination::kPipe, locale).standardOutput, kHelp);
}

// The failure line names the program, standard output and the system's reason.
void ExpectOneFailureLine(const Outcome& outcome, int error) {
  EXPECT_EQ(outcome.exitCode, 1) << "signal " << outcome.signal;
  const std::string& line = outcome.standardError;
  ASSERT_FALSE(line.empty());
  EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
  EXPECT_EQ(line,
            std::string("GELMAR: cannot write to standard output: ") + std::strerror(error) + "\n");
}

// A standard output that another program left non-blocking gives EAGAIN on a
// full buffer: GELMAR waits for room and writes everything.
TEST(GelmarEndToEndTest, WaitsForRoomOnANonBlockingStandardOutput) {
  const Outcome help = RunGelmar({"/h"}, Destination::kFullNonBlockingPipe);
  EXPECT_EQ(help.standardOutput, kHelp);
  EXPECT_EQ(help.standardError, "");
  EXPECT_EQ(help.exitCode, 0) << "signal " << help.signal;
  const Outcome batch = RunGelmar({"/b", "12", "18"}, Destination::kFullNonBlockingPipe);
  EXPECT_EQ(batch.standardOutput, Line("6"));
  EXPECT_EQ(batch.exitCode, 0) << batch.standardError;
}

TEST(GelmarEndToEndTest, EndsWithExitCodeOneWhenStandardOutputFails) {
  ExpectOneFailureLine(RunGelmar({"12", "18"}, Destination::kFullDisk), ENOSPC);
  ExpectOneFailureLine(RunGelmar({"/x"}, Destination::kFullDisk), ENOSPC);
  ExpectOneFailureLine(RunGelmar({"/h"}, Destination::kClosedPipe), EPIPE);
  ExpectOneFailureLine(RunGelmar({"/b", "1", "2"}, Destination::kClosedPipe), EPIPE);
}

}  // namespace
