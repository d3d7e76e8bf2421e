// Sixths: three columns by two rows on a landscape frame, two by three on a portrait one. Repeating
// a corner sixth walks the grid; repeating a centre sixth widens it to two cells, one side then the
// other.

#include <array>
#include <optional>

#include "geometry/calculation_families.h"
#include "geometry/defaults.h"

namespace lw::calc {

namespace {

using A = WindowAction;
using S = SubWindowAction;

// Cell width and row height of the grid.
double cwL(const Rect& v) { return fl(v.width() / 3); }
double rhL(const Rect& v) { return fl(v.height() * 0.5); }
double cwP(const Rect& v) { return fl(v.width() * 0.5); }
double rhP(const Rect& v) { return fl(v.height() / 3); }
double w2L(const Rect& v) { return fl((v.width() + v.width()) / 3); }
double h2P(const Rect& v) { return fl((v.height() + v.height()) / 3); }

// clang-format off
const CellForm kTopLeft{
    [](const Rect& v) { return Rect{X(v), v.maxY() - rhL(v), cwL(v), rhL(v)}; }, S::topLeftSixthLandscape,
    [](const Rect& v) { return Rect{X(v), v.maxY() - rhP(v), cwP(v), rhP(v)}; }, S::topLeftSixthPortrait};
// In portrait the centre actions take the middle row: top-centre its left cell, bottom-centre its right.
const CellForm kTopCenter{
    [](const Rect& v) { return Rect{X(v) + cwL(v), v.maxY() - rhL(v), cwL(v), rhL(v)}; }, S::topCenterSixthLandscape,
    [](const Rect& v) { return Rect{X(v), Y(v) + rhP(v), cwP(v), rhP(v)}; }, S::leftCenterSixthPortrait};
const CellForm kTopRight{
    [](const Rect& v) { return Rect{v.maxX() - cwL(v), v.maxY() - rhL(v), cwL(v), rhL(v)}; }, S::topRightSixthLandscape,
    [](const Rect& v) { return Rect{X(v) + cwP(v), v.maxY() - rhP(v), cwP(v), rhP(v)}; }, S::topRightSixthPortrait};
const CellForm kBottomLeft{
    [](const Rect& v) { return Rect{X(v), Y(v), cwL(v), rhL(v)}; }, S::bottomLeftSixthLandscape,
    [](const Rect& v) { return Rect{X(v), Y(v), cwP(v), rhP(v)}; }, S::bottomLeftSixthPortrait};
const CellForm kBottomCenter{
    [](const Rect& v) { return Rect{X(v) + cwL(v), Y(v), cwL(v), rhL(v)}; }, S::bottomCenterSixthLandscape,
    [](const Rect& v) { return Rect{X(v) + cwP(v), Y(v) + rhP(v), cwP(v), rhP(v)}; }, S::rightCenterSixthPortrait};
const CellForm kBottomRight{
    [](const Rect& v) { return Rect{v.maxX() - cwL(v), Y(v), cwL(v), rhL(v)}; }, S::bottomRightSixthLandscape,
    [](const Rect& v) { return Rect{v.maxX() - cwP(v), Y(v), cwP(v), rhP(v)}; }, S::bottomRightSixthPortrait};

const CellForm kTopLeftTwo{
    [](const Rect& v) { return Rect{X(v), v.maxY() - rhL(v), w2L(v), rhL(v)}; }, S::topLeftTwoSixthsLandscape,
    [](const Rect& v) { return Rect{X(v), v.maxY() - h2P(v), cwP(v), h2P(v)}; }, S::topLeftTwoSixthsPortrait};
const CellForm kTopRightTwo{
    [](const Rect& v) { return Rect{v.maxX() - w2L(v), v.maxY() - rhL(v), w2L(v), rhL(v)}; }, S::topRightTwoSixthsLandscape,
    [](const Rect& v) { return Rect{v.maxX() - cwP(v), v.maxY() - h2P(v), cwP(v), h2P(v)}; }, S::topRightTwoSixthsPortrait};
const CellForm kBottomLeftTwo{
    [](const Rect& v) { return Rect{X(v), Y(v), w2L(v), rhL(v)}; }, S::bottomLeftTwoSixthsLandscape,
    [](const Rect& v) { return Rect{X(v), Y(v), cwP(v), h2P(v)}; }, S::bottomLeftTwoSixthsPortrait};
const CellForm kBottomRightTwo{
    [](const Rect& v) { return Rect{v.maxX() - w2L(v), Y(v), w2L(v), rhL(v)}; }, S::bottomRightTwoSixthsLandscape,
    [](const Rect& v) { return Rect{v.maxX() - cwP(v), Y(v), cwP(v), h2P(v)}; }, S::bottomRightTwoSixthsPortrait};

// The step from a cell, in the reading order of the grid the cell belongs to.
struct SixthStep { S from; A forward; A backward; };
constexpr std::array<SixthStep, 12> kSixthSteps{{
    {S::topLeftSixthLandscape, A::topCenterSixth, A::bottomRightSixth},
    {S::topCenterSixthLandscape, A::topRightSixth, A::topLeftSixth},
    {S::topRightSixthLandscape, A::bottomLeftSixth, A::topCenterSixth},
    {S::bottomLeftSixthLandscape, A::bottomCenterSixth, A::topRightSixth},
    {S::bottomCenterSixthLandscape, A::bottomRightSixth, A::bottomLeftSixth},
    {S::bottomRightSixthLandscape, A::topLeftSixth, A::bottomCenterSixth},
    {S::topLeftSixthPortrait, A::topRightSixth, A::bottomRightSixth},
    {S::topRightSixthPortrait, A::topCenterSixth, A::topLeftSixth},
    {S::leftCenterSixthPortrait, A::bottomCenterSixth, A::topRightSixth},
    {S::rightCenterSixthPortrait, A::bottomLeftSixth, A::topCenterSixth},
    {S::bottomLeftSixthPortrait, A::bottomRightSixth, A::bottomCenterSixth},
    {S::bottomRightSixthPortrait, A::topLeftSixth, A::bottomLeftSixth},
}};
// clang-format on

// The corner sixths walk the grid; the left ones forward, the right ones backward.
class CornerSixthCalculation : public CellCalculation {
 public:
  CornerSixthCalculation(const Defaults& d, const Table& t, A action, const CellForm& form, Direction direction)
      : CellCalculation(d, t, action, form), direction_(direction) {}

  // The shared sixth after the cell, or none when the sub-action is not a sixth.
  const OrientationAware* followingCalculation(S sub, Direction direction) const {
    for (const SixthStep& step : kSixthSteps)
      if (step.from == sub) return &sharedOrientation(direction == Direction::forward ? step.forward : step.backward);
    return nullptr;
  }

  // A foreign action whose sub-action is one of this cell's also moves on.
  CalculatedRect calculateRect(const RectParameters& p) const override {
    const Rect& v = p.visibleFrameOfScreen;
    auto sub = lastSubActionForCycle(p);
    if (sub && (p.lastAction->action == action_ || ownsSubAction(*sub)))
      if (const OrientationAware* following = followingCalculation(*sub, direction_))
        return following->orientationBasedRect(v);
    return orientationBasedRect(v);
  }

 private:
  Direction direction_;
};

// The centre sixths widen to two cells; each owns the three two-sixths it widens to.
class CenterSixthCalculation : public CellCalculation {
 public:
  // Top centre: top-right, top-left and bottom-left two-sixths; bottom centre: bottom-right,
  // bottom-left and top-right.
  CenterSixthCalculation(const Defaults& d, const Table& t, A action, const CellForm& form,
                         std::array<const CellForm*, 3> twoSixths)
      : CellCalculation(d, t, action, form),
        first_(d, t, action, *twoSixths[0]),
        second_(d, t, action, *twoSixths[1]),
        third_(d, t, action, *twoSixths[2]) {}

  // Only a repeat of this very action widens; the last action itself is not consulted.
  CalculatedRect calculateRect(const RectParameters& p) const override {
    const Rect& v = p.visibleFrameOfScreen;
    auto sub = lastSubActionForCycle(p);
    if (sub && p.action == action_)
      if (const CellCalculation* wider = widening(*sub)) return wider->orientationBasedRect(v);
    return orientationBasedRect(v);
  }

 private:
  const CellCalculation* widening(S sub) const {
    if (action_ == A::topCenterSixth) {
      switch (sub) {
        case S::topCenterSixthLandscape:
          return &first_;
        case S::leftCenterSixthPortrait:
          return &third_;
        case S::topRightTwoSixthsLandscape:
        case S::bottomLeftTwoSixthsPortrait:
          return &second_;
        default:
          return nullptr;
      }
    }
    switch (sub) {
      case S::bottomCenterSixthLandscape:
      case S::rightCenterSixthPortrait:
        return &first_;
      case S::bottomRightTwoSixthsLandscape:
        return &second_;
      case S::bottomRightTwoSixthsPortrait:
        return &third_;
      default:
        return nullptr;
    }
  }

  CellCalculation first_;
  CellCalculation second_;
  CellCalculation third_;
};

}  // namespace

void addSixths(Table& t, const Defaults& d) {
  t[A::topLeftSixth] = std::make_shared<CornerSixthCalculation>(d, t, A::topLeftSixth, kTopLeft, Direction::forward);
  t[A::topRightSixth] =
      std::make_shared<CornerSixthCalculation>(d, t, A::topRightSixth, kTopRight, Direction::backward);
  t[A::bottomLeftSixth] =
      std::make_shared<CornerSixthCalculation>(d, t, A::bottomLeftSixth, kBottomLeft, Direction::forward);
  t[A::bottomRightSixth] =
      std::make_shared<CornerSixthCalculation>(d, t, A::bottomRightSixth, kBottomRight, Direction::backward);
  t[A::topCenterSixth] = std::make_shared<CenterSixthCalculation>(
      d, t, A::topCenterSixth, kTopCenter, std::array{&kTopRightTwo, &kTopLeftTwo, &kBottomLeftTwo});
  t[A::bottomCenterSixth] = std::make_shared<CenterSixthCalculation>(
      d, t, A::bottomCenterSixth, kBottomCenter, std::array{&kBottomRightTwo, &kBottomLeftTwo, &kTopRightTwo});
}

}  // namespace lw::calc
