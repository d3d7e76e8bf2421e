#pragma once
// Internal: how each calculation family fills the factory's table, and the helpers they share.

#include <cmath>
#include <map>
#include <memory>
#include <optional>

#include "geometry/window_calculation.h"

namespace lw::calc {

using Table = std::map<WindowAction, std::shared_ptr<const WindowCalculation>>;

// Each family adds its shared instances. Calculations that hand work to a partner keep the table
// and look the partner's shared instance up when they need it; the table outlives them.
void addHalvesAndQuarters(Table& table, const Defaults& defaults);
void addWholeScreen(Table& table, const Defaults& defaults);
void addRelative(Table& table, const Defaults& defaults);
void addThirdsAndFourths(Table& table, const Defaults& defaults);
void addSixths(Table& table, const Defaults& defaults);
void addEighthsNinthsAndCornerThirds(Table& table, const Defaults& defaults);

// Rounds to the nearest integer, halves away from zero.
inline double nearest(double v) { return std::round(v); }
inline double fl(double v) { return std::floor(v); }

// The origin and size of a visible frame, as the cell formulas name them.
inline double X(const Rect& v) { return v.origin.x; }
inline double Y(const Rect& v) { return v.origin.y; }
inline double W(const Rect& v) { return v.width(); }
inline double H(const Rect& v) { return v.height(); }

// A window of the given size centred in the visible frame; maximize when it fits neither way.
CalculatedRect centringRect(const Size& window, const Rect& visible);

// The centred half at a fraction of the width (landscape) or of the height (portrait).
CalculatedRect centerHalfLandscapeRect(const Rect& frame, double fraction);
CalculatedRect centerHalfPortraitRect(const Rect& frame, double fraction);

// Splits a frame along its longer side; a square frame counts as portrait.
class OrientationAware {
 public:
  virtual ~OrientationAware() = default;
  virtual CalculatedRect landscapeRect(const Rect& frame) const = 0;
  virtual CalculatedRect portraitRect(const Rect& frame) const = 0;
  CalculatedRect orientationBasedRect(const Rect& frame) const {
    return isLandscape(frame) ? landscapeRect(frame) : portraitRect(frame);
  }
};

enum class Direction { forward, backward };

// One cell of a fixed division of the frame: a formula and a sub-action per orientation.
struct CellForm {
  Rect (*landscape)(const Rect& v);
  SubWindowAction landscapeSub;
  Rect (*portrait)(const Rect& v);
  SubWindowAction portraitSub;
};

// A calculation placing the window in one cell. This base keeps the null rect of calculateRect;
// the members of each family decide how repeats move on.
class CellCalculation : public WindowCalculation, public OrientationAware {
 public:
  CellCalculation(const Defaults& defaults, const Table& table, WindowAction action, CellForm form)
      : WindowCalculation(defaults), table_(table), action_(action), form_(form) {}

  CalculatedRect landscapeRect(const Rect& v) const override { return {form_.landscape(v), {}, form_.landscapeSub}; }
  CalculatedRect portraitRect(const Rect& v) const override { return {form_.portrait(v), {}, form_.portraitSub}; }
  bool ownsSubAction(SubWindowAction sub) const { return sub == form_.landscapeSub || sub == form_.portraitSub; }

 protected:
  // The last sub-action when a repeat may move on: the mode is not none and the last action has one.
  std::optional<SubWindowAction> lastSubActionForCycle(const RectParameters& p) const;
  const WindowCalculation& shared(WindowAction action) const { return *table_.at(action); }
  const OrientationAware& sharedOrientation(WindowAction action) const {
    return dynamic_cast<const OrientationAware&>(shared(action));
  }

  const Table& table_;
  WindowAction action_;
  CellForm form_;
};

}  // namespace lw::calc
