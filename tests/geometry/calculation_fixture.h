#pragma once
// Builds settings, the tiling registry and the calculation factory for calculation tests.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "base/settings.h"
#include "geometry/defaults.h"
#include "geometry/window_calculation.h"

namespace lw {

inline Screen screen(const std::string& id, Rect frame) { return {id, frame, frame, 0}; }

// Builds the settings first, then the registry and the factory that read them.
class CalculationTest : public ::testing::Test {
 protected:
  void set(const char* key, double v) { settings->setDouble(key, v); }
  // Starts over with empty settings, so the next registry and factory read what is set next.
  void startOver() {
    settings = Settings::inMemory();
    defaults_.reset();
    factory_.reset();
  }
  Defaults& defaults() {
    if (!defaults_) defaults_ = std::make_unique<Defaults>(*settings);
    return *defaults_;
  }
  const WindowCalculationFactory& factory() {
    if (!factory_) factory_ = std::make_unique<WindowCalculationFactory>(defaults());
    return *factory_;
  }
  CalculatedRect rectOn(WindowAction action, Rect visible, Rect window = {100, 100, 800, 600},
                        std::optional<TilvaneAction> last = std::nullopt) {
    return factory().calculation(action)->calculateRect({{1, window}, visible, action, last});
  }
  // Places a window (window coordinates) on the layout as the live path does.
  std::optional<WindowCalculationResult> run(WindowAction action, const ScreenContext& ctx, Rect windowFrame,
                                             std::optional<TilvaneAction> last = std::nullopt) {
    auto usable = ScreenDetection(defaults()).detectScreens(windowFrame, ctx);
    CalculationParameters p{{1, flipRect(windowFrame, ctx.flipLine())}, *usable, action, last, false, ctx};
    return factory().calculation(action)->calculate(p);
  }
  // Runs an action, then repeats it on the unmoved window the given number of times.
  WindowCalculationResult repeat(WindowAction action, const ScreenContext& ctx, Rect windowFrame, int times) {
    auto r = *run(action, ctx, windowFrame);
    for (int count = 1; count <= times; ++count) {
      Rect placed = flipRect(r.rect, ctx.flipLine());
      r = *run(action, ctx, placed, TilvaneAction{r.resultingAction, r.resultingSubAction, placed, count});
    }
    return r;
  }

  std::unique_ptr<Settings> settings = Settings::inMemory();
  std::unique_ptr<Defaults> defaults_;
  std::unique_ptr<WindowCalculationFactory> factory_;
};

}  // namespace lw
