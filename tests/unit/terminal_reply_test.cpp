// Tests of the filter that takes the terminal's answers (the cursor style,
// the device attributes) out of its input: answers whole and split at every
// byte, keys typed around them kept in order, strings of any length consumed
// whole, a lone Esc held until the wait ends.
#include "console/core/terminal_reply.h"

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
    // During the wait every string is the terminal's, whatever it holds.
    {"OtherStrings",
     std::string("\x1bP>|xterm(1)\x1b\\\x1b]11;rgb:0/0/0\x07\x1b_a\x1b\\\x1b^b\x1b\\\x1bXc\x1b\\") +
         kAttributes,
     "", std::nullopt, false},
    {"StringCutOff", std::string("\x1bP1$r4 q") + kAttributes, "", std::nullopt, false},
    // Over-long answers are consumed whole and are not taken as the style.
    {"OverlongStyle", "\x1bP1$r" + std::string(100, '9') + " q\x1b\\\x1b[?1c", "", std::nullopt,
     false},
    {"OverlongString", "\x1b]" + std::string(5000, 'x') + "\x1b\\a" + kAttributes, "a",
     std::nullopt, false},
    {"StyleTooLong", std::string("\x1bP1$r1234 q\x1b\\") + kAttributes, "", std::nullopt, false},
    {"OverlongSequence", "\x1b[" + std::string(5000, '1') + "~b" + kAttributes, "b", std::nullopt,
     false},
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
    replies.Expect(kStart);
    EXPECT_EQ(replies.Feed(reply.input, kStart), reply.keys);
    EXPECT_EQ(replies.CursorStyle(), reply.cursorStyle);
    EXPECT_EQ(replies.Waiting(), reply.waiting);
  }
  TerminalReplies replies;
  replies.Expect(kStart);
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

// The answers split by a slow link: a lone ESC is held until the next byte
// or the wait's end, and the wait goes on while an answer is arriving.
TEST(TerminalReplies, SplitAnswersAreConsumedWhole) {
  const std::string style = "\x1bP1$r2 q\x1b\\";
  const std::string answers = style + "\x1b[?64;1c";
  for (std::size_t split = 1; split < answers.size(); ++split) {
    TerminalReplies replies;
    replies.Expect(kStart);
    const auto late = kStart + 300ms;
    EXPECT_EQ(replies.Feed(answers.substr(0, split), late), "") << split;
    EXPECT_FALSE(replies.Release(late + 120ms).has_value());
    EXPECT_EQ(replies.Feed(answers.substr(split), late + 120ms), "") << split;
    EXPECT_EQ(replies.CursorStyle(), "2") << split;
    EXPECT_FALSE(replies.Waiting()) << split;
  }
}

// A lone Esc that no answer follows is released when the wait ends, with
// the time it came, so that the key decoder decides it at once. An answer
// cut off by the wait's end is dropped.
TEST(TerminalReplies, TheWaitEndsInTime) {
  TerminalReplies replies;
  replies.Expect(kStart);
  EXPECT_EQ(replies.Deadline(), kStart + TerminalReplies::kWait);
  EXPECT_EQ(replies.Feed("\x1b", kStart + 100ms), "");
  EXPECT_EQ(replies.Deadline(), kStart + TerminalReplies::kWait) << "a lone ESC is no answer";
  EXPECT_FALSE(replies.Release(kStart + TerminalReplies::kWait - 1ms).has_value());
  const auto released = replies.Release(kStart + TerminalReplies::kWait);
  ASSERT_TRUE(released.has_value());
  EXPECT_EQ(released->bytes, "\x1b");
  EXPECT_EQ(released->arrived, kStart + 100ms);
  EXPECT_FALSE(replies.Waiting());
  EXPECT_FALSE(replies.Deadline().has_value());
  // After the wait everything passes, and ESC P is Alt with a key.
  EXPECT_EQ(replies.Feed("\x1bP1$r", kStart + 1s), "\x1bP1$r");

  TerminalReplies cut;
  cut.Expect(kStart);
  EXPECT_EQ(cut.Feed("\x1bP1$r2", kStart + 400ms), "");
  EXPECT_EQ(cut.Deadline(), kStart + 400ms + TerminalReplies::kWait) << "an answer arriving";
  EXPECT_FALSE(cut.Release(kStart + 800ms).has_value());
  EXPECT_FALSE(cut.Release(kStart + 900ms).has_value()) << "dropped, not released";
  EXPECT_FALSE(cut.Waiting());
  EXPECT_FALSE(cut.CursorStyle().has_value());
  EXPECT_EQ(cut.Feed(" q\x1b\\", kStart + 1s), " q\x1b\\");
}

}  // namespace
}  // namespace console
