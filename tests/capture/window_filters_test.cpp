#include "capture/window_filters.h"

#include <gtest/gtest.h>

namespace lw {
namespace {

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
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(realWindowIndices({c.frame}, kScreen), c.real ? std::vector<int>{0} : std::vector<int>{});
  }
}

TEST(RealWindowIndices, LargestFirstWithEqualAreasInInputOrder) {
  std::vector<Rect> frames{{0, 0, 100, 100}, {0, 0, 200, 50},  {0, 0, 100, 100},
                           {0, 0, 200, 200}, {0, 0, 200, 200}, {0, 0, 250, 100}};
  // 250 × 100 = 25 000 is real; the first three are too small.
  EXPECT_EQ(realWindowIndices(frames, kScreen), (std::vector<int>{3, 4, 5}));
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
  EXPECT_EQ(credibleWindowNumbers(entries, kScreen, H), (std::vector<std::uint32_t>{6, 4, 2, 3}));
}

TEST(CredibleWindowNumbers, ConvertsToScreenCoordinatesBeforeTestingScreens) {
  // A second screen below the primary in window coordinates lies at negative y on screen.
  std::vector<Rect> screens{{0, 0, 1000, 800}, {0, -600, 1000, 600}};
  std::vector<ProcessWindow> below{{{50, 900, 400, 300}, true, 7}};
  EXPECT_EQ(credibleWindowNumbers(below, screens, 800), (std::vector<std::uint32_t>{7}));
  EXPECT_TRUE(credibleWindowNumbers(below, {screens[0]}, 800).empty());
  EXPECT_TRUE(credibleWindowNumbers({}, screens, 800).empty());
}

}  // namespace
}  // namespace lw
