// Action execution, tile all and a stored shortcut against the test display: real openbox, real
// xterms, keys typed through XTEST.

#include <gtest/gtest.h>

#include <algorithm>

#include "base/executor.h"
#include "base/json.h"
#include "base/notification_center.h"
#include "base/settings.h"
#include "geometry/accessibility_element.h"
#include "geometry/defaults.h"
#include "geometry/window_calculation.h"
#include "geometry/window_util.h"
#include "platform/apps/fake_running_applications.h"
#include "platform/displays/x11/randr_display_source.h"
#include "platform/hotkeys/shortcut_binder.h"
#include "platform/hotkeys/x11/xcb_hotkey_backend.h"
#include "platform/windows/x11/active_window_watcher.h"
#include "platform/windows/x11/x11_window_system.h"
#include "support/process.h"
#include "support/randr_monitors.h"
#include "support/x_keyboard.h"
#include "tiling-extras/engine_log.h"
#include "tiling-extras/multi_window_manager.h"
#include "tiling-extras/shortcut_manager.h"
#include "tiling-extras/window_manager.h"

namespace lw {
namespace {

using testing::ChildProcess;
using testing::waitFor;

// xterm sizes itself in whole character cells: a size may fall short by up to one cell.
constexpr double kTileCell = 20;

// Joins the real window system and displays to a fake list of applications, so tests have to
// register the processes they start. The context and manager are built from the members above
// them, which fixes the declaration order.
class TilingX11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::RandrMonitors().clearUserMonitors();  // one monitor: the whole screen
    // The change of monitors arrives some time after it is made, and the frames read below would
    // be the old ones without this wait.
    ASSERT_TRUE(waitFor([&] { return displays.displays().size() == 1; }));
    visible = displays.displays().front().visibleFrame;
    screen = displays.displays().front().globalFrame;
  }

  std::unique_ptr<ChildProcess> xterm(int x, int y) {
    auto child = std::make_unique<ChildProcess>(
        std::vector<std::string>{"xterm", "-geometry", "40x10+" + std::to_string(x) + "+" + std::to_string(y)});
    // The fake list learns of a process only through this call, so it comes before anything that
    // looks windows up by application.
    apps.add({.pid = child->pid(), .appIdentity = "xterm", .localizedName = "XTerm"});
    // Listed on screen, not only created: tile all gathers from the on-screen list.
    EXPECT_TRUE(waitFor([&] {
      auto list = windows.windowList(true);
      return std::any_of(list.begin(), list.end(), [&](const auto& e) { return e.ownerPid == child->pid(); });
    }));
    return child;
  }
  // Takes the first window listed for the process, or returns null when it has none yet, which
  // callers check before use.
  AccessibilityElementPtr elementOf(const ChildProcess& child) {
    auto list = windows.windowsOfProcess(child.pid());
    if (list.empty()) return nullptr;
    return std::make_shared<AccessibilityElement>(context, WindowRef{child.pid(), list.front()});
  }

  platform::x11::X11WindowSystem windows;
  platform::x11::RandrDisplaySource displays;
  platform::FakeRunningApplications apps;
  std::unique_ptr<Settings> settings = Settings::inMemory();
  Defaults defaults{*settings};
  WindowUtil windowUtil{windows, SystemClock::shared()};
  AccessibilityContext context{windows, apps, defaults, windowUtil, &displays};
  WindowCalculationFactory factory{defaults};
  WindowHistory history;
  EngineLog log;
  WindowManager manager{context, factory, history, log};
  Rect visible;  // screen coordinates; with one monitor only y flips
  Rect screen;   // window coordinates
};

TEST_F(TilingX11Test, LeftHalfThenRestoreReadsBackTheHalfAndThenTheOldFrame) {
  auto child = xterm(100, 120);
  auto window = elementOf(*child);
  ASSERT_TRUE(window);
  auto before = window->frame();
  ASSERT_TRUE(before);

  manager.execute({.action = WindowAction::leftHalf, .windowElement = window});
  auto half = window->frame();
  ASSERT_TRUE(half);
  // Turns the top of the usable area into window coordinates. On a screen 800 high whose usable
  // area ends at y 770, this gives 30, the height kept free at the top.
  double top = screen.maxY() - visible.maxY();
  EXPECT_NEAR(half->origin.x, visible.minX(), 2);
  EXPECT_NEAR(half->origin.y, top, 2);
  EXPECT_NEAR(half->size.width, std::floor(visible.width() / 2), kTileCell);
  EXPECT_NEAR(half->size.height, visible.height(), kTileCell);
  // The size may fall short of the requested half by part of a character cell, so storing the
  // requested rectangle would make the window look as if it had been moved since.
  EXPECT_EQ(history.lastTilvaneActions.at(*window->windowId()).rect, *half) << "the history keeps the read-back frame";

  manager.execute({.action = WindowAction::restore, .windowElement = window});
  // The window manager moves the window in its own time, so the position is polled. The size is
  // compared once the position has settled.
  ASSERT_TRUE(waitFor([&] {
    auto f = window->frame();
    return f && std::abs(f->origin.x - before->origin.x) <= 2 && std::abs(f->origin.y - before->origin.y) <= 2;
  }));
  EXPECT_NEAR(window->frame()->size.width, before->size.width, 2);
  EXPECT_NEAR(window->frame()->size.height, before->size.height, 2);
}

TEST_F(TilingX11Test, TileAllWithThreeXtermsFillsThreeQuarters) {
  std::vector<std::unique_ptr<ChildProcess>> children;
  // Staggering the windows by 40 points gives them different starting places, so ending in the
  // right quarter takes a real move.
  for (int i = 0; i < 3; ++i) children.push_back(xterm(60 + 40 * i, 80 + 40 * i));
  // Highest pid first: top-left, top-right, bottom-left.
  std::sort(children.begin(), children.end(), [](auto& a, auto& b) { return a->pid() > b->pid(); });
  MultiWindowManager::tileAllWindows(context, elementOf(*children.front()));

  // Three windows need a grid of two by two, so each gets half the width and half the height, and
  // the bottom right quarter stays empty.
  double w = visible.width() / 2, h = visible.height() / 2;
  double top = screen.maxY() - visible.maxY();
  // These are window coordinates, so the lower row is at top + h. The order follows the sorted
  // children, and the same index serves both.
  const Point corners[] = {{visible.minX(), top}, {visible.minX() + w, top}, {visible.minX(), top + h}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    auto window = elementOf(*children[i]);
    ASSERT_TRUE(window);
    auto f = window->frame();
    ASSERT_TRUE(f);
    EXPECT_NEAR(f->origin.x, corners[i].x, 2);
    EXPECT_NEAR(f->origin.y, corners[i].y, 2);
    EXPECT_NEAR(f->size.width, w, kTileCell);
    EXPECT_NEAR(f->size.height, h, kTileCell);
  }
}

// Follows a key press through the whole chain: the stored setting is bound to a hotkey, the X
// server reports the chord, the main executor passes it on through the notification center, and
// the shortcut manager has the window manager move the window.
TEST_F(TilingX11Test, AStoredShortcutPressedOnTheKeyboardSendsTheFocusedWindowLeft) {
  constexpr Keysym kSuperL = 0xffeb, kControlL = 0xffe3, kH = 0x68;
  testing::XKeyboard keyboard;
  ASSERT_TRUE(keyboard.ok());
  FakeClock clock;
  ManualExecutor main{clock};
  XcbHotkeyBackend backend{main, {}};
  ASSERT_TRUE(backend.available());
  NotificationCenter center;
  ShortcutBinder binder{backend, *settings, main};
  ShortcutManager shortcuts{context, manager, history, center};
  // The flags are 1048576 for Command plus 262144 for Control, 1310720 together. The chord typed
  // below uses Super for Command. The value is stored before binding so that the binder finds it.
  settings->setJson("leftHalf", json::Json{{"keyCode", 4}, {"modifierFlags", 1310720}});  // ⌘⌃H
  ShortcutManager::bindShortcuts(binder, center);

  auto child = xterm(300, 200);
  auto window = elementOf(*child);
  ASSERT_TRUE(window);
  // The active application comes from the fake list and the focus from the X server. Both must
  // point at this xterm, or the action could pick no window or another one.
  apps.setActive(child->pid());
  windows.activate(*window->windowId());

  keyboard.chord({kSuperL, kControlL, kH});
  // The hotkey is handled on the main executor, so the wait has to keep running it. Merely
  // sleeping would leave the action queued.
  EXPECT_TRUE(main.runUntil(
      [&] {
        auto f = window->frame();
        return f && std::abs(f->origin.x - visible.minX()) <= 2 &&
               std::abs(f->size.width - std::floor(visible.width() / 2)) <= kTileCell;
      },
      std::chrono::seconds(5)));
}

TEST_F(TilingX11Test, TheActiveWindowWatcherHearsAnActivation) {
  FakeClock clock;
  ManualExecutor main{clock};
  platform::x11::X11ActiveWindowWatcher watcher;
  int changes = 0;
  auto sub = watcher.observeActiveWindow(main, [&] { ++changes; });
  auto first = xterm(100, 100);
  auto second = xterm(400, 300);
  main.runUntil([] { return false; }, std::chrono::milliseconds(300));  // the starts' own activations
  // Starting the two xterms may itself have changed the active window. Resetting the count leaves
  // the activation below as the one being tested.
  changes = 0;
  // The first xterm is chosen because the one started later is more likely to be active already,
  // and activating that again might change nothing.
  windows.activate(*elementOf(*first)->windowId());
  EXPECT_TRUE(main.runUntil([&] { return changes > 0; }, std::chrono::seconds(5)));
}

}  // namespace
}  // namespace lw
