/*
 * Checks how a window is assigned to a screen, which screens count as its neighbours, and how much
 * of a screen is left for windows. The tests build a ScreenContext by hand, with the primary
 * first, and pass it with a window rectangle to ScreenDetection, or with a target screen to
 * adjustedVisibleFrame. Screen frames have y growing upward and windows have it growing downward,
 * so flipRect converts between them around the context's flip line. Settings have to be stored
 * before the Defaults that read them are built. The last test produces the context from fake
 * displays and windows through readScreens instead.
 */
#include "geometry/screen_detection.h"

#include <gtest/gtest.h>

#include "base/settings.h"
#include "geometry/defaults.h"

namespace lw {
namespace {

// Takes the panel off the top of the visible frame. With y growing upward only the height shrinks
// and the origin stays: P with a panel of 30 has the visible frame {0, 0, 1920, 1050}.
Screen screen(const std::string& id, Rect frame, double panel = 0) {
  return {id, frame, {frame.origin.x, frame.origin.y, frame.size.width, frame.size.height - panel}, 0};
}

std::vector<std::string> ids(const std::vector<Screen>& screens) {
  std::vector<std::string> out;
  for (const auto& s : screens) out.push_back(s.id);
  return out;
}

class ScreenDetectionTest : public ::testing::Test {
 protected:
  // Builds Defaults on the first call and returns the same object afterwards. A test that changes
  // a setting has to do so before this call, as the ones for screensOrderedByX and
  // traverseSingleScreen do.
  Defaults& defaults() {
    if (!defaults_) defaults_ = std::make_unique<Defaults>(*settings);
    return *defaults_;
  }
  std::unique_ptr<Settings> settings = Settings::inMemory();
  // Declared after settings and so destroyed before it, which keeps the Settings it was built from
  // alive for its whole life.
  std::unique_ptr<Defaults> defaults_;

  // Primary first (the system's order), then the others as RandR lists them.
  Screen primary = screen("P", {0, 0, 1920, 1080}, 30);
  Screen leftOfPrimary = screen("L", {-1280, 0, 1280, 1024});
  Screen rightOfPrimary = screen("R", {1920, 0, 1600, 900});
  Screen abovePrimary = screen("A", {0, 1080, 1920, 1080});
};

// L, P and R have different heights but share the lower edge y = 0, so they form one row and sort
// by x: -1280, 0, 1920. A starts at y 1080 and comes first, although it is listed last.
TEST_F(ScreenDetectionTest, OrderRunsTopRowFirstThenLeftToRight) {
  ScreenDetection d(defaults());
  EXPECT_EQ(ids(d.order({primary, rightOfPrimary, leftOfPrimary})), (std::vector<std::string>{"L", "P", "R"}));
  EXPECT_EQ(ids(d.order({primary, leftOfPrimary, abovePrimary})), (std::vector<std::string>{"A", "L", "P"}));
}

// P and A share x 0. Here P comes before A, the reverse of what the row rule gives for the same
// two screens.
TEST_F(ScreenDetectionTest, OrderByXIgnoresRows) {
  settings->setInteger("screensOrderedByX", 1);
  ScreenDetection d(defaults());
  EXPECT_EQ(ids(d.order({primary, abovePrimary, leftOfPrimary})), (std::vector<std::string>{"L", "P", "A"}));
}

TEST_F(ScreenDetectionTest, NeighboursWrapAround) {
  ScreenDetection d(defaults());
  struct Case {
    const char* name;
    std::vector<Screen> screens;  // system order
    std::string window;           // the screen that holds the window
    // The expected previous and next screen, in that order. Empty means that no neighbours are
    // reported at all.
    std::optional<std::pair<std::string, std::string>> neighbours;
  };
  // Neighbours follow the sorted order, not the system's. The three screens sort to L, P, R, so L
  // has R before it by wrapping round and P after it. With two screens the same one is on both
  // sides.
  std::vector<Case> cases = {
      {"single screen", {primary}, "P", std::nullopt},
      {"two: primary current", {primary, rightOfPrimary}, "P", std::pair{"R", "R"}},
      {"two: other current", {primary, rightOfPrimary}, "R", std::pair{"P", "P"}},
      {"two stacked", {primary, abovePrimary}, "P", std::pair{"A", "A"}},
      {"three: leftmost", {primary, rightOfPrimary, leftOfPrimary}, "L", std::pair{"R", "P"}},
      {"three: middle", {primary, rightOfPrimary, leftOfPrimary}, "P", std::pair{"L", "R"}},
      {"three: rightmost", {primary, rightOfPrimary, leftOfPrimary}, "R", std::pair{"P", "L"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenContext ctx{c.screens, std::nullopt, std::nullopt, false};
    Screen holder = *std::find_if(c.screens.begin(), c.screens.end(), [&](auto& s) { return s.id == c.window; });
    // A small window in the middle of the holder, in window coordinates.
    Rect w = flipRect({holder.frame.midX() - 50, holder.frame.midY() - 50, 100, 100}, ctx.flipLine());
    auto u = d.detectScreens(w, ctx);
    ASSERT_TRUE(u);
    EXPECT_EQ(u->currentScreen.id, c.window);
    EXPECT_EQ(u->numScreens, static_cast<int>(c.screens.size()));
    EXPECT_EQ(u->frameOfCurrentScreen, holder.frame);
    if (!c.neighbours) {
      EXPECT_FALSE(u->adjacentScreens);
    } else {
      ASSERT_TRUE(u->adjacentScreens);
      EXPECT_EQ(u->adjacentScreens->prev.id, c.neighbours->first);
      EXPECT_EQ(u->adjacentScreens->next.id, c.neighbours->second);
    }
  }
}

// With traverseSingleScreen set, a lone screen is its own previous and next neighbour; without it,
// the single-screen row above expects none. An empty screen list gives no result at all.
TEST_F(ScreenDetectionTest, SingleScreenTraversal) {
  settings->setInteger("traverseSingleScreen", 1);
  ScreenDetection d(defaults());
  auto u = d.detectScreens({10, 10, 100, 100}, {{primary}, std::nullopt, std::nullopt, false});
  ASSERT_TRUE(u && u->adjacentScreens);
  EXPECT_EQ(u->adjacentScreens->prev, primary);
  EXPECT_EQ(u->adjacentScreens->next, primary);
  EXPECT_FALSE(d.detectScreens({0, 0, 1, 1}, {}));
}

// The window covers y 100 to 600, but R is only 900 high and begins at y 180 in window
// coordinates. At x 1520 the overlap is 600 by 420 = 252,000 on R against 400 by 500 = 200,000 on
// P, so R wins. At x 1320 it is 600 by 500 = 300,000 on P against 400 by 420 = 168,000 on R.
TEST_F(ScreenDetectionTest, StraddlingWindowGoesToTheLargerShare) {
  ScreenDetection d(defaults());
  ScreenContext ctx{{primary, rightOfPrimary}, std::nullopt, std::nullopt, false};
  // Window coordinates: y = 100 from the top of the primary.
  auto at = [&](double x) { return d.detectScreens({x, 100, 1000, 500}, ctx)->currentScreen.id; };
  EXPECT_EQ(at(1920 - 400), "R");  // 60 % on the right screen
  EXPECT_EQ(at(1920 - 500), "P");  // a tie goes to the first in order
  EXPECT_EQ(at(1920 - 600), "P");
}

// No screen overlaps a window at 9000, 9000, so the context's main screen decides, and after it
// the first screen in the list.
TEST_F(ScreenDetectionTest, WindowOffEveryScreen) {
  ScreenDetection d(defaults());
  ScreenContext ctx{{primary, rightOfPrimary}, rightOfPrimary, std::nullopt, false};
  EXPECT_EQ(d.detectScreens({9000, 9000, 100, 100}, ctx)->currentScreen.id, "R");  // the main screen
  ctx.mainScreen.reset();
  auto u = d.detectScreens({9000, 9000, 100, 100}, ctx);
  EXPECT_EQ(u->currentScreen.id, "P");  // no main screen: the first of the system's list
  // In this fallback the screen is its own neighbour on both sides, although a second one exists.
  // A window really found on P would have R on both sides.
  EXPECT_EQ(u->adjacentScreens, (AdjacentScreens{primary, primary}));
}

// A square screen of 1000 by 1000 counts as portrait, so the boundary case of equal sides is
// included. One such screen in the list is enough, even if the primary is landscape.
TEST_F(ScreenDetectionTest, PortraitScreen) {
  EXPECT_FALSE(ScreenDetection::hasPortraitScreen({{primary}, {}, {}, false}));
  EXPECT_TRUE(ScreenDetection::hasPortraitScreen({{primary, screen("S", {1920, 0, 1000, 1000})}, {}, {}, false}));
}

TEST_F(ScreenDetectionTest, AdjustedVisibleFrame) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, double>> stored;
    Screen target;
    bool todoHere;
    bool ignoreTodo;
    Rect expected;
  };
  Screen wide = screen("W", {0, 0, 1440, 900}, 25);
  Screen notched = wide;
  notched.safeAreaTopInset = 32;
  Screen second = screen("S", {1440, 0, 1000, 800});
  std::vector<Case> cases = {
      {"plain", {}, wide, false, false, {0, 0, 1440, 875}},
      {"edge gaps",
       {{"screenEdgeGapLeft", 10}, {"screenEdgeGapRight", 20}, {"screenEdgeGapTop", 5}, {"screenEdgeGapBottom", 7}},
       wide,
       false,
       false,
       {10, 7, 1410, 863}},
      {"notch uses its own top gap",
       {{"screenEdgeGapTop", 5}, {"screenEdgeGapTopNotch", 40}},
       notched,
       false,
       false,
       {0, 0, 1440, 835}},
      {"notch gap 0 falls back", {{"screenEdgeGapTop", 5}}, notched, false, false, {0, 0, 1440, 870}},
      {"no notch ignores notch gap",
       {{"screenEdgeGapTop", 5}, {"screenEdgeGapTopNotch", 40}},
       wide,
       false,
       false,
       {0, 0, 1440, 870}},
      {"main screen only: secondary untouched",
       {{"screenEdgeGapsOnMainScreenOnly", 1}, {"screenEdgeGapLeft", 10}},
       second,
       false,
       false,
       {1440, 0, 1000, 800}},
      {"main screen only: primary gets gaps",
       {{"screenEdgeGapsOnMainScreenOnly", 1}, {"screenEdgeGapLeft", 10}},
       wide,
       false,
       false,
       {10, 0, 1430, 875}},
      {"todo right pixels", {{"todo", 1}, {"todoMode", 1}}, wide, true, false, {0, 0, 1040, 875}},
      {"todo left pct",
       {{"todo", 1}, {"todoMode", 1}, {"todoSidebarWidth", 30}, {"todoSidebarWidthUnit", 2}, {"todoSidebarSide", 2}},
       wide,
       true,
       false,
       {432, 0, 1008, 875}},
      {"todo fraction in points",
       {{"todo", 1}, {"todoMode", 1}, {"todoSidebarWidth", 0.25}},
       wide,
       true,
       false,
       {0, 0, 1080, 875}},
      {"todo fraction in percent",
       {{"todo", 1}, {"todoMode", 1}, {"todoSidebarWidth", 0.25}, {"todoSidebarWidthUnit", 2}},
       wide,
       true,
       false,
       {0, 0, 1080, 875}},
      {"todo ignored", {{"todo", 1}, {"todoMode", 1}}, wide, true, true, {0, 0, 1440, 875}},
      {"todo on another screen", {{"todo", 1}, {"todoMode", 1}}, wide, false, false, {0, 0, 1440, 875}},
      {"todo mode off", {{"todo", 1}}, wide, true, false, {0, 0, 1440, 875}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = Settings::inMemory();
    for (auto [k, v] : c.stored) s->setDouble(k, v);
    Defaults d(*s);
    // The first screen in the list is the primary. For S that place goes to wide, which makes S
    // secondary; any other target takes the place itself, so the notched variant replaces wide.
    ScreenContext ctx{{c.target.id == "S" ? wide : c.target, second},
                      std::nullopt,
                      c.todoHere ? std::optional<std::string>(c.target.id) : std::nullopt,
                      true};
    EXPECT_EQ(adjustedVisibleFrame(c.target, c.ignoreTodo, false, ctx, d), c.expected);
  }
}

// The flipped y is the line minus y minus height: 1080 - 50 - 200 = 830, and flipping again gives
// 1080 - 830 - 200 = 50. A null rectangle must still be null after the flip, so callers can test
// for it on either side.
TEST(CoordinatesTest, FlipIsItsOwnInverseAndLeavesNullAlone) {
  Rect r{100, 50, 300, 200};
  EXPECT_EQ(flipRect(r, 1080), (Rect{100, 830, 300, 200}));
  EXPECT_EQ(flipRect(flipRect(r, 1080), 1080), r);
  EXPECT_TRUE(isNull(flipRect(nullRect(), 1080)));
}

}  // namespace
}  // namespace lw

#include "geometry/screens.h"
#include "platform/displays/display_source.h"
#include "platform/windows/fake_window_system.h"

namespace lw {
namespace {

// The flip line comes from the primary's height, 1080, not from the taller monitor. L covers y
// -200 to 1080 in window space, so its lower edge lands on y 0.
TEST(ReadScreensTest, PrimaryFirstAndMainFollowsTheFocusedWindow) {
  platform::FakeDisplaySource displays;
  // Window space: the primary on the right, a taller monitor to its left, listed second.
  displays.setDisplays(platform::arrangeDisplays({platform::FakeDisplaySource::make("P", {0, 0, 1920, 1080}),
                                                  platform::FakeDisplaySource::make("L", {-1280, -200, 1280, 1280})}));
  platform::FakeWindowSystem windows;
  auto ctx = readScreens(displays, &windows);
  ASSERT_EQ(ctx.screens.size(), 2u);
  EXPECT_EQ(ctx.screens[0].id, "P");
  EXPECT_EQ(ctx.screens[1].frame, (Rect{-1280, 0, 1280, 1280}));
  // No window exists yet, so the main screen falls back to the primary.
  EXPECT_EQ(ctx.mainScreen->id, "P");
  EXPECT_EQ(ctx.flipLine(), 1080);

  // The window covers x -1000 to -600, entirely on L, so activating it moves the main screen
  // there.
  windows.addWindow({.number = 7, .pid = 1, .frame = {-1000, 100, 400, 300}});
  windows.activate(7);
  EXPECT_EQ(readScreens(displays, &windows).mainScreen->id, "L");

  platform::FakeDisplaySource none;
  EXPECT_TRUE(readScreens(none, &windows).screens.empty());
}

}  // namespace
}  // namespace lw
