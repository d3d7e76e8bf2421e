// Shortcut binding, request routing and the per-application toggle on the fakes.

#include <gtest/gtest.h>

#include "base/executor.h"
#include "base/json.h"
#include "base/log.h"
#include "base/notification_center.h"
#include "geometry/screens.h"
#include "geometry/window_calculation.h"
#include "platform/hotkeys/fake_hotkey_backend.h"
#include "platform/hotkeys/shortcut_binder.h"
#include "platform/windows/active_window_source.h"
#include "tiling-extras/application_toggle.h"
#include "tiling-extras/engine_fixture.h"
#include "tiling-extras/engine_log.h"
#include "tiling-extras/engine_notifications.h"
#include "tiling-extras/engine_screens.h"
#include "tiling-extras/shortcut_manager.h"
#include "tiling-extras/window_manager.h"

namespace lw {
namespace {

using testing::EngineFixture;

// Tests how posted actions reach the managers and how shortcuts are switched off for some
// applications. A Routing test sets its defaults, calls start to build the calculation factory and
// the managers, and then posts actions on the notification centre, where the shortcut manager
// picks them up; the frames can be checked as soon as the post returns. The Toggle tests feed
// front-application changes to an ApplicationToggle and watch three things: the grabs left in the
// fake hotkey backend, the snapping notices and the front-application notices.
struct Routing : EngineFixture {
  using EngineFixture::EngineFixture;
  WindowHistory history;
  EngineLog log;
  NotificationCenter center;
  std::unique_ptr<WindowCalculationFactory> factory;
  std::unique_ptr<WindowManager> windowManager;
  // Declared last, so it is destroyed first, while the centre, the history and the window manager
  // it was given still exist.
  std::unique_ptr<ShortcutManager> shortcuts;

  // Call it after setting defaults, because the calculations copy them when built, and before the
  // first press. Each object is built from the one before it, so the order is fixed.
  void start() {
    factory = std::make_unique<WindowCalculationFactory>(defaults);
    windowManager = std::make_unique<WindowManager>(context, *factory, history, log);
    shortcuts = std::make_unique<ShortcutManager>(context, *windowManager, history, center);
  }
  void press(WindowAction action) { post(action, center); }
};

TEST(ShortcutRouting, MultiWindowAndTodoActionsGoToTheirManagers) {
  Routing r;
  r.defaults.todoApplication.setValue("app.50");
  r.start();
  r.window(1, 10, {0, 0, 200, 200});
  r.window(2, 20, {0, 0, 200, 200});
  r.press(WindowAction::tileAll);
  EXPECT_EQ(r.frameOf(2), (Rect{0, 0, 500, 800}));
  EXPECT_EQ(r.frameOf(1), (Rect{500, 0, 500, 800}));
  EXPECT_EQ(r.beeps(), 0) << "not handed to execution, which has no calculation for it";

  r.window(3, 50, {100, 100, 200, 200});
  r.press(WindowAction::rightTodo);
  ASSERT_TRUE(r.todo.todoScreen());
  EXPECT_EQ(r.frameOf(3), (Rect{600, 0, 400, 800}));
}

TEST(ShortcutRouting, ARequestCarriesItsScreenAndWindow) {
  Routing r({{0, 0, 1000, 800}, {1000, 0, 600, 800}});
  r.start();
  r.window(1, 10, {100, 100, 400, 300});
  r.window(2, 20, {100, 100, 400, 300});  // in front
  auto screens = readScreens(r.context);
  // The request names the second monitor and the window behind, so falling back to the front
  // window or its own screen would show. The left half of a screen 600 wide at x 1000 is 300 wide
  // at x 1000. With updateRestoreRect off, no restore frame may be recorded for the window.
  ExecutionParameters request{.action = WindowAction::leftHalf,
                              .updateRestoreRect = false,
                              .screen = std::make_shared<const Screen>(screens.screens[1]),
                              .windowElement = r.element(1),
                              .source = ExecutionSource::dragToSnap};
  r.center.post("leftHalf", request.toJson());
  EXPECT_EQ(r.frameOf(1), (Rect{1000, 0, 300, 800}));
  EXPECT_EQ(r.frameOf(2), (Rect{100, 100, 400, 300}));
  EXPECT_FALSE(r.history.restoreRects.count(1));

  r.center.post("leftHalf", json::Json{{"not", "a request"}});  // ignored
  EXPECT_EQ(r.beeps(), 0);
}

TEST(ShortcutRouting, CycleMonitorSendsARepeatToTheNextScreen) {
  Routing r({{0, 0, 1000, 800}, {1000, 0, 600, 800}});
  r.defaults.subsequentExecutionMode.setValue(SubsequentExecutionMode::cycleMonitor);
  r.start();
  r.window(1, 10, {100, 100, 400, 300});
  r.press(WindowAction::leftHalf);
  EXPECT_EQ(r.frameOf(1), (Rect{0, 0, 500, 800}));
  // The window already holds this action, so the press counts as a repeat and goes to the next
  // monitor, where the half is 300 wide.
  r.press(WindowAction::leftHalf);
  EXPECT_EQ(r.frameOf(1), (Rect{1000, 0, 300, 800}));
  EXPECT_EQ(r.history.lastTilvaneActions.at(1).count, 1) << "it starts afresh there";

  // Size changes never move on: the window grows on its own screen.
  r.press(WindowAction::larger);
  // The second press is the one that matters: it is a repeat, which for leftHalf would have
  // changed the monitor.
  r.press(WindowAction::larger);
  EXPECT_GE(r.frameOf(1).origin.x, 1000);
}

// With no other monitor to go to, the repeat is executed in place and the count rises to 2.
TEST(ShortcutRouting, CycleMonitorOnOneScreenExecutesNormally) {
  Routing r;
  r.defaults.subsequentExecutionMode.setValue(SubsequentExecutionMode::cycleMonitor);
  r.start();
  r.window(1, 10, {100, 100, 400, 300});
  r.press(WindowAction::leftHalf);
  r.press(WindowAction::leftHalf);
  EXPECT_EQ(r.frameOf(1), (Rect{0, 0, 500, 800}));
  EXPECT_EQ(r.history.lastTilvaneActions.at(1).count, 2);
}

// Two separate grounds count as a repeat. Window 1 fills the visible frame, so maximize is
// repeated even with no history; window 2 is 100 short and is not, until a maximize is recorded
// for it. The recorded frame need not match the current one.
TEST(ShortcutRouting, MaximizeAtTheVisibleSizeCountsAsRepeated) {
  Routing r;
  r.start();
  r.window(1, 10, {0, 0, 1000, 800});
  r.window(2, 10, {0, 0, 1000, 700});
  EXPECT_TRUE(r.shortcuts->isRepeatedCommand(WindowAction::maximize, *r.element(1), 1));
  EXPECT_FALSE(r.shortcuts->isRepeatedCommand(WindowAction::maximize, *r.element(2), 2));
  EXPECT_FALSE(r.shortcuts->isRepeatedCommand(WindowAction::leftHalf, *r.element(1), 1));
  r.history.lastTilvaneActions[2] = {WindowAction::maximize, std::nullopt, {5, 5, 5, 5}, 1};
  EXPECT_TRUE(r.shortcuts->isRepeatedCommand(WindowAction::maximize, *r.element(2), 2)) << "frames are not compared";
}

// Binds one shortcut, so grabs holds one entry while shortcuts are on and none while they are off.
struct Toggle : EngineFixture {
  ManualExecutor main{clock};
  NotificationCenter center;
  FakeHotkeyBackend backend;
  ShortcutBinder binder{backend, *settings, main};
  std::vector<json::Json> snapping;
  int frontChanges = 0;
  // Both subscriptions come after the vector and the counter their callbacks write to, so they are
  // destroyed before them.
  Subscription s1 =
      center.addObserver(engine_notification::windowSnapping, [this](const json::Json& j) { snapping.push_back(j); });
  Subscription s2 =
      center.addObserver(engine_notification::frontAppChanged, [this](const json::Json&) { ++frontChanges; });

  // The front application is static state shared between tests and has to be reset here. The
  // shortcut must be stored before bindShortcuts, which reads the settings.
  Toggle() {
    ApplicationToggle::resetFrontApp();
    settings->setJson("leftHalf", json::Json{{"keyCode", 4}, {"modifierFlags", 0x140000}});
    ShortcutManager::bindShortcuts(binder, center);
  }
  platform::RunningApplication app(std::optional<std::string> id) {
    return {.pid = 7, .appIdentity = std::move(id), .localizedName = "Seven"};
  }
};

// Going from one disabled application to another changes nothing for the shortcuts: one unregister
// and one false notice in all, though each change is still reported as a front-application change.
TEST(ApplicationToggleTest, TwoDisabledApplicationsUnbindAndPostOnce) {
  Toggle t;
  t.defaults.disabledApps.setValue(R"(["app.a","app.b"])");
  ApplicationToggle toggle(t.context, t.binder, t.center, t.main);
  EXPECT_EQ(t.backend.grabs.size(), 1u);
  toggle.receiveFrontAppChange(t.app("app.a"));
  toggle.receiveFrontAppChange(t.app("app.b"));
  EXPECT_TRUE(t.backend.grabs.empty());
  EXPECT_EQ(t.backend.unregisterAttempts.size(), 1u);
  EXPECT_EQ(t.snapping, (std::vector<json::Json>{false}));
  EXPECT_EQ(t.frontChanges, 2);
  EXPECT_EQ(ApplicationToggle::frontAppId(), "app.b");

  // An application without an id re-enables, without a front-application notice.
  toggle.receiveFrontAppChange(t.app(std::nullopt));
  EXPECT_EQ(t.backend.grabs.size(), 1u);
  EXPECT_EQ(t.snapping, (std::vector<json::Json>{false, true}));
  EXPECT_EQ(t.frontChanges, 2);
  EXPECT_EQ(ApplicationToggle::frontAppId(), std::nullopt);

  toggle.receiveFrontAppChange(std::nullopt);  // no application: nothing
  EXPECT_EQ(t.frontChanges, 2);
}

TEST(ApplicationToggleTest, KeepingDragSnapApartPostsNothing) {
  Toggle t;
  t.defaults.disabledApps.setValue(R"(["app.a"])");
  t.defaults.ignoreDragSnapToo.setEnabled(false);
  ApplicationToggle toggle(t.context, t.binder, t.center, t.main);
  toggle.receiveFrontAppChange(t.app("app.a"));
  toggle.receiveFrontAppChange(t.app("app.c"));
  EXPECT_TRUE(t.snapping.empty());
  EXPECT_EQ(t.backend.grabs.size(), 1u);
}

TEST(ApplicationToggleTest, UnreadableListAndTheFrontApplicationBeforeAnyChange) {
  Toggle t;
  EXPECT_EQ(ApplicationToggle::frontAppId(), "com.vaspreth.Tilvane");
  t.defaults.disabledApps.setValue("not json");
  // Opened before the toggle is built, so a message logged while it first reads the list is caught
  // too.
  log::Capture capture;
  ApplicationToggle toggle(t.context, t.binder, t.center, t.main);
  EXPECT_TRUE(toggle.disabledApps().empty());
  EXPECT_TRUE(capture.contains("Unreadable disabledApps"));
}

TEST(ApplicationToggleTest, FollowsTheOwnerOfTheActiveWindow) {
  Toggle t;
  t.defaults.disabledApps.setValue(R"(["app.10"])");
  platform::FakeActiveWindowSource active;
  ApplicationToggle toggle(t.context, t.binder, t.center, t.main, &active);
  t.window(1, 10, {0, 0, 100, 100});
  t.windows.activate(1);
  // Notifying only queues the work; the front application is looked up and applied when the
  // executor runs.
  active.notify();
  EXPECT_TRUE(t.snapping.empty()) << "delivered on the main executor";
  t.main.runUntilIdle();
  EXPECT_EQ(ApplicationToggle::frontAppId(), "app.10");
  EXPECT_TRUE(toggle.shortcutsDisabled());
}

}  // namespace
}  // namespace lw
