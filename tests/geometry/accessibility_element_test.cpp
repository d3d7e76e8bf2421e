// The accessibility wrapper, the window-list cache and the todo window lookup on the fakes.

#include <gtest/gtest.h>

#include "base/clock.h"
#include "base/settings.h"
#include "geometry/accessibility_element.h"
#include "geometry/defaults.h"
#include "geometry/stage_util.h"
#include "geometry/todo_manager.h"
#include "geometry/window_util.h"
#include "platform/apps/fake_running_applications.h"
#include "platform/windows/fake_window_system.h"

namespace lw {
namespace {

using platform::FakeWindowSystem;

// Each test builds its own copy, so no cache, call log or setting carries over. Members are built
// in the order they are declared, and the later ones hold references to the earlier: settings
// comes before defaults, clock and windows before windowUtil, and all of them before context.
struct Fixture {
  FakeClock clock;
  FakeWindowSystem windows;
  platform::FakeRunningApplications apps;
  std::unique_ptr<Settings> settings = Settings::inMemory();
  Defaults defaults{*settings};
  WindowUtil windowUtil{windows, clock};
  AccessibilityContext context{windows, apps, defaults, windowUtil};

  // A window added later stacks in front of the earlier ones, so the order of these calls sets
  // which window a test sees as front-most.
  void window(CGWindowID n, pid_t pid, Rect frame, bool minimized = false) {
    windows.addWindow(
        {.number = n, .pid = pid, .title = "w" + std::to_string(n), .frame = frame, .minimized = minimized});
  }
  void app(pid_t pid, std::string bundle) {
    apps.add({.pid = pid, .appIdentity = std::move(bundle), .localizedName = "App"});
  }
};

// An entry stays valid up to and including 100 ms after it was stored. The query counter tells a
// cached answer from a fresh one that happens to be equal.
TEST(WindowUtilCache, AnswersFromTheCacheFor100MsThenQueriesAgain) {
  Fixture f;
  f.window(1, 10, Rect(0, 0, 300, 200));
  auto first = f.windowUtil.getWindowList();
  // This changes the fake directly and does not touch the cache, so only a new query can show the
  // frame at 50,50.
  f.windows.update(1, [](auto& w) { w.frame = Rect(50, 50, 300, 200); });

  f.clock.advance(std::chrono::milliseconds(100));
  EXPECT_EQ(f.windowUtil.getWindowList(), first) << "still valid at t + 100";
  EXPECT_EQ(f.windows.listQueries(), 1);

  f.clock.advance(std::chrono::milliseconds(1));
  auto fresh = f.windowUtil.getWindowList();
  EXPECT_EQ(f.windows.listQueries(), 2) << "expired at t + 101";
  EXPECT_EQ(fresh.front().frame, Rect(50, 50, 300, 200));
}

// The requested ids are the cache key. The answer for window 7 must not serve a request for the
// whole list, which also holds window 8.
TEST(WindowUtilCache, IdsAndTheWholeListAreSeparateEntries) {
  Fixture f;
  f.window(7, 10, Rect(0, 0, 300, 200));
  f.window(8, 10, Rect(10, 0, 300, 200));
  EXPECT_EQ(f.windowUtil.getWindowList(std::vector<CGWindowID>{7}).size(), 1u);
  EXPECT_EQ(f.windowUtil.getWindowList().size(), 2u);
  EXPECT_EQ(f.windows.listQueries(), 2);
  EXPECT_EQ(f.windowUtil.cachedEntryCount(), 2u);
}

// Expiry and removal are separate: an entry is too old to use after 100 ms but stays in memory
// until a put that is allowed to purge.
TEST(WindowUtilCache, ExpiredEntriesLingerUntilAPurgeTenSecondsAfterTheLast) {
  Fixture f;
  f.window(7, 10, Rect(0, 0, 300, 200));
  f.windowUtil.getWindowList(std::vector<CGWindowID>{7});  // the first put purges and sets the next at +10 s
  f.clock.advance(std::chrono::seconds(5));
  f.windowUtil.getWindowList();  // a put before the restriction ends does not purge
  EXPECT_EQ(f.windowUtil.cachedEntryCount(), 2u);
  // The clock is now at 11 s, past the purge time set at 10 s. The whole-list entry from 5 s has
  // expired too, but the new answer takes its key, so one entry is left.
  f.clock.advance(std::chrono::seconds(6));
  f.windowUtil.getWindowList();  // expired, re-put: the purge now drops the stale [7] entry
  EXPECT_EQ(f.windowUtil.cachedEntryCount(), 1u);
}

// An element whose window-server id cannot be read, as some windows behave.
class NoIdElement : public AccessibilityElement {
 public:
  using AccessibilityElement::AccessibilityElement;
  // With no id from here, getWindowId has to compare the element's own frame with the cached
  // window list.
  std::optional<CGWindowID> windowId() const override { return std::nullopt; }
};

// The fallback needs both the process and the exact frame to match; windows 30 and 20 share a
// frame and differ only in their process.
TEST(AccessibilityElementTest, GetWindowIdFallsBackToAnExactFrameMatchOfTheSameProcess) {
  Fixture f;
  f.window(30, 11, Rect(100, 100, 400, 300));  // other process, same frame
  f.window(20, 10, Rect(100, 100, 400, 300));
  f.window(21, 10, Rect(500, 100, 400, 300));
  NoIdElement second(f.context, {10, 21});
  EXPECT_EQ(second.getWindowId(), 21u);
  NoIdElement first(f.context, {10, 20});
  EXPECT_EQ(first.getWindowId(), 20u) << "the other process's window in front does not match";

  f.windows.update(21, [](auto& w) { w.frame = Rect(501, 100, 400, 300); });
  // 200 ms is past the cache's validity, so the next call stores the frame at 501. The clock then
  // stands still while the window moves to 502, which leaves the element's live frame and the
  // cached one a point apart.
  f.clock.advance(std::chrono::milliseconds(200));
  f.windowUtil.getWindowList();  // cached with the frame at 501
  NoIdElement moved(f.context, {10, 21});
  f.windows.update(21, [](auto& w) { w.frame = Rect(502, 100, 400, 300); });
  EXPECT_FALSE(moved.getWindowId()) << "a window moved within 100 ms is missed: the cached list has the old frame";
}

// A process takes its place from its front-most window that is not minimized, and its windows then
// stay together. Minimized windows are listed only if their application also has one on screen.
TEST(AccessibilityElementTest, AllWindowElementsGoByProcessInListOrderAndSkipAppsWithNothingOnScreen) {
  Fixture f;
  f.window(1, 10, Rect(0, 0, 200, 200));
  f.window(2, 20, Rect(0, 0, 200, 200));
  f.window(3, 30, Rect(0, 0, 200, 200), /*minimized=*/true);  // its only window: the app is left out
  f.window(4, 10, Rect(0, 0, 200, 200));                      // front-most
  f.window(5, 10, Rect(0, 0, 200, 200), /*minimized=*/true);  // listed with its app
  std::vector<CGWindowID> ids;
  for (auto& e : AccessibilityElement::getAllWindowElements(f.context)) ids.push_back(e->wrappedElement().window);
  // Stacking, front first: 5 4 3 2 1. pid 10 appears first (window 4), then pid 20.
  EXPECT_EQ(ids, (std::vector<CGWindowID>{5, 4, 1, 2}));
}

// Managers that take a move apart into its halves misplace windows: one request, whatever the order asked.
TEST(AccessibilityElementTest, SetFrameIsOneRequestForPositionAndSize) {
  for (bool sizeFirst : {false, true}) {
    SCOPED_TRACE(sizeFirst);
    Fixture f;
    f.window(5, 10, Rect(0, 0, 200, 200));
    // The window never reaches the requested frame, so the single logged call also shows that
    // setFrame does not ask again when the move has no effect.
    f.windows.setApplyWrites(false);
    AccessibilityElement(f.context, {10, 5}).setFrame(Rect(10, 20, 640, 480), sizeFirst);
    EXPECT_EQ(f.windows.calls(), std::vector<std::string>{"frame 5 10,20 640x480"});
  }
}

TEST(AccessibilityElementTest, ReadsRolesStatesAndFocusedWindow) {
  Fixture f;
  f.app(10, "org.example.Editor");
  f.window(1, 10, Rect(0, 0, 200, 200));
  f.window(2, 10, Rect(10, 0, 200, 200));
  // The kind only changes the subrole: a dialog still counts as a window below and can be the
  // focused one.
  f.windows.update(2, [](auto& w) { w.kind = platform::WindowKind::dialog; });
  auto app = AccessibilityElement::makeForAppIdentity(f.context, "org.example.Editor");
  ASSERT_TRUE(app);
  EXPECT_EQ(app->isApplication(), true);
  EXPECT_FALSE(AccessibilityElement::makeForAppIdentity(f.context, "org.example.Missing"));
  auto focused = app->focusedWindowElement();
  ASSERT_TRUE(focused);
  EXPECT_EQ(focused->windowId(), 2u) << "without an active window, the front-most one";
  EXPECT_EQ(focused->subrole(), "dialog");
  EXPECT_EQ(focused->isWindow(), true);
  EXPECT_EQ(focused->isMinimized(), false);
  EXPECT_FALSE(app->isEnhancedUserInterfaceEnabled());
  EXPECT_FALSE(app->getChildElements(ax::kSheetRole)) << "no child with the role gives no value, not an empty list";

  // Process 10 exists but has no window 99. Reads on such an element give no value, so callers
  // must test the result before using it.
  AccessibilityElement gone(f.context, {10, 99});
  EXPECT_FALSE(gone.frame());
  EXPECT_FALSE(gone.isWindow());
  EXPECT_FALSE(gone.windowId());
}

// Activating the window and activating its application are separate requests, logged by two
// different fakes. Force repeats the application's request even when it is already active.
TEST(AccessibilityElementTest, BringToFrontActivatesTheWindowAndOnlyAnInactiveOrForcedApplication) {
  Fixture f;
  f.app(10, "org.example.Editor");
  f.window(1, 10, Rect(0, 0, 200, 200));
  f.window(2, 10, Rect(0, 0, 200, 200));
  AccessibilityElement back(f.context, {10, 1});
  back.bringToFront();
  EXPECT_EQ(f.windows.calls(), std::vector<std::string>{"activate 1"});
  EXPECT_EQ(f.apps.requests(), std::vector<std::string>{"activate 10"});

  // Only the window log is cleared. The application log keeps its first request, which is why the
  // counts below are 1 and then 2.
  f.windows.clearCalls();
  back.bringToFront();  // already main and active: nothing to do
  EXPECT_TRUE(f.windows.calls().empty());
  EXPECT_EQ(f.apps.requests().size(), 1u);
  back.bringToFront(/*force=*/true);
  EXPECT_EQ(f.apps.requests().size(), 2u);
}

TEST(AccessibilityElementTest, WindowUnderTheCursorSkipsHighLevelsAndFallsBackToTheHitTest) {
  Fixture f;
  f.window(1, 10, Rect(0, 0, 800, 600));
  // Added last, the panel lies on top of window 1 in the strip from y 0 to 40, so the two ways of
  // looking up a point give different answers there.
  f.windows.addWindow({.number = 2, .pid = 20, .ownerName = "Panel", .frame = Rect(0, 0, 800, 40), .layer = 25});
  EXPECT_FALSE(AccessibilityElement::getWindowElementUnderCursor(f.context)) << "no pointer";

  f.windows.setPointer(Point{100, 20});  // over the panel, which sits above level 22, and the window below it
  auto under = AccessibilityElement::getWindowElementUnderCursor(f.context);
  ASSERT_TRUE(under);
  EXPECT_EQ(under->windowId(), 1u);

  f.defaults.systemWideMouseDown.setEnabled(true);  // the hit test first: whatever is on top
  under = AccessibilityElement::getWindowElementUnderCursor(f.context);
  ASSERT_TRUE(under);
  EXPECT_EQ(under->windowId(), 2u);

  // This point is outside both windows, so the hit test and the search through the list both come
  // back empty.
  f.windows.setPointer(Point{1000, 1000});
  EXPECT_FALSE(AccessibilityElement::getWindowElementUnderCursor(f.context));
  EXPECT_FALSE(AccessibilityElement::getWindowInfoAtPoint(f.context, {1000, 1000}));
}

// The queries answer false or empty even for a full-size screen rectangle, so code that asks them
// takes its ordinary path.
TEST(StageUtilTest, NoStageManagerOnThisPlatform) {
  Fixture f;
  EXPECT_FALSE(StageUtil::stageManagerEnabled());
  EXPECT_FALSE(StageUtil::isStageStripShown());
  EXPECT_FALSE(StageUtil::isStageStripPresent(f.context, Rect(0, 0, 1920, 1080)));
  EXPECT_TRUE(StageUtil::getStageStripWindowGroups(f.context, Rect(0, 0, 1920, 1080)).empty());
}

TEST(TodoManagerTest, KeepsTheRememberedWindowAndFallsBackToTheFirstWhenItCloses) {
  Fixture f;
  TodoManager todo;
  EXPECT_FALSE(todo.getTodoWindowElement(f.context)) << "todoApplication unset";

  f.defaults.todoApplication.setValue("org.example.Todo");
  f.app(10, "org.example.Todo");
  f.window(1, 10, Rect(0, 0, 200, 200));
  f.window(2, 10, Rect(0, 0, 200, 200));
  auto first = todo.getTodoWindowElement(f.context);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->windowId(), 2u);

  // Window 1 is now in front and a new search would pick it. Getting window 2 shows that the
  // remembered window is used while it exists.
  f.windows.activate(1);  // another window comes to the front: the todo window stays
  EXPECT_EQ(todo.getTodoWindowElement(f.context)->windowId(), 2u);

  f.windows.removeWindow(2);
  EXPECT_EQ(todo.getTodoWindowElement(f.context)->windowId(), 1u);
  f.windows.removeWindow(1);
  EXPECT_FALSE(todo.getTodoWindowElement(f.context));
}

}  // namespace
}  // namespace lw
