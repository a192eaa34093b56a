// Tests of stream mode's bytes: every line end and every wrap at the right
// margin in the terminal's own colours, the program's colours set again for
// the text after it, and the way out.
#include "console/core/stream_text.h"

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
  EXPECT_EQ(stream.LeavingBytes(), "\x1b[0m");
  stream.Finish(out);
  EXPECT_EQ(out, "\x1b[0;97;40mA\x1b[0m");
  EXPECT_EQ(stream.LeavingBytes(), "") << "back in the terminal's own colours";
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
  EXPECT_EQ(out, "\b\x1b[0;97;40m \b\a\x1b[0m\r\n");
}

TEST(StreamText, AfterAnotherProgramHadTheTerminalColoursAreSetInFull) {
  StreamText stream;
  std::string out;
  stream.Append(out, "A", kWhiteOnBlack);
  stream.Forget();
  stream.Append(out, "B", kWhiteOnBlack);
  EXPECT_EQ(out, "\x1b[0;97;40mA\x1b[0;97;40mB");
}

// Colours only for a terminal whose name promises them, and not when the
// user asks for plain text: NO_COLOR set to anything but the empty string.
TEST(StreamText, ColoursWhereTheNameHasThemAndNoColourIsUnsetOrEmpty) {
  const struct {
    const char* terminal;
    const char* noColour;
    bool colours;
  } cases[] = {
      {"xterm-256color", nullptr, true}, {"xterm-256color", "", true},
      {"xterm-256color", "1", false},    {"xterm-256color", "0", false},
      {"linux", "yes", false},           {"vt100", nullptr, false},
      {nullptr, nullptr, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StreamColours(c.terminal, c.noColour), c.colours)
        << (c.terminal ? c.terminal : "unset")
        << " NO_COLOR=" << (c.noColour ? c.noColour : "unset");
  }
}

TEST(StreamText, WithoutColoursNoEscapeAtAll) {
  StreamText stream(false);
  std::string out;
  stream.Append(out, "TITLE\r\nFF ", kWhiteOnBlack);
  stream.Append(out, " 255 \r\n\a", kBlackOnGrey);
  stream.Finish(out);
  EXPECT_EQ(out, "TITLE\r\nFF  255 \r\n\a");
}

// Wraps at the right margin. The character that wraps goes out first in the
// terminal's own colours (the terminal wraps and scrolls in them), then,
// after a BackSpace, in the program's.
struct WrapCase {
  const char* name;
  int width;
  std::string before;    // written first, in the terminal's own colours
  std::string text;      // then in white on black, or in attribute
  std::string expected;  // what the text adds
  Attribute attribute = kWhiteOnBlack;
};

void PrintTo(const WrapCase& wrap, std::ostream* out) { *out << wrap.name; }

const WrapCase kWraps[] = {
    {"FillsTheRowExactly", 5, "", "ABCDE", "\x1b[0;97;40mABCDE"},
    {"WrapsInOwnColours", 5, "", "ABCDEF", "\x1b[0;97;40mABCDE\x1b[0mF\b\x1b[97;40mF"},
    {"WrapsEveryWidth", 3, "", "ABCDEFG",
     "\x1b[0;97;40mABC\x1b[0mD\b\x1b[97;40mDEF\x1b[0mG\b\x1b[97;40mG"},
    {"CountsFromTheColumnReached", 5, "AB", "CDEF", "\x1b[97;40mCDE\x1b[0mF\b\x1b[97;40mF"},
    {"LineEndGoesToColumnOne", 5, "ABC\r\n", "DEFGH", "\x1b[97;40mDEFGH"},
    {"LineFeedGoesToColumnOne", 5, "ABC\n", "DEFGH", "\x1b[97;40mDEFGH"},
    {"ReturnGoesToColumnOne", 5, "ABCD\r", "EFGHI", "\x1b[97;40mEFGHI"},
    {"ReturnCancelsAWaitingWrap", 5, "ABCDE\r", "F", "\x1b[97;40mF"},
    {"BackSpaceCancelsTheWrap", 5, "", "ABCDE\bFG", "\x1b[0;97;40mABCDE\bFG"},
    {"BackSpacesGoLeft", 5, "ABCD\b\b", "EFGH", "\x1b[97;40mEFG\x1b[0mH\b\x1b[97;40mH"},
    {"BackSpaceStopsAtColumnOne", 5, "\b\b", "ABCDEF", "\x1b[0;97;40mABCDE\x1b[0mF\b\x1b[97;40mF"},
    {"BellsTakeNoColumn", 5, "AB\a\a", "CDEF", "\x1b[97;40mCDE\x1b[0mF\b\x1b[97;40mF"},
    {"LineEndAtTheMarginNoWrap", 5, "", "ABCDE\r\nF", "\x1b[0;97;40mABCDE\x1b[0m\r\n\x1b[97;40mF"},
    {"OwnBackgroundWrapsAsItIs", 5, "", "ABCDEF", "\x1b[0;97mABCDEF",
     Attribute{15, kDefaultColour, false}},
    {"WidthNotKnown", 0, "", "ABCDEF", "\x1b[0;97;40mABCDEF"},
};

class StreamWrap : public ::testing::TestWithParam<WrapCase> {};

TEST_P(StreamWrap, EndsTheColoursBeforeTheCharacterThatWraps) {
  const WrapCase& wrap = GetParam();
  StreamText stream(true, wrap.width);
  std::string before;
  stream.Append(before, wrap.before, Attribute{});
  std::string out;
  stream.Append(out, wrap.text, wrap.attribute);
  EXPECT_EQ(out, wrap.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, StreamWrap, ::testing::ValuesIn(kWraps),
                         [](const auto& test) { return std::string(test.param.name); });

// A resize keeps the cursor where it stood, within the new width; a resize
// of the rows alone leaves a waiting wrap waiting. Another program's turn at
// the terminal ends on a fresh line.
TEST(StreamText, ResizesAndOtherProgramsMoveTheColumn) {
  StreamText stream(true, 10);
  std::string out;
  stream.Append(out, "ABCDEFGH", kWhiteOnBlack);
  stream.SetWidth(5);
  out.clear();
  stream.Append(out, "XY", kWhiteOnBlack);
  EXPECT_EQ(out, "X\x1b[0mY\b\x1b[97;40mY");

  stream.Append(out, "CDEF", kWhiteOnBlack);
  stream.SetWidth(5);
  out.clear();
  stream.Append(out, "Z", kWhiteOnBlack);
  EXPECT_EQ(out, "\x1b[0mZ\b\x1b[97;40mZ");

  stream.Forget();
  out.clear();
  stream.Append(out, "AB", kWhiteOnBlack);
  EXPECT_EQ(out, "\x1b[0;97;40mAB");
}

// No colours: nothing to end at a wrap, and no BackSpace.
TEST(StreamText, WithoutColoursAWrapIsPlainText) {
  StreamText stream(false, 3);
  std::string out;
  stream.Append(out, "ABCDEFG", kWhiteOnBlack);
  EXPECT_EQ(out, "ABCDEFG");
}

}  // namespace
}  // namespace console
