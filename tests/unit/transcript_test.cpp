// The plain-text transcript of the screen model: at every flush the rest of
// each row left and the part of the cursor's row not yet written; a row that
// changed where it was written again whole on a fresh line.
#include "console/core/transcript.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/core/character_set.h"

namespace console {
namespace {

// Each step writes codes to the model, then flushes: what the flush appends.
struct Step {
  std::string_view written;
  std::string_view out;
};

TEST(TranscriptTest, EachFlushAppendsWhatIsNotYetWritten) {
  const struct {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"a question is out before its answer, and its row ends with the rest",
       {{"FROM? ", "FROM? "}, {"16\r\n", "16\r\n"}, {"TO? ", "TO? "}, {"\r\n", "\r\n"}}},
      {"typing at the end adds to the row",
       {{"V? ", "V? "}, {"1", "1"}, {"2", "2"}, {"\r\n", "\r\n"}}},
      {"a row changed where it was written goes out again on a fresh line",
       {{"V? 12", "V? 12"}, {"\b \b3", "\r\nV? 13"}, {"\r\n", "\r\n"}}},
      {"a row left after a change is written again whole",
       {{"V? 12", "V? 12"}, {"\b \b3\r\nnext", "\r\nV? 13\r\nnext"}}},
      {"a row already written and left adds only its line end",
       {{"ab", "ab"}, {"\r\ncd\r\n", "\r\ncd\r\n"}}},
      {"the bell is byte 7, and an empty row is an empty line", {{"\a\r\n\r\nx", "\a\r\n\r\nx"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenModel model;
    model.SetRecording(true, true);
    Transcript transcript;
    for (const Step& step : c.steps) {
      model.Write(step.written);
      std::string out;
      transcript.Render(model, out);
      EXPECT_EQ(out, step.out) << testing::PrintToString(std::string(step.written));
    }
    std::string out;
    transcript.Finish(model, out);
    EXPECT_EQ(out, "") << "Finish adds nothing that a flush has written";
  }
}

// On a cooked terminal the terminal shows what is typed, and its line end,
// itself: each answer shows once, and a row that the program changed from
// what the terminal showed goes out again whole on the fresh line.
TEST(TranscriptTest, WhatTheTerminalShowedIsNotWrittenAgain) {
  const struct {
    const char* name;
    std::string_view question, shown, answered, out;
  } cases[] = {
      {"an answer as typed", "FROM? ", "16", "16\r\nTO? ", "TO? "},
      {"an empty answer", "TO? ", "", "\r\nV? ", "V? "},
      {"a key the program ignored", "FROM? ",
       "1\0"
       "6",
       "16\r\nTO? ", "FROM? 16\r\nTO? "},
      {"a refused answer asked again on its row", "AGAIN? ", "x", "x\a\b \b", "\aAGAIN? "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenModel model;
    model.SetRecording(true, true);
    Transcript transcript;
    std::string out;
    model.Write(c.question);
    transcript.Render(model, out);
    ASSERT_EQ(out, c.question);
    transcript.Shown(c.shown, true);
    EXPECT_FALSE(transcript.RowStarted());
    model.Write(c.answered);
    out.clear();
    transcript.Render(model, out);
    EXPECT_EQ(out, c.out);
  }
}

// After a stop, the question goes out again whole on the shell's fresh line.
TEST(TranscriptTest, AfterAStopTheRowIsWrittenAgainWhole) {
  ScreenModel model;
  model.SetRecording(true, true);
  Transcript transcript;
  std::string out;
  model.Write("TO? 1");
  transcript.Render(model, out);
  transcript.WriteRowAgain();
  out.clear();
  transcript.Render(model, out);
  EXPECT_EQ(out, "TO? 1");
}

TEST(TranscriptTest, FinishWritesWhatNoFlushHasWritten) {
  ScreenModel model;
  model.SetRecording(true, true);
  Transcript transcript;
  std::string out;
  model.Write("one\r\ntwo   ");
  transcript.Finish(model, out);
  EXPECT_EQ(out, "two") << "rows left are taken by the flush, the last row by Finish";
}

TEST(TranscriptTest, WritesInItsCharacterSet) {
  ScreenModel model;
  model.SetRecording(true, true);
  Transcript transcript(CharacterSet::kAscii);
  model.Write("\xC9\xCD\xBB \x82\r\n");  // a box's top, e acute
  std::string out;
  transcript.Render(model, out);
  EXPECT_EQ(out, "+=+ ?\r\n");
}

}  // namespace
}  // namespace console
