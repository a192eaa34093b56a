// The programs in terminals that are not UTF-8: under a Latin-1 locale (the
// tests' own, made in the build tree) and the C locale, no byte 0x80 to 0x9F
// reaches the terminal, the glyphs are Latin-1 bytes or their ASCII forms,
// and typed keys and passed arguments are read in the locale's set.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "tests/support/pty_harness.h"

namespace e2e {
namespace {

const std::string kKormanta = KORMANTA_PATH;
const std::string kTalvesko = TALVESKO_PATH;

enum class Locale { kLatin1, kC };

PtyOptions OptionsFor(Locale locale) {
  PtyOptions options;
  if (locale == Locale::kLatin1) {
    options.environment = {{"LOCPATH", TEST_LOCALES_PATH}, {"LC_ALL", "en_US.ISO-8859-1"}};
    options.latin1 = true;
  } else {
    options.environment = {{"LC_ALL", "C"}};
  }
  return options;
}

// The offset of the first byte 0x80 to 0x9F, a C1 control of an 8-bit
// terminal; npos when there is none.
std::size_t FirstC1Control(std::string_view bytes) {
  const auto found = std::find_if(bytes.begin(), bytes.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x80 && byte <= 0x9F;
  });
  return found == bytes.end() ? std::string_view::npos
                              : static_cast<std::size_t>(found - bytes.begin());
}

bool AllAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The typed keys in each locale's own bytes: e acute, one half, sharp s,
// and the pilcrow (code 20, below 32: refused).
struct LocaleCase {
  const char* name;
  Locale locale;
  std::string keys;
  std::string pilcrow;
  std::string typed;  // how the three characters show
};

void PrintTo(const LocaleCase& c, std::ostream* out) { *out << c.name; }

class CharacterSetTest : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(CharacterSetTest, KormantaDrawsAndReadsInTheLocalesSet) {
  const LocaleCase& c = GetParam();
  PtySession session(kKormanta, {}, OptionsFor(c.locale));
  ASSERT_TRUE(session.WaitForText("FROM BASE (RETURN=10)? ")) << session.ScreenDump();
  EXPECT_EQ(session.RowText(5), std::string(79, '=')) << "the banner rule's ASCII form";
  ASSERT_TRUE(session.SendKeys("16\r\r"));
  ASSERT_TRUE(session.WaitForText("VALUE                ? "));
  ASSERT_TRUE(session.SendKeys(c.keys + c.pilcrow));
  ASSERT_TRUE(session.WaitForText("VALUE                ? " + c.typed)) << session.ScreenDump();
  EXPECT_TRUE(session.WaitUntil([&] { return session.BellCount() == 1; }))
      << "the pilcrow is refused";
  ASSERT_TRUE(session.SendKeys("\r"));
  ASSERT_TRUE(session.WaitForText("VALUE (CrUp recalls) ? ")) << session.ScreenDump();
  ASSERT_TRUE(session.SendKeys("\x03"));
  EXPECT_EQ(session.WaitForExit(), ExitStatus::ExitedWith(255));
  EXPECT_EQ(FirstC1Control(session.RawOutput()), std::string_view::npos)
      << Visible(session.RawOutput());
  if (c.locale == Locale::kC) {
    EXPECT_TRUE(AllAscii(session.RawOutput()));
  }
}

TEST_P(CharacterSetTest, APassedCharacterWithoutACodeIsThePlaceholder) {
  const LocaleCase& c = GetParam();
  PtySession session(kTalvesko, {"1" + c.pilcrow}, OptionsFor(c.locale));
  EXPECT_EQ(session.WaitForExit(), ExitStatus::ExitedWith(0));
  EXPECT_EQ(session.RowText(2), "ERROR IN VALUE: # NOT ACCEPTABLE IN BASE 16")
      << session.ScreenDump();
  EXPECT_EQ(FirstC1Control(session.RawOutput()), std::string_view::npos)
      << Visible(session.RawOutput());
}

INSTANTIATE_TEST_SUITE_P(Locales, CharacterSetTest,
                         ::testing::Values(LocaleCase{"Latin1", Locale::kLatin1, "\xE9\xBD\xDF",
                                                      "\xB6", "\u00E9\u00BD\u00DF"},
                                           LocaleCase{"C", Locale::kC, "\u00E9\u00BD\u00DF",
                                                      "\u00B6", "e?B"}),
                         [](const ::testing::TestParamInfo<LocaleCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace e2e
