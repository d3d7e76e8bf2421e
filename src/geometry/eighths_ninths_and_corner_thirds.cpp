// Eighths (four by two, two by four on a portrait frame), ninths (three by three) and corner thirds
// (two thirds by a half, turned on a portrait frame). Repeating a member's own action walks its
// family in reading order, wrapping from the last cell to the first.

#include <span>

#include "geometry/calculation_families.h"
#include "geometry/defaults.h"

namespace lw::calc {

namespace {

using A = WindowAction;
using S = SubWindowAction;

// Eighths: cell width and row height per orientation.
double ecwL(const Rect& v) { return fl(W(v) * 0.25); }
double erhL(const Rect& v) { return fl(H(v) * 0.5); }
double ecwP(const Rect& v) { return fl(W(v) * 0.5); }
double erhP(const Rect& v) { return fl(H(v) * 0.25); }
// Ninths: the same grid in both orientations.
double ncw(const Rect& v) { return fl(W(v) / 3); }
double nrh(const Rect& v) { return fl(H(v) / 3); }
// Corner thirds.
double twL(const Rect& v) { return fl((W(v) + W(v)) / 3); }
double thL(const Rect& v) { return fl(H(v) * 0.5); }
double twP(const Rect& v) { return fl(W(v) * 0.5); }
double thP(const Rect& v) { return fl((H(v) + H(v)) / 3); }

// In portrait the second row starts at the unrounded middle and the third row's origin is
// floored as a whole.
// clang-format off
const CellForm kEighths[] = {
    {[](const Rect& v) { return Rect{X(v), v.maxY() - erhL(v), ecwL(v), erhL(v)}; }, S::topLeftEighth,
     [](const Rect& v) { return Rect{X(v), v.maxY() - erhP(v), ecwP(v), erhP(v)}; }, S::topLeftEighth},
    {[](const Rect& v) { return Rect{X(v) + ecwL(v), v.maxY() - erhL(v), ecwL(v), erhL(v)}; }, S::topCenterLeftEighth,
     [](const Rect& v) { return Rect{X(v) + ecwP(v), v.maxY() - erhP(v), ecwP(v), erhP(v)}; }, S::topCenterLeftEighth},
    {[](const Rect& v) { return Rect{X(v) + (ecwL(v) + ecwL(v)), v.maxY() - erhL(v), ecwL(v), erhL(v)}; }, S::topCenterRightEighth,
     [](const Rect& v) { return Rect{X(v), v.maxY() - H(v) * 0.5, ecwP(v), erhP(v)}; }, S::topCenterRightEighth},
    {[](const Rect& v) { return Rect{X(v) + ecwL(v) * 3, v.maxY() - erhL(v), ecwL(v), erhL(v)}; }, S::topRightEighth,
     [](const Rect& v) { return Rect{X(v) + ecwP(v), v.maxY() - H(v) * 0.5, ecwP(v), erhP(v)}; }, S::topRightEighth},
    {[](const Rect& v) { return Rect{X(v), Y(v), ecwL(v), erhL(v)}; }, S::bottomLeftEighth,
     [](const Rect& v) { return Rect{X(v), fl(v.maxY() - 0.75 * H(v)), ecwP(v), erhP(v)}; }, S::bottomLeftEighth},
    {[](const Rect& v) { return Rect{X(v) + ecwL(v), Y(v), ecwL(v), erhL(v)}; }, S::bottomCenterLeftEighth,
     [](const Rect& v) { return Rect{X(v) + ecwP(v), fl(v.maxY() - 0.75 * H(v)), ecwP(v), erhP(v)}; }, S::bottomCenterLeftEighth},
    {[](const Rect& v) { return Rect{X(v) + (ecwL(v) + ecwL(v)), Y(v), ecwL(v), erhL(v)}; }, S::bottomCenterRightEighth,
     [](const Rect& v) { return Rect{X(v), Y(v), ecwP(v), erhP(v)}; }, S::bottomCenterRightEighth},
    {[](const Rect& v) { return Rect{X(v) + ecwL(v) * 3, Y(v), ecwL(v), erhL(v)}; }, S::bottomRightEighth,
     [](const Rect& v) { return Rect{X(v) + ecwP(v), Y(v), ecwP(v), erhP(v)}; }, S::bottomRightEighth},
};

Rect topLeftNinth(const Rect& v) { return {X(v), v.maxY() - nrh(v), ncw(v), nrh(v)}; }
Rect topCenterNinth(const Rect& v) { return {X(v) + ncw(v), v.maxY() - nrh(v), ncw(v), nrh(v)}; }
Rect topRightNinth(const Rect& v) { return {v.maxX() - ncw(v), v.maxY() - nrh(v), ncw(v), nrh(v)}; }
Rect middleLeftNinth(const Rect& v) { return {X(v), Y(v) + nrh(v), ncw(v), nrh(v)}; }
Rect middleCenterNinth(const Rect& v) { return {X(v) + ncw(v), Y(v) + nrh(v), ncw(v), nrh(v)}; }
Rect middleRightNinth(const Rect& v) { return {v.maxX() - ncw(v), Y(v) + nrh(v), ncw(v), nrh(v)}; }
Rect bottomLeftNinth(const Rect& v) { return {X(v), Y(v), ncw(v), nrh(v)}; }
Rect bottomCenterNinth(const Rect& v) { return {X(v) + ncw(v), Y(v), ncw(v), nrh(v)}; }
Rect bottomRightNinth(const Rect& v) { return {v.maxX() - ncw(v), Y(v), ncw(v), nrh(v)}; }

const CellForm kNinths[] = {
    {topLeftNinth, S::topLeftNinth, topLeftNinth, S::topLeftNinth},
    {topCenterNinth, S::topCenterNinth, topCenterNinth, S::topCenterNinth},
    {topRightNinth, S::topRightNinth, topRightNinth, S::topRightNinth},
    {middleLeftNinth, S::middleLeftNinth, middleLeftNinth, S::middleLeftNinth},
    {middleCenterNinth, S::middleCenterNinth, middleCenterNinth, S::middleCenterNinth},
    {middleRightNinth, S::middleRightNinth, middleRightNinth, S::middleRightNinth},
    {bottomLeftNinth, S::bottomLeftNinth, bottomLeftNinth, S::bottomLeftNinth},
    {bottomCenterNinth, S::bottomCenterNinth, bottomCenterNinth, S::bottomCenterNinth},
    {bottomRightNinth, S::bottomRightNinth, bottomRightNinth, S::bottomRightNinth},
};

// The right corner thirds start at the unrounded third (landscape) or half (portrait) of the width;
// the top-left one in landscape at the unrounded half of the height.
const CellForm kCornerThirds[] = {
    {[](const Rect& v) { return Rect{X(v), v.maxY() - H(v) * 0.5, twL(v), thL(v)}; }, S::topLeftThird,
     [](const Rect& v) { return Rect{X(v), v.maxY() - thP(v), twP(v), thP(v)}; }, S::topLeftThird},
    {[](const Rect& v) { return Rect{X(v) + W(v) / 3, v.maxY() - thL(v), twL(v), thL(v)}; }, S::topRightThird,
     [](const Rect& v) { return Rect{X(v) + W(v) * 0.5, v.maxY() - thP(v), twP(v), thP(v)}; }, S::topRightThird},
    {[](const Rect& v) { return Rect{X(v), Y(v), twL(v), thL(v)}; }, S::bottomLeftThird,
     [](const Rect& v) { return Rect{X(v), Y(v), twP(v), thP(v)}; }, S::bottomLeftThird},
    {[](const Rect& v) { return Rect{X(v) + W(v) / 3, Y(v), twL(v), thL(v)}; }, S::bottomRightThird,
     [](const Rect& v) { return Rect{X(v) + W(v) * 0.5, Y(v), twP(v), thP(v)}; }, S::bottomRightThird},
};
// clang-format on

constexpr A kEighthActions[] = {A::topLeftEighth,           A::topCenterLeftEighth, A::topCenterRightEighth,
                                A::topRightEighth,          A::bottomLeftEighth,    A::bottomCenterLeftEighth,
                                A::bottomCenterRightEighth, A::bottomRightEighth};
constexpr A kNinthActions[] = {A::topLeftNinth,    A::topCenterNinth,    A::topRightNinth,
                               A::middleLeftNinth, A::middleCenterNinth, A::middleRightNinth,
                               A::bottomLeftNinth, A::bottomCenterNinth, A::bottomRightNinth};
constexpr A kCornerThirdActions[] = {A::topLeftThird, A::topRightThird, A::bottomLeftThird, A::bottomRightThird};

// One member of a family whose cells are named alike as actions and sub-actions, listed in reading
// order.
class GridCellCalculation : public CellCalculation {
 public:
  GridCellCalculation(const Defaults& d, const Table& t, A action, const CellForm& form, std::span<const A> family,
                      std::span<const CellForm> forms)
      : CellCalculation(d, t, action, form), family_(family), forms_(forms) {}

  // The shared member after (or before) the cell named by the sub-action; none for another family.
  const OrientationAware* followingCalculation(S sub, Direction direction) const {
    std::size_t n = forms_.size();
    for (std::size_t i = 0; i < n; ++i) {
      if (forms_[i].landscapeSub != sub) continue;
      std::size_t next = direction == Direction::forward ? (i + 1) % n : (i + n - 1) % n;
      return &sharedOrientation(family_[next]);
    }
    return nullptr;
  }

  // Only a repeat of the member's own action moves on.
  CalculatedRect calculateRect(const RectParameters& p) const override {
    const Rect& v = p.visibleFrameOfScreen;
    auto sub = lastSubActionForCycle(p);
    if (sub && p.lastAction->action == action_)
      if (const OrientationAware* following = followingCalculation(*sub, Direction::forward))
        return following->orientationBasedRect(v);
    return orientationBasedRect(v);
  }

 private:
  std::span<const A> family_;
  std::span<const CellForm> forms_;
};

void addFamily(Table& t, const Defaults& d, std::span<const A> actions, std::span<const CellForm> forms) {
  for (std::size_t i = 0; i < actions.size(); ++i)
    t[actions[i]] = std::make_shared<GridCellCalculation>(d, t, actions[i], forms[i], actions, forms);
}

}  // namespace

void addEighthsNinthsAndCornerThirds(Table& t, const Defaults& d) {
  addFamily(t, d, kEighthActions, kEighths);
  addFamily(t, d, kNinthActions, kNinths);
  addFamily(t, d, kCornerThirdActions, kCornerThirds);
}

}  // namespace lw::calc
