// Maximize, almost maximize, maximize height, the centring calculations, the specified size and the
// todo strips. None of them cycles.

#include <algorithm>
#include <cmath>

#include "geometry/calculation_families.h"
#include "geometry/defaults.h"

namespace lw::calc {

// Fits a window of size w into the frame v in three steps: too big both ways, too big one way, or
// fitting. The comparisons are strict, so a window exactly as large as the frame counts as fitting
// and gets a zero offset. In a frame 1000 wide, a 600 wide window starts 200 in from the left
// edge.
CalculatedRect centringRect(const Size& w, const Rect& v) {
  // The maximize action travels with the rect so that CenterCalculation::calculate can report it
  // in place of the requested action.
  if (w.height > v.height() && w.width > v.width()) return {v, WindowAction::maximize, std::nullopt};
  if (w.height > v.height())
    return {{v.origin.x + nearest((v.width() - w.width) * 0.5), v.origin.y, w.width, v.height()},
            std::nullopt,
            std::nullopt};
  // The height is known to fit from here on, so this offset is never negative and serves both
  // returns below.
  double y = v.origin.y + nearest((v.height() - w.height) * 0.5);
  if (w.width > v.width()) return {{v.origin.x, y, v.width(), w.height}, std::nullopt, std::nullopt};
  return {{v.origin.x + nearest((v.width() - w.width) * 0.5), y, w.width, w.height}, std::nullopt, std::nullopt};
}

namespace {

class MaximizeCalculation : public WindowCalculation {
 public:
  using WindowCalculation::WindowCalculation;
  CalculatedRect calculateRect(const RectParameters& p) const override { return {p.visibleFrameOfScreen, {}, {}}; }
};

class AlmostMaximizeCalculation : public WindowCalculation {
 public:
  // The fractions are taken once, when the calculation is built.
  explicit AlmostMaximizeCalculation(const Defaults& d)
      : WindowCalculation(d),
        almostMaximizeHeight_(fraction(d.almostMaximizeHeight.value())),
        almostMaximizeWidth_(fraction(d.almostMaximizeWidth.value())) {}

  CalculatedRect calculateRect(const RectParameters& p) const override {
    const Rect& v = p.visibleFrameOfScreen;
    // The size goes through nearest before the margins are derived from it, so both margins match
    // the final size. At 0.9, a 1000 by 800 frame gives 900 by 720 with margins of 50 and 40.
    double w = nearest(v.width() * almostMaximizeWidth_), h = nearest(v.height() * almostMaximizeHeight_);
    return {{v.origin.x + nearest((v.width() - w) * 0.5), v.origin.y + nearest((v.height() - h) * 0.5), w, h}, {}, {}};
  }

 private:
  // Zero, negative, above-one and NaN settings all fail the test and fall back to 0.9; exactly 1
  // is accepted and fills the frame.
  static double fraction(float v) { return (v > 0 && v <= 1) ? static_cast<double>(v) : 0.9; }
  double almostMaximizeHeight_;
  double almostMaximizeWidth_;
};

class MaximizeHeightCalculation : public WindowCalculation {
 public:
  using WindowCalculation::WindowCalculation;
  CalculatedRect calculateRect(const RectParameters& p) const override {
    const Rect& v = p.visibleFrameOfScreen;
    // The window keeps its own x and width, even where it reaches past the sides of the frame.
    return {{p.window.rect.origin.x, v.origin.y, p.window.rect.size.width, v.height()}, {}, {}};
  }
};

class CenterCalculation : public WindowCalculation {
 public:
  explicit CenterCalculation(const Defaults& d, bool prominently) : WindowCalculation(d), prominently_(prominently) {}

  CalculatedRect calculateRect(const RectParameters& p) const override {
    return place(p.window.rect.size, p.visibleFrameOfScreen);
  }

  // Replaces the base version because the frame may have to ignore the stage and the reported
  // action may change; both entry points still share place.
  std::optional<WindowCalculationResult> calculate(const CalculationParameters& p) const override {
    // An unset setting counts as false, so by default the stage is ignored and the frame used is
    // passed on in the result.
    bool accountForStage = defaults_.alwaysAccountForStage.enabled().value_or(false);
    const Screen& screen = p.usableScreens.currentScreen;
    Rect v = visibleFrameOf(p, screen, !accountForStage);
    CalculatedRect r = place(p.window.rect.size, v);
    return WindowCalculationResult{r.rect, screen, r.resultingAction.value_or(p.action), std::nullopt,
                                   accountForStage ? std::nullopt : std::optional<Rect>(v)};
  }

 private:
  // Prominently: a quarter of the free height above the window, three quarters below.
  CalculatedRect place(const Size& window, const Rect& v) const {
    CalculatedRect r = centringRect(window, v);
    // With y upwards, adding to y raises the window. In an 800 high frame, a 400 high window is
    // centred at 200 and then raised by 100, leaving 100 above and 300 below. The height comes
    // from r, not from the window, because centringRect may have cut it to the frame; the shift is
    // then zero.
    if (prominently_) r.rect.origin.y += 0.25 * v.height() - 0.25 * r.rect.height();
    return r;
  }
  bool prominently_;
};

class SpecifiedCalculation : public WindowCalculation {
 public:
  explicit SpecifiedCalculation(const Defaults& d)
      : WindowCalculation(d), specifiedHeight_(d.specifiedHeight.value()), specifiedWidth_(d.specifiedWidth.value()) {}

  CalculatedRect calculateRect(const RectParameters& p) const override {
    const Rect& v = p.visibleFrameOfScreen;
    // A setting up to and including 1 is a share of the frame, and a larger one is an absolute
    // length. For width, 0.5 of a 1600 wide frame gives 800, while 2000 is capped at 1600.
    double h = specifiedHeight_ <= 1 ? v.height() * specifiedHeight_ : nearest(specifiedHeight_);
    double w = specifiedWidth_ <= 1 ? v.width() * specifiedWidth_ : std::min(nearest(specifiedWidth_), v.width());
    return {{v.origin.x + nearest((v.width() - w) * 0.5), v.origin.y + nearest((v.height() - h) * 0.5), w, h}, {}, {}};
  }

 private:
  double specifiedHeight_;
  double specifiedWidth_;
};

class TodoCalculation : public WindowCalculation {
 public:
  TodoCalculation(const Defaults& d, bool left) : WindowCalculation(d), left_(left) {}
  CalculatedRect calculateRect(const RectParameters& p) const override {
    const Rect& v = p.visibleFrameOfScreen;
    double w = todoSidebarWidth(v.width(), defaults_);
    // The sub-action tells the two strips apart for gapSharedEdges, which maps leftTodo to its
    // right edge and rightTodo to its left.
    if (left_) return {{v.origin.x, v.origin.y, w, v.height()}, std::nullopt, SubWindowAction::leftTodo};
    return {{v.maxX() - w, v.origin.y, w, v.height()}, std::nullopt, SubWindowAction::rightTodo};
  }

 private:
  bool left_;
};

}  // namespace

// Some of these objects copy their settings when built, so a changed setting reaches them only
// when the table is filled again, as WindowCalculationFactory::rebuild does.
void addWholeScreen(Table& t, const Defaults& d) {
  t[WindowAction::maximize] = std::make_shared<MaximizeCalculation>(d);
  t[WindowAction::almostMaximize] = std::make_shared<AlmostMaximizeCalculation>(d);
  t[WindowAction::maximizeHeight] = std::make_shared<MaximizeHeightCalculation>(d);
  t[WindowAction::center] = std::make_shared<CenterCalculation>(d, false);
  t[WindowAction::centerProminently] = std::make_shared<CenterCalculation>(d, true);
  t[WindowAction::specified] = std::make_shared<SpecifiedCalculation>(d);
  t[WindowAction::leftTodo] = std::make_shared<TodoCalculation>(d, true);
  t[WindowAction::rightTodo] = std::make_shared<TodoCalculation>(d, false);
}

}  // namespace lw::calc
