// The plain-text device over a pipe: its key queue is bounded (what is not
// yet needed stays in the kernel's buffer, and nothing past the key taken
// is read), and lines from a file or pipe
// end with 10 or 13 10, each one Enter.
#include "console/posix/plain_device.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace console {
namespace {

// A device whose standard input is the read end of a pipe holding bytes.
class PlainDeviceOverPipe : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(pipe2(ends_, O_CLOEXEC), 0); }
  void TearDown() override {
    device_.reset();
    for (const int fd : ends_) {
      if (fd >= 0) close(fd);
    }
  }

  void Start(std::string_view bytes) {
    ASSERT_EQ(write(ends_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(ends_[1]);
    ends_[1] = -1;
    device_ = MakePlainDevice("TEST", CharacterSet::kUtf8, ends_[0]);
  }

  // The bytes still in the pipe, not yet read by the device.
  int Unread() const {
    int count = 0;
    EXPECT_EQ(ioctl(ends_[0], FIONREAD, &count), 0);
    return count;
  }

  int ends_[2] = {-1, -1};
  std::unique_ptr<Device> device_;
};

TEST_F(PlainDeviceOverPipe, ReadsMoreOnlyWhenNoKeyIsWaiting) {
  const int flood = 8192;
  Start(std::string(flood, '\0'));
  ASSERT_TRUE(device_->KeyWaiting());
  const int afterFirstRead = Unread();
  EXPECT_GT(afterFirstRead, flood - 1024);
  // A program that asks again and again while keys wait (the line editor
  // after every 0) reads nothing more.
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(device_->KeyWaiting());
  EXPECT_EQ(Unread(), afterFirstRead);
  // Taking every queued key lets the next question read again.
  for (int taken = 0; taken < flood - afterFirstRead; ++taken) {
    ASSERT_TRUE(device_->WaitKey().has_value());
  }
  EXPECT_EQ(Unread(), afterFirstRead);
  ASSERT_TRUE(device_->KeyWaiting());
  EXPECT_LT(Unread(), afterFirstRead);
}

// A key whose bytes have all arrived is waiting, though they are read one
// at a time.
TEST_F(PlainDeviceOverPipe, AKeysSequenceThatHasArrivedIsWaiting) {
  Start("\x1b[3~x");
  ASSERT_TRUE(device_->KeyWaiting());
  EXPECT_EQ(Unread(), 1);
  EXPECT_EQ(device_->WaitKey(), (Key{Key::Kind::kExtended, scan::kDelete}));
}

// Nothing is read past the key taken: the rest stays for the next reader.
TEST_F(PlainDeviceOverPipe, ReadsNothingPastTheKeyTaken) {
  Start("ab\nREST");
  for (int key = 0; key < 3; ++key) ASSERT_TRUE(device_->WaitKey().has_value());
  EXPECT_EQ(Unread(), 4);
}

TEST_F(PlainDeviceOverPipe, CarriageReturnLineFeedIsOneEnter) {
  Start("16\r\n\r\nab\n\n");
  std::vector<Key> keys;
  while (const auto key = device_->WaitKey()) keys.push_back(*key);
  const auto character = [](char c) { return Key{Key::Kind::kChar, static_cast<std::uint8_t>(c)}; };
  const std::vector<Key> expected = {character('1'),  character('6'), character('\r'),
                                     character('\r'), character('a'), character('b'),
                                     character('\r'), character('\r')};
  EXPECT_EQ(keys, expected);
}

}  // namespace
}  // namespace console
