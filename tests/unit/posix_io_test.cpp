// The bounded write that the way out uses on a terminal that takes no
// output: what fits goes out, the rest is given up once the time is over.
// A pipe stands for the terminal.
#include "console/posix/posix_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>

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

}  // namespace
}  // namespace console
