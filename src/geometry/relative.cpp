// Calculations relative to the window's own frame: growing and shrinking by a step, halving or
// doubling one dimension, pushing the window against an edge, and sending it to another display.

#include <cmath>

#include "geometry/calculation_families.h"
#include "geometry/defaults.h"

namespace lw::calc {

namespace {

using A = WindowAction;
using Mode = SubsequentExecutionMode;

bool isShrink(A a) { return a == A::smaller || a == A::smallerWidth || a == A::smallerHeight; }

// Changes the size about the window's centre, then lets the curtain step re-anchor an edge that
// touched the frame. The width pass feeds the height pass, so larger and smaller change both
// dimensions. With a step of 30, a window 800 wide at x 100 that touches no side edge becomes 830
// wide at x 85.
class ChangeSizeCalculation : public WindowCalculation {
 public:
  // The tolerance, the step and the curtain choice are taken once, when the calculation is built.
  explicit ChangeSizeCalculation(const Defaults& d)
      : WindowCalculation(d),
        screenEdgeGapSize_(d.gapSize.value() > 0 ? static_cast<double>(d.gapSize.value()) : 5.0),
        sizeOffsetAbs_(d.sizeOffset.value() > 0 ? static_cast<double>(d.sizeOffset.value()) : 30.0),
        curtainChangeSize_(d.curtainChangeSize.enabled().value_or(true)) {}

  CalculatedRect calculateRect(const RectParameters& p) const override {
    const Rect& f = p.window.rect;
    const Rect& v = p.visibleFrameOfScreen;
    double delta = (p.action == A::larger || p.action == A::largerWidth || p.action == A::largerHeight)
                       ? sizeOffsetAbs_
                       : -sizeOffsetAbs_;
    // Negative when shrinking, so subtracting it moves the origin inwards: a delta of -30 shifts x
    // by +15.
    double half = fl(delta * 0.5);
    Rect r = f;
    if (p.action != A::largerHeight && p.action != A::smallerHeight) {
      double nw = f.size.width + delta;
      Rect proposed{Rect(f.origin.x, f.origin.y, nw, f.size.height).minX() - half, f.origin.y, nw, f.size.height};
      r = curtainChangeSize_ ? curtainHorizontally(f, proposed, v) : proposed;
      if (r.size.width >= v.width()) r.size.width = v.width();
    }
    if (p.action != A::largerWidth && p.action != A::smallerWidth) {
      double nh = r.size.height + delta;
      Rect proposed{r.origin.x, Rect(r.origin.x, r.origin.y, r.size.width, nh).minY() - half, r.size.width, nh};
      r = curtainChangeSize_ ? curtainVertically(f, proposed, v) : proposed;
      if (r.size.height >= v.height()) {
        r.size.height = v.height();
        // Takes y from the window again, dropping the shift this pass made, once the height is
        // capped to the frame.
        r.origin.y = f.origin.y;
      }
    }
    // A window filling the frame shrinks about its centre, whichever shrinking action it is.
    if (touchesAllEdges(f, v) && delta < 0)
      r = {f.origin.x - half, f.origin.y - half, f.size.width + delta, f.size.height + delta};
    // A shrink that falls below the minimum gives back the window's own frame instead of a clamped
    // one, so both dimensions and the position are kept.
    if (isShrink(p.action) && isBelowMinimumSize(r, v)) r = f;
    return {r, std::nullopt, std::nullopt};
  }

  bool touchesAllEdges(const Rect& f, const Rect& v) const {
    return near(f.minX(), v.minX()) && near(f.maxX(), v.maxX()) && near(f.maxY(), v.maxY()) && near(f.minY(), v.minY());
  }

  // A window on the right edge grows and shrinks to the left, one on the left edge to the right.
  Rect curtainHorizontally(const Rect& f, Rect proposed, const Rect& v) const {
    double g = defaults_.gapSize.value();
    // The tests look at the window before the change, not at the proposal. For a frame ending at x
    // 1600, a gap of 10 and a proposed width of 830, x becomes 760, leaving the right edge at
    // 1590.
    if (near(f.maxX(), v.maxX())) {
      proposed.origin.x = v.maxX() - proposed.size.width - g;
      if (near(f.minX(), v.minX())) proposed.size.width = v.width() - 2 * g;
    }
    // Must come after the right-edge case: a window touching both sides has just had its width
    // replaced, so the x computed from the old width is stale until this line sets it.
    if (near(f.minX(), v.minX())) proposed.origin.x = v.origin.x + g;
    return proposed;
  }

  // The same anchoring for the height, with maxY() as the top edge. A window touching top and
  // bottom ends up spanning the frame's height less a gap at each end.
  Rect curtainVertically(const Rect& f, Rect proposed, const Rect& v) const {
    double g = defaults_.gapSize.value();
    if (near(f.maxY(), v.maxY())) {
      proposed.origin.y = v.maxY() - proposed.size.height - g;
      if (near(f.minY(), v.minY())) proposed.size.height = v.height() - 2 * g;
    }
    if (near(f.minY(), v.minY())) proposed.origin.y = v.origin.y + g;
    return proposed;
  }

 private:
  bool near(double a, double b) const { return std::fabs(a - b) <= screenEdgeGapSize_; }

  // Tolerance for an edge to count as touched, including the limit itself. It equals a positive
  // gapSize, so a window set in by that gap still counts; otherwise it is 5.
  double screenEdgeGapSize_;
  double sizeOffsetAbs_;
  bool curtainChangeSize_;
};

// Unrounded; the doublings may leave the visible frame.
class HalfOrDoubleDimensionCalculation : public WindowCalculation {
 public:
  using WindowCalculation::WindowCalculation;

  // Each of the eight handled actions holds one edge still. For a window 400 wide at x 500,
  // doubleWidthLeft gives x 100 and width 800, and halveWidthRight gives x 700 and width 200; the
  // right edge stays at 900 in both.
  CalculatedRect calculateRect(const RectParameters& p) const override {
    const Rect& f = p.window.rect;
    Rect r = f;
    bool halving = false;
    switch (p.action) {
      case A::doubleWidthLeft:
        r.size.width = f.size.width * 2;
        r.origin.x -= f.size.width;
        break;
      case A::doubleWidthRight:
        r.size.width = f.size.width * 2;
        break;
      case A::halveWidthLeft:
        r.size.width = f.size.width * 0.5;
        halving = true;
        break;
      case A::halveWidthRight:
        r.size.width = f.size.width * 0.5;
        r.origin.x += r.size.width;
        halving = true;
        break;
      case A::doubleHeightUp:
        r.size.height = f.size.height * 2;
        break;
      case A::doubleHeightDown:
        r.size.height = f.size.height * 2;
        r.origin.y -= f.size.height;
        break;
      case A::halveHeightUp:
        r.size.height = f.size.height * 0.5;
        // y grows upwards, so raising the origin by the new height keeps the top edge in place.
        r.origin.y += r.size.height;
        halving = true;
        break;
      case A::halveHeightDown:
        r.size.height = f.size.height * 0.5;
        halving = true;
        break;
      default:
        break;
    }
    // Only halving is checked, so doubling a window below the minimum still takes effect.
    if (halving && isBelowMinimumSize(r, p.visibleFrameOfScreen)) r = f;
    return {r, std::nullopt, std::nullopt};
  }
};

// Pushes the window against the left or right edge, optionally sizing it by the cycle.
class MoveLeftRightCalculation : public RepeatedExecutionsCalculation {
 public:
  using RepeatedExecutionsCalculation::RepeatedExecutionsCalculation;

  Rect fractionalRect(const RectParameters& p, double fraction) const override {
    const Rect& v = p.visibleFrameOfScreen;
    double w = fl(v.width() * fraction);
    double x = p.action == A::moveRight ? v.maxX() - w : v.origin.x;
    return {x, p.window.rect.origin.y, w, p.window.rect.size.height};
  }

  CalculatedRect calculateRect(const RectParameters& p) const override {
    const Rect& v = p.visibleFrameOfScreen;
    const Rect& f = p.window.rect;
    Rect r = defaults_.resizeOnDirectionalMove.enabled()
                 ? repeatedRect(p).rect
                 : Rect{p.action == A::moveRight ? v.maxX() - f.size.width : v.origin.x, f.origin.y, f.size.width,
                        f.size.height};
    if (defaults_.centeredDirectionalMove.enabled().value_or(true))
      r.origin.y = v.origin.y + nearest((v.height() - r.size.height) * 0.5);
    // Comes after the centring to override it: a window at least as tall as the frame is pinned to
    // its bottom and cut to its height, so 900 in an 800 frame becomes 800.
    if (v.height() <= f.size.height) {
      r.origin.y = v.origin.y;
      r.size.height = v.height();
    }
    return {r, std::nullopt, std::nullopt};
  }

  // Pressed again against the edge, the window crosses to the neighbouring display's far edge.
  std::optional<WindowCalculationResult> calculate(const CalculationParameters& p) const override {
    Mode mode = defaults_.subsequentExecutionMode.value();
    Screen target = p.usableScreens.currentScreen;
    A action = p.action;
    const auto& adjacent = p.usableScreens.adjacentScreens;
    if ((mode == Mode::acrossMonitor || mode == Mode::acrossAndResize) && p.usableScreens.numScreens >= 2 && adjacent &&
        p.lastActionStillApplies()) {
      // The action flips with the display, so a repeated moveLeft arrives at the right edge of the
      // previous one and the result reports moveRight.
      target = p.action == A::moveLeft ? adjacent->prev : adjacent->next;
      action = p.action == A::moveLeft ? A::moveRight : A::moveLeft;
    }
    Rect rect = calculateRect({p.window, visibleFrameOf(p, target), action, p.lastAction}).rect;
    return WindowCalculationResult{rect, target, action, std::nullopt, std::nullopt};
  }
};

// The vertical counterpart of MoveLeftRightCalculation: it sets y by the action and can centre x.
// It does not override calculate, so the display change made there has no counterpart in this
// class.
class MoveUpDownCalculation : public RepeatedExecutionsCalculation {
 public:
  using RepeatedExecutionsCalculation::RepeatedExecutionsCalculation;

  Rect fractionalRect(const RectParameters& p, double fraction) const override {
    const Rect& v = p.visibleFrameOfScreen;
    double h = fl(v.height() * fraction);
    double y = p.action == A::moveUp ? v.maxY() - h : v.origin.y;
    return {p.window.rect.origin.x, y, p.window.rect.size.width, h};
  }

  CalculatedRect calculateRect(const RectParameters& p) const override {
    const Rect& v = p.visibleFrameOfScreen;
    const Rect& f = p.window.rect;
    Rect r = defaults_.resizeOnDirectionalMove.enabled()
                 ? repeatedRect(p).rect
                 : Rect{f.origin.x, p.action == A::moveUp ? v.maxY() - f.size.height : v.origin.y, f.size.width,
                        f.size.height};
    if (defaults_.centeredDirectionalMove.enabled().value_or(true))
      r.origin.x = v.origin.x + nearest((v.width() - r.size.width) * 0.5);
    if (v.width() <= f.size.width) {
      r.origin.x = v.origin.x;
      r.size.width = v.width();
    }
    return {r, std::nullopt, std::nullopt};
  }
};

class NextPrevDisplayCalculation : public WindowCalculation {
 public:
  NextPrevDisplayCalculation(const Defaults& d, const Table& table) : WindowCalculation(d), table_(table) {}

  CalculatedRect calculateRect(const RectParameters& p) const override {
    if (keepsMaximized(p.lastAction)) return {p.visibleFrameOfScreen, A::maximize, std::nullopt};
    return centringRect(p.window.rect.size, p.visibleFrameOfScreen);
  }

  // Tries three placements in order: the last action's arrangement on the target display, the full
  // visible frame for a maximized window, then centringRect. With fewer than two displays, no
  // adjacent screens or another action there is no result.
  std::optional<WindowCalculationResult> calculate(const CalculationParameters& p) const override {
    const auto& adjacent = p.usableScreens.adjacentScreens;
    if (p.usableScreens.numScreens < 2 || !adjacent || (p.action != A::previousDisplay && p.action != A::nextDisplay))
      return std::nullopt;
    const Screen& target = p.action == A::previousDisplay ? adjacent->prev : adjacent->next;
    Rect v = visibleFrameOf(p, target);
    // The window keeps its arrangement on the other display (a left half stays a left half).
    if (defaults_.attemptMatchOnNextPrevDisplay.enabled().value_or(false) && p.lastAction) {
      auto it = table_.find(p.lastAction->action);
      if (it != table_.end()) {
        // Passes no last action, so the arrangement is computed as a first press and not as a
        // repeat. After nextDisplay the lookup finds this same object, whose calculateRect then
        // goes to centringRect.
        CalculatedRect r = it->second->calculateRect({p.window, v, p.lastAction->action, std::nullopt});
        if (!isNull(r.rect))
          return WindowCalculationResult{r.rect, target, p.lastAction->action, std::nullopt, std::nullopt};
      }
    }
    if (keepsMaximized(p.lastAction))
      return WindowCalculationResult{v, target, A::maximize, std::nullopt, std::nullopt};
    CalculatedRect r = centringRect(p.window.rect.size, v);
    return WindowCalculationResult{r.rect, target, r.resultingAction.value_or(p.action), std::nullopt, std::nullopt};
  }

 private:
  bool keepsMaximized(const std::optional<TilvaneAction>& last) const {
    return last && last->action == A::maximize && defaults_.autoMaximize.enabled().value_or(true);
  }

  // The same table that holds this calculation, kept by reference, so it must outlive the object
  // and stay in place. Entries added after construction are found too, because the lookup happens
  // in calculate.
  const Table& table_;
};

}  // namespace

void addRelative(Table& t, const Defaults& d) {
  // One object can serve all six actions because it keeps no per-call state. Its step and
  // tolerance are read from Defaults here, so changing them later needs the table filled again,
  // while the gap in the curtain methods is read on each call.
  auto changeSize = std::make_shared<ChangeSizeCalculation>(d);
  for (A a : {A::larger, A::smaller, A::largerWidth, A::smallerWidth, A::largerHeight, A::smallerHeight})
    t[a] = changeSize;
  auto halfOrDouble = std::make_shared<HalfOrDoubleDimensionCalculation>(d);
  for (A a : {A::doubleHeightUp, A::doubleHeightDown, A::doubleWidthLeft, A::doubleWidthRight, A::halveHeightUp,
              A::halveHeightDown, A::halveWidthLeft, A::halveWidthRight})
    t[a] = halfOrDouble;
  auto moveLeftRight = std::make_shared<MoveLeftRightCalculation>(d);
  t[A::moveLeft] = moveLeftRight;
  t[A::moveRight] = moveLeftRight;
  t[A::moveUp] = std::make_shared<MoveUpDownCalculation>(d);
  t[A::moveDown] = std::make_shared<MoveUpDownCalculation>(d);
  auto display = std::make_shared<NextPrevDisplayCalculation>(d, t);
  t[A::previousDisplay] = display;
  t[A::nextDisplay] = display;
}

}  // namespace lw::calc
