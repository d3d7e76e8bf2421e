// Drag-to-snap against the test display: a real xterm dragged by its title bar through XTEST, seen
// by the XInput pointer monitor, snapped through the action request and the engine's execution.

#include <gtest/gtest.h>

#include <cmath>

#include "base/executor.h"
#include "base/notification_center.h"
#include "base/settings.h"
#include "geometry/accessibility_element.h"
#include "geometry/defaults.h"
#include "geometry/window_calculation.h"
#include "geometry/window_util.h"
#include "platform/apps/fake_running_applications.h"
#include "platform/displays/x11/randr_display_source.h"
#include "platform/pointer/x11/xinput_pointer_monitor.h"
#include "platform/windows/x11/x11_window_system.h"
#include "support/process.h"
#include "support/randr_monitors.h"
#include "support/x_pointer.h"
#include "tiling-extras/engine_log.h"
#include "tiling-extras/footprint.h"
#include "tiling-extras/shortcut_manager.h"
#include "tiling-extras/snapping_manager.h"
#include "tiling-extras/window_manager.h"

namespace lw {
namespace {

using testing::ChildProcess;
using testing::waitFor;

// Plays one whole drag: press on the title bar, ten moves to the left edge, a check of the pending
// snap area and its footprint, then the release and a check of the window's new frame. The pointer
// monitor feeds the snapping manager, which posts its request on the notification centre; the
// shortcut manager picks it up and hands it to the window manager. The snapping manager's work is
// queued on the manual executor, so from the first mouse move on the waits go through
// main.runUntil, which runs that queue while it waits.
constexpr double kCell = 20;  // xterm sizes itself in whole character cells

TEST(DragToSnapX11, DraggingAnXtermByItsTitleBarToTheLeftEdgeSnapsItToTheLeftHalf) {
  testing::RandrMonitors().clearUserMonitors();
  platform::x11::X11WindowSystem windows;
  platform::x11::RandrDisplaySource displays;
  // One display must be left before front() is read, since the left edge, the root offset and the
  // expected half all come from it.
  ASSERT_TRUE(waitFor([&] { return displays.displays().size() == 1; }));
  // Only x, width and height of this frame are compared with window frames, so the direction in
  // which y runs in the two systems does not matter.
  const Rect visible = displays.displays().front().visibleFrame;  // screen coordinates
  const Rect screen = displays.displays().front().globalFrame;    // window coordinates

  platform::FakeRunningApplications apps;
  auto settings = Settings::inMemory();
  Defaults defaults{*settings};
  WindowUtil windowUtil{windows, SystemClock::shared()};
  AccessibilityContext context{windows, apps, defaults, windowUtil, &displays};
  WindowCalculationFactory factory{defaults};
  WindowHistory history;
  EngineLog log;
  WindowManager manager{context, factory, history, log};
  NotificationCenter center;
  ShortcutManager shortcuts{context, manager, history, center};
  SnapAreaModel snapAreas{defaults};
  FakeClock clock;
  ManualExecutor main{clock};
  platform::x11::XInputPointerMonitor pointer;
  // Set by the factory lambda below and still null until a footprint is made. The snapping manager
  // owns the object, so the pointer is good only while the manager keeps it.
  FakeFootprint* footprint = nullptr;
  SnappingManager snapping({context, factory, snapAreas, center, pointer, main, clock,
                            [&] {
                              auto box = std::make_unique<FakeFootprint>(defaults);
                              footprint = box.get();
                              return box;
                            }},
                           true);
  ASSERT_TRUE(snapping.eventMonitor());
  ASSERT_TRUE(static_cast<PassiveEventMonitor*>(snapping.eventMonitor())->running()) << "XInput 2.1 on the display";

  ChildProcess child({"xterm", "-geometry", "40x10+300+200"});
  apps.add({.pid = child.pid(), .appIdentity = "xterm", .localizedName = "XTerm"});
  ASSERT_TRUE(waitFor([&] { return !windows.windowsOfProcess(child.pid()).empty(); }));
  const auto number = windows.windowsOfProcess(child.pid()).front();
  std::optional<Rect> start;
  // The predicate fills start as a side effect. The wait for x of 250 or more lets the window
  // settle near its requested offset of 300, because the grab point is worked out from this frame.
  ASSERT_TRUE(waitFor([&] { return (start = windows.frame(number)) && start->origin.x >= 250; }));

  testing::XPointer mouse;
  ASSERT_TRUE(mouse.ok());
  const int rootX = static_cast<int>(screen.origin.x), rootY = static_cast<int>(screen.origin.y);
  const int titleX = static_cast<int>(start->midX()), titleY = static_cast<int>(start->origin.y) + 6;
  mouse.moveTo(rootX + titleX, rootY + titleY);
  // A condition that never holds makes this run for its full time, so the move is dealt with
  // before the button goes down.
  main.runUntil([] { return false; }, std::chrono::milliseconds(100));
  mouse.press();
  // Halfway down the edge, clear of the corners and of the top-half and bottom-half zones, which
  // would give another action.
  const int midY = static_cast<int>(screen.height() / 2);
  // Two points short of the edge: within the left snap zone, while fluxbox sends a window dragged
  // onto the very edge to the next desktop.
  const int endX = 2;
  // Multiplying before dividing makes the last step land exactly on the target. With titleX 422,
  // step 1 goes to 422 - 420 / 10 = 380 and step 10 to 2. The pause in each step lets the monitor
  // see a drag rather than a single jump.
  for (int step = 1; step <= 10; ++step) {
    mouse.moveTo(rootX + titleX - ((titleX - endX) * step) / 10, rootY + titleY + ((midY - titleY) * step) / 10);
    main.runUntil([] { return false; }, std::chrono::milliseconds(60));
  }
  EXPECT_TRUE(main.runUntil([&] { return snapping.currentSnapArea().has_value(); }, std::chrono::seconds(5)));
  ASSERT_TRUE(snapping.currentSnapArea());
  EXPECT_EQ(snapping.currentSnapArea()->directional, Directional::l);
  EXPECT_EQ(snapping.currentSnapArea()->action, WindowAction::leftHalf);
  ASSERT_TRUE(footprint);
  EXPECT_EQ(footprint->calls().back(), "front");
  EXPECT_NEAR(footprint->frame().minX(), visible.minX(), 1);
  EXPECT_NEAR(footprint->frame().width(), visible.width() / 2, 1);

  mouse.release();
  // The frame is empty if the window cannot be read, hence the test of f first. The position must
  // match within 2, but the size only within one cell.
  EXPECT_TRUE(main.runUntil(
      [&] {
        auto f = windows.frame(number);
        return f && std::abs(f->origin.x - visible.minX()) <= 2 &&
               std::abs(f->size.width - std::floor(visible.width() / 2)) <= kCell &&
               std::abs(f->size.height - visible.height()) <= kCell;
      },
      std::chrono::seconds(5)))
      << "the xterm on the left half";
  // metacity and marco tile a window dropped on the left edge themselves, so the window may be
  // there before the release reaches the footprint.
  EXPECT_TRUE(main.runUntil([&] { return footprint->calls().back() == "out"; }, std::chrono::seconds(5)))
      << footprint->calls().back();
}

}  // namespace
}  // namespace lw
