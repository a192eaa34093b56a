// Tests of the filter that takes the terminal's answers (the cursor style,
// the device attributes) out of its input: answers whole and split at every
// byte, keys typed around them kept in order, strings of any length consumed
// whole, a lone Esc held until the wait ends, every way the wait ends, and
// answers that come after it.
#include "console/core/answer_filter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "console/core/key_decoder.h"

namespace console {
namespace {

using namespace std::chrono_literals;
using Clock = AnswerFilter::Clock;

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
    AnswerFilter filter;
    filter.Expect(kStart);
    EXPECT_EQ(filter.Feed(reply.input, kStart), reply.keys);
    EXPECT_EQ(filter.CursorStyle(), reply.cursorStyle);
    EXPECT_EQ(filter.Waiting(), reply.waiting);
  }
  AnswerFilter filter;
  filter.Expect(kStart);
  std::string keys;
  for (char byte : reply.input) keys += filter.Feed(std::string(1, byte), kStart);
  EXPECT_EQ(keys, reply.keys) << "byte by byte";
  EXPECT_EQ(filter.CursorStyle(), reply.cursorStyle) << "byte by byte";
  EXPECT_EQ(filter.Waiting(), reply.waiting) << "byte by byte";
}

INSTANTIATE_TEST_SUITE_P(AnswerFilter, Replies, ::testing::ValuesIn(kReplies),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(AnswerFilter, BeforeTheQuestionsEverythingPasses) {
  AnswerFilter filter;
  EXPECT_EQ(filter.Feed(kAttributes, kStart), kAttributes);
  EXPECT_FALSE(filter.Waiting());
  EXPECT_FALSE(filter.Deadline().has_value());
}

// The answers split by a slow link: a lone ESC is held until the next byte
// or the wait's end, and the wait goes on while an answer is arriving.
TEST(AnswerFilter, SplitAnswersAreConsumedWhole) {
  const std::string style = "\x1bP1$r2 q\x1b\\";
  const std::string answers = style + "\x1b[?64;1c";
  for (std::size_t split = 1; split < answers.size(); ++split) {
    AnswerFilter filter;
    filter.Expect(kStart);
    const auto late = kStart + 300ms;
    EXPECT_EQ(filter.Feed(answers.substr(0, split), late), "") << split;
    EXPECT_FALSE(filter.Release(late + 120ms).has_value());
    EXPECT_EQ(filter.Feed(answers.substr(split), late + 120ms), "") << split;
    EXPECT_EQ(filter.CursorStyle(), "2") << split;
    EXPECT_FALSE(filter.Waiting()) << split;
  }
}

// The filter over time, as the terminal device drives it: before each read
// every deadline that has passed is acted on (Release), then the bytes are
// fed and Release is called at once. Each step says what reaches the key
// decoder from then until the next step; the keys are whole and in order.
struct TimedStep {
  std::chrono::milliseconds at;  // since the questions
  std::string bytes;
  std::string keys;
};

struct TimedCase {
  const char* name;
  std::vector<TimedStep> steps;
  std::optional<std::string> cursorStyle;
  bool outstanding;  // the device attributes still to come at the end
};

void PrintTo(const TimedCase& timed, std::ostream* out) { *out << timed.name; }

constexpr auto kLate = AnswerFilter::kWait + 200ms;  // after the wait

const std::vector<TimedCase> kTimedCases = {
    // During the wait every string form is the terminal's, ended by ST alone
    // (BEL ends only an OSC), and a key typed right after it passes.
    {"DcsEndedByStThenKey", {{0ms, "\x1bP>|x\a1\x1b\\a", "a"}, {1ms, kAttributes, ""}}, {}, false},
    {"OscEndedByStThenKey", {{0ms, "\x1b]11;?\x1b\\a", "a"}, {1ms, kAttributes, ""}}, {}, false},
    {"OscEndedByBelThenKey", {{0ms, "\x1b]11;?\aa", "a"}, {1ms, kAttributes, ""}}, {}, false},
    {"ApcEndedByStThenKey", {{0ms, "\x1b_x\a\x1b\\a", "a"}, {1ms, kAttributes, ""}}, {}, false},
    {"PmEndedByStThenKey", {{0ms, "\x1b^x\a\x1b\\a", "a"}, {1ms, kAttributes, ""}}, {}, false},
    {"SosEndedByStThenKey", {{0ms, "\x1bXx\a\x1b\\a", "a"}, {1ms, kAttributes, ""}}, {}, false},
    {"StringThenKeySequence",
     {{0ms, "\x1b_x\x1b\\\x1b[A", "\x1b[A"}, {1ms, kAttributes, ""}},
     {},
     false},
    // The wait ends with the device attributes: a key right after passes,
    // and so does a key's sequence cut at that moment.
    {"AttributesThenKey", {{0ms, std::string(kAttributes) + "a", "a"}}, {}, false},
    {"AttributesThenCutSequence",
     {{0ms, std::string(kAttributes) + "\x1b[", "\x1b["}, {10ms, "1~", "1~"}},
     {},
     false},
    // The wait ends by its time: a lone Esc held is the Esc key; a key's
    // sequence cut at that moment goes on to the key decoder whole.
    {"TimeLimitWithLoneEsc",
     {{AnswerFilter::kWait - 10ms, "\x1b", ""}, {kLate, "", "\x1b"}},
     {},
     true},
    {"TimeLimitWithCutSequence",
     {{AnswerFilter::kWait - 10ms, "\x1b[1", ""},
      {2 * AnswerFilter::kWait - 11ms, "", ""},
      {2 * AnswerFilter::kWait - 10ms, "", "\x1b[1"},
      {2 * AnswerFilter::kWait, "~", "~"}},
     {},
     true},
    // An answer still arriving keeps the wait going; one that stops
    // arriving is dropped, not typed.
    {"AnswerStillArriving",
     {{AnswerFilter::kWait - 100ms, "\x1bP1$r2", ""},
      {AnswerFilter::kWait + 300ms, " q\x1b\\", ""},
      {AnswerFilter::kWait + 310ms, kAttributes, ""}},
     "2",
     false},
    // An answer whose bytes pause across the wait's end is still one.
    {"AnswerArrivingAcrossTheWaitsEnd",
     {{400ms, "\x1bP1$r2", ""}, {1200ms, " q\x1b\\", ""}, {1201ms, kAttributes, ""}},
     "2",
     false},
    {"AnswerIntroducerAcrossTheWaitsEnd",
     {{400ms, "\x1bP1", ""}, {1200ms, "$r2 q\x1b\\", ""}, {1201ms, kAttributes, ""}},
     "2",
     false},
    {"AltPAcrossTheWaitsEnd", {{450ms, "\x1bP", ""}, {1200ms, "x", "\x1bPx"}}, {}, true},
    {"AnswerCutOffByTheTimeLimit",
     {{100ms, "\x1b]11;rgb:0", ""}, {2s, "x", "x"}, {2s + 1ms, kAttributes, ""}},
     {},
     false},
    // Answers after the wait are known by their form, whenever they come,
    // split anywhere, with keys around them.
    {"LateAnswers",
     {{kLate, "a\x1bP1$r4 q\x1b\\b", "ab"},
      {kLate + 1ms, "c" + std::string(kAttributes) + "d", "cd"}},
     "4",
     false},
    {"LateAnswersSplitBySlowLink",
     {{kLate, "\x1b", ""},
      {kLate + 30ms, "P1", ""},
      {kLate + 900ms, "$r4", ""},
      {kLate + 1800ms, " q\x1b", ""},
      {kLate + 2700ms, "\\\x1b[?6", ""},
      {kLate + 3600ms, "2;c", ""}},
     "4",
     false},
    {"LateInvalidRequestAnswer",
     {{kLate, "\x1bP0$r\x1b\\", ""},
      {kLate + 1ms, "\x1bP", "\x1bP"},
      {kLate + 2ms, kAttributes, ""}},
     {},
     false},
    // After the wait, what is no answer passes at once, or once it can be
    // no answer: Alt with a key, a cursor key, other strings' introducers.
    {"AfterTheWaitKeysPass",
     {{kLate, "\x1b[A\x1b]x\x1b_y", "\x1b[A\x1b]x\x1b_y"}, {kLate + 1ms, "\x1bPz", "\x1bPz"}},
     {},
     true},
    {"AfterTheWaitAltPAlone",
     {{kLate, "\x1bP", ""}, {kLate + 999ms, "", ""}, {kLate + 1s, "", "\x1bP"}},
     {},
     true},
    {"AfterTheWaitEscEsc", {{kLate, "\x1b\x1b[?1;2c", "\x1b"}}, {}, false},
    {"AfterTheWaitOtherPrivateReport", {{kLate, "\x1b[?1;2$y", "\x1b[?1;2$y"}}, {}, true},
    {"AfterTheWaitLoneEsc",
     {{kLate, "\x1b", ""}, {kLate + 49ms, "", ""}, {kLate + 50ms, "", "\x1b"}},
     {},
     true},
    // Once the device attributes have come, nothing is held.
    {"AfterTheAnswers",
     {{0ms, kAttributes, ""},
      {kLate, std::string(kAttributes) + "\x1bP1$r2 q\x1b\\\x1b",
       std::string(kAttributes) + "\x1bP1$r2 q\x1b\\\x1b"}},
     {},
     false},
};

class TimedReplies : public ::testing::TestWithParam<TimedCase> {};

TEST_P(TimedReplies, WholeAndInOrder) {
  const TimedCase& timed = GetParam();
  for (const bool byteByByte : {false, true}) {
    SCOPED_TRACE(byteByByte ? "byte by byte" : "in one read");
    AnswerFilter filter;
    filter.Expect(kStart);
    const auto release = [&filter](Clock::time_point now) {
      const auto released = filter.Release(now);
      return released ? released->bytes : std::string();
    };
    for (const TimedStep& step : timed.steps) {
      const Clock::time_point now = kStart + step.at;
      std::string keys;
      for (auto deadline = filter.Deadline(); deadline && *deadline <= now;
           deadline = filter.Deadline()) {
        keys += release(*deadline);
        if (filter.Deadline() == deadline) break;
      }
      if (byteByByte) {
        for (char byte : step.bytes) keys += filter.Feed(std::string(1, byte), now);
      } else {
        keys += filter.Feed(step.bytes, now);
      }
      keys += release(now);
      EXPECT_EQ(keys, step.keys) << "at " << step.at.count() << " ms";
    }
    EXPECT_EQ(filter.CursorStyle(), timed.cursorStyle);
    EXPECT_EQ(filter.Outstanding(), timed.outstanding);
  }
}

INSTANTIATE_TEST_SUITE_P(AnswerFilter, TimedReplies, ::testing::ValuesIn(kTimedCases),
                         [](const auto& test) { return std::string(test.param.name); });

// A lone Esc that no answer follows is released when the wait ends, with
// the time it came, so that the key decoder decides it at once; after the
// wait the key decoder's own time limits hold, counted once. The answers
// are worth waiting for until kAnswerLimit after the questions.
TEST(AnswerFilter, ReleasedBytesKeepTheirTime) {
  AnswerFilter filter;
  filter.Expect(kStart);
  EXPECT_EQ(filter.AnswersDue(), kStart + AnswerFilter::kAnswerLimit);
  EXPECT_EQ(filter.Deadline(), kStart + AnswerFilter::kWait);
  EXPECT_EQ(filter.Feed("\x1b", kStart + 100ms), "");
  EXPECT_EQ(filter.Deadline(), kStart + AnswerFilter::kWait) << "a lone ESC is no answer";
  EXPECT_FALSE(filter.Release(kStart + AnswerFilter::kWait - 1ms).has_value());
  const auto released = filter.Release(kStart + AnswerFilter::kWait);
  ASSERT_TRUE(released.has_value());
  EXPECT_EQ(released->bytes, "\x1b");
  EXPECT_EQ(released->arrived, kStart + 100ms);
  EXPECT_FALSE(filter.Waiting());
  EXPECT_TRUE(filter.Outstanding());
  EXPECT_FALSE(filter.Deadline().has_value());

  EXPECT_EQ(filter.Feed("\x1b[?6", kStart + 1s), "");
  EXPECT_EQ(filter.Deadline(), kStart + 1s + KeyDecoder::kSequenceTimeout);
  const auto cut = filter.Release(kStart + 1s + KeyDecoder::kSequenceTimeout);
  ASSERT_TRUE(cut.has_value());
  EXPECT_EQ(cut->bytes, "\x1b[?6");
  EXPECT_EQ(cut->arrived, kStart + 1s);

  EXPECT_EQ(filter.Feed(kAttributes, kStart + 3s), "");
  EXPECT_FALSE(filter.Outstanding());
  EXPECT_FALSE(filter.AnswersDue().has_value());
}

}  // namespace
}  // namespace console
