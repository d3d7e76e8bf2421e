// The footprint of a snap area: its rect (the same calculation and gaps as execution), where a new
// one grows from, and how it is shown; and the mouse monitors the drag watches through.

#include <gtest/gtest.h>

#include "base/log.h"
#include "engine_fixture.h"
#include "geometry/screens.h"
#include "geometry/window_calculation.h"
#include "platform/pointer/fake_pointer_monitor.h"
#include "tiling-extras/engine_log.h"
#include "tiling-extras/event_monitor.h"
#include "tiling-extras/footprint.h"
#include "tiling-extras/snap_footprint.h"
#include "tiling-extras/window_manager.h"

namespace lw {
namespace {

using testing::EngineFixture;

// A new footprint grows out of the edge or corner it snaps to, so each position maps to the
// matching point on the rectangle's border. The centre has no such side and gives nullopt.
TEST(FootprintStartOrigin, FacesTheSnapAreasPosition) {
  const Rect r{100, 200, 400, 300};
  // Screen coordinates have y growing upward, so the top edge lies at 200 + 300 = 500 and the
  // bottom at 200. Midpoints are 100 + 400 / 2 = 300 across and 200 + 300 / 2 = 350 up.
  const std::pair<Directional, std::optional<Point>> cases[] = {
      {Directional::tl, Point{100, 500}}, {Directional::t, Point{300, 500}},  {Directional::tr, Point{500, 500}},
      {Directional::l, Point{100, 350}},  {Directional::r, Point{500, 350}},  {Directional::bl, Point{100, 200}},
      {Directional::b, Point{300, 200}},  {Directional::br, Point{500, 200}}, {Directional::c, std::nullopt},
  };
  for (const auto& [position, expected] : cases) {
    SCOPED_TRACE(static_cast<int>(position));
    EXPECT_EQ(footprintStartOrigin(position, r), expected);
  }
}

struct FootprintRectTest : ::testing::Test {
  EngineFixture f{{{0, 0, 1000, 800}}};
  WindowCalculationFactory factory{f.defaults};
  Screen screen() { return readScreens(f.context).screens.front(); }
};

// Compares the predicted rectangle with the frame a real execution leaves, so a gap rule changed
// on one side alone fails here. The prediction is taken first because execute moves the window it
// starts from.
TEST_F(FootprintRectTest, GapsMatchWhatExecutionGivesTheWindow) {
  f.defaults.gapSize.setValue(10);
  for (WindowAction action : {WindowAction::leftHalf, WindowAction::rightHalf, WindowAction::topLeft,
                              WindowAction::bottomHalf, WindowAction::maximize}) {
    SCOPED_TRACE(std::string(name(action)));
    f.window(7, 70, {200, 150, 300, 200});
    auto rect = footprintRect(f.context, factory, readScreens(f.context), screen(), action, 7, f.frameOf(7));
    ASSERT_TRUE(rect);
    WindowHistory history;
    EngineLog log;
    WindowManager manager(f.context, factory, history, log);
    manager.execute({.action = action, .windowElement = f.element(7), .windowId = 7u});
    // The footprint is in screen coordinates and the window's frame in window coordinates, so one
    // is flipped about the 800 point height. Top left and bottom half would expose a missing flip;
    // the full-height actions look the same either way up.
    EXPECT_EQ(flipRect(*rect, 800), f.frameOf(7));
    // Window 7 is added again with its starting frame on the next pass, so the moved one has to go
    // first.
    f.windows.removeWindow(7);
  }
}

// Each half of 500 loses the full gap of 10 at its outer edge and 5 at the shared one, leaving
// 485. The left ends at 495 and the right starts at 505, so 10 remain between them rather than 20.
TEST_F(FootprintRectTest, HalvesShareOneFullGap) {
  f.defaults.gapSize.setValue(10);
  f.window(7, 70, {200, 150, 300, 200});
  auto left =
      footprintRect(f.context, factory, readScreens(f.context), screen(), WindowAction::leftHalf, 7, f.frameOf(7));
  auto right =
      footprintRect(f.context, factory, readScreens(f.context), screen(), WindowAction::rightHalf, 7, f.frameOf(7));
  ASSERT_TRUE(left && right);
  EXPECT_EQ(left->origin.x, 10);
  EXPECT_EQ(left->size.width, 485);
  EXPECT_EQ(right->origin.x, 505);
  EXPECT_EQ(right->minX() - left->maxX(), 10);
}

TEST_F(FootprintRectTest, AnActionWithoutCalculationHasNoFootprint) {
  f.window(7, 70, {200, 150, 300, 200});
  EXPECT_FALSE(
      footprintRect(f.context, factory, readScreens(f.context), screen(), WindowAction::restore, 7, f.frameOf(7)));
}

TEST(ShowFootprint, JumpsWithoutAMultiplierGrowsWhenNewAndGlidesWhenShown) {
  EngineFixture f;
  FakeFootprint box(f.defaults);
  const Rect left{0, 0, 500, 800}, top{0, 400, 1000, 400};

  showFootprint(box, f.defaults, Directional::l, left);
  EXPECT_EQ(box.calls(), (std::vector<std::string>{"frame 0,0 500x800", "front"}));

  // Hiding the box makes the next show count as new. The log is cleared afterwards so that the
  // hiding does not appear in it.
  box.orderOut();
  box.clearCalls();
  f.defaults.footprintAnimationDurationMultiplier.setValue(2);
  showFootprint(box, f.defaults, Directional::l, left);
  // The start is an empty frame at the middle of the left edge, 0 + 800 / 2 = 400, set before the
  // box comes to the front so that nothing flashes at the old place.
  EXPECT_EQ(box.calls(), (std::vector<std::string>{"frame 0,400 0x0", "front", "animate 0,0 500x800 0.4"}));

  box.clearCalls();
  showFootprint(box, f.defaults, Directional::t, top);
  EXPECT_EQ(box.calls(), (std::vector<std::string>{"front", "animate 0,400 1000x400 0.4"}))
      << "a footprint on screen glides from where it is";
}

struct EventMonitorTest : ::testing::Test {
  FakeClock clock;
  ManualExecutor main{clock};
  platform::FakePointerMonitor pointer;
  std::vector<PointerEventType> handled;
  // Dragged events are left out on purpose, so feeding one shows whether the mask is applied.
  static constexpr EventMask kDownAndUp =
      platform::eventMaskBit(PointerEventType::leftMouseDown) | platform::eventMaskBit(PointerEventType::leftMouseUp);
  PointerEvent event(PointerEventType t) { return {t, {}, {}, 0, 0}; }
};

TEST_F(EventMonitorTest, PassiveMonitorHandsMaskedEventsToMainAndStopsHarmlessly) {
  PassiveEventMonitor monitor(pointer, main, kDownAndUp, [&](const PointerEvent& e) { handled.push_back(e.type); });
  monitor.stop();  // never started
  monitor.start();
  for (auto t : {PointerEventType::leftMouseDown, PointerEventType::leftMouseDragged, PointerEventType::leftMouseUp})
    pointer.feed(event(t));
  // Feeding an event only queues the handler on the main executor; it runs when main is drained.
  EXPECT_TRUE(handled.empty());
  main.runUntilIdle();
  EXPECT_EQ(handled, (std::vector{PointerEventType::leftMouseDown, PointerEventType::leftMouseUp}));
  monitor.stop();
  monitor.stop();
  EXPECT_FALSE(pointer.running());
}

// The filter runs while the event is being fed, before main is drained, and the handler runs
// later. Returning true does not keep the event from the handler, and the location written by the
// filter does not reach it.
TEST_F(EventMonitorTest, ActiveMonitorFiltersFirstAndASwallowedEventStillReachesTheHandler) {
  // The capture has to exist before start, which is where the line about the unavailable feature
  // is logged.
  log::Capture logs;
  std::vector<PointerEventType> filtered;
  ActiveEventMonitor monitor(
      pointer, main, kDownAndUp,
      [&](PointerEvent& e) {
        filtered.push_back(e.type);
        e.location = {5, 5};
        return true;
      },
      [&](const PointerEvent& e) {
        handled.push_back(e.type);
        EXPECT_EQ(e.location, Point{}) << "a moved location cannot be applied";
      });
  monitor.start();
  EXPECT_TRUE(logs.contains("unavailable"));
  pointer.feed(event(PointerEventType::leftMouseDown));
  pointer.feed(event(PointerEventType::leftMouseDragged));
  EXPECT_EQ(filtered, std::vector{PointerEventType::leftMouseDown});
  main.runUntilIdle();
  EXPECT_EQ(handled, std::vector{PointerEventType::leftMouseDown});
}

}  // namespace
}  // namespace lw
