// Drag-to-snap on the fakes: mouse events fed through the fake pointer monitor, windows that move
// as the window manager would move them, a recording footprint, and the requests it posts.

#include <gtest/gtest.h>

#include "base/json.h"
#include "base/log.h"
#include "base/notification_center.h"
#include "engine_fixture.h"
#include "geometry/execution.h"
#include "geometry/screens.h"
#include "geometry/window_calculation.h"
#include "platform/pointer/fake_pointer_monitor.h"
#include "platform/windows/active_window_source.h"
#include "tiling-extras/footprint.h"
#include "tiling-extras/snapping_manager.h"

namespace lw {
namespace {

using testing::EngineFixture;
using T = PointerEventType;

constexpr CGWindowID kWindow = 7;
// Here y grows downward, so the window covers x 200 to 500 and y 150 to 350. A press at 300,160
// lands 10 points below its top edge.
const Rect kStart{200, 150, 300, 200};  // window coordinates

// Wires a manager to fakes that share one clock and one executor. Members are built in declaration
// order, so those that take f.defaults or f.clock must stay below f.
struct SnapRig {
  explicit SnapRig(std::vector<Rect> monitors = {{0, 0, 1000, 800}}) : f(std::move(monitors)) {
    f.window(kWindow, 70, kStart);
  }
  std::unique_ptr<SnappingManager> make(bool allow = true) {
    SnappingManager::Dependencies deps{f.context,
                                       factory,
                                       snapAreas,
                                       center,
                                       pointer,
                                       main,
                                       f.clock,
                                       [this] {
                                         // The manager owns the box and the rig keeps a bare
                                         // pointer for inspection. That pointer is good only while
                                         // the manager holds the box, so tests that make the
                                         // manager drop it ask the manager instead.
                                         auto box = std::make_unique<FakeFootprint>(f.defaults);
                                         footprint = box.get();
                                         return box;
                                       },
                                       &activeWindows,
                                       compound};
    return std::make_unique<SnappingManager>(std::move(deps), allow);
  }

  // Events at window-coordinate points; a drag first moves the window as the window manager would.
  void event(T type, Point p, double time, std::uint64_t flags = 0) {
    // The pointer is moved before the event is fed, so a lookup of the window under the pointer
    // agrees with the event. Draining main afterwards lets the handler finish before the test
    // looks. The time belongs to the event and does not advance the clock.
    f.windows.setPointer(p);
    pointer.feed({type, p, {}, flags, time});
    main.runUntilIdle();
  }
  void moveWindowBy(double dx, double dy) {
    f.windows.update(kWindow, [&](auto& w) { w.frame.origin = {w.frame.origin.x + dx, w.frame.origin.y + dy}; });
  }
  // Bringing the box to the front happens once per show, with or without animation, which makes it
  // the thing to count. Before a box exists the count is zero.
  int shows() const {
    return footprint ? static_cast<int>(std::count(footprint->calls().begin(), footprint->calls().end(), "front")) : 0;
  }

  EngineFixture f;
  FakeClock& clock = f.clock;
  ManualExecutor main{f.clock};
  WindowCalculationFactory factory{f.defaults};
  SnapAreaModel snapAreas{f.defaults};
  NotificationCenter center;
  platform::FakePointerMonitor pointer;
  platform::FakeActiveWindowSource activeWindows;
  std::function<std::unique_ptr<CompoundSnapAreaCalculation>(CompoundSnapArea, const Defaults&)> compound;
  FakeFootprint* footprint = nullptr;
  std::vector<json::Json> requests;
  // Kept last because the initializer uses center and requests, which must already exist. Requests
  // are recorded for these four actions alone; a test expecting another action has to add it here
  // or it will see nothing.
  std::vector<Subscription> observed = [this] {
    std::vector<Subscription> subs;
    for (auto action : {WindowAction::leftHalf, WindowAction::rightHalf, WindowAction::topLeft, WindowAction::maximize})
      subs.push_back(
          center.addObserver(std::string(name(action)), [this](const json::Json& p) { requests.push_back(p); }));
    return subs;
  }();
};

// A drag from the title bar to the left edge at mid height.
void dragToLeftEdge(SnapRig& rig, std::uint64_t flags = 0) {
  rig.event(T::leftMouseDown, {300, 160}, 1.0, flags);
  // The two moves add up to -300,240, the same as the pointer's path from 300,160 to 0,400. The
  // size stays as it was, so the manager sees a move and not a resize.
  rig.moveWindowBy(-50, 0);
  rig.event(T::leftMouseDragged, {250, 160}, 1.05, flags);
  rig.moveWindowBy(-250, 240);
  rig.event(T::leftMouseDragged, {0, 400}, 1.2, flags);
}

TEST(DirectionalForCursor, EdgesCornersAndTheBorderOfAScreen) {
  SnapRig rig;
  auto manager = rig.make();
  const Screen screen = readScreens(rig.f.context).screens.front();  // 1000 × 800, margins 5, corners 20
  // Points are in screen coordinates with y upward. A corner reaches 5 + 20 = 25 points along the
  // edge, so y 775 is still top left while 774 is plain left. Away from the corners only the
  // margin counts, so 24,400 gives nothing. The far borders at 1000 and 800 belong to the screen,
  // but a point past them does not.
  const std::pair<Point, std::optional<Directional>> cases[] = {
      {{0, 400}, Directional::l},  {{0, 775}, Directional::tl},   {{0, 774}, Directional::l},
      {{24, 25}, Directional::bl}, {{1000, 400}, Directional::r}, {{1000, 800}, Directional::tr},
      {{980, 0}, Directional::br}, {{500, 800}, Directional::t},  {{500, 0}, Directional::b},
      {{24, 400}, std::nullopt},   {{500, 400}, std::nullopt},    {{-1, 400}, std::nullopt},
      {{500, 801}, std::nullopt},
  };
  for (const auto& [p, expected] : cases) {
    SCOPED_TRACE(::testing::Message() << p.x << "," << p.y);
    EXPECT_EQ(manager->directionalForCursor(screen, p), expected);
  }
}

// The point at x 1000 lies on the right border of the first screen and the left border of the
// second. Screens are asked in order and the first that holds the cursor decides, even when its
// answer is no area.
TEST(SnapAreaContainingCursor, ASharedBorderGoesToTheEarlierScreenAndACompoundsNoneEndsTheLookup) {
  SnapRig rig({{0, 0, 1000, 800}, {1000, 0, 1000, 800}});
  auto manager = rig.make();
  const ScreenContext screens = readScreens(rig.f.context);
  auto area = manager->snapAreaContainingCursor({1000, 400}, screens, std::nullopt);
  ASSERT_TRUE(area);
  EXPECT_EQ(area->screen.id, screens.screens[0].id);
  EXPECT_EQ(area->directional, Directional::r);
  EXPECT_EQ(area->action, WindowAction::rightHalf);

  struct Nothing final : CompoundSnapAreaCalculation {
    std::optional<SnapArea> calculateSnapArea(Point, const Screen&, Directional,
                                              const std::optional<SnapArea>&) const override {
      return std::nullopt;
    }
  };
  // The stub is set before a second manager is made, since the rig hands it over in make. It takes
  // effect because the right edge is resolved through a compound area.
  rig.compound = [](CompoundSnapArea, const Defaults&) { return std::make_unique<Nothing>(); };
  auto stubbed = rig.make();
  EXPECT_FALSE(stubbed->snapAreaContainingCursor({1000, 400}, screens, std::nullopt))
      << "the second screen's left edge also holds the cursor, but is not asked";
}

TEST(DragToSnap, ADragToTheLeftEdgeShowsTheFootprintAndReleasePostsTheRequest) {
  SnapRig rig;
  auto manager = rig.make();
  dragToLeftEdge(rig);
  ASSERT_TRUE(manager->currentSnapArea());
  EXPECT_EQ(manager->currentSnapArea()->action, WindowAction::leftHalf);
  EXPECT_EQ(rig.footprint->frame(), (Rect{0, 0, 500, 800})) << "screen coordinates";
  EXPECT_TRUE(rig.requests.empty());

  // Dragging only previews; the request goes out on release. The same release hides the footprint
  // and clears the drag state, so the next press starts fresh.
  rig.event(T::leftMouseUp, {0, 400}, 1.3);
  ASSERT_EQ(rig.requests.size(), 1u);
  // The request travels as JSON, so the test parses it back. This also covers the writing side of
  // the parameters.
  auto request = ExecutionParameters::fromJson(rig.requests[0], "request");
  EXPECT_EQ(request.action, WindowAction::leftHalf);
  EXPECT_FALSE(request.updateRestoreRect);
  EXPECT_EQ(request.source, ExecutionSource::dragToSnap);
  EXPECT_EQ(request.windowId, kWindow);
  ASSERT_TRUE(request.screen);
  EXPECT_EQ(request.screen->id, readScreens(rig.f.context).screens.front().id);
  EXPECT_EQ(ExecutionParameters::elementOf(rig.requests[0]), (std::pair<std::int64_t, std::uint32_t>{70, kWindow}));
  EXPECT_EQ(rig.footprint->calls().back(), "out");
  EXPECT_FALSE(manager->currentSnapArea());
  EXPECT_FALSE(manager->windowId()) << "the drag is reset";
}

// A snap needs the window's origin to change while its size stays the same. The release is tested
// too, because it can snap on its own without a footprint having been shown.
TEST(DragToSnap, NoMoveAndResizesNeverSnap) {
  struct Case {
    const char* name;
    std::function<void(SnapRig&)> change;
  };
  const Case cases[] = {
      {"origin unchanged", [](SnapRig&) {}},
      {"resized from the left edge",
       [](SnapRig& r) { r.f.windows.update(kWindow, [](auto& w) {
                          // The left edge goes from 200 to 100 while the right stays at 100 + 400
                          // = 500. The origin has changed as in a move, so only the size gives the
                          // resize away.
                          w.frame = {100, 150, 400, 200};
                        }); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SnapRig rig;
    auto manager = rig.make();
    rig.event(T::leftMouseDown, {300, 160}, 1.0);
    c.change(rig);
    rig.event(T::leftMouseDragged, {0, 400}, 1.05);
    rig.event(T::leftMouseDragged, {0, 410}, 1.3);
    EXPECT_EQ(rig.shows(), 0);
    rig.event(T::leftMouseUp, {0, 410}, 1.4);
    EXPECT_TRUE(rig.requests.empty());
  }
}

// The single drag event comes while the window still has its old frame, so nothing is shown. The
// release must compare the frame again and find the area by itself, or quick flicks to an edge
// would be lost.
TEST(DragToSnap, AShortDragSnapsOnRelease) {
  SnapRig rig;
  auto manager = rig.make();
  rig.event(T::leftMouseDown, {300, 160}, 1.0);
  rig.event(T::leftMouseDragged, {299, 160}, 1.01);  // before the window moved
  rig.moveWindowBy(-300, 240);
  rig.event(T::leftMouseUp, {0, 400}, 1.02);
  EXPECT_EQ(rig.shows(), 0);
  ASSERT_EQ(rig.requests.size(), 1u);
  EXPECT_EQ(ExecutionParameters::fromJson(rig.requests[0], "r").action, WindowAction::leftHalf);
}

TEST(DragToSnap, ReenteringAnAreaShowsItAgainWhileMovingWithinItShowsOnce) {
  SnapRig rig;
  auto manager = rig.make();
  dragToLeftEdge(rig);
  // Both points lie within the 5 point margin and far from the corners, so the area is unchanged
  // and the box is not shown again.
  rig.event(T::leftMouseDragged, {0, 420}, 1.3);
  rig.event(T::leftMouseDragged, {2, 380}, 1.4);
  EXPECT_EQ(rig.shows(), 1);
  // At x 400 the cursor is in no area. That forgets the current one, which is why returning to the
  // edge counts as a new entry and gives the second show.
  rig.event(T::leftMouseDragged, {400, 380}, 1.5);
  EXPECT_FALSE(manager->currentSnapArea());
  EXPECT_EQ(rig.footprint->calls().back(), "out");
  rig.event(T::leftMouseDragged, {0, 380}, 1.6);
  EXPECT_EQ(rig.shows(), 2);
}

TEST(DragToSnap, SnapModifiersMustMatchExactly) {
  constexpr std::uint64_t control = 0x40000, shift = 0x20000;
  // Control with shift is refused, so extra modifiers count against a match. The bits 0x101 do
  // not, so the flags are masked before the comparison. With no modifier held nothing snaps
  // either.
  for (auto [flags, snaps] :
       {std::pair{control | shift, false}, std::pair{control | 0x101, true}, std::pair{0ul, false}}) {
    SCOPED_TRACE(flags);
    SnapRig rig;
    rig.f.defaults.snapModifiers.setValue(static_cast<std::int64_t>(control));
    auto manager = rig.make();
    dragToLeftEdge(rig, flags);
    rig.event(T::leftMouseUp, {0, 400}, 1.3, flags);
    EXPECT_EQ(rig.shows(), snaps ? 1 : 0);
    EXPECT_EQ(rig.requests.size(), snaps ? 1u : 0u);
  }
}

TEST(DragToSnap, IdentificationIsThrottledInEventTimeAndCappedAtTwentyAttempts) {
  // The pointer is over no window, so each attempt fails until the window appears under it.
  const Point empty{900, 700};
  // Only the time carried by the events matters here. After the attempt at 0, a drag at 0.09 is
  // too early and the count stays at 1, while one at 0.1 is let through and makes it 2.
  for (double second : {0.09, 0.1}) {
    SCOPED_TRACE(second);
    SnapRig rig;
    auto manager = rig.make();
    rig.event(T::leftMouseDown, empty, 0);
    rig.event(T::leftMouseDragged, empty, 0);
    rig.event(T::leftMouseDragged, empty, second);
    EXPECT_EQ(manager->windowIdAttempt(), second < 0.1 ? 1 : 2);
  }
  // After 19 failures the twentieth attempt is still allowed and finds the window. After 20 the
  // limit is reached, so the window stays unidentified although it is now under the pointer, and
  // the count stays at 20.
  for (int failures : {19, 20}) {
    SCOPED_TRACE(failures);
    SnapRig rig;
    auto manager = rig.make();
    rig.event(T::leftMouseDown, empty, 0);
    for (int i = 0; i < failures; ++i) rig.event(T::leftMouseDragged, empty, i * 0.1);
    // With its size of 300 by 200 the window now covers x 850 to 1150 and y 650 to 850, which
    // includes the pointer at 900,700.
    rig.f.windows.update(kWindow, [&](auto& w) { w.frame.origin = {850, 650}; });
    rig.clock.advance(std::chrono::seconds(1));  // past the window-list cache
    rig.event(T::leftMouseDragged, empty, failures * 0.1);
    EXPECT_EQ(manager->windowId().has_value(), failures < 20);
    EXPECT_EQ(manager->windowIdAttempt(), std::min(failures + 1, 20));
  }
}

TEST(DragToSnap, AFullScreenFrontWindowSwitchesListeningOff) {
  SnapRig rig;
  auto manager = rig.make();
  EXPECT_TRUE(rig.pointer.running());
  EXPECT_TRUE(manager->footprint());

  rig.f.windows.update(kWindow, [](auto& w) { w.fullScreen = true; });
  // The change is handled on the main executor, so main has to be drained before the new state can
  // be seen. Going full screen drops both the monitor and the footprint, and leaving it builds
  // them again.
  rig.activeWindows.notify();
  rig.main.runUntilIdle();
  EXPECT_TRUE(manager->isFullScreen());
  EXPECT_FALSE(rig.pointer.running());
  EXPECT_FALSE(manager->eventMonitor());
  EXPECT_FALSE(manager->footprint());

  rig.f.windows.update(kWindow, [](auto& w) { w.fullScreen = false; });
  rig.activeWindows.notify();
  rig.main.runUntilIdle();
  EXPECT_TRUE(rig.pointer.running());
  EXPECT_TRUE(manager->footprint());
}

TEST(DragToSnap, ListeningFollowsTheSettingTheCreatorAndTheSnappingNotice) {
  SnapRig rig;
  auto notAllowed = rig.make(false);
  EXPECT_FALSE(rig.pointer.running());
  // The first manager is removed before another is made on the same fake pointer, so the running
  // state read below belongs to one manager.
  notAllowed.reset();

  rig.f.defaults.windowSnapping.setEnabled(false);
  auto manager = rig.make();
  EXPECT_FALSE(rig.pointer.running());
  // Without a stored value the setting counts as on. The manager is then told to look again,
  // twice, to show that the second call does not restart the monitor.
  rig.f.defaults.windowSnapping.setEnabled(std::nullopt);
  manager->updateListening();
  manager->updateListening();
  EXPECT_EQ(rig.pointer.starts(), 1) << "enabling keeps a running monitor";

  // The notice acts at once, without draining main. It is a pause separate from the setting, and
  // it lasts until the opposite notice arrives.
  rig.center.post("windowSnapping", json::Json(false));  // a disabled application came to the front
  EXPECT_FALSE(rig.pointer.running());
  rig.activeWindows.notify();
  rig.main.runUntilIdle();
  EXPECT_FALSE(rig.pointer.running()) << "another active-window change keeps the pause";
  rig.center.post("windowSnapping", json::Json(true));
  EXPECT_TRUE(rig.pointer.running());
}

// The drag enters the left area twice, and each entry would ask for feedback. One log line in
// total shows that the message is not repeated.
TEST(DragToSnap, HapticFeedbackIsSaidToBeUnavailableOnce) {
  log::Capture logs;
  SnapRig rig;
  rig.f.defaults.hapticFeedbackOnSnap.setEnabled(true);
  auto manager = rig.make();
  dragToLeftEdge(rig);
  rig.event(T::leftMouseDragged, {400, 380}, 1.5);
  rig.event(T::leftMouseDragged, {0, 380}, 1.6);
  EXPECT_EQ(logs.count("haptic feedback is unavailable"), 1u);
}

// The filter remembers the previous event and the time of the last push, so these calls form one
// sequence and cannot be reordered. The y values are window coordinates, where 0 is the top edge
// and a negative delta moves up.
TEST(MissionControlFilter, APushPastTheTopEdgeHoldsTheDragBelowItForTheDuration) {
  SnapRig rig;
  rig.f.defaults.missionControlDragging.setEnabled(false);
  auto manager = rig.make();
  auto drag = [&](double y, double dy) {
    // The filter edits the event in place and the helper returns the resulting y. The expected
    // false means the event is passed on, at most with a changed location.
    PointerEvent e{T::leftMouseDragged, {300, y}, {0, dy}, 0, 0};
    EXPECT_FALSE(manager->filterMissionControlDrag(e));
    return e.location.y;
  };
  EXPECT_EQ(drag(0, -5), 0);
  EXPECT_EQ(drag(0, -30), 1) << "pushed by more than 25 points";
  rig.clock.advance(std::chrono::milliseconds(100));
  EXPECT_EQ(drag(1, 0), 1);
  EXPECT_EQ(drag(0, -2), 0) << "the previous event was held below the edge";
  EXPECT_EQ(drag(0, -2), 1) << "within 250 ms of the push";
  // Together with the earlier 100 ms this is 300 ms after the push, past the 250 ms for which the
  // drag is held.
  rig.clock.advance(std::chrono::milliseconds(200));
  EXPECT_EQ(drag(0, -2), 0);
  EXPECT_EQ(drag(0, -2), 0) << "the hold has expired";
}

}  // namespace
}  // namespace lw
