// The keyboard contract, over a pipe and over the fake terminal: a queued
// key comes back without a flush, input already waiting is read on without
// one (but a flush comes at least every kReadsBetweenFlushes bytes), and
// only a device that must wait flushes first.
#include "console/posix/key_pump.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "console/services/device.h"
#include "tests/support/fake_terminal.h"

namespace console {
namespace {

class KeyPumpOverPipe : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe2(ends_, O_CLOEXEC), 0);
    input_ = std::make_unique<TerminalInput>(ends_[0]);
    pump_ = std::make_unique<KeyPump>(*input_, keys_);
  }
  void TearDown() override {
    close(ends_[0]);
    close(ends_[1]);
  }

  void Send(const std::string& bytes) {
    ASSERT_EQ(write(ends_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // One turn of a device's wait, read as a device reads.
  KeyPump::Turn Turn(bool mayRead = true) {
    const KeyPump::Turn turn = pump_->Next(mayRead);
    if (turn == KeyPump::Turn::kReadOn) {
      const TerminalInput::Result result = pump_->Read(KeyPump::Clock::now());
      if (result.outcome == TerminalInput::Outcome::kRead) {
        keys_.Feed(result.bytes, KeyPump::Clock::now());
      }
      pump_->Resolve(false);
    }
    return turn;
  }

  int ends_[2] = {-1, -1};
  std::unique_ptr<TerminalInput> input_;
  KeySource keys_;
  std::unique_ptr<KeyPump> pump_;
};

TEST_F(KeyPumpOverPipe, ReadsOnWithoutAFlushWhileInputWaitsAndFlushesBeforeItBlocks) {
  EXPECT_EQ(Turn(), KeyPump::Turn::kFlushAndWait) << "nothing to read: flush, then wait";
  Send("ab");
  EXPECT_EQ(Turn(false), KeyPump::Turn::kFlushAndWait) << "the input may not be read now";
  EXPECT_EQ(Turn(), KeyPump::Turn::kReadOn);
  EXPECT_EQ(Turn(), KeyPump::Turn::kKey);
  keys_.Pop();
  EXPECT_EQ(Turn(), KeyPump::Turn::kReadOn) << "b was waiting: no flush before it";
  keys_.Pop();
  EXPECT_EQ(Turn(), KeyPump::Turn::kFlushAndWait);
}

TEST_F(KeyPumpOverPipe, AFloodIsFlushedAtLeastEveryFewBytes) {
  Send(std::string(2 * kReadsBetweenFlushes, 'x'));
  int read = 0;
  for (;;) {
    const KeyPump::Turn turn = Turn();
    if (turn == KeyPump::Turn::kKey) {
      keys_.Pop();
    } else if (turn == KeyPump::Turn::kReadOn) {
      ++read;
    } else {
      break;
    }
  }
  EXPECT_EQ(read, kReadsBetweenFlushes);
  pump_->Flushed();
  EXPECT_EQ(Turn(), KeyPump::Turn::kReadOn) << "after the flush, reading goes on";
}

TEST(FakeTerminalContract, AQueuedKeyComesBackWithoutAFlush) {
  FakeTerminal terminal;
  terminal.Type("ab");
  const int before = terminal.Flushes();
  EXPECT_EQ(NextKey(), 'a');
  EXPECT_EQ(NextKey(), 'b');
  EXPECT_EQ(terminal.Flushes(), before);
  terminal.TypeOneByOne({"c"});
  EXPECT_EQ(NextKey(), 'c');
  EXPECT_EQ(terminal.Flushes(), before + 1) << "a flush before it would have blocked";
}

}  // namespace
}  // namespace console
