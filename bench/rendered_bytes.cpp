// KORMANTA in process, its screen rendered into byte counts.
#include "bench/rendered_bytes.h"

#include <optional>

#include "console/console.h"
#include "console/key_decoder.h"
#include "console/renderer.h"
#include "interactive/kormanta.h"

namespace bench {

namespace {

struct Ended {};

class RenderingDevice final : public console::Device {
 public:
  RenderingDevice(const console::TerminalCapabilities& capabilities,
                  const std::vector<std::string>& keys)
      : keys_(keys), figures_(keys.size() + 1) {
    renderer_.SetCapabilities(capabilities);
  }

  std::vector<RenderedKey> Figures() const {
    return {figures_.begin() + 1, figures_.end()};  // the first: before any key
  }

  void Stream(std::string_view, const console::Attribute&) override {}
  void StartScreen(console::ScreenModel& model) override {
    model_ = &model;
    model.SetRecording(true);
    renderer_.Invalidate();
  }
  void Flush() override {
    if (model_ == nullptr) return;
    const std::vector<console::ScreenEvent> events = model_->TakeEvents();
    RenderedKey& figure = figures_[current_];
    for (const console::ScreenEvent& event : events) {
      figure.scrolls += event.kind == console::ScreenEvent::Kind::kScroll;
    }
    figure.output += renderer_.Render(*model_, events, kSize);
    figure.bytes = figure.output.size();
    std::string row = model_->RowCodes(model_->ScreenRow());
    row.erase(row.find_last_not_of(' ') + 1);
    figure.cursorRow = row;
  }
  bool KeyWaiting() override { return decoder_.HasKey(); }
  std::optional<console::Key> WaitKey() override {
    Flush();
    if (!decoder_.HasKey()) {
      if (current_ == keys_.size()) return std::nullopt;
      const auto now = console::KeyDecoder::Clock::now();
      decoder_.Feed(keys_[current_++], now);
      decoder_.Expire(now + std::chrono::seconds(1));
    }
    if (!decoder_.HasKey()) return WaitKey();
    return decoder_.PopKey();
  }
  bool BreakRequested() override { return false; }
  void DiscardKeys() override { decoder_.Clear(); }
  console::LocalTime Now() override { return {}; }
  std::chrono::nanoseconds Elapsed() override { return {}; }
  [[noreturn]] void Exit(int) override {
    Flush();
    throw Ended{};
  }

 private:
  static constexpr console::TerminalSize kSize{80, 24};
  const std::vector<std::string>& keys_;
  std::vector<RenderedKey> figures_;
  std::size_t current_ = 0;  // keys delivered so far
  console::ScreenModel* model_ = nullptr;
  console::ScreenRenderer renderer_;
  console::KeyDecoder decoder_;
};

}  // namespace

std::vector<RenderedKey> RenderKormanta(const console::TerminalCapabilities& capabilities,
                                        const std::vector<std::string>& keys) {
  RenderingDevice device(capabilities, keys);
  console::Console console(device, {});
  console::InstallConsole(&console);
  try {
    kormanta::RunKormanta();
  } catch (const Ended&) {
  }
  console::InstallConsole(nullptr);
  return device.Figures();
}

}  // namespace bench
