// Thirds, two-thirds, fourths and three-fourths along the frame's longer side. Repeating one of
// them (or its partner) walks the window through the neighbouring cells.

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "geometry/calculation_families.h"
#include "geometry/defaults.h"

namespace lw::calc {

namespace {

using A = WindowAction;
using S = SubWindowAction;

// The rounding forms are part of the result: W/3, (W+W)/3, W×0.25 and W×3×0.25, then floored.
double third(double l) { return fl(l / 3); }
// Adding before dividing keeps a pixel that doubling a floored third would lose: 1001 gives 667,
// while 2 * 333 is only 666.
double twoThirds(double l) { return fl((l + l) / 3); }
double fourth(double l) { return fl(l * 0.25); }
// Floored once, after the multiplication: 1002 gives 751, while three floored fourths make 750.
double threeFourths(double l) { return fl(l * 3 * 0.25); }

// clang-format off
const CellForm kFirstThird{
    [](const Rect& v) { return Rect{X(v), Y(v), third(W(v)), H(v)}; }, S::leftThird,
    [](const Rect& v) { return Rect{X(v), v.maxY() - third(H(v)), W(v), third(H(v))}; }, S::topThird};
// The centre members keep an unrounded size behind a rounded offset.
const CellForm kCenterThird{
    [](const Rect& v) { return Rect{X(v) + third(W(v)), Y(v), W(v) / 3, H(v)}; }, S::centerVerticalThird,
    [](const Rect& v) { return Rect{X(v), Y(v) + third(H(v)), W(v), H(v) / 3}; }, S::centerHorizontalThird};
// The last cells are placed from the far edge, so the rounding slack falls between cells and not
// at the border: at width 1000 this one starts at 667, while the centre third ends at about 666.3.
// In portrait it sits at Y(v), because y grows upwards and the last cell is the lowest.
const CellForm kLastThird{
    [](const Rect& v) { return Rect{v.maxX() - third(W(v)), Y(v), third(W(v)), H(v)}; }, S::rightThird,
    [](const Rect& v) { return Rect{X(v), Y(v), W(v), third(H(v))}; }, S::bottomThird};
const CellForm kFirstTwoThirds{
    [](const Rect& v) { return Rect{X(v), Y(v), twoThirds(W(v)), H(v)}; }, S::leftTwoThirds,
    [](const Rect& v) { return Rect{X(v), v.maxY() - twoThirds(H(v)), W(v), twoThirds(H(v))}; }, S::topTwoThirds};
// Named with the one-third sub-actions: there is no sub-action of its own.
const CellForm kCenterTwoThirds{
    [](const Rect& v) { return Rect{X(v) + third(W(v)) * 0.5, Y(v), (W(v) / 3) * 2, H(v)}; }, S::centerVerticalThird,
    [](const Rect& v) { return Rect{X(v), Y(v) + third(H(v)) * 0.5, W(v), (H(v) / 3) * 2}; }, S::centerHorizontalThird};
const CellForm kLastTwoThirds{
    [](const Rect& v) { return Rect{v.maxX() - twoThirds(W(v)), Y(v), twoThirds(W(v)), H(v)}; }, S::rightTwoThirds,
    [](const Rect& v) { return Rect{X(v), Y(v), W(v), twoThirds(H(v))}; }, S::bottomTwoThirds};
const CellForm kFirstFourth{
    [](const Rect& v) { return Rect{X(v), Y(v), fourth(W(v)), H(v)}; }, S::leftFourth,
    [](const Rect& v) { return Rect{X(v), v.maxY() - fourth(H(v)), W(v), fourth(H(v))}; }, S::topFourth};
// The offset is built from floored fourths, so this cell adjoins the first one without a gap: in
// portrait a height of 1002 puts it from 502 to 752 above the origin, and the first fourth begins
// at 752.
const CellForm kSecondFourth{
    [](const Rect& v) { return Rect{X(v) + fourth(W(v)), Y(v), fourth(W(v)), H(v)}; }, S::centerLeftFourth,
    [](const Rect& v) { return Rect{X(v), v.maxY() - (fourth(H(v)) + fourth(H(v))), W(v), fourth(H(v))}; },
    S::centerTopFourth};
// Counted from the same edge as the first two fourths, which leaves the slack before the last one:
// at width 1002 this cell ends at 750 and the last fourth starts at 752.
const CellForm kThirdFourth{
    [](const Rect& v) { return Rect{X(v) + (fourth(W(v)) + fourth(W(v))), Y(v), fourth(W(v)), H(v)}; },
    S::centerRightFourth,
    [](const Rect& v) { return Rect{X(v), v.maxY() - 3 * fourth(H(v)), W(v), fourth(H(v))}; }, S::centerBottomFourth};
const CellForm kLastFourth{
    [](const Rect& v) { return Rect{v.maxX() - fourth(W(v)), Y(v), fourth(W(v)), H(v)}; }, S::rightFourth,
    [](const Rect& v) { return Rect{X(v), Y(v), W(v), fourth(H(v))}; }, S::bottomFourth};
const CellForm kFirstThreeFourths{
    [](const Rect& v) { return Rect{X(v), Y(v), threeFourths(W(v)), H(v)}; }, S::leftThreeFourths,
    [](const Rect& v) { return Rect{X(v), v.maxY() - threeFourths(H(v)), W(v), threeFourths(H(v))}; },
    S::topThreeFourths};
// The offset halves a floored fourth while the size stays unrounded, so the margins can differ a
// little: width 1002 gives a start of 125 and a size of 751.5, leaving 125.5 on the right.
const CellForm kCenterThreeFourths{
    [](const Rect& v) { return Rect{X(v) + fourth(W(v)) * 0.5, Y(v), (W(v) * 0.25) * 3, H(v)}; },
    S::centerVerticalThreeFourths,
    [](const Rect& v) { return Rect{X(v), Y(v) + fourth(H(v)) * 0.5, W(v), (H(v) * 0.25) * 3}; },
    S::centerHorizontalThreeFourths};
const CellForm kLastThreeFourths{
    [](const Rect& v) { return Rect{v.maxX() - threeFourths(W(v)), Y(v), threeFourths(W(v)), H(v)}; },
    S::rightThreeFourths,
    [](const Rect& v) { return Rect{X(v), Y(v), W(v), threeFourths(H(v))}; }, S::bottomThreeFourths};
// clang-format on

// What a matching repeat gives.
enum class Step {
  handOver,          // the partner's calculateRect with the same parameters (its own rules apply)
  partnerRect,       // the partner's orientation-based rect on the current frame
  // The last sub-action names an orientation, and the walk keeps to it even when the current frame
  // has the other one.
  partnerLandscape,  // the partner's landscape rect, whatever the frame's orientation
  partnerPortrait,
  centerHalfLandscape,  // the centred half at one half
  centerHalfPortrait,
};

// One row of the walk: it applies when all its filters pass, and the step then tells how the rect
// is obtained.
struct CycleRule {
  A member;
  // On a hand-over p.action remains the executed action, so a member with this flag skips its own
  // rows when reached from another member and gives its plain cell.
  bool onlyWhenExecuted;       // the action being executed must be the member's own
  // Tells equal sub-actions apart: centre two-thirds shares its sub-actions with the centre third,
  // yet a first third run after it starts at its own cell, because the last action was not
  // firstThird.
  std::vector<A> lastActions;  // empty: any last action
  std::vector<S> lastSubActions;
  Step step;
  // Not read by the centre-half steps.
  A partner;
};

template <class T>
bool among(const std::vector<T>& values, T v) {
  return std::find(values.begin(), values.end(), v) != values.end();
}

// clang-format off
const std::vector<CycleRule>& cycleRules() {
  // A walk restarts at the member's own cell once no row matches: first third goes left, centre,
  // right and then left again, as no firstThird row lists rightThird. Within one member the
  // sub-action sets do not overlap, so at most one row can match; keep it so when adding rows, or
  // the table order starts to decide.
  static const std::vector<CycleRule> rules{
      {A::firstThird, false, {A::firstThird, A::lastThird}, {S::leftThird, S::topThird}, Step::handOver, A::centerThird},
      {A::firstThird, false, {A::firstThird}, {S::centerVerticalThird, S::centerHorizontalThird}, Step::handOver, A::lastThird},
      {A::lastThird, false, {A::firstThird, A::lastThird}, {S::rightThird, S::bottomThird}, Step::handOver, A::centerThird},
      {A::lastThird, false, {A::lastThird}, {S::centerVerticalThird, S::centerHorizontalThird}, Step::handOver, A::firstThird},
      {A::firstTwoThirds, false, {}, {S::leftTwoThirds, S::topTwoThirds}, Step::partnerRect, A::lastTwoThirds},
      {A::lastTwoThirds, false, {}, {S::rightTwoThirds, S::bottomTwoThirds}, Step::partnerRect, A::firstTwoThirds},
      {A::firstThreeFourths, false, {}, {S::leftThreeFourths, S::topThreeFourths}, Step::partnerRect, A::lastThreeFourths},
      {A::lastThreeFourths, false, {}, {S::rightThreeFourths, S::bottomThreeFourths}, Step::partnerRect, A::firstThreeFourths},
      {A::firstFourth, true, {A::firstFourth, A::lastFourth}, {S::leftFourth, S::topFourth}, Step::handOver, A::secondFourth},
      {A::firstFourth, true, {A::firstFourth}, {S::centerLeftFourth, S::centerTopFourth}, Step::handOver, A::thirdFourth},
      {A::firstFourth, true, {A::firstFourth}, {S::centerRightFourth, S::centerBottomFourth}, Step::handOver, A::lastFourth},
      {A::lastFourth, false, {A::firstFourth, A::lastFourth}, {S::rightFourth, S::bottomFourth}, Step::handOver, A::thirdFourth},
      {A::lastFourth, false, {A::lastFourth}, {S::centerRightFourth, S::centerBottomFourth}, Step::handOver, A::secondFourth},
      {A::lastFourth, false, {A::lastFourth}, {S::centerLeftFourth, S::centerTopFourth}, Step::handOver, A::firstFourth},
      {A::secondFourth, false, {A::secondFourth}, {S::centerLeftFourth}, Step::partnerLandscape, A::lastThreeFourths},
      {A::secondFourth, false, {A::secondFourth}, {S::centerTopFourth}, Step::partnerPortrait, A::lastThreeFourths},
      {A::secondFourth, false, {A::secondFourth}, {S::rightThreeFourths}, Step::centerHalfLandscape, A::centerHalf},
      {A::secondFourth, false, {A::secondFourth}, {S::bottomThreeFourths}, Step::centerHalfPortrait, A::centerHalf},
      {A::thirdFourth, false, {A::thirdFourth}, {S::centerRightFourth}, Step::partnerLandscape, A::firstThreeFourths},
      {A::thirdFourth, false, {A::thirdFourth}, {S::centerBottomFourth}, Step::partnerPortrait, A::firstThreeFourths},
      {A::thirdFourth, false, {A::thirdFourth}, {S::leftThreeFourths}, Step::centerHalfLandscape, A::centerHalf},
      {A::thirdFourth, false, {A::thirdFourth}, {S::topThreeFourths}, Step::centerHalfPortrait, A::centerHalf},
  };
  return rules;
}
// clang-format on

class ThirdsFourthsCalculation : public CellCalculation {
 public:
  using CellCalculation::CellCalculation;

  CalculatedRect calculateRect(const RectParameters& p) const override {
    const Rect& v = p.visibleFrameOfScreen;
    // Without a sub-action there is nothing to continue and the plain cell is returned;
    // p.lastAction is read only inside this block.
    if (auto sub = lastSubActionForCycle(p)) {
      for (const CycleRule& rule : cycleRules()) {
        if (rule.member != action_ || (rule.onlyWhenExecuted && p.action != action_)) continue;
        if (!rule.lastActions.empty() && !among(rule.lastActions, p.lastAction->action)) continue;
        if (!among(rule.lastSubActions, *sub)) continue;
        switch (rule.step) {
          case Step::handOver:
            // The partner gets the same parameters, and with the present table none of its rows
            // match them, so its plain cell comes back. Two members must not hand over to each
            // other for the same last action and sub-action, since that would recurse without end.
            return shared(rule.partner).calculateRect(p);
          case Step::partnerRect:
            return sharedOrientation(rule.partner).orientationBasedRect(v);
          case Step::partnerLandscape:
            return sharedOrientation(rule.partner).landscapeRect(v);
          case Step::partnerPortrait:
            return sharedOrientation(rule.partner).portraitRect(v);
          case Step::centerHalfLandscape:
            return centerHalfLandscapeRect(v, 0.5);
          case Step::centerHalfPortrait:
            return centerHalfPortraitRect(v, 0.5);
        }
      }
    }
    return orientationBasedRect(v);
  }
};

}  // namespace

// Registers one calculation per member and replaces an entry the table already holds for that
// action. Partners are looked up when a rect is calculated, not here, so firstThird can be built
// before the centerThird it hands over to. A centre member has no rows in cycleRules, so repeating
// it gives the same cell.
void addThirdsAndFourths(Table& t, const Defaults& d) {
  const std::initializer_list<std::pair<A, const CellForm*>> members{
      {A::firstThird, &kFirstThird},
      {A::centerThird, &kCenterThird},
      {A::lastThird, &kLastThird},
      {A::firstTwoThirds, &kFirstTwoThirds},
      {A::centerTwoThirds, &kCenterTwoThirds},
      {A::lastTwoThirds, &kLastTwoThirds},
      {A::firstFourth, &kFirstFourth},
      {A::secondFourth, &kSecondFourth},
      {A::thirdFourth, &kThirdFourth},
      {A::lastFourth, &kLastFourth},
      {A::firstThreeFourths, &kFirstThreeFourths},
      {A::centerThreeFourths, &kCenterThreeFourths},
      {A::lastThreeFourths, &kLastThreeFourths},
  };
  for (const auto& [action, form] : members)
    t[action] = std::make_shared<ThirdsFourthsCalculation>(d, t, action, *form);
}

}  // namespace lw::calc
