// Tests of stream mode's bytes: every line end in the terminal's own
// colours, the program's colours set again for the text after it, and the
// way out.
#include "console/stream_text.h"

#include <gtest/gtest.h>

#include <string>

namespace console {
namespace {

const Attribute kWhiteOnBlack{15, 0, false};
const Attribute kBlackOnGrey{0, 7, false};

TEST(StreamText, LineEndsGoOutInTheTerminalsOwnColours) {
  StreamText stream;
  std::string out;
  stream.Append(out, "TITLE\r\n", kWhiteOnBlack);
  stream.Append(out, "FF IS ", kWhiteOnBlack);
  stream.Append(out, " 255 ", kBlackOnGrey);
  stream.Append(out, " IN\r\n", kWhiteOnBlack);
  stream.Append(out, "\a", kWhiteOnBlack);
  stream.Finish(out);
  EXPECT_EQ(out,
            "\x1b[0;97;40mTITLE\x1b[0m\r\n\x1b[97;40mFF IS \x1b[30;47m 255 \x1b[97;40m IN"
            "\x1b[0m\r\n\a");
}

TEST(StreamText, TheWayOutResetsColoursLeftSet) {
  StreamText stream;
  std::string out;
  stream.Append(out, "A", kWhiteOnBlack);
  EXPECT_FALSE(stream.InOwnColours());
  stream.Finish(out);
  EXPECT_EQ(out, "\x1b[0;97;40mA\x1b[0m");
  EXPECT_TRUE(stream.InOwnColours());
}

TEST(StreamText, NothingWrittenSendsNothing) {
  StreamText stream;
  std::string out;
  stream.Append(out, "", kWhiteOnBlack);
  stream.Append(out, "\a", kWhiteOnBlack);
  stream.Finish(out);
  EXPECT_EQ(out, "\a");
}

// A line end first: the terminal's colours are not known, so it is reset.
TEST(StreamText, TextInTheDefaultColours) {
  StreamText stream;
  std::string out;
  stream.Append(out, "\r\nHELP\r\n", Attribute{});
  stream.Finish(out);
  EXPECT_EQ(out, "\x1b[0m\r\nHELP\r\n");
}

// BackSpace and the bell show no colour; the blank between them does.
TEST(StreamText, BackSpacesAndBells) {
  StreamText stream;
  std::string out;
  stream.Append(out, "\b \b", kWhiteOnBlack);
  stream.Append(out, "\a\r\n", kWhiteOnBlack);
  EXPECT_EQ(out, "\x1b[0;97;40m\b \b\a\x1b[0m\r\n");
}

TEST(StreamText, AfterAnotherProgramHadTheTerminalColoursAreSetInFull) {
  StreamText stream;
  std::string out;
  stream.Append(out, "A", kWhiteOnBlack);
  stream.Forget();
  stream.Append(out, "B", kWhiteOnBlack);
  EXPECT_EQ(out, "\x1b[0;97;40mA\x1b[0;97;40mB");
}

TEST(StreamText, WithoutColoursNoEscapeAtAll) {
  StreamText stream(false);
  std::string out;
  stream.Append(out, "TITLE\r\nFF ", kWhiteOnBlack);
  stream.Append(out, " 255 \r\n\a", kBlackOnGrey);
  stream.Finish(out);
  EXPECT_EQ(out, "TITLE\r\nFF  255 \r\n\a");
}

}  // namespace
}  // namespace console
