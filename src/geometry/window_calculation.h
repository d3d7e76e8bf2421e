#pragma once
// Turns a tiling action for one window into the rect the window should get on one screen. All
// rects here are in screen coordinates (bottom-left origin, y upwards).

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "base/geometry.h"
#include "geometry/execution.h"
#include "geometry/screen_detection.h"
#include "geometry/window_action.h"

namespace lw {

class Defaults;

struct WindowSnapshot {
  std::uint32_t id = 0;
  Rect rect;  // screen coordinates
};

struct CalculationParameters {
  WindowSnapshot window;
  UsableScreens usableScreens;
  WindowAction action = WindowAction::leftHalf;
  std::optional<TilvaneAction> lastAction;
  bool ignoreTodo = false;
  ScreenContext context;  // the screen read these parameters were made from

  // The window is still exactly where the last execution of this same action put it.
  bool lastActionStillApplies() const;
};

struct RectParameters {
  WindowSnapshot window;
  Rect visibleFrameOfScreen;
  WindowAction action = WindowAction::leftHalf;
  std::optional<TilvaneAction> lastAction;
};

struct CalculatedRect {
  Rect rect = nullRect();
  std::optional<WindowAction> resultingAction;
  std::optional<SubWindowAction> resultingSubAction;
};

struct WindowCalculationResult {
  Rect rect;
  Screen screen;
  WindowAction resultingAction = WindowAction::leftHalf;
  std::optional<SubWindowAction> resultingSubAction;
  std::optional<Rect> resultingScreenFrame;
};

class WindowCalculation {
 public:
  explicit WindowCalculation(const Defaults& defaults) : defaults_(defaults) {}
  virtual ~WindowCalculation() = default;
  WindowCalculation(const WindowCalculation&) = delete;
  WindowCalculation& operator=(const WindowCalculation&) = delete;

  // Base: the rect on the current screen's adjusted visible frame; no result for the null rect.
  virtual std::optional<WindowCalculationResult> calculate(const CalculationParameters& params) const;
  // Base: the null rect.
  virtual CalculatedRect calculateRect(const RectParameters& params) const;

  bool isBelowMinimumSize(const Rect& rect, const Rect& visibleFrame) const;

 protected:
  // The fraction of the varying dimension: one half on a first execution, else the next size of
  // the cycle.
  double cycleFraction(const RectParameters& params) const;
  Rect visibleFrameOf(const CalculationParameters& params, const Screen& screen, bool ignoreStage = false) const;

  const Defaults& defaults_;
};

// Calculations that step through the cycle sizes on repeated executions.
class RepeatedExecutionsCalculation : public WindowCalculation {
 public:
  using WindowCalculation::WindowCalculation;
  virtual Rect fractionalRect(const RectParameters& params, double fraction) const = 0;
  CalculatedRect repeatedRect(const RectParameters& params) const;

 protected:
  // A last action is present and the mode resizes on repeats.
  bool cyclesOnRepeat(const RectParameters& params) const;
};

bool isLandscape(const Rect& frame);

// One instance per action, built once with the settings they read.
class WindowCalculationFactory {
 public:
  explicit WindowCalculationFactory(const Defaults& defaults);
  ~WindowCalculationFactory();
  // Calculations that hand work to a partner keep a reference to this table.
  WindowCalculationFactory(const WindowCalculationFactory&) = delete;
  WindowCalculationFactory& operator=(const WindowCalculationFactory&) = delete;

  // Builds every calculation again from the settings as they are now (after an import). The table
  // stays where it is, so partners and holders of the factory keep working; calculations fetched
  // before are gone.
  void rebuild();

  // No calculation for actions the engine handles without one.
  const WindowCalculation* calculation(WindowAction action) const;
  const std::map<WindowAction, std::shared_ptr<const WindowCalculation>>& calculationsByAction() const {
    return table_;
  }

 private:
  const Defaults& defaults_;
  std::map<WindowAction, std::shared_ptr<const WindowCalculation>> table_;
};

}  // namespace lw
