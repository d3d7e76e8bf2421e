/*
 * Turns a window and a screen into a target rect. The factory builds a table of calculation
 * objects, one lookup per action; the base calculate finds the visible frame, lets the subclass's
 * calculateRect place the window in it, and wraps the result. Repeated presses choose their size
 * through the last action's count.
 */
#include "geometry/window_calculation.h"

#include <cmath>

#include "geometry/calculation_families.h"
#include "geometry/defaults.h"

namespace lw {

bool CalculationParameters::lastActionStillApplies() const {
  // Tests the optional first, so the later lines may dereference it.
  if (!lastAction || lastAction->action != action) return false;
  if (isNull(lastAction->rect)) return false;
  // The stored rect uses the flipped vertical axis and must be converted before comparing.
  // Equality is exact, so any move or resize since then ends the match.
  return flipRect(lastAction->rect, context.flipLine()) == window.rect;
}

std::optional<WindowCalculationResult> WindowCalculation::calculate(const CalculationParameters& params) const {
  Rect visible = visibleFrameOf(params, params.usableScreens.currentScreen);
  CalculatedRect r = calculateRect({params.window, visible, params.action, params.lastAction});
  // A null rect is how a calculation declines; callers get no value.
  if (isNull(r.rect)) return std::nullopt;
  return WindowCalculationResult{r.rect, params.usableScreens.currentScreen, params.action, r.resultingSubAction,
                                 std::nullopt};
}

CalculatedRect WindowCalculation::calculateRect(const RectParameters&) const { return {}; }

bool WindowCalculation::isBelowMinimumSize(const Rect& rect, const Rect& visibleFrame) const {
  auto fraction = [](float v) { return (v > 0 && v <= 1) ? static_cast<double>(v) : 0.25; };
  double fw = fraction(defaults_.minimumWindowWidth.value());
  double fh = fraction(defaults_.minimumWindowHeight.value());
  // Reaching the limit already counts as below it. At the fallback of 0.25, a 1440 by 900 frame
  // gives limits of 360 and 225, and either one is enough.
  return rect.size.width <= std::floor(visibleFrame.size.width * fw) ||
         rect.size.height <= std::floor(visibleFrame.size.height * fh);
}

double WindowCalculation::cycleFraction(const RectParameters& params) const {
  if (!params.lastAction || params.lastAction->action != params.action) return 0.5;
  const auto& selected =
      defaults_.cycleSizesIsChanged.enabled() ? defaults_.selectedCycleSizes.value() : defaultCycleSizes();
  std::vector<CycleSize> cycle;
  // Walks the fixed order and filters by the selection, so the selection's own order has no
  // effect.
  for (CycleSize s : cycleSizeCyclingOrder())
    if (selected.contains(s)) cycle.push_back(s);
  // An empty custom selection cannot cycle; stay at one half.
  if (cycle.empty()) return 0.5;
  auto n = static_cast<long>(cycle.size());
  // The remainder is taken twice because it can be negative in C++: with three sizes, a count of 4
  // gives index 1 and -1 gives 2.
  long index = ((params.lastAction->count % n) + n) % n;
  return static_cast<double>(cycleSizeFraction(cycle[static_cast<std::size_t>(index)]));
}

Rect WindowCalculation::visibleFrameOf(const CalculationParameters& params, const Screen& screen,
                                       bool ignoreStage) const {
  return adjustedVisibleFrame(screen, params.ignoreTodo, ignoreStage, params.context, defaults_);
}

bool RepeatedExecutionsCalculation::cyclesOnRepeat(const RectParameters& params) const {
  auto mode = defaults_.subsequentExecutionMode.value();
  return params.lastAction &&
         (mode == SubsequentExecutionMode::resize || mode == SubsequentExecutionMode::acrossAndResize);
}

CalculatedRect RepeatedExecutionsCalculation::repeatedRect(const RectParameters& params) const {
  return {fractionalRect(params, cycleFraction(params)), std::nullopt, std::nullopt};
}

bool isLandscape(const Rect& frame) { return frame.size.width > frame.size.height; }

WindowCalculationFactory::WindowCalculationFactory(const Defaults& defaults) : defaults_(defaults) { rebuild(); }

// Clearing drops the table's hold on the old objects, so a pointer obtained from calculation must
// not be kept across a rebuild.
void WindowCalculationFactory::rebuild() {
  table_.clear();
  calc::addHalvesAndQuarters(table_, defaults_);
  calc::addWholeScreen(table_, defaults_);
  calc::addRelative(table_, defaults_);
  calc::addThirdsAndFourths(table_, defaults_);
  calc::addSixths(table_, defaults_);
  calc::addEighthsNinthsAndCornerThirds(table_, defaults_);
}

WindowCalculationFactory::~WindowCalculationFactory() = default;

const WindowCalculation* WindowCalculationFactory::calculation(WindowAction action) const {
  auto it = table_.find(action);
  return it == table_.end() ? nullptr : it->second.get();
}

namespace calc {

std::optional<SubWindowAction> CellCalculation::lastSubActionForCycle(const RectParameters& p) const {
  // Without a sub-action to continue from, the cycle has no previous step.
  if (defaults_.subsequentExecutionMode.value() == SubsequentExecutionMode::none || !p.lastAction) return std::nullopt;
  return p.lastAction->subAction;
}

}  // namespace calc
}  // namespace lw
