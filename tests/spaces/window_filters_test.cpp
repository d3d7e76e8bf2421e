/*
 * Checks the window filters on hand-built rectangles: which frames count as real windows, which of
 * a process's window numbers are kept and in what order, how a frame is matched to a monitor, and
 * how display ids become monitor names. The first tests pass plain lists; the later ones start
 * from sideBySide(), whose result a case may alter before the call. Two different rules can give
 * the same monitor name, so the log text is compared as well.
 */
#include "spaces/window_filters.h"

#include <gtest/gtest.h>

#include "base/log.h"

namespace lw {
namespace {

// The right edge is x = 1512, so a frame that starts there shares an edge but no area and does not
// count as on the screen.
const std::vector<Rect> kScreen{{0, 0, 1512, 982}};

TEST(RealWindowIndices, KeepsWindowsOnAScreenThatAreLargeEnough) {
  struct Case {
    const char* name;
    Rect frame;
    bool real;
  };
  std::vector<Case> cases{
      {"thin bar across the screen", {0, 900, 1280, 25}, false},
      {"the smallest real window", {10, 10, 200, 100}, true},
      {"one point too narrow", {10, 10, 199, 100}, false},
      {"one point too low", {10, 10, 200, 99}, false},
      {"wholly outside every screen", {2000, 10, 250, 400}, false},
      {"touching the screen's edge only", {1512, 10, 300, 300}, false},
      {"partly on the screen", {1400, 10, 300, 300}, true},
  };
  // Each frame is passed alone, so the answer is either index 0 or an empty list.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(realWindowIndices({c.frame}, kScreen), c.real ? std::vector<int>{0} : std::vector<int>{});
  }
}

TEST(RealWindowIndices, LargestFirstWithEqualAreasInInputOrder) {
  // The two 200 × 200 frames tie at 40 000, so 3 must stay before 4; a sort that is not stable
  // could swap them.
  std::vector<Rect> frames{{0, 0, 100, 100}, {0, 0, 200, 50},  {0, 0, 100, 100},
                           {0, 0, 200, 200}, {0, 0, 200, 200}, {0, 0, 250, 100}};
  // 250 × 100 = 25 000 is real; the first three are too small.
  EXPECT_EQ(realWindowIndices(frames, kScreen), (std::vector<int>{3, 4, 5}));
  // Without screens no frame can overlap one, so even the three large ones drop out.
  EXPECT_TRUE(realWindowIndices(frames, {}).empty());
}

TEST(CredibleWindowNumbers, DropsTheHiddenPlaceholderAndPutsOnScreenWindowsFirst) {
  const double H = 982;
  std::vector<ProcessWindow> entries{
      {{0, H - 500, 500, 500}, false, 1},   // the hidden placeholder
      {{0, 0, 800, 600}, false, 2},         // large, off screen (another Desktop)
      {{10, H - 500, 500, 500}, false, 3},  // the same size, elsewhere: a real window
      {{100, 100, 300, 200}, true, 4},      // small, on screen
      {{0, 0, 300, 40}, true, 5},           // a toolbar
      {{0, H - 500, 500, 500}, true, 6},    // the placeholder's frame, but visible
  };
  // Visibility outranks area: 6 (250 000) and 4 (60 000) come before 2, the largest at 480 000,
  // and 3. The placeholder 1 goes because it is hidden at that exact frame, and the toolbar 5
  // because it is only 40 high.
  EXPECT_EQ(credibleWindowNumbers(entries, kScreen, H), (std::vector<std::uint32_t>{6, 4, 2, 3}));
}

TEST(CredibleWindowNumbers, ConvertsToScreenCoordinatesBeforeTestingScreens) {
  // A second screen below the primary in window coordinates lies at negative y on screen.
  std::vector<Rect> screens{{0, 0, 1000, 800}, {0, -600, 1000, 600}};
  // With a primary height of 800 the flipped y is 800 − 900 − 300 = −400, which lies on the second
  // screen's −600 to 0.
  std::vector<ProcessWindow> below{{{50, 900, 400, 300}, true, 7}};
  EXPECT_EQ(credibleWindowNumbers(below, screens, 800), (std::vector<std::uint32_t>{7}));
  // Without the second screen the same window overlaps nothing and is dropped.
  EXPECT_TRUE(credibleWindowNumbers(below, {screens[0]}, 800).empty());
  EXPECT_TRUE(credibleWindowNumbers({}, screens, 800).empty());
}

// Two monitors side by side, 1000 × 800 each, numbered 11 and 22.
CaptureScreens sideBySide() {
  CaptureScreens s;
  s.screens = platform::arrangeDisplays({platform::FakeDisplaySource::make("ID-LEFT", {0, 0, 1000, 800}, "Left"),
                                         platform::FakeDisplaySource::make("ID-RIGHT", {1000, 0, 1000, 800}, "Right")});
  s.screens[0].displayID = 11;
  s.screens[1].displayID = 22;
  // The main screen is the second one, so falling back to it gives Monitor 2 and cannot be
  // mistaken for taking the first screen.
  s.mainScreenIdentity = "ID-RIGHT";
  // The ids must be the decimal form of displayID to tie the two lists together, and the position
  // in this list decides the monitor number.
  for (std::size_t i = 0; i < s.screens.size(); ++i)
    s.connectedDisplays.push_back({.id = std::to_string(s.screens[i].displayID), .frame = s.screens[i].frame});
  return s;
}

TEST(ConvertWindowFrame, NamesTheMonitorByScreenFrameThenByCentre) {
  struct Case {
    const char* name;
    std::function<void(CaptureScreens&)> change;
    Rect window;  // top-left
    std::string monitor;
    const char* how;
  };
  // In the equal-overlap case the window spans x = 900 to 1100, which puts 100 × 200 = 20 000 on
  // each screen, and the earlier screen wins.
  std::vector<Case> cases{
      {"on the right screen", [](CaptureScreens&) {}, {1200, 100, 400, 300}, "Monitor 2", "matched by screen frame"},
      {"equal overlap: the first screen",
       [](CaptureScreens&) {},
       {900, 100, 200, 200},
       "Monitor 1",
       "matched by screen frame"},
      {"stale list: the display holding the centre",
       [](CaptureScreens& s) {
         // The left screen's frame is no longer listed, so the centre decides: (200, 600) from the
         // bottom left lies in display 11, which is second here and therefore Monitor 2.
         s.connectedDisplays = {{.id = "22", .frame = {1000, 0, 1000, 800}}, {.id = "11", .frame = {0, 0, 500, 800}}};
       },
       {100, 100, 200, 200},
       "Monitor 2",
       "matched by center point"},
      {"stale list, centre on no display",
       [](CaptureScreens& s) {
         s.connectedDisplays = {{.id = "33", .frame = {5000, 0, 10, 10}}};
       },
       {100, 100, 200, 200},
       "Any Monitor",
       "defaulting to 'Any Monitor'"},
      {"off every screen: the main screen",
       [](CaptureScreens&) {},
       {3000, 100, 200, 200},
       "Monitor 2",
       "matched by screen frame"},
      {"no screens, a display still listed",
       [](CaptureScreens& s) { s.screens.clear(); },
       {100, -800, 200, 200},
       "Monitor 1",
       "matched by center point"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto screens = sideBySide();
    c.change(screens);
    log::Capture lines;
    auto match =
        convertWindowFrame(screens, c.window.origin.x, c.window.origin.y, c.window.size.width, c.window.size.height);
    EXPECT_EQ(match.monitorName, c.monitor);
    EXPECT_TRUE(lines.contains(c.how));
    // Without screens the flip uses height 0: y = 0 + 800 − 200 = 600, so the centre (200, 700)
    // still falls on the left display.
    double height = screens.screens.empty() ? 0 : 800;
    EXPECT_EQ(match.bottomLeftOrigin, (Point{c.window.origin.x, height - c.window.origin.y - c.window.size.height}));
  }
}

TEST(ConvertWindowFrame, LogsTheInputAndEachScreen) {
  log::Capture lines;
  convertWindowFrame(sideBySide(), 1200.7, 100.5, 400, 300);
  // This log line cuts the fractions off, 1200.7 to 1200, while the converted position keeps one
  // decimal: 800 − 100.5 − 300 = 399.5.
  EXPECT_TRUE(lines.contains("convertAXFrame: AX in=(1200,100) size=400\u00D7300 primaryHeight=800"));
  EXPECT_TRUE(lines.contains("Window NS position (bottom-left): (1200.7, 399.5)"));
  EXPECT_TRUE(lines.contains("Checking screen 'Left' frame=(0.0, 0.0, 1000.0, 800.0) intersectArea=0.0"));
  EXPECT_TRUE(lines.contains("Window on screen: 'Right'"));
}

TEST(MonitorNamesByDisplayUUID, NumbersDisplaysThatAMonitorCarries) {
  auto screens = sideBySide();
  // Entries that match no screen still take up a number: 22 is second and 11 fourth, so the names
  // are Monitor 2 and Monitor 4, with gaps.
  screens.connectedDisplays = {{.id = "unknown-1234"}, {.id = "22"}, {.id = "0"}, {.id = "11"}, {.id = "99"}};
  EXPECT_EQ(monitorNamesByDisplayUUID(screens),
            (std::map<std::string, std::string>{{"ID-RIGHT", "Monitor 2"}, {"ID-LEFT", "Monitor 4"}}));
}

}  // namespace
}  // namespace lw
