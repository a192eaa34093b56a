// Writes to a descriptor whose reader is slow; a pipe with a small buffer
// stands for the terminal. The bounded write of the way out gives up on a
// buffer that stays full; the write of every byte waits for room on a
// descriptor left non-blocking. Then writes that signals interrupt for real,
// through a handler installed without SA_RESTART: before any byte (EINTR) or
// after some (a short count). The bytes must arrive exactly, in order, once;
// a write that gives way to a break says how far it got; the bounded write
// waits on through a signal.
#include "console/posix/posix_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "console/posix/signals.h"
#include "console/posix/terminal_writer.h"

namespace console {
namespace {

using namespace std::chrono_literals;

// A non-blocking pipe whose buffer holds one page, full or empty.
class SmallPipe : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe2(ends_, O_NONBLOCK | O_CLOEXEC), 0);
    capacity_ = fcntl(ends_[1], F_SETPIPE_SZ, 4096);
    ASSERT_GT(capacity_, 0);
  }
  void TearDown() override {
    close(ends_[0]);
    close(ends_[1]);
  }
  void Fill() {
    const std::string bytes(static_cast<std::size_t>(capacity_), 'x');
    ASSERT_EQ(write(ends_[1], bytes.data(), bytes.size()), capacity_);
  }
  int ends_[2] = {-1, -1};
  int capacity_ = 0;
};

TEST_F(SmallPipe, WriteWithinGivesUpOnAFullBuffer) {
  Fill();
  EXPECT_EQ(WriteWithin(ends_[1], "way out", 20ms), 0u);
}

TEST_F(SmallPipe, WriteWithinSendsWhatFitsThenGivesUp) {
  const std::string bytes(static_cast<std::size_t>(capacity_) + 100, 'y');
  EXPECT_EQ(WriteWithin(ends_[1], bytes, 20ms), static_cast<std::size_t>(capacity_));
  std::string drained(static_cast<std::size_t>(capacity_), '\0');
  ASSERT_EQ(read(ends_[0], drained.data(), drained.size()), capacity_);
  EXPECT_EQ(drained, bytes.substr(0, drained.size()));
  EXPECT_EQ(WriteWithin(ends_[1], "more", 20ms), 4u) << "room again";
}

// A descriptor that another program left non-blocking: WriteAll waits for
// room instead of failing, and a reader that drains the pipe slowly gets
// every byte once, in order, though it takes many partial writes.
TEST_F(SmallPipe, WriteAllWaitsForRoomOnANonBlockingDescriptor) {
  Fill();
  std::string bytes;
  for (int i = 0; bytes.size() < 5 * static_cast<std::size_t>(capacity_); ++i) {
    bytes += std::to_string(i) + ' ';
  }
  std::string drained;
  std::thread reader([&] {
    std::this_thread::sleep_for(50ms);  // the writer finds the pipe full
    const std::size_t expected = static_cast<std::size_t>(capacity_) + bytes.size();
    char chunk[512];
    while (drained.size() < expected) {
      pollfd ready{ends_[0], POLLIN, 0};
      if (poll(&ready, 1, 10000) != 1) break;
      const ssize_t got = read(ends_[0], chunk, sizeof chunk);
      if (got <= 0) break;
      drained.append(chunk, static_cast<std::size_t>(got));
    }
    // A writer that goes on (bytes sent twice) fails on the closed pipe
    // instead of waiting for room for ever.
    close(ends_[0]);
    ends_[0] = -1;
  });
  const auto previous = std::signal(SIGPIPE, SIG_IGN);
  const bool written = WriteAll(ends_[1], bytes);
  std::signal(SIGPIPE, previous);
  close(ends_[1]);  // the reader sees the end
  ends_[1] = -1;
  reader.join();
  EXPECT_TRUE(written) << std::strerror(errno);
  ASSERT_EQ(drained.size(), static_cast<std::size_t>(capacity_) + bytes.size());
  EXPECT_EQ(drained.substr(static_cast<std::size_t>(capacity_)), bytes);
}

// ---------------------------------------------------------------------------
// Interrupted writes.

// Bytes that show where a piece came from: no two pages are alike.
std::string NumberedBytes(std::size_t size) {
  std::string bytes;
  for (std::size_t i = 0; bytes.size() < size; ++i) bytes += std::to_string(i) + ',';
  bytes.resize(size);
  return bytes;
}

volatile std::sig_atomic_t interruptions = 0;
void CountInterruption(int) { interruptions = interruptions + 1; }

// The routine under test, run on a thread of its own: it writes the bytes
// to fd and says whether they all went out.
using WriteRoutine = std::function<bool(int fd, std::string_view bytes)>;

// A pipe of one page that blocks its writer, a writer thread, and a test
// thread that reads slowly and interrupts the writer with a signal whose
// handler does nothing (as a resize's does not end the program).
class InterruptedWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe2(ends_, O_CLOEXEC), 0);
    capacity_ = static_cast<std::size_t>(fcntl(ends_[1], F_SETPIPE_SZ, 4096));
    ASSERT_EQ(capacity_, 4096u);
    struct sigaction action {};
    action.sa_handler = CountInterruption;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocked write returns
    ASSERT_EQ(sigaction(SIGUSR1, &action, &saved_), 0);
    interruptions = 0;
  }
  void TearDown() override {
    if (writer_.joinable()) {
      // A writer still blocked: give it room until it ends.
      close(ends_[0]);
      ends_[0] = -1;
      writer_.join();
    }
    sigaction(SIGUSR1, &saved_, nullptr);
    if (ends_[0] >= 0) close(ends_[0]);
    close(ends_[1]);
  }

  void StartWriter(WriteRoutine routine, std::string bytes) {
    std::signal(SIGPIPE, SIG_IGN);
    writer_ = std::thread([this, routine = std::move(routine), bytes = std::move(bytes)] {
      writerTask_ = static_cast<pid_t>(syscall(SYS_gettid));
      succeeded_ = routine(ends_[1], bytes);
      done_ = true;
    });
  }

  // The system call the writer sleeps in; -1 while it runs.
  long WriterSleepsIn() {
    if (writerTask_ == 0) return -1;
    std::ifstream file("/proc/self/task/" + std::to_string(writerTask_) + "/syscall");
    std::string line;
    std::getline(file, line);
    return line.empty() || line == "running" ? -1 : std::stol(line);
  }

  static bool IsPoll(long call) {
#ifdef SYS_poll
    if (call == SYS_poll) return true;
#endif
    return call == SYS_ppoll;
  }

  // True once the writer sleeps in write(2), or in poll(2) on a descriptor
  // left non-blocking, with the pipe full; false when it has finished
  // instead, or at the deadline.
  bool WriterBlocked() {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < deadline && !done_) {
      const long call = WriterSleepsIn();
      if ((call == SYS_write || IsPoll(call)) && BytesInPipe() == capacity_) return true;
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }

  std::size_t BytesInPipe() {
    int count = 0;
    return ioctl(ends_[0], FIONREAD, &count) == 0 ? static_cast<std::size_t>(count) : 0;
  }

  // Signals the blocked writer; true when the handler ran.
  bool Interrupt() {
    const int before = interruptions;
    if (pthread_kill(writer_.native_handle(), SIGUSR1) != 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (interruptions == before && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(1ms);
    }
    return interruptions != before;
  }

  // Reads up to size bytes, whatever has arrived, waiting for some.
  std::string Read(std::size_t size) {
    std::string bytes(size, '\0');
    const ssize_t got = read(ends_[0], bytes.data(), size);
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return bytes;
  }

  // Everything until the writer has ended and the pipe is empty. A writer
  // that sends more than most bytes (some twice), or never ends, loses its
  // reader: its write fails and it ends.
  std::string ReadToTheEnd(std::size_t most) {
    std::string bytes;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while ((!done_ || BytesInPipe() > 0) && bytes.size() <= most &&
           std::chrono::steady_clock::now() < deadline) {
      if (BytesInPipe() == 0) {
        std::this_thread::sleep_for(1ms);
        continue;
      }
      bytes += Read(capacity_);
    }
    if (!done_) {
      close(ends_[0]);
      ends_[0] = -1;
    }
    writer_.join();
    return bytes;
  }

  int ends_[2] = {-1, -1};
  std::size_t capacity_ = 0;
  std::thread writer_;
  std::atomic<pid_t> writerTask_{0};
  std::atomic<bool> done_{false};
  std::atomic<bool> succeeded_{false};

 private:
  struct sigaction saved_ {};
};

// When the writes are interrupted, and how the reader goes on.
enum class When {
  kBeforeAnyByte,   // the pipe is full when the write begins
  kAfterSomeBytes,  // the write fills the empty pipe, then blocks
  kAtEveryPage,     // both, again and again, while the reader takes a page at a time
  // On a descriptor that another program left non-blocking, each wait for
  // room, while the reader takes a page at a time.
  kWaitingForRoom,
};

struct RoutineCase {
  const char* name;
  WriteRoutine routine;
};

const RoutineCase kRoutines[] = {
    {"WriteAll", [](int fd, std::string_view bytes) { return WriteAll(fd, bytes); }},
    {"WriteUnlessInterrupted",
     [](int fd, std::string_view bytes) {
       const WriteProgress progress = WriteUnlessInterrupted(fd, bytes, [] { return false; });
       return !progress.failed && progress.written == bytes.size();
     }},
    // A signal that records no break and no end (a resize) is not a reason
    // to stop: everything goes out, nothing stays pending.
    {"TerminalWriterSend",
     [](int fd, std::string_view bytes) {
       TerminalWriter writer(fd);
       writer.Pending() = bytes;
       return writer.Send() && writer.Pending().empty();
     }},
};

TEST_F(InterruptedWrite, EveryByteArrivesOnceAndInOrder) {
  for (const When when :
       {When::kBeforeAnyByte, When::kAfterSomeBytes, When::kAtEveryPage, When::kWaitingForRoom}) {
    for (const RoutineCase& routine : kRoutines) {
      static constexpr const char* kWhen[] = {" before any byte", " after some bytes",
                                              " at every page", " waiting for room"};
      SCOPED_TRACE(std::string(routine.name) + kWhen[static_cast<int>(when)]);
      TearDown();
      SetUp();
      if (when == When::kWaitingForRoom) {
        ASSERT_EQ(fcntl(ends_[1], F_SETFL, fcntl(ends_[1], F_GETFL) | O_NONBLOCK), 0);
      }
      done_ = false;
      writerTask_ = 0;
      const std::string filler(capacity_, '.');
      if (when == When::kBeforeAnyByte) {
        ASSERT_EQ(write(ends_[1], filler.data(), capacity_), 4096);
      }
      const std::string bytes = NumberedBytes(16 * capacity_ + 123);
      StartWriter(routine.routine, bytes);

      std::string received;
      if (when == When::kBeforeAnyByte) {
        ASSERT_TRUE(WriterBlocked());
        ASSERT_TRUE(Interrupt());
        ASSERT_TRUE(WriterBlocked()) << "the write was not taken up again";
        ASSERT_EQ(Read(capacity_), filler);
      } else if (when == When::kAfterSomeBytes) {
        ASSERT_TRUE(WriterBlocked());
        ASSERT_TRUE(Interrupt());
        ASSERT_TRUE(WriterBlocked()) << "the write was not taken up again";
      } else if (when == When::kWaitingForRoom) {
        while (received.size() + capacity_ < bytes.size()) {
          ASSERT_TRUE(WriterBlocked()) << "after " << received.size() << " bytes";
          ASSERT_TRUE(IsPoll(WriterSleepsIn())) << "a non-blocking write waits in poll(2)";
          ASSERT_TRUE(Interrupt());
          ASSERT_TRUE(WriterBlocked()) << "not waiting again after " << received.size();
          received += Read(capacity_);
        }
      } else {
        // Each page read lets the blocked write take a page more and block
        // again with some bytes written; each interruption of the write
        // begun again after it finds the pipe full.
        while (received.size() + capacity_ < bytes.size()) {
          ASSERT_TRUE(WriterBlocked()) << "after " << received.size() << " bytes";
          ASSERT_TRUE(Interrupt());
          ASSERT_TRUE(WriterBlocked()) << "not taken up again after " << received.size();
          ASSERT_TRUE(Interrupt());
          received += Read(capacity_);
        }
      }
      received += ReadToTheEnd(bytes.size());
      EXPECT_TRUE(succeeded_);
      ASSERT_EQ(received.size(), bytes.size());
      EXPECT_TRUE(received == bytes)
          << "the bytes differ from byte "
          << std::mismatch(received.begin(), received.end(), bytes.begin()).first -
                 received.begin();
    }
  }
}

// A break that interrupts the write: the write gives way at once and says
// how far it got, so that the rest stays pending and nothing goes out twice.
TEST_F(InterruptedWrite, ABreakStopsTheWriteWhereItGot) {
  struct sigaction savedInterrupt {};
  sigaction(SIGINT, nullptr, &savedInterrupt);
  for (const bool full : {true, false}) {
    SCOPED_TRACE(full ? "before any byte" : "after some bytes");
    TearDown();
    SetUp();
    done_ = false;
    writerTask_ = 0;
    signals::SetHandler(SIGINT, signals::Record);
    signals::Forget(signals::Recorded::kInterrupt);
    const std::string filler(capacity_, '.');
    if (full) {
      ASSERT_EQ(write(ends_[1], filler.data(), capacity_), 4096);
    }
    const std::string bytes = NumberedBytes(4 * capacity_);
    TerminalWriter writer(ends_[1]);
    writer.Pending() = bytes;
    StartWriter([&writer](int, std::string_view) { return writer.Send(); }, "");
    ASSERT_TRUE(WriterBlocked());
    ASSERT_EQ(pthread_kill(writer_.native_handle(), SIGINT), 0);
    // Nothing is read before the write has given way: no room comes to it.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!done_ && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(done_) << "the write did not give way to the break";
    std::string received = ReadToTheEnd(bytes.size() + capacity_);
    EXPECT_TRUE(succeeded_) << "an interruption is no failure";
    EXPECT_TRUE(signals::Take(signals::Recorded::kInterrupt));
    if (full) {
      ASSERT_EQ(received, filler);
      received.clear();
    }
    EXPECT_EQ(received.size(), full ? 0 : capacity_) << "the write ends where it was stopped";
    EXPECT_EQ(received + writer.Pending(), bytes) << "what went out and what is pending";

    // The break acted on, the rest goes out once.
    done_ = false;
    writerTask_ = 0;
    StartWriter([&writer](int, std::string_view) { return writer.Send(); }, "");
    received += ReadToTheEnd(bytes.size());
    EXPECT_TRUE(succeeded_);
    EXPECT_EQ(received, bytes);
    EXPECT_TRUE(writer.Pending().empty());
  }
  sigaction(SIGINT, &savedInterrupt, nullptr);
}

// The way out waits for room for a while: a signal during the wait does not
// end it early, and room that comes then takes the rest.
TEST_F(InterruptedWrite, TheBoundedWriteWaitsOnThroughASignal) {
  const std::string filler(capacity_, '.');
  ASSERT_EQ(write(ends_[1], filler.data(), capacity_), 4096);
  ASSERT_EQ(fcntl(ends_[1], F_SETFL, fcntl(ends_[1], F_GETFL) | O_NONBLOCK), 0);
  const std::string bytes = NumberedBytes(100);
  std::atomic<std::size_t> written{0};
  StartWriter([&](int fd, std::string_view) { return (written = WriteWithin(fd, bytes, 30s)) > 0; },
              "");
  // Asleep in poll(2), waiting for room.
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  bool waiting = false;
  while (!waiting && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
    waiting = IsPoll(WriterSleepsIn());
  }
  ASSERT_TRUE(waiting) << "never waited for room";
  ASSERT_TRUE(Interrupt());
  EXPECT_FALSE(done_) << "gave up at the signal";
  ASSERT_EQ(Read(capacity_), filler);
  EXPECT_EQ(ReadToTheEnd(bytes.size()), bytes);
  EXPECT_EQ(written, bytes.size());
}

}  // namespace
}  // namespace console
