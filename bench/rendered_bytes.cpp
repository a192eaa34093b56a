// KORMANTA in process on the fake terminal, its screen rendered into byte
// counts.
#include "bench/rendered_bytes.h"

#include "interactive/kormanta.h"
#include "tests/support/fake_terminal.h"

namespace bench {

namespace {

constexpr console::TerminalSize kSize{80, 24};

}  // namespace

std::vector<RenderedKey> RenderKormanta(const console::TerminalCapabilities& capabilities,
                                        const std::vector<std::string>& keys) {
  console::FakeTerminal terminal;
  terminal.SetTerminal(kSize, capabilities);
  // A fixed time, so that two runs being compared cannot differ by the clock.
  terminal.SetWallClock(console::LocalTime{});
  terminal.TypeOneByOne(keys);
  try {
    // ProgramEnded may end the run; what the terminal recorded until then is still counted.
    kormanta::RunKormanta();
  } catch (const console::ProgramEnded&) {
  }
  const auto& rendered = terminal.RenderedPerKey();
  const auto& scrolls = terminal.ScrollsPerKey();
  std::vector<RenderedKey> figures;
  // The shift by one makes rendered[1] figures[0], the cost of keys[0].
  for (std::size_t key = 1; key < rendered.size(); ++key) {  // entry 0: before any key
    figures.push_back(RenderedKey{rendered[key], rendered[key].size(), scrolls[key], {}});
  }
  // The row is read from the final screen, so it fits the last key alone; back() needs a non-empty
  // list.
  if (!figures.empty()) figures.back().cursorRow = terminal.Row(terminal.Screen().ScreenRow());
  return figures;
}

}  // namespace bench
