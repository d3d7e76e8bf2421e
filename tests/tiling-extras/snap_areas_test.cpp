// Snap-area tables and the compound rules.

#include <gtest/gtest.h>

#include "base/json.h"
#include "base/settings.h"
#include "geometry/defaults.h"
#include "tiling-extras/snap_areas.h"

namespace lw {
namespace {

using A = WindowAction;
using D = Directional;

// Checks the stored form of the snap-area tables, the rule for the top edge, and the calculations
// that turn a pointer position into an action. Points are in screen coordinates with y growing
// upward, so y 0 is the bottom edge. The model and the calculations read the same Defaults, and
// tests change those between calls. Zones are measured on the full frame, not the visible one: on
// the wide screen the top zone starts at 800 - 150 = 650, although the visible height is 775.
struct Snap : ::testing::Test {
  std::unique_ptr<Settings> settings = Settings::inMemory();
  Defaults defaults{*settings};
  SnapAreaModel model{defaults};
  Screen wide{"W", {0, 0, 1000, 800}, {0, 0, 1000, 775}};
  Screen tall{"T", {1000, 0, 800, 1200}, {1000, 0, 800, 1200}};

  // Builds a new calculation for each call and returns only its action, or nothing if there is no
  // snap area. A null s means the wide screen. The screen and the direction passed in must come
  // back unchanged in the result.
  std::optional<A> at(CompoundSnapArea c, Point p, std::optional<A> prior = std::nullopt, const Screen* s = nullptr) {
    const Screen& screen = s ? *s : wide;
    std::optional<SnapArea> before;
    if (prior) before = SnapArea{tall, D::tl, *prior};  // only the prior action counts
    auto r = makeCalculation(c, defaults)->calculateSnapArea(p, screen, D::b, before);
    if (!r) return std::nullopt;
    EXPECT_EQ(r->screen, screen);
    EXPECT_EQ(r->directional, D::b);
    return r->action;
  }
};

TEST_F(Snap, TablesRoundTripThroughTheFlatArrayAndANoneEntryStoresTheWholeTable) {
  auto text = json::dumpCompact(encodeSnapAreaTable(defaultSnapAreas(DisplayOrientation::landscape)));
  // Keys and values alternate in one array: a direction's number, then its config. The eight
  // directions give eight pairs.
  EXPECT_EQ(text,
            R"([1,{"action":15},2,{"action":2},3,{"action":16},4,{"compound":-2},5,{"compound":-3},6,{"action":13},)"
            R"(7,{"compound":-4},8,{"action":14}])");
  EXPECT_EQ(decodeSnapAreaTable(json::parse(text), "t"), defaultSnapAreas(DisplayOrientation::landscape));
  EXPECT_EQ(SnapAreaConfig::fromJson(json::parse(R"({"compound":-6,"action":2})"), "c"),
            (SnapAreaConfig{CompoundSnapArea::halves, A::maximize}));
  // A direction or compound number that is not known makes the whole table fail to decode, rather
  // than dropping the one entry.
  EXPECT_THROW(decodeSnapAreaTable(json::parse("[10,{}]"), "t"), json::DecodingError);
  EXPECT_THROW(decodeSnapAreaTable(json::parse("[1,{\"compound\":-1}]"), "t"), json::DecodingError);

  // Nothing is stored yet, so removing one entry has to write out the other seven defaults as
  // well; otherwise they would be lost on the next read.
  model.setPortrait(D::b, std::nullopt);
  auto portrait = model.snapAreas(DisplayOrientation::portrait);
  EXPECT_FALSE(portrait.count(D::b));
  EXPECT_EQ(portrait.size(), 7u);
  // The setting is a string that itself holds JSON, so it has to be parsed once more before
  // decoding.
  auto stored = json::parse(*settings->object("portraitSnapAreas")->get_ptr<const std::string*>());
  EXPECT_EQ(decodeSnapAreaTable(stored, "p"), portrait) << "the rest of the default is stored as it was";
  EXPECT_EQ(model.snapAreas(DisplayOrientation::landscape), defaultSnapAreas(DisplayOrientation::landscape));
}

TEST_F(Snap, TopIsConfiguredByLandscapeOrByPortraitWhenAScreenIsPortrait) {
  ScreenContext onlyWide{{wide}}, withTall{{wide, tall}};
  EXPECT_TRUE(model.isTopConfigured(onlyWide));
  model.setLandscape(D::t, SnapAreaConfig{});
  EXPECT_FALSE(model.isTopConfigured(onlyWide)) << "a config with neither does nothing";
  // The portrait table still has its default top entry, and it counts as soon as one of the
  // screens is portrait.
  EXPECT_TRUE(model.isTopConfigured(withTall));
  model.setPortrait(D::t, std::nullopt);
  EXPECT_FALSE(model.isTopConfigured(withTall));
}

// Each case gives a point, the action that was pending before it, and the action expected. The
// prior matters because a drag along an edge can widen a zone: x 400 is the second fourth, becomes
// the first three fourths when coming from the first, and the centre half when coming from the
// third.
TEST_F(Snap, CompoundRules) {
  using C = CompoundSnapArea;
  struct Case {
    const char* name;
    C compound;
    // Boundaries of thirds and fourths belong to the lower part: 333 is still the first third, 667
    // the centre and 750 the third fourth. Halves differ, as 500 already counts as right. Side
    // zones include their limit: y 150 is bottom and 151 is not.
    Point p;
    // Sixths are reached only from a corner or another sixth. At the top any other start gives
    // maximize; at the bottom it falls back to the rules for thirds, so x 400 after firstThird
    // gives firstTwoThirds.
    std::optional<A> prior;
    std::optional<A> expected;
  };
  // Wide screen 1000 × 800: thirds at 333, fourths at 250; side zones reach 5 + 145 from each end.
  const Case cases[] = {
      {"halves left", C::halves, {499.9, 0}, {}, A::leftHalf},
      {"halves at midX", C::halves, {500, 0}, {}, A::rightHalf},
      {"left edge bottom boundary", C::leftTopBottomHalf, {0, 150}, {}, A::bottomHalf},
      {"left edge middle", C::leftTopBottomHalf, {0, 151}, {}, A::leftHalf},
      {"left edge top boundary", C::leftTopBottomHalf, {0, 650}, {}, A::topHalf},
      {"right edge middle", C::rightTopBottomHalf, {999, 649}, {}, A::rightHalf},
      {"thirds first boundary", C::thirds, {333, 0}, {}, A::firstThird},
      {"thirds centre", C::thirds, {334, 0}, {}, A::centerThird},
      {"thirds centre widens from first", C::thirds, {500, 0}, A::firstThird, A::firstTwoThirds},
      {"thirds centre widens from last", C::thirds, {667, 0}, A::lastTwoThirds, A::lastTwoThirds},
      {"thirds last", C::thirds, {667.5, 0}, {}, A::lastThird},
      {"fourths first", C::fourths, {250, 0}, {}, A::firstFourth},
      {"fourths second", C::fourths, {500, 0}, {}, A::secondFourth},
      {"fourths second from first", C::fourths, {400, 0}, A::firstFourth, A::firstThreeFourths},
      {"fourths second from third", C::fourths, {400, 0}, A::thirdFourth, A::centerHalf},
      {"fourths at 600 after lastFourth", C::fourths, {600, 0}, A::lastFourth, A::lastThreeFourths},
      {"fourths at 600 alone", C::fourths, {600, 0}, {}, A::thirdFourth},
      {"fourths third from second", C::fourths, {750, 0}, A::secondFourth, A::centerHalf},
      {"fourths last", C::fourths, {750.5, 0}, {}, A::lastFourth},
      {"top sixths without prior", C::topSixths, {10, 800}, {}, A::maximize},
      {"top sixths straight in", C::topSixths, {10, 800}, A::maximize, A::maximize},
      {"top sixths from the corner", C::topSixths, {333, 800}, A::topLeft, A::topLeftSixth},
      {"top sixths along the edge", C::topSixths, {500, 800}, A::topLeftSixth, A::topCenterSixth},
      {"top sixths right", C::topSixths, {667, 800}, A::topCenterSixth, A::topRightSixth},
      {"bottom sixths from the corner", C::bottomSixths, {333, 0}, A::bottomLeft, A::bottomLeftSixth},
      {"bottom sixths centre", C::bottomSixths, {333, 0}, A::bottomLeftSixth, A::bottomLeftSixth},
      {"bottom sixths middle from right corner", C::bottomSixths, {400, 0}, A::bottomRight, A::bottomRightSixth},
      {"bottom sixths otherwise thirds", C::bottomSixths, {400, 0}, A::firstThird, A::firstTwoThirds},
      {"bottom sixths without prior", C::bottomSixths, {900, 0}, {}, A::lastThird},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(at(c.compound, c.p, c.prior), c.expected);
  }
}

TEST_F(Snap, PortraitSidesUseTheirOwnBitsAndMidXIsTheRightSide) {
  using C = CompoundSnapArea;
  // Tall screen x 1000…1800, y 0…1200: thirds of 400; zones reach 150 from each end.
  EXPECT_EQ(at(C::portraitThirdsSide, {1000, 100}, {}, &tall), A::bottomHalf);
  // Thirds are counted from the top, so y 300, in the lowest 400, is the last third and y 900 the
  // first.
  EXPECT_EQ(at(C::portraitThirdsSide, {1000, 300}, {}, &tall), A::lastThird);
  EXPECT_EQ(at(C::portraitThirdsSide, {1000, 600}, A::lastThird, &tall), A::lastTwoThirds);
  EXPECT_EQ(at(C::portraitThirdsSide, {1000, 900}, {}, &tall), A::firstThird);
  EXPECT_EQ(at(C::portraitThirdsSide, {1000, 1100}, {}, &tall), A::topHalf);
  defaults.ignoredSnapAreas.setValue(snap_area_option::rightTopHalf);
  EXPECT_EQ(at(C::portraitThirdsSide, {1000, 1100}, {}, &tall), A::topHalf) << "left half keeps its zone";
  // With the right top zone ignored, y 1100 is no longer a half and falls through to the thirds.
  EXPECT_EQ(at(C::portraitThirdsSide, {1400, 1100}, {}, &tall), A::firstThird) << "midX is the right half";
}

TEST_F(Snap, IgnoredZonesAndMarginsTakeEffectAtOnce) {
  using C = CompoundSnapArea;
  // One calculation kept across the changes, as drag-to-snap keeps it.
  auto left = makeCalculation(C::leftTopBottomHalf, defaults);
  // Dereferences the result unchecked, so it suits only points for which this calculation gives an
  // area.
  auto leftAt = [&](double y) { return left->calculateSnapArea({0, y}, wide, D::l, std::nullopt)->action; };
  EXPECT_EQ(leftAt(700), A::topHalf);
  EXPECT_EQ(leftAt(240), A::leftHalf);
  defaults.ignoredSnapAreas.setValue(snap_area_option::leftTopHalf);
  EXPECT_EQ(leftAt(700), A::leftHalf);
  // Ignoring the left top zone leaves the right one alone, as each side has its own bit.
  EXPECT_EQ(at(C::rightTopBottomHalf, {1000, 700}), A::topHalf);
  defaults.snapEdgeMarginBottom.load(CodableDefault{.floatValue = 100.f});  // as an import does
  // The bottom zone now reaches 100 + 145 = 245, which takes in 240; with the margin of 5 it ended
  // at 150.
  EXPECT_EQ(leftAt(240), A::bottomHalf);
  defaults.snapEdgeMarginTop.load(CodableDefault{.floatValue = 300.f});
  // Clearing the ignored zones is needed for the next check. The top zone then starts at 800 -
  // (300 + 145) = 355, so y 400 is inside it.
  defaults.ignoredSnapAreas.setValue(0);
  EXPECT_EQ(leftAt(400), A::topHalf);
}

}  // namespace
}  // namespace lw
