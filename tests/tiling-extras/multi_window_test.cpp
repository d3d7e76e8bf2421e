// Tile all, cascade all, cascade the active application and reverse all on the fakes.

#include <gtest/gtest.h>

#include <cmath>

#include "tiling-extras/engine_fixture.h"
#include "tiling-extras/multi_window_manager.h"

namespace lw {
namespace {

using testing::EngineFixture;

// Lays out windows on fake monitors and reads the resulting frames back, in window coordinates
// with the origin at the top left. Each call takes the context and either a window or null.
// Windows are added back to front, so the one added last leads its application's windows, and that
// order decides which cell or step each gets. Adding a window also advances the clock past the
// window-list cache; a test that arranges twice and needs fresh frames must advance it itself.
TEST(TileAll, GridForOneToTwelveWindows) {
  // Entry n - 1 holds columns and rows: columns is the square root of n rounded up, rows is what n
  // windows then fill. Seven windows need 3 columns and 3 rows, so cells are 400 by 300 and the
  // seventh (i = 6) sits at 0, 600.
  const std::pair<int, int> grids[] = {{1, 1}, {2, 1}, {2, 2}, {2, 2}, {3, 2}, {3, 2},
                                       {3, 3}, {3, 3}, {3, 3}, {4, 3}, {4, 3}, {4, 3}};
  for (int n = 1; n <= 12; ++n) {
    SCOPED_TRACE(n);
    EngineFixture f({{0, 0, 1200, 900}});
    // One application per window; the sort puts the highest pid first.
    for (int i = 0; i < n; ++i) f.window(static_cast<CGWindowID>(i + 1), 100 - i, {10.0 * i, 10, 200, 200});
    MultiWindowManager::tileAllWindows(f.context, nullptr);
    auto [columns, rows] = grids[n - 1];
    double w = 1200.0 / columns, h = 900.0 / rows;
    for (int i = 0; i < n; ++i)
      EXPECT_EQ(f.frameOf(static_cast<CGWindowID>(i + 1)), (Rect{(i % columns) * w, (i / columns) * h, w, h}))
          << "window " << i + 1;
  }
}

// Three windows get a grid of two by two with the last cell left empty. Pid 30 comes first, then
// the windows of pid 20 from front to back: 2, then 1.
TEST(TileAll, SortsByPidHighestFirstAndKeepsEachApplicationsOrder) {
  EngineFixture f;
  f.window(1, 20, {0, 0, 200, 200});
  f.window(3, 30, {0, 0, 200, 200});
  f.window(2, 20, {0, 0, 200, 200});  // front-most of pid 20
  MultiWindowManager::tileAllWindows(f.context, nullptr);
  EXPECT_EQ(f.frameOf(3), (Rect{0, 0, 500, 400}));
  EXPECT_EQ(f.frameOf(2), (Rect{500, 0, 500, 400}));
  EXPECT_EQ(f.frameOf(1), (Rect{0, 400, 500, 400}));
}

TEST(TileAll, LeavesOutWindowsThatAreNotEligible) {
  EngineFixture f({{0, 0, 1000, 800}, {1000, 0, 800, 800}});
  f.defaults.todo.setEnabled(true);
  f.defaults.todoApplication.setValue("app.50");
  f.window(1, 10, {0, 0, 200, 200});
  f.window(2, 10, {0, 0, 200, 200});
  f.windows.update(2, [](auto& w) { w.minimized = true; });
  f.window(3, 11, {1100, 0, 200, 200});  // other monitor
  f.window(4, 12, {0, 0, 200, 200});
  // Adding the window registered a visible application, so it is replaced by a hidden one with the
  // same pid.
  f.apps.remove(12);
  f.apps.add({.pid = 12, .appIdentity = "app.12", .localizedName = "Hidden", .isHidden = true});
  f.window(5, 50, {0, 0, 200, 200});  // the todo window
  f.window(6, 10, {0, 0, 200, 200});
  MultiWindowManager::tileAllWindows(f.context, f.element(6));
  EXPECT_EQ(f.frameOf(6), (Rect{0, 0, 500, 800}));
  EXPECT_EQ(f.frameOf(1), (Rect{500, 0, 500, 800}));
  for (CGWindowID untouched : {2u, 4u, 5u}) EXPECT_EQ(f.frameOf(untouched), (Rect{0, 0, 200, 200})) << untouched;
  EXPECT_EQ(f.frameOf(3), (Rect{1100, 0, 200, 200}));

  f.defaults.todo.setEnabled(false);  // now the todo window is an ordinary one
  MultiWindowManager::tileAllWindows(f.context, f.element(6));
  // Three windows now count, and pid 50 sorts first, so window 5 takes the first cell of a grid of
  // two by two.
  EXPECT_NE(f.frameOf(5), (Rect{0, 0, 200, 200}));
}

TEST(TileAll, WithoutAWindowItBeeps) {
  EngineFixture f;
  MultiWindowManager::tileAllWindows(f.context, nullptr);
  MultiWindowManager::cascadeAllWindows(f.context, nullptr);
  EXPECT_EQ(f.beeps(), 2);
}

// The higher pid goes first, at the area's origin, and the next window 30 further right and down.
TEST(CascadeAll, StepsThirtyPointsAndKeepsSizes) {
  EngineFixture f;
  f.window(1, 30, {500, 500, 300, 200});
  f.window(2, 20, {100, 100, 400, 300});
  MultiWindowManager::cascadeAllWindows(f.context, nullptr);
  EXPECT_EQ(f.frameOf(1), (Rect{0, 0, 300, 200}));
  EXPECT_EQ(f.frameOf(2), (Rect{30, 30, 400, 300}));
  EXPECT_EQ(f.apps.requests().back(), "activate 20") << "the last window ends in front";
}

TEST(CascadeActiveApp, AnchoredRightAndBottomTheStackEndsAtTheBottomEdge) {
  EngineFixture f;
  f.window(9, 5, {0, 0, 200, 200}, false);  // another application: left alone
  f.window(1, 10, {0, 0, 500, 500});
  f.window(2, 10, {0, 0, 500, 500});
  // All three windows take this one's size. Its centre is 750, 600 against 500, 400 for the area,
  // so x starts at 1000 - 400 = 600 and steps left, while y starts at 800 - 300 - 2 * 30 = 440 and
  // steps down to 500.
  f.window(3, 10, {550, 450, 400, 300});  // front-most: its centre lies right of and below the area's
  MultiWindowManager::cascadeActiveAppWindows(f.context, nullptr);
  // The first window goes last; width 400, height 300, step 30.
  EXPECT_EQ(f.frameOf(2), (Rect{600, 440, 400, 300}));
  EXPECT_EQ(f.frameOf(1), (Rect{570, 470, 400, 300}));
  EXPECT_EQ(f.frameOf(3), (Rect{540, 500, 400, 300}));
  EXPECT_EQ(f.frameOf(9), (Rect{0, 0, 200, 200}));
}

TEST(CascadeActiveApp, OneWindowTakesTheSmallerOfTheAreaAndItsSizeAtTheTopLeft) {
  EngineFixture f;
  // The centre, at x 700, lies right of the middle, yet a lone window is still placed at the left.
  f.window(1, 10, {100, 100, 1200, 300});
  MultiWindowManager::cascadeActiveAppWindows(f.context, nullptr);
  EXPECT_EQ(f.frameOf(1), (Rect{0, 0, 1000, 300}));
}

// The new x is 1000 - x - width and y stays: 250 with width 400 becomes 350, and a second pass
// gives 250 again.
TEST(ReverseAll, MirrorsTwiceBackToTheStartAndSparesTheTodoWindow) {
  EngineFixture f;
  f.defaults.todo.setEnabled(true);
  f.defaults.todoApplication.setValue("app.50");
  f.window(1, 10, {0, 100, 300, 200});
  f.window(2, 10, {250, 50, 400, 300});
  f.windows.update(2, [](auto& w) { w.minimized = true; });  // mirrored all the same
  f.window(3, 12, {0, 0, 1000, 800});
  f.window(5, 50, {10, 10, 100, 100});
  ReverseAllManager::reverseAll(f.context, f.element(1));
  EXPECT_EQ(f.frameOf(1), (Rect{700, 100, 300, 200})) << "flush left becomes flush right";
  EXPECT_EQ(f.frameOf(2), (Rect{350, 50, 400, 300}));
  EXPECT_EQ(f.frameOf(3), (Rect{0, 0, 1000, 800}));
  EXPECT_EQ(f.frameOf(5), (Rect{10, 10, 100, 100}));
  f.clock.advance(std::chrono::seconds(1));
  ReverseAllManager::reverseAll(f.context, f.element(1));
  EXPECT_EQ(f.frameOf(1), (Rect{0, 100, 300, 200}));
  EXPECT_EQ(f.frameOf(2), (Rect{250, 50, 400, 300}));
  EXPECT_EQ(f.beeps(), 0);
}

}  // namespace
}  // namespace lw
