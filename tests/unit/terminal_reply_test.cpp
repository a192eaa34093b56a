// Tests of the filter that takes the terminal's answers (the cursor style,
// the device attributes) out of its input: answers whole and split at every
// byte, keys typed around them kept in order, lone Esc released in time.
#include "console/terminal_reply.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace console {
namespace {

using namespace std::chrono_literals;
using Clock = TerminalReplies::Clock;

const Clock::time_point kStart{1000s};

constexpr char kStyleUnderline[] = "\x1bP1$r4 q\x1b\\";
constexpr char kAttributes[] = "\x1b[?64;1;2;6;22c";

struct ReplyCase {
  const char* name;
  std::string input;
  std::string keys;                        // what passes to the key decoder
  std::optional<std::string> cursorStyle;  // Ps of the answer
  bool waiting;                            // still waiting for the attributes
};

void PrintTo(const ReplyCase& reply, std::ostream* out) { *out << reply.name; }

const std::vector<ReplyCase> kReplies = {
    {"StyleThenAttributes", std::string(kStyleUnderline) + kAttributes, "", "4", false},
    {"BlinkingBlock", std::string("\x1bP1$r1 q\x1b\\") + kAttributes, "", "1", false},
    {"InvalidRequest", std::string("\x1bP0$r\x1b\\") + kAttributes, "", std::nullopt, false},
    {"AttributesOnly", kAttributes, "", std::nullopt, false},
    {"NoAnswerYet", "", "", std::nullopt, true},
    {"StyleWithoutAttributes", kStyleUnderline, "", "4", true},
    {"KeysAround", std::string("ab") + kStyleUnderline + "\x1b[A" + kAttributes + "cd",
     "ab\x1b[Acd", "4", false},
    {"KeysBetween", std::string(kStyleUnderline) + "x\r" + kAttributes, "x\r", "4", false},
    // Sequences that begin like an answer and are keys after all.
    {"CursorKeys", std::string("\x1b[A\x1bOB\x1b[3~") + kAttributes, "\x1b[A\x1bOB\x1b[3~",
     std::nullopt, false},
    {"AltP", std::string("\x1bPx") + kAttributes, "\x1bPx", std::nullopt, false},
    {"AltPThenDigit", std::string("\x1bP1x") + kAttributes, "\x1bP1x", std::nullopt, false},
    {"EscEsc", std::string("\x1b\x1b[A") + kAttributes, "\x1b\x1b[A", std::nullopt, false},
    {"OtherPrivateReport", std::string("\x1b[?1;2$y") + kAttributes, "\x1b[?1;2$y", std::nullopt,
     false},
    // A style that is no DECSCUSR parameter is not restored.
    {"StyleNotANumber", std::string("\x1bP1$rx q\x1b\\") + kAttributes, "", std::nullopt, false},
    {"StyleWithoutSpace", std::string("\x1bP1$r4q\x1b\\") + kAttributes, "", std::nullopt, false},
    // After the exchange everything passes, even what looks like an answer.
    {"AfterTheExchange", std::string(kAttributes) + kAttributes + kStyleUnderline,
     std::string(kAttributes) + kStyleUnderline, std::nullopt, false},
};

class Replies : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(Replies, InOneReadAndSplitAtEveryByte) {
  const ReplyCase& reply = GetParam();
  {
    TerminalReplies replies;
    replies.Expect();
    EXPECT_EQ(replies.Feed(reply.input, kStart), reply.keys);
    EXPECT_EQ(replies.CursorStyle(), reply.cursorStyle);
    EXPECT_EQ(replies.Waiting(), reply.waiting);
  }
  TerminalReplies replies;
  replies.Expect();
  std::string keys;
  for (char byte : reply.input) keys += replies.Feed(std::string(1, byte), kStart);
  EXPECT_EQ(keys, reply.keys) << "byte by byte";
  EXPECT_EQ(replies.CursorStyle(), reply.cursorStyle) << "byte by byte";
  EXPECT_EQ(replies.Waiting(), reply.waiting) << "byte by byte";
}

INSTANTIATE_TEST_SUITE_P(TerminalReplies, Replies, ::testing::ValuesIn(kReplies),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(TerminalReplies, BeforeTheQuestionsEverythingPasses) {
  TerminalReplies replies;
  EXPECT_EQ(replies.Feed(kAttributes, kStart), kAttributes);
  EXPECT_FALSE(replies.Waiting());
  EXPECT_FALSE(replies.Deadline().has_value());
}

// A lone Esc may begin an answer: it is held for a moment only, and then
// released with the time it came, so that the key decoder decides it at once.
TEST(TerminalReplies, ALoneEscIsReleasedWithItsTime) {
  TerminalReplies replies;
  replies.Expect();
  EXPECT_EQ(replies.Feed("\x1b", kStart), "");
  ASSERT_TRUE(replies.Deadline().has_value());
  EXPECT_EQ(*replies.Deadline(), kStart + TerminalReplies::kHoldTimeout);
  EXPECT_FALSE(replies.Release(kStart + 10ms).has_value());
  const auto released = replies.Release(kStart + TerminalReplies::kHoldTimeout);
  ASSERT_TRUE(released.has_value());
  EXPECT_EQ(released->bytes, "\x1b");
  EXPECT_EQ(released->arrived, kStart);
  EXPECT_FALSE(replies.Deadline().has_value());
  // Still waiting: the answers come after.
  EXPECT_EQ(replies.Feed(std::string(kStyleUnderline) + kAttributes, kStart + 60ms), "");
  EXPECT_EQ(replies.CursorStyle(), "4");
}

// An answer that has begun is not a key: it is never released by time.
TEST(TerminalReplies, AnAnswerThatHasBegunIsWaitedFor) {
  TerminalReplies replies;
  replies.Expect();
  EXPECT_EQ(replies.Feed("\x1bP1$r4", kStart), "");
  EXPECT_FALSE(replies.Deadline().has_value());
  EXPECT_FALSE(replies.Release(kStart + 1s).has_value());
  EXPECT_EQ(replies.Feed(" q\x1b\\z", kStart + 1s), "z");
  EXPECT_EQ(replies.CursorStyle(), "4");
}

// A runaway string cannot swallow the keys for ever.
TEST(TerminalReplies, AnOverlongAnswerIsDropped) {
  TerminalReplies replies;
  replies.Expect();
  const std::string keys = replies.Feed("\x1bP1$r" + std::string(100, '9'), kStart);
  EXPECT_LT(keys.size(), 100u);
  EXPECT_EQ(keys.find_first_not_of('9'), std::string::npos) << keys;
  EXPECT_EQ(replies.Feed("x", kStart), "x");
  EXPECT_FALSE(replies.CursorStyle().has_value());
}

}  // namespace
}  // namespace console
