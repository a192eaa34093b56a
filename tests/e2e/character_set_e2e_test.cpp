// The programs in terminals that are not UTF-8: under a Latin-1 locale (the
// tests' own, made in the build tree) and the C locale, no byte 0x80 to 0x9F
// reaches the terminal, the glyphs are Latin-1 bytes or their ASCII forms,
// and typed keys and passed arguments are read in the locale's set; no
// character outside ASCII shows as an ASCII letter or digit; and a locale
// that is named but not installed is read from its name.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/pty_harness.h"
#include "tests/support/terminal_keys.h"

namespace e2e {
namespace {

const std::string kKormanta = KORMANTA_PATH;
const std::string kTalvesko = TALVESKO_PATH;

enum class Locale { kLatin1, kC, kUtf8 };

PtyOptions OptionsFor(Locale locale) {
  PtyOptions options;
  if (locale == Locale::kLatin1) {
    options.environment = {{"LOCPATH", TEST_LOCALES_PATH}, {"LC_ALL", "en_US.ISO-8859-1"}};
    options.latin1 = true;
  } else if (locale == Locale::kC) {
    options.environment = {{"LC_ALL", "C"}};
  }
  return options;
}

// The same settings as a shell's assignments before a command.
std::string Assignments(Locale locale) {
  std::string assignments;
  for (const auto& [name, value] : OptionsFor(locale).environment) {
    assignments += name + "=" + value + " ";
  }
  return assignments;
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
  ASSERT_TRUE(session.SendKeys(keys::kCtrlC));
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
                                                      "\u00B6", "???"}),
                         [](const ::testing::TestParamInfo<LocaleCase>& param) {
                           return std::string(param.param.name);
                         });

// The plain lines, on a terminal that cannot place the cursor (TERM=dumb)
// and without a terminal: the banner's rule and a typed e acute in the
// locale's set; and, without a terminal, a one-shot's passed e acute.
struct PlainLinesCase {
  const char* name;
  Locale locale;
  std::string acute;  // e acute as typed
  std::string shown;  // and as it shows
  std::string rule;
};

void PrintTo(const PlainLinesCase& c, std::ostream* out) { *out << c.name; }

std::string Repeated(const std::string& text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}

const std::vector<PlainLinesCase> kPlainLines = {
    {"C", Locale::kC, "\u00E9", "?", std::string(79, '=')},
    {"Latin1", Locale::kLatin1, "\xE9", "\xE9", std::string(79, '=')},
    {"Utf8", Locale::kUtf8, "\u00E9", "\u00E9", Repeated("\u2550", 79)},
};

class PlainLines : public ::testing::TestWithParam<PlainLinesCase> {};

TEST_P(PlainLines, OnADumbTerminalAndWithoutOneAreInTheLocalesSet) {
  const PlainLinesCase& c = GetParam();
  const std::string question = "VALUE                ? ";
  PtyOptions options = OptionsFor(c.locale);
  options.terminalType = "dumb";
  PtySession session(kKormanta, {}, options);
  ASSERT_TRUE(session.WaitForText("FROM BASE (RETURN=10)? ")) << session.ScreenDump();
  ASSERT_TRUE(session.SendKeys("16\r\r" + c.acute));
  ASSERT_TRUE(session.WaitUntil([&] {
    return session.RawOutput().find(question + c.shown) != std::string::npos;
  })) << Visible(session.RawOutput());
  ASSERT_TRUE(session.SendKeys(keys::kCtrlC));
  EXPECT_EQ(session.WaitForExit(), ExitStatus::ExitedWith(255));
  EXPECT_NE(session.RawOutput().find(c.rule), std::string::npos) << Visible(session.RawOutput());

  const ProcessResult plain = RunWithoutTerminal(
      "/bin/sh", {"-c", Assignments(c.locale) + "exec \"$0\"", kKormanta}, "16\r\r" + c.acute);
  EXPECT_EQ(plain.status, ExitStatus::ExitedWith(255));
  EXPECT_NE(plain.standardOutput.find(c.rule), std::string::npos) << Visible(plain.standardOutput);
  EXPECT_NE(plain.standardOutput.find(question + c.shown), std::string::npos)
      << Visible(plain.standardOutput);
  // Stream mode's text there too.
  const ProcessResult converted = RunWithoutTerminal(
      "/bin/sh", {"-c", Assignments(c.locale) + "exec \"$0\" \"$1\"", kTalvesko, "1" + c.acute});
  EXPECT_NE(converted.standardOutput.find("ERROR IN VALUE: " + c.shown + " NOT"), std::string::npos)
      << Visible(converted.standardOutput);
}

INSTANTIATE_TEST_SUITE_P(Locales, PlainLines, ::testing::ValuesIn(kPlainLines),
                         [](const ::testing::TestParamInfo<PlainLinesCase>& param) {
                           return std::string(param.param.name);
                         });

// In the C locale no character outside ASCII shows as an ASCII letter or
// digit: the error names '?', not the valid digit its fallback once was.
TEST(AsciiFallback, ABadCharacterIsNeverShownAsALetterOrDigit) {
  for (const char* argument : {"f\u00E9", "f\u00DF", "1\u00B2", "1\u00B5", "1\u03B1"}) {
    PtySession session(kTalvesko, {argument}, OptionsFor(Locale::kC));
    EXPECT_EQ(session.WaitForExit(), ExitStatus::ExitedWith(0));
    EXPECT_EQ(session.RowText(2), "ERROR IN VALUE: ? NOT ACCEPTABLE IN BASE 16")
        << argument << "\n"
        << session.ScreenDump();
  }
}

// A locale that is named but not installed (LOCPATH holds only the tests'
// Latin-1 locale, so none of these can be set): its name says the set.
struct NamedLocaleCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> environment;
  bool latin1;          // the terminal shows Latin-1 bytes
  const char* program;  // run with the argument 1, e acute
  int row;
  std::string text;
};

void PrintTo(const NamedLocaleCase& c, std::ostream* out) { *out << c.name; }

const std::string kAcuteError = "ERROR IN VALUE: \u00E9 NOT ACCEPTABLE IN BASE ";

const std::vector<NamedLocaleCase> kNamedLocales = {
    {"LangUtf8",
     {{"LC_ALL", ""}, {"LC_CTYPE", ""}, {"LANG", "en_US.UTF-8"}},
     false,
     TALVESKO_PATH,
     2,
     kAcuteError + "16"},
    {"LangUtf8Pirellan",
     {{"LC_ALL", ""}, {"LC_CTYPE", ""}, {"LANG", "en_US.UTF-8"}},
     false,
     PIRELLAN_PATH,
     2,
     kAcuteError + "2"},
    {"LangUtf8Sovandri",
     {{"LC_ALL", ""}, {"LC_CTYPE", ""}, {"LANG", "en_US.UTF-8"}},
     false,
     SOVANDRI_PATH,
     2,
     kAcuteError + "10"},
    {"LcCtypeUtf8",
     {{"LC_ALL", ""}, {"LC_CTYPE", "de_DE.utf8"}, {"LANG", "C"}},
     false,
     TALVESKO_PATH,
     2,
     kAcuteError + "16"},
    {"LcAllLatin1",
     {{"LC_ALL", "fr_FR.ISO-8859-1"}, {"LANG", "en_US.UTF-8"}},
     true,
     TALVESKO_PATH,
     2,
     kAcuteError + "16"},
    {"LcAllWithoutCodeset",
     {{"LC_ALL", "en_US"}, {"LANG", "en_US.UTF-8"}},
     false,
     TALVESKO_PATH,
     2,
     "ERROR IN VALUE: ? NOT ACCEPTABLE IN BASE 16"},
};

class NamedLocale : public ::testing::TestWithParam<NamedLocaleCase> {};

TEST_P(NamedLocale, ItsNameSaysTheCharacterSet) {
  const NamedLocaleCase& c = GetParam();
  PtyOptions options;
  options.environment = c.environment;
  options.environment.emplace_back("LOCPATH", TEST_LOCALES_PATH);
  options.latin1 = c.latin1;
  const std::string acute = c.latin1 ? "\xE9" : "\u00E9";
  PtySession session(c.program, {"1" + acute}, options);
  EXPECT_EQ(session.WaitForExit(), ExitStatus::ExitedWith(0));
  EXPECT_EQ(session.RowText(c.row), c.text) << session.ScreenDump();
}

INSTANTIATE_TEST_SUITE_P(Locales, NamedLocale, ::testing::ValuesIn(kNamedLocales),
                         [](const ::testing::TestParamInfo<NamedLocaleCase>& param) {
                           return std::string(param.param.name);
                         });

// KORMANTA draws its banner's rule in the glyphs under such a locale too.
TEST(NamedLocale, KormantaDrawsTheGlyphs) {
  PtyOptions options;
  options.environment = {
      {"LC_ALL", ""}, {"LC_CTYPE", ""}, {"LANG", "en_US.UTF-8"}, {"LOCPATH", TEST_LOCALES_PATH}};
  PtySession session(kKormanta, {}, options);
  ASSERT_TRUE(session.WaitForText("FROM BASE (RETURN=10)? ")) << session.ScreenDump();
  std::string rule;
  for (int i = 0; i < 79; ++i) rule += "\u2550";
  EXPECT_EQ(session.RowText(5), rule) << session.ScreenDump();
  ASSERT_TRUE(session.SendKeys(keys::kCtrlC));
  EXPECT_EQ(session.WaitForExit(), ExitStatus::ExitedWith(255));
}

}  // namespace
}  // namespace e2e
