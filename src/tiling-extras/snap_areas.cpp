/*
 * Turns a drag position at a screen edge into a window action. Each orientation has a table from
 * positions to a plain action or a compound area; the model reads the stored table, falls back to
 * the built-in one, and writes whole tables back. A compound area has no fixed action:
 * `makeCalculation` gives it an object that picks one from the pointer's place and, for several
 * areas, from the prior snap area passed in. The calculations keep no drag state, so that prior is
 * what makes the path of a drag count. Pointer arithmetic uses screen coordinates, with y growing
 * upward.
 */
#include "tiling-extras/snap_areas.h"

#include <array>
#include <cmath>

#include "base/json.h"
#include "geometry/defaults.h"

namespace lw {

// The range is checked before the cast because raw values come from stored settings, and the cast
// itself would let other numbers through.
std::optional<Directional> directionalFromRaw(std::int64_t raw) {
  if (raw < 1 || raw > 9) return std::nullopt;
  return static_cast<Directional>(raw);
}

// A square frame counts as portrait, since the comparison is strict.
DisplayOrientation orientationOf(const Rect& frame) {
  return frame.width() > frame.height() ? DisplayOrientation::landscape : DisplayOrientation::portrait;
}

// Compound values run from -9 to -2, apart from the positive values of the positions; -1 and 0
// belong to neither.
std::optional<CompoundSnapArea> compoundSnapAreaFromRaw(std::int64_t raw) {
  if (raw > -2 || raw < -9) return std::nullopt;
  return static_cast<CompoundSnapArea>(raw);
}

namespace {

using D = Directional;
using O = DisplayOrientation;
using C = CompoundSnapArea;

// The spans handed out below point into these arrays, which live as long as the program, so
// callers may keep them.
constexpr C kAllCompounds[] = {C::leftTopBottomHalf, C::rightTopBottomHalf, C::thirds, C::portraitThirdsSide, C::halves,
                               C::topSixths,         C::bottomSixths,       C::fourths};
constexpr O kBoth[] = {O::portrait, O::landscape};
constexpr O kLandscape[] = {O::landscape};
constexpr O kPortrait[] = {O::portrait};
constexpr D kLeft[] = {D::l};
constexpr D kRight[] = {D::r};
constexpr D kTopBottom[] = {D::t, D::b};
constexpr D kSides[] = {D::l, D::r};
constexpr D kTop[] = {D::t};
constexpr D kBottom[] = {D::b};

}  // namespace

std::span<const CompoundSnapArea> allCompoundSnapAreas() { return kAllCompounds; }

std::string displayName(CompoundSnapArea area) {
  switch (area) {
    case C::leftTopBottomHalf:
      return "Left half, top/bottom half near corners";
    case C::rightTopBottomHalf:
      return "Right half, top/bottom half near corners";
    case C::thirds:
      return "Thirds, drag toward center for two thirds";
    case C::portraitThirdsSide:
      return "Thirds, top/bottom half near corners";
    case C::halves:
      return "Left or right half";
    case C::topSixths:
      return "Top sixths from corners; maximize";
    case C::bottomSixths:
      return "Bottom sixths from corners; thirds";
    case C::fourths:
      return "Fourths columns";
  }
  // Reached only by a value that has no case above.
  return {};
}

std::span<const DisplayOrientation> compatibleOrientations(CompoundSnapArea area) {
  switch (area) {
    case C::leftTopBottomHalf:
    case C::rightTopBottomHalf:
    case C::halves:
      return kBoth;
    case C::portraitThirdsSide:
      return kPortrait;
    // Takes thirds, fourths and both kinds of sixths. A new area without a case of its own would
    // land here too.
    default:
      return kLandscape;
  }
}

std::span<const Directional> compatibleDirectionals(CompoundSnapArea area) {
  switch (area) {
    case C::leftTopBottomHalf:
      return kLeft;
    case C::rightTopBottomHalf:
      return kRight;
    case C::portraitThirdsSide:
      return kSides;
    case C::topSixths:
      return kTop;
    case C::bottomSixths:
      return kBottom;
    // Takes thirds, halves and fourths, which run along a horizontal edge.
    default:
      return kTopBottom;
  }
}

// An unset field is left out instead of written as null, so an empty config becomes an empty
// object.
json::Json SnapAreaConfig::toJson() const {
  json::Json j = json::Json::object();
  if (compound) j["compound"] = static_cast<int>(*compound);
  if (action) j["action"] = rawValue(*action);
  return j;
}

SnapAreaConfig SnapAreaConfig::fromJson(const json::Json& j, const std::string& path) {
  json::Reader r(j, path);
  SnapAreaConfig c;
  if (auto raw = r.optional<std::int64_t>("compound")) {
    c.compound = compoundSnapAreaFromRaw(*raw);
    // An unknown value is an error, unlike a missing one, which just leaves the field unset.
    if (!c.compound) throw json::DecodingError(r.pathOf("compound"), "no compound snap area has this value");
  }
  c.action = r.optional<WindowAction>("action");
  return c;
}

// Positions sit at even indexes with their configs right after them, so a table of two entries
// becomes an array of four elements.
json::Json encodeSnapAreaTable(const SnapAreaTable& table) {
  json::Json out = json::Json::array();
  for (const auto& [position, config] : table) {
    out.push_back(static_cast<int>(position));
    out.push_back(config.toJson());
  }
  return out;
}

SnapAreaTable decodeSnapAreaTable(const json::Json& j, const std::string& path) {
  // An odd length would leave the last position without a config, and the loop below would read
  // past the end.
  if (!j.is_array() || j.size() % 2 != 0)
    throw json::DecodingError(path, "expected a flat array of positions and configs");
  SnapAreaTable table;
  for (std::size_t i = 0; i < j.size(); i += 2) {
    std::string at = path + "[" + std::to_string(i) + "]";
    if (!j[i].is_number_integer()) throw json::DecodingError(at, "expected a position");
    auto position = directionalFromRaw(j[i].get<std::int64_t>());
    if (!position) throw json::DecodingError(at, "no position has this value");
    // A position listed twice keeps its later config.
    table[*position] = SnapAreaConfig::fromJson(j[i + 1], path + "[" + std::to_string(i + 1) + "]");
  }
  return table;
}

// Both tables are built on the first call and live until the program ends, so the returned
// reference stays valid. Each entry sets either a compound area or an action, not both.
const SnapAreaTable& defaultSnapAreas(DisplayOrientation orientation) {
  using A = WindowAction;
  static const SnapAreaTable landscape{
      {D::tl, {std::nullopt, A::topLeft}},
      {D::t, {std::nullopt, A::maximize}},
      {D::tr, {std::nullopt, A::topRight}},
      {D::l, {C::leftTopBottomHalf, std::nullopt}},
      {D::r, {C::rightTopBottomHalf, std::nullopt}},
      {D::bl, {std::nullopt, A::bottomLeft}},
      {D::b, {C::thirds, std::nullopt}},
      {D::br, {std::nullopt, A::bottomRight}},
  };
  static const SnapAreaTable portrait{
      {D::tl, {std::nullopt, A::topLeft}},
      {D::t, {std::nullopt, A::maximize}},
      {D::tr, {std::nullopt, A::topRight}},
      {D::l, {C::portraitThirdsSide, std::nullopt}},
      {D::r, {C::portraitThirdsSide, std::nullopt}},
      {D::bl, {std::nullopt, A::bottomLeft}},
      {D::b, {C::halves, std::nullopt}},
      {D::br, {std::nullopt, A::bottomRight}},
  };
  return orientation == O::landscape ? landscape : portrait;
}

SnapAreaTable SnapAreaModel::snapAreas(DisplayOrientation orientation) const {
  const auto& stored =
      (orientation == O::landscape ? defaults_.landscapeSnapAreas : defaults_.portraitSnapAreas).typedValue();
  if (stored) {
    // One bad entry discards the whole stored table in favour of the built-in one; the setting
    // itself is left as it is.
    try {
      return decodeSnapAreaTable(*stored, orientation == O::landscape ? "landscapeSnapAreas" : "portraitSnapAreas");
    } catch (const json::DecodingError&) {
    }
  }
  return defaultSnapAreas(orientation);
}

void SnapAreaModel::set(DisplayOrientation orientation, Directional position, std::optional<SnapAreaConfig> config) {
  // Starts from the table in effect, so the first edit stores the built-in entries along with the
  // change. Storing the one position alone would lose the others, because a stored table replaces
  // the built-in one entirely.
  SnapAreaTable table = snapAreas(orientation);
  // A removed position stays empty, as the stored table is not filled up from the defaults when
  // read.
  if (config)
    table[position] = *config;
  else
    table.erase(position);
  auto& setting = orientation == O::landscape ? defaults_.landscapeSnapAreas : defaults_.portraitSnapAreas;
  setting.setTypedValue(encodeSnapAreaTable(table));
}

void SnapAreaModel::setLandscape(Directional position, std::optional<SnapAreaConfig> config) {
  set(O::landscape, position, std::move(config));
}

void SnapAreaModel::setPortrait(Directional position, std::optional<SnapAreaConfig> config) {
  set(O::portrait, position, std::move(config));
}

// The landscape table counts whatever the screens are, the portrait one only while a portrait
// screen is present. An entry with neither a compound area nor an action is not configured.
bool SnapAreaModel::isTopConfigured(const ScreenContext& screens) const {
  auto configured = [](const SnapAreaTable& t) {
    auto it = t.find(D::t);
    return it != t.end() && (it->second.compound || it->second.action);
  };
  if (configured(snapAreas(O::landscape))) return true;
  return ScreenDetection::hasPortraitScreen(screens) && configured(snapAreas(O::portrait));
}

namespace {

using A = WindowAction;

// Without a prior area nothing matches, so callers take their plain choice.
bool priorIs(const std::optional<SnapArea>& prior, std::initializer_list<A> actions) {
  if (!prior) return false;
  for (A a : actions)
    if (prior->action == a) return true;
  return false;
}

// The middle third depends on where the drag came from: after the first third it widens to the
// first two thirds. The two-thirds actions are listed as well, so the answer holds when it comes
// back as the prior on the next move. With any other prior the middle is just the centre third.
A thirdsCentre(const std::optional<SnapArea>& prior) {
  if (priorIs(prior, {A::firstThird, A::firstTwoThirds})) return A::firstTwoThirds;
  if (priorIs(prior, {A::lastThird, A::lastTwoThirds})) return A::lastTwoThirds;
  return A::centerThird;
}

// Reads the settings through a reference on each call, so a changed margin applies to the next
// one. The settings must outlive the calculation.
class Base : public CompoundSnapAreaCalculation {
 public:
  explicit Base(const Defaults& d) : d_(d) {}

 protected:
  double shortEdge() const { return d_.shortEdgeSnapAreaSize.value(); }
  double marginTop() const { return d_.snapEdgeMarginTop.value(); }
  double marginBottom() const { return d_.snapEdgeMarginBottom.value(); }
  bool ignored(std::int64_t bit) const { return (d_.ignoredSnapAreas.value() & bit) != 0; }
  static std::optional<SnapArea> area(const Screen& s, Directional d, std::optional<A> a) {
    if (!a) return std::nullopt;
    return SnapArea{s, d, *a};
  }
  static std::optional<A> thirds(Point p, const Rect& f, const std::optional<SnapArea>& prior) {
    // With a frame from 0 to 1000, t is 333: x up to 333 is the first third, up to 667 the middle,
    // and beyond that the last. Rounding down leaves the spare unit to the middle.
    double t = std::floor(f.width() / 3);
    if (p.x <= f.minX() + t) return A::firstThird;
    if (f.minX() + t <= p.x && p.x <= f.maxX() - t) return thirdsCentre(prior);
    // The middle has been dealt with by now, so testing against the first boundary is enough.
    if (p.x >= f.minX() + t) return A::lastThird;
    return std::nullopt;
  }
  // Bottom and top half zones at the ends of a side edge, else the side's own action.
  std::optional<A> sideHalves(Point p, const Rect& f, std::int64_t bottomBit, std::int64_t topBit) const {
    // The bottom edge is at minY. With a margin of 5 and a short edge of 145, this zone covers the
    // lowest 150 units; an ignored zone is skipped as if it were ordinary edge.
    if (p.y <= f.minY() + marginBottom() + shortEdge() && !ignored(bottomBit)) return A::bottomHalf;
    if (p.y >= f.maxY() - marginTop() - shortEdge() && !ignored(topBit)) return A::topHalf;
    // None leaves the choice to the caller: the landscape side falls back to its half, the
    // portrait side goes on to thirds.
    return std::nullopt;
  }
  const Defaults& d_;
};

class Halves final : public Base {
 public:
  using Base::Base;
  std::optional<SnapArea> calculateSnapArea(Point p, const Screen& s, Directional d,
                                            const std::optional<SnapArea>&) const override {
    const Rect& f = s.frame;
    // The exact middle counts as right: on a frame from 0 to 1000, 499 gives the left half and 500
    // the right.
    return area(s, d, p.x < f.maxX() - f.width() * 0.5 ? A::leftHalf : A::rightHalf);
  }
};

class SideTopBottomHalf final : public Base {
 public:
  SideTopBottomHalf(const Defaults& d, bool left) : Base(d), left_(left) {}
  std::optional<SnapArea> calculateSnapArea(Point p, const Screen& s, Directional d,
                                            const std::optional<SnapArea>&) const override {
    namespace o = snap_area_option;
    // Each side passes its own ignore bits, so a corner zone can be turned off on one side and
    // stay on at the other.
    auto half = left_ ? sideHalves(p, s.frame, o::leftBottomHalf, o::leftTopHalf)
                      : sideHalves(p, s.frame, o::rightBottomHalf, o::rightTopHalf);
    return area(s, d, half ? *half : (left_ ? A::leftHalf : A::rightHalf));
  }

 private:
  bool left_;
};

class Thirds final : public Base {
 public:
  using Base::Base;
  std::optional<SnapArea> calculateSnapArea(Point p, const Screen& s, Directional d,
                                            const std::optional<SnapArea>& prior) const override {
    return area(s, d, thirds(p, s.frame, prior));
  }
};

class PortraitSideThirds final : public Base {
 public:
  using Base::Base;
  std::optional<SnapArea> calculateSnapArea(Point p, const Screen& s, Directional d,
                                            const std::optional<SnapArea>& prior) const override {
    namespace o = snap_area_option;
    const Rect& f = s.frame;
    // One class serves both side edges, so the pointer tells which side's ignore bits apply.
    bool leftHalf = p.x < f.midX();
    // The end zones are tested before the thirds; otherwise the outer thirds, which reach to the
    // frame's ends, would cover them.
    if (auto half = leftHalf ? sideHalves(p, f, o::leftBottomHalf, o::leftTopHalf)
                             : sideHalves(p, f, o::rightBottomHalf, o::rightTopHalf))
      return area(s, d, *half);
    // Thirds count from the top while y grows upward, so the lowest stretch is the last third. On
    // a height of 1920, t is 640: y up to 640 gives the last third, up to 1280 the middle, and
    // above that the first.
    double t = std::floor(f.height() / 3);
    if (f.minY() <= p.y && p.y <= f.minY() + t) return area(s, d, A::lastThird);
    if (f.minY() + t <= p.y && p.y <= f.maxY() - t) return area(s, d, thirdsCentre(prior));
    if (f.minY() + t <= p.y && p.y <= f.maxY()) return area(s, d, A::firstThird);
    return std::nullopt;
  }
};

class FourthsColumns final : public Base {
 public:
  using Base::Base;
  std::optional<SnapArea> calculateSnapArea(Point p, const Screen& s, Directional d,
                                            const std::optional<SnapArea>& prior) const override {
    const Rect& f = s.frame;
    // On a frame from 0 to 1920, q is 480 and the columns end at 480, 960, 1440 and 1920.
    double q = std::floor(f.width() * 0.25);
    if (p.x <= f.minX() + q) return area(s, d, A::firstFourth);
    if (p.x <= f.maxX() - 2 * q) {
      // Entering from the neighbouring outer column widens the result, and going on across the
      // middle narrows it to the centre half. A drag from the left edge gives first fourth, first
      // three fourths, centre half in the third column, then last fourth. Without a matching prior
      // the column stands for itself.
      if (priorIs(prior, {A::firstFourth, A::firstThreeFourths})) return area(s, d, A::firstThreeFourths);
      if (priorIs(prior, {A::centerHalf, A::thirdFourth, A::lastThreeFourths})) return area(s, d, A::centerHalf);
      return area(s, d, A::secondFourth);
    }
    if (p.x <= f.maxX() - q) {
      if (priorIs(prior, {A::lastFourth, A::lastThreeFourths})) return area(s, d, A::lastThreeFourths);
      if (priorIs(prior, {A::centerHalf, A::secondFourth, A::firstThreeFourths})) return area(s, d, A::centerHalf);
      return area(s, d, A::thirdFourth);
    }
    return area(s, d, A::lastFourth);
  }
};

class TopSixths final : public Base {
 public:
  using Base::Base;
  std::optional<SnapArea> calculateSnapArea(Point p, const Screen& s, Directional d,
                                            const std::optional<SnapArea>& prior) const override {
    // A drag that reaches the top edge with no prior area maximizes; sixths need a prior that
    // leads to them.
    if (!prior) return area(s, d, A::maximize);
    const Rect& f = s.frame;
    double t = std::floor(f.width() / 3);
    // The corner action opens the sixths. On a frame from 0 to 1200, a drag from the top left
    // gives the left sixth at x 100, the centre sixth at 600 and the right sixth at 900, each step
    // relying on the one before.
    if (p.x <= f.minX() + t && priorIs(prior, {A::topLeft, A::topLeftSixth, A::topCenterSixth}))
      return area(s, d, A::topLeftSixth);
    if (p.x >= f.maxX() - t && priorIs(prior, {A::topRight, A::topCenterSixth, A::topRightSixth}))
      return area(s, d, A::topRightSixth);
    // A corner action is not enough here: the outer third must have turned it into a sixth first,
    // else the middle maximizes.
    if (priorIs(prior, {A::topLeftSixth, A::topCenterSixth, A::topRightSixth})) return area(s, d, A::topCenterSixth);
    return area(s, d, A::maximize);
  }
};

class BottomSixths final : public Base {
 public:
  using Base::Base;
  std::optional<SnapArea> calculateSnapArea(Point p, const Screen& s, Directional d,
                                            const std::optional<SnapArea>& prior) const override {
    const Rect& f = s.frame;
    double t = std::floor(f.width() / 3);
    // As at the top edge, a corner or a sixth next to this one must come before it.
    if (p.x <= f.minX() + t && priorIs(prior, {A::bottomLeft, A::bottomLeftSixth, A::bottomCenterSixth}))
      return area(s, d, A::bottomLeftSixth);
    if (f.minX() + t <= p.x && p.x <= f.maxX() - t &&
        priorIs(prior, {A::bottomLeftSixth, A::bottomCenterSixth, A::bottomRightSixth}))
      return area(s, d, A::bottomCenterSixth);
    if (p.x >= f.minX() + t && priorIs(prior, {A::bottomRight, A::bottomCenterSixth, A::bottomRightSixth}))
      return area(s, d, A::bottomRightSixth);
    // The actions for thirds appear in none of the lists above, so a drag that starts with thirds
    // keeps to them along the edge, including the widening to two thirds.
    return area(s, d, thirds(p, f, prior));
  }
};

}  // namespace

std::unique_ptr<CompoundSnapAreaCalculation> makeCalculation(CompoundSnapArea compound, const Defaults& defaults) {
  switch (compound) {
    case C::leftTopBottomHalf:
      return std::make_unique<SideTopBottomHalf>(defaults, true);
    case C::rightTopBottomHalf:
      return std::make_unique<SideTopBottomHalf>(defaults, false);
    case C::thirds:
      return std::make_unique<Thirds>(defaults);
    case C::portraitThirdsSide:
      return std::make_unique<PortraitSideThirds>(defaults);
    case C::halves:
      return std::make_unique<Halves>(defaults);
    case C::topSixths:
      return std::make_unique<TopSixths>(defaults);
    case C::bottomSixths:
      return std::make_unique<BottomSixths>(defaults);
    case C::fourths:
      return std::make_unique<FourthsColumns>(defaults);
  }
  // A value with no case gives null, so a caller must not use the result of an unchecked cast
  // blindly.
  return nullptr;
}

}  // namespace lw
