// The editing keys that a terminal's entry names, capability by capability:
// an entry compiled for the test gives each key a sequence of its own, which
// the built-in keys table does not know, so that only the entry can make it
// a key.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "console/core/key_decoder.h"
#include "console/core/terminfo.h"
#include "console/posix/terminfo_reader.h"

namespace console {
namespace {

constexpr Key Char(int code) { return Key{Key::Kind::kChar, static_cast<std::uint8_t>(code)}; }
constexpr Key Extended(int scanCode) {
  return Key{Key::Kind::kExtended, static_cast<std::uint8_t>(scanCode)};
}

struct Capability {
  const char* name;
  const char* sequence;  // as the entry gives it, with its ESC
  Key key;               // the PC key it is, with the scan codes as numbers
};

// The editing keys read from an entry, and the keys they are.
const Capability kCapabilities[] = {
    {"kich1", "\x1b[901~", Extended(82)},  // Ins
    {"kdch1", "\x1b[902~", Extended(83)},  // Del
    {"khome", "\x1b[903~", Extended(71)},  // Home
    {"kend", "\x1b[904~", Extended(79)},   // End
    {"kcuu1", "\x1b[905~", Extended(72)},  // Up
    {"kcud1", "\x1b[906~", Extended(80)},  // Down
    {"kcub1", "\x1b[907~", Extended(75)},  // Left
    {"kcuf1", "\x1b[908~", Extended(77)},  // Right
    {"kpp", "\x1b[909~", Extended(73)},    // PgUp
    {"knp", "\x1b[910~", Extended(81)},    // PgDn
    {"kent", "\x1b[911~", Char(13)},       // Enter
};

constexpr const char* kEntryName = "radix-own-keys";

// A private terminfo database with the entry, found through TERMINFO.
class OwnKeysEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/terminfo-keys-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    const std::string source = directory_ + "/entry.src";
    {
      std::ofstream entry(source);
      entry << kEntryName << "|a terminal whose editing keys send sequences of their own,\n";
      entry << "\tcup=\\E[%i%p1%d;%p2%dH,\n";
      for (const Capability& capability : kCapabilities) {
        entry << "\t" << capability.name << "=\\E" << (capability.sequence + 1) << ",\n";
      }
    }
    const std::string compile = "tic -o '" + directory_ + "' '" + source + "'";
    ASSERT_EQ(std::system(compile.c_str()), 0) << compile;
    const char* old = std::getenv("TERMINFO");
    if (old != nullptr) oldTerminfo_ = old;
    hadTerminfo_ = old != nullptr;
    setenv("TERMINFO", directory_.c_str(), 1);
  }
  void TearDown() override {
    if (hadTerminfo_) {
      setenv("TERMINFO", oldTerminfo_.c_str(), 1);
    } else {
      unsetenv("TERMINFO");
    }
    const std::string remove = "rm -rf '" + directory_ + "'";
    EXPECT_EQ(std::system(remove.c_str()), 0) << remove;
  }

 private:
  std::string directory_;
  std::string oldTerminfo_;
  bool hadTerminfo_ = false;
};

TEST_F(OwnKeysEntry, EveryEditingKeyIsReadAndDecoded) {
  const TerminalDescription description = Describe(kEntryName, ReadTerminfoEntry(kEntryName, -1));
  ASSERT_TRUE(description.screenMode);
  EXPECT_EQ(description.editingKeys.size(), std::size(kCapabilities));
  KeyDecoder decoder;
  decoder.SetTerminalKeys(description.editingKeys);
  for (const Capability& capability : kCapabilities) {
    SCOPED_TRACE(capability.name);
    bool found = false;
    for (const TerminalKey& key : description.editingKeys) {
      if (key.sequence != capability.sequence) continue;
      found = true;
      EXPECT_EQ(key.key, capability.key);
    }
    EXPECT_TRUE(found) << "not read from the entry";
    // The key, then a letter after it: the sequence is consumed whole.
    decoder.Feed(std::string(capability.sequence) + "z", KeyDecoder::Clock::time_point{});
    std::vector<Key> keys;
    while (decoder.HasKey()) keys.push_back(decoder.Pop());
    EXPECT_EQ(keys, (std::vector<Key>{capability.key, Char('z')}));
  }
}

}  // namespace
}  // namespace console
