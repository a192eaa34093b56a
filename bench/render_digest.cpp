// One digest of every byte the screen output builds: the renderer's bytes
// (each Render and each Leave) and stream text, over fixed pseudo-random
// runs of screen model operations, for five terminal sizes, with and without
// background colour erase, in three character sets. The runs are fixed (own
// generator, fixed seeds), so two builds print the same lines exactly when
// they send the same bytes; a change of the inside must leave the output
// alone. One line per run names its case and its FNV-1a 64 hash, so that a
// difference can be located; the last line hashes everything.
//
// It uses only the public operations of the screen model, the renderer and
// stream text, each made for the character set of its run.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "console/core/capabilities.h"
#include "console/core/character_set.h"
#include "console/core/renderer.h"
#include "console/core/screen_model.h"
#include "console/core/stream_text.h"

namespace {

// splitmix64: the same numbers with every compiler and standard library,
// which the standard distributions do not promise. No call takes two
// numbers among its arguments: compilers evaluate arguments in different
// orders.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // lo .. hi, both included.
  int Between(int lo, int hi) {
    return lo + static_cast<int>(Next() % static_cast<std::uint64_t>(hi - lo + 1));
  }
  bool OneIn(int n) { return Between(1, n) == 1; }

 private:
  std::uint64_t state_;
};

class Fnv1a {
 public:
  void Add(std::string_view bytes) {
    for (unsigned char byte : bytes) {
      hash_ ^= byte;
      hash_ *= 0x100000001B3ULL;
    }
    size_ += bytes.size();
  }
  std::uint64_t Hash() const { return hash_; }
  std::uint64_t Size() const { return size_; }

 private:
  std::uint64_t hash_ = 0xCBF29CE484222325ULL;
  std::uint64_t size_ = 0;
};

struct NamedSet {
  const char* name;
  console::CharacterSet set;
};

constexpr NamedSet kSets[] = {
    {"utf8", console::CharacterSet::kUtf8},
    {"latin1", console::CharacterSet::kLatin1},
    {"ascii", console::CharacterSet::kAscii},
};

constexpr console::TerminalSize kSizes[] = {{80, 25}, {80, 24}, {40, 12}, {132, 43}, {200, 60}};

constexpr std::uint64_t kSeeds[] = {1, 2, 3, 0x5EED};
constexpr int kStepsPerSeed = 600;

// A code as programs write them: mostly printable ASCII, some of the upper
// half, now and then a control code (7, 8, 10, 13 among them).
std::uint8_t RandomCode(Random& random) {
  const int kind = random.Between(1, 20);
  if (kind <= 14) return static_cast<std::uint8_t>(random.Between(32, 126));
  if (kind <= 18) return static_cast<std::uint8_t>(random.Between(128, 255));
  return static_cast<std::uint8_t>(random.Between(0, 31));
}

std::string RandomText(Random& random, int maxLength) {
  std::string text;
  const int length = random.Between(1, maxLength);
  for (int i = 0; i < length; ++i) text += static_cast<char>(RandomCode(random));
  return text;
}

console::Attribute RandomAttribute(Random& random) {
  if (random.OneIn(4)) return console::Attribute{};
  if (random.OneIn(4)) return console::kTextModeAttribute;
  return console::Attribute{static_cast<std::int8_t>(random.Between(-1, 15)),
                            static_cast<std::int8_t>(random.Between(-1, 7)), random.OneIn(5)};
}

// Rewrites part of a row of the window shifted sideways by a few columns, as
// a line editor does on an insert or a delete: what the row-shift planner
// looks for.
void ShiftRowText(console::ScreenModel& model, Random& random) {
  const console::Window& window = model.GetWindow();
  const int row = random.Between(window.top, window.bottom);
  const int from = random.Between(window.left, window.right);
  const int shift = random.Between(-4, 4);
  std::string rest;
  for (int column = from; column <= window.right; ++column) {
    rest += static_cast<char>(model.At(column, row).code);
  }
  if (shift > 0) {
    std::string inserted;
    for (int i = 0; i < shift; ++i) inserted += static_cast<char>(random.Between(33, 126));
    rest.insert(0, inserted);
  } else if (shift < 0) {
    rest.erase(0, static_cast<std::size_t>(-shift));
    rest += std::string(static_cast<std::size_t>(-shift), ' ');
  }
  rest.resize(static_cast<std::size_t>(window.right - from + 1), ' ');
  // The last cell is left alone: writing it would wrap (and maybe scroll).
  rest.pop_back();
  for (char& code : rest) {
    if (static_cast<unsigned char>(code) < 32) code = '.';
  }
  model.MoveCursor(from - window.left + 1, row - window.top + 1);
  model.Write(rest);
}

// One step of a program on the screen model.
void RandomStep(console::ScreenModel& model, Random& random) {
  switch (random.Between(0, 15)) {
    case 0:
      model.Clear(RandomAttribute(random));
      break;
    case 1:
      if (random.OneIn(3)) {
        model.SetWindow(1, 1, console::kScreenColumns, console::kScreenRows);
      } else {
        const int left = random.Between(0, 81);
        const int top = random.Between(0, 26);
        const int right = random.Between(left - 1, 81);
        const int bottom = random.Between(top - 1, 26);
        model.SetWindow(left, top, right, bottom);
      }
      break;
    case 2:
    case 3: {
      const int column = random.Between(0, 82);
      model.MoveCursor(column, random.Between(0, 27));
      break;
    }
    case 4:
      model.SetForeground(random.Between(0, 255));
      break;
    case 5:
      model.SetBackground(random.Between(0, 15));
      break;
    case 6: {
      const auto start = static_cast<std::uint8_t>(random.Between(0, 63));
      model.SetCursorShape(start, static_cast<std::uint8_t>(random.Between(0, 15)));
      break;
    }
    case 7:
    case 8:
      ShiftRowText(model, random);
      break;
    case 9:  // lines that scroll the window
      for (int line = random.Between(1, 6); line > 0; --line) {
        model.Write(RandomText(random, 30));
        model.Write(console::kLineEnd);
      }
      break;
    default:
      model.Write(RandomText(random, random.OneIn(6) ? 200 : 24));
      break;
  }
}

// The renderer's bytes for one run: every Render and Leave, in order.
std::string RenderRun(std::uint64_t seed, console::TerminalSize size, bool bce,
                      console::CharacterSet set) {
  Random random(seed);
  console::ScreenModel model;
  model.SetRecording(true);
  model.Clear(console::kTextModeAttribute);
  console::ScreenRenderer renderer(set);
  renderer.SetCapabilities(
      console::TerminalCapabilities{.backgroundColourErase = bce, .cursorShapes = true});
  renderer.SetKeypadSequences("\x1b[?1h\x1b=", "\x1b[?1l\x1b>");
  renderer.Invalidate();
  std::string bytes;
  for (int step = 0; step < kStepsPerSeed; ++step) {
    RandomStep(model, random);
    if (random.OneIn(3)) bytes += renderer.Render(model, model.TakeEvents(), size);
    if (random.OneIn(80)) renderer.Invalidate();  // a resume
    if (random.OneIn(150)) {                      // a stop: the way out, then back
      bytes += renderer.Render(model, model.TakeEvents(), size);
      bytes += renderer.Leave(model, size);
    }
  }
  bytes += renderer.Render(model, model.TakeEvents(), size);
  bytes += renderer.Leave(model, size);
  return bytes;
}

// Stream text's bytes for one run: text in random colours, with resizes,
// forgotten colours (a resume) and its Finish now and then and at the end.
std::string StreamRun(std::uint64_t seed, int width, bool colours, console::CharacterSet set) {
  Random random(seed);
  console::StreamText stream(colours, width, set);
  std::string bytes;
  for (int step = 0; step < kStepsPerSeed; ++step) {
    const int kind = random.Between(0, 30);
    if (kind == 0) {
      stream.SetWidth(random.Between(1, 200));
    } else if (kind == 1) {
      stream.Forget();
    } else if (kind == 2) {
      stream.Finish(bytes);
    } else {
      const std::string text = RandomText(random, random.OneIn(8) ? 250 : 20);
      stream.Append(bytes, text, RandomAttribute(random));
    }
  }
  stream.Finish(bytes);
  return bytes;
}

}  // namespace

int main() {
  Fnv1a all;
  auto report = [&all](const std::string& name, const std::string& bytes) {
    Fnv1a one;
    one.Add(bytes);
    all.Add(bytes);
    std::printf("%-28s %016llx %8llu\n", name.c_str(), static_cast<unsigned long long>(one.Hash()),
                static_cast<unsigned long long>(one.Size()));
  };
  for (const NamedSet& set : kSets) {
    for (const console::TerminalSize& size : kSizes) {
      for (bool bce : {true, false}) {
        std::string bytes;
        for (std::uint64_t seed : kSeeds) bytes += RenderRun(seed, size, bce, set.set);
        report("render " + std::to_string(size.columns) + "x" + std::to_string(size.rows) +
                   (bce ? " bce " : " nobce ") + set.name,
               bytes);
      }
    }
    for (int width : {0, 80, 40, 132}) {
      for (bool colours : {true, false}) {
        std::string bytes;
        for (std::uint64_t seed : kSeeds) bytes += StreamRun(seed, width, colours, set.set);
        report("stream " + std::to_string(width) + (colours ? " colours " : " plain ") + set.name,
               bytes);
      }
    }
  }
  std::printf("digest %016llx %llu bytes\n", static_cast<unsigned long long>(all.Hash()),
              static_cast<unsigned long long>(all.Size()));
  return 0;
}
