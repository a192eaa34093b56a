// The bounded write that the way out uses on a terminal that takes no
// output: what fits goes out, the rest is given up once the time is over.
// A pipe stands for the terminal. And the write of every byte on a
// descriptor left non-blocking.
#include "console/posix/posix_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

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
  });
  const bool written = WriteAll(ends_[1], bytes);
  close(ends_[1]);  // the reader sees the end
  ends_[1] = -1;
  reader.join();
  EXPECT_TRUE(written) << std::strerror(errno);
  ASSERT_EQ(drained.size(), static_cast<std::size_t>(capacity_) + bytes.size());
  EXPECT_EQ(drained.substr(static_cast<std::size_t>(capacity_)), bytes);
}

}  // namespace
}  // namespace console
