// Halves, the centred half and the quarters, with the size cycle on repeats and display crossing
// for the left and right halves.

#include <cmath>

#include "geometry/calculation_families.h"
#include "geometry/defaults.h"

namespace lw::calc {

namespace {

using Mode = SubsequentExecutionMode;

// A class whose rect at a fraction is a fixed formula of the visible frame.
class FractionCalculation : public RepeatedExecutionsCalculation {
 public:
  using Formula = Rect (*)(const Rect& v, double f);
  FractionCalculation(const Defaults& d, Formula formula) : RepeatedExecutionsCalculation(d), formula_(formula) {}

  Rect fractionalRect(const RectParameters& p, double f) const override { return formula_(p.visibleFrameOfScreen, f); }

  // The first press gives the half; cyclesOnRepeat decides when a repeat takes its rect from
  // repeatedRect instead. A quarter also starts at 0.5, which for it means half the width, as its
  // height is fixed.
  CalculatedRect calculateRect(const RectParameters& p) const override {
    if (cyclesOnRepeat(p)) return repeatedRect(p);
    return {fractionalRect(p, 0.5), std::nullopt, std::nullopt};
  }

 private:
  Formula formula_;
};

// Frames here have y growing upwards, so a top half hangs from maxY(). Origin and height use the
// same fl() result, which keeps the upper edge flush with the frame.
Rect topHalf(const Rect& v, double f) {
  return {v.origin.x, v.maxY() - fl(v.height() * f), v.width(), fl(v.height() * f)};
}
Rect bottomHalf(const Rect& v, double f) { return {v.origin.x, v.origin.y, v.width(), fl(v.height() * f)}; }
// In the quarters the fraction scales only the width while the height stays at half. In a 1200 by
// 800 frame at the origin, lowerRight at 0.75 gives x 300, width 900 and height 400.
Rect lowerLeft(const Rect& v, double f) { return {v.origin.x, v.origin.y, fl(v.width() * f), fl(v.height() * 0.5)}; }
Rect lowerRight(const Rect& v, double f) {
  return {v.maxX() - fl(v.width() * f), v.origin.y, fl(v.width() * f), fl(v.height() * 0.5)};
}
Rect upperLeft(const Rect& v, double f) {
  return {v.origin.x, v.maxY() - fl(v.height() * 0.5), fl(v.width() * f), fl(v.height() * 0.5)};
}
Rect upperRight(const Rect& v, double f) {
  return {v.maxX() - fl(v.width() * f), v.maxY() - fl(v.height() * 0.5), fl(v.width() * f), fl(v.height() * 0.5)};
}

class CenterHalfCalculation : public RepeatedExecutionsCalculation {
 public:
  using RepeatedExecutionsCalculation::RepeatedExecutionsCalculation;

  Rect fractionalRect(const RectParameters& p, double f) const override { return orientationRect(p, f).rect; }

  CalculatedRect calculateRect(const RectParameters& p) const override {
    // With centerHalfCycles on, the cycle sets the size even when cyclesOnRepeat is false; left
    // unset, it counts as off.
    bool cycles = cyclesOnRepeat(p) || defaults_.centerHalfCycles.enabled().value_or(false);
    // The centred half names its sub-action whatever the fraction.
    return orientationRect(p, cycles ? cycleFraction(p) : 0.5);
  }

 private:
  static CalculatedRect orientationRect(const RectParameters& p, double f) {
    const Rect& v = p.visibleFrameOfScreen;
    return isLandscape(v) ? centerHalfLandscapeRect(v, f) : centerHalfPortraitRect(v, f);
  }
};

// calculate works from a set of screens and may cross displays, while calculateRect serves callers
// that have only a frame. One class handles both sides, choosing by p.action.
class LeftRightHalfCalculation : public RepeatedExecutionsCalculation {
 public:
  using RepeatedExecutionsCalculation::RepeatedExecutionsCalculation;

  Rect fractionalRect(const RectParameters& p, double f) const override {
    const Rect& v = p.visibleFrameOfScreen;
    double w = fl(v.width() * f);
    if (p.action == WindowAction::rightHalf) return {v.maxX() - w, v.origin.y, w, v.height()};
    return {v.origin.x, v.origin.y, w, v.height()};
  }

  // Used when another calculation asks for a half directly: no cycle.
  CalculatedRect calculateRect(const RectParameters& p) const override {
    const Rect& v = p.visibleFrameOfScreen;
    double w = fl(v.width() * 0.5);
    if (p.action == WindowAction::leftHalf)
      return {{v.origin.x, v.origin.y, w, v.height()}, std::nullopt, std::nullopt};
    // Starts the right half where the left one ends, at origin plus w, whereas fractionalRect
    // measures back from maxX(). The two agree when w is exactly half the width.
    return {{v.origin.x + w, v.origin.y, w, v.height()}, std::nullopt, std::nullopt};
  }

  std::optional<WindowCalculationResult> calculate(const CalculationParameters& p) const override {
    const Screen& current = p.usableScreens.currentScreen;
    Mode mode = defaults_.subsequentExecutionMode.value();
    // With one display there is no neighbour to cross to, so this mode becomes the plain size
    // cycle before the switch.
    if (mode == Mode::acrossAndResize && p.usableScreens.numScreens == 1) mode = Mode::resize;
    switch (mode) {
      case Mode::resize:
        return onCurrent(p, repeatedRect(rectParams(p, current)).rect);
      case Mode::none:
      case Mode::cycleMonitor:
        return onCurrent(p, fractionalRect(rectParams(p, current), 0.5));
      case Mode::acrossMonitor:
      case Mode::acrossAndResize:
        break;
    }
    return p.action == WindowAction::rightHalf ? rightAcrossDisplays(p, current) : leftAcrossDisplays(p, current);
  }

  // A repeat carries a left half to the right half of the previous display, so successive presses
  // travel leftwards. Otherwise, or with no adjacent screens, the result is the left half of s.
  WindowCalculationResult leftAcrossDisplays(const CalculationParameters& p, const Screen& s) const {
    const auto& adjacent = p.usableScreens.adjacentScreens;
    if (p.lastActionStillApplies() && adjacent) {
      const auto& ordered = p.usableScreens.screensOrdered;
      if (wrapsToResize(ordered, adjacent->prev, false))
        return onCurrent(p, repeatedRect(rectParams(p, p.usableScreens.currentScreen)).rect);
      // The copy differs only in its action, so the two functions stop calling each other only
      // when lastActionStillApplies() is false for the new action or a wrap check returns first.
      CalculationParameters moved = p;
      moved.action = WindowAction::rightHalf;
      return rightAcrossDisplays(moved, adjacent->prev);
    }
    Rect v = visibleFrameOf(p, s);
    // Names the half really placed, which is leftHalf even when a right-half request crossed over
    // to get here.
    return {{v.origin.x, v.origin.y, fl(v.width() * 0.5), v.height()},
            s,
            WindowAction::leftHalf,
            std::nullopt,
            std::nullopt};
  }

  WindowCalculationResult rightAcrossDisplays(const CalculationParameters& p, const Screen& s) const {
    const auto& adjacent = p.usableScreens.adjacentScreens;
    if (p.lastActionStillApplies() && adjacent) {
      const auto& ordered = p.usableScreens.screensOrdered;
      if (wrapsToResize(ordered, adjacent->next, true))
        return onCurrent(p, repeatedRect(rectParams(p, p.usableScreens.currentScreen)).rect);
      CalculationParameters moved = p;
      moved.action = WindowAction::leftHalf;
      return leftAcrossDisplays(moved, adjacent->next);
    }
    Rect v = visibleFrameOf(p, s);
    double w = fl(v.width() * 0.5);
    return {{v.maxX() - w, v.origin.y, w, v.height()}, s, WindowAction::rightHalf, std::nullopt, std::nullopt};
  }

 private:
  // With acrossAndResize, stepping past the last (or first) display cycles the size instead.
  bool wrapsToResize(const std::vector<Screen>& ordered, const Screen& neighbour, bool towardsFirst) const {
    // The empty check has to come before front() and back(), which are undefined on an empty
    // vector.
    if (defaults_.subsequentExecutionMode.value() != Mode::acrossAndResize || ordered.empty()) return false;
    // Going left, a previous display that is the last in order means the step wrapped round; going
    // right, so does a next display that is the first. With displays A, B, C and a left half on A
    // whose prev is C, the size cycles on A.
    return neighbour == (towardsFirst ? ordered.front() : ordered.back());
  }

  RectParameters rectParams(const CalculationParameters& p, const Screen& s) const {
    return {p.window, visibleFrameOf(p, s), p.action, p.lastAction};
  }

  static WindowCalculationResult onCurrent(const CalculationParameters& p, const Rect& rect) {
    return {rect, p.usableScreens.currentScreen, p.action, std::nullopt, std::nullopt};
  }
};

}  // namespace

// The width is settled first and the margin derives from it, so the window stays centred. A 1600
// wide frame at 0.5 gives width 800 and an offset of 400.
CalculatedRect centerHalfLandscapeRect(const Rect& v, double f) {
  double w = nearest(v.width() * f);
  return {{v.origin.x + nearest((v.width() - w) * 0.5), v.origin.y, w, v.height()},
          std::nullopt,
          SubWindowAction::centerVerticalHalf};
}

// The portrait form keeps the full width and centres a horizontal band, so the fraction applies to
// the height.
CalculatedRect centerHalfPortraitRect(const Rect& v, double f) {
  double h = nearest(v.height() * f);
  return {{v.origin.x, v.origin.y + nearest((v.height() - h) * 0.5), v.width(), h},
          std::nullopt,
          SubWindowAction::centerHorizontalHalf};
}

// Both sides use the same class, so the half chosen depends on p.action and not on which table
// entry was reached.
void addHalvesAndQuarters(Table& t, const Defaults& d) {
  t[WindowAction::leftHalf] = std::make_shared<LeftRightHalfCalculation>(d);
  t[WindowAction::rightHalf] = std::make_shared<LeftRightHalfCalculation>(d);
  t[WindowAction::topHalf] = std::make_shared<FractionCalculation>(d, topHalf);
  t[WindowAction::bottomHalf] = std::make_shared<FractionCalculation>(d, bottomHalf);
  t[WindowAction::centerHalf] = std::make_shared<CenterHalfCalculation>(d);
  t[WindowAction::bottomLeft] = std::make_shared<FractionCalculation>(d, lowerLeft);
  t[WindowAction::bottomRight] = std::make_shared<FractionCalculation>(d, lowerRight);
  t[WindowAction::topLeft] = std::make_shared<FractionCalculation>(d, upperLeft);
  t[WindowAction::topRight] = std::make_shared<FractionCalculation>(d, upperRight);
}

}  // namespace lw::calc
