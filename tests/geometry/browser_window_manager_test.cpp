/*
 * Checks how a stored arrangement becomes a window frame, from its action and gap insets to the
 * request sent to the window system and the check of the result. The fixture runs the real manager
 * on fake displays, windows and applications, and builds it on first use, so tests store their
 * settings before that. Two manual executors share one fake clock: placement makes the moves,
 * while main prepares them and reads the result back, and posted work runs only when a test lets
 * it. Synchronous calls are judged by their return value, posted ones by the log and the window's
 * final frame.
 */
#include "geometry/browser_window_manager.h"

#include <gtest/gtest.h>

#include "base/executor.h"
#include "base/json.h"
#include "base/log.h"
#include "base/settings.h"
#include "geometry/accessibility_element.h"
#include "geometry/defaults.h"
#include "geometry/screens.h"
#include "geometry/todo_manager.h"
#include "geometry/window_calculation.h"
#include "geometry/window_util.h"
#include "model/application_info.h"
#include "model/arrangement.h"
#include "model/browser_group.h"
#include "model/browser_type.h"
#include "platform/apps/fake_running_applications.h"
#include "platform/displays/display_source.h"
#include "platform/windows/fake_window_system.h"

namespace lw {
namespace {

// Most arrangements map to the action of the same name. The exceptions are fullscreen, which
// becomes maximize, and none, which has no action, so callers must handle an empty result.
TEST(ArrangementTest, ArrangementToAction) {
  using W = WindowArrangement;
  using A = WindowAction;
  std::vector<std::pair<W, std::optional<A>>> rows = {
      {W::leftHalf, A::leftHalf},     {W::rightHalf, A::rightHalf},     {W::topHalf, A::topHalf},
      {W::bottomHalf, A::bottomHalf}, {W::topLeft, A::topLeft},         {W::topRight, A::topRight},
      {W::bottomLeft, A::bottomLeft}, {W::bottomRight, A::bottomRight}, {W::fullscreen, A::maximize},
      {W::center, A::center},         {W::none, std::nullopt}};
  for (auto [w, a] : rows) EXPECT_EQ(windowAction(w), a) << json::enumText(w);
}

// An outer edge is inset by the whole gap and an edge shared with a neighbouring window by half of
// it. With gap 10 the left half loses 10 on the left and 5 on the right, 720 - 15 = 705, and 10 at
// both top and bottom, 900 - 20 = 880.
TEST(GapCalculationTest, Table) {
  struct Case {
    const char* name;
    double gap;
    // Further integer settings for the case, written before Defaults is built. The value 2 for
    // applyGapsToMaximize leaves a maximized window without gaps.
    std::vector<std::pair<const char*, int>> stored;
    WindowAction action;
    // When set, this decides which edges are shared in place of the action. The centre vertical
    // half has neighbours on both sides, so x goes from 360 to 365 and the width from 720 to 710.
    std::optional<SubWindowAction> sub;
    Rect rect;
    Rect expected;
  };
  using A = WindowAction;
  // Rectangles here have their origin at the bottom left: the top-left quarter starts at y 450.
  // Its shared bottom edge rises by 5 to 455 and its top falls by 10 to 890, which leaves a height
  // of 435.
  std::vector<Case> cases = {
      {"no gap", 0, {}, A::leftHalf, {}, {0, 0, 720, 900}, {0, 0, 720, 900}},
      {"left half shares its right edge", 10, {}, A::leftHalf, {}, {0, 0, 720, 900}, {10, 10, 705, 880}},
      {"right half shares its left edge", 10, {}, A::rightHalf, {}, {720, 0, 720, 900}, {725, 10, 705, 880}},
      {"top left shares right and bottom", 10, {}, A::topLeft, {}, {0, 450, 720, 450}, {10, 455, 705, 435}},
      {"maximize is inset all round", 10, {}, A::maximize, {}, {0, 0, 1440, 900}, {10, 10, 1420, 880}},
      {"maximize without gaps",
       10,
       {{"applyGapsToMaximize", 2}},
       A::maximize,
       {},
       {0, 0, 1440, 900},
       {0, 0, 1440, 900}},
      {"center gets none", 10, {}, A::center, {}, {100, 100, 800, 600}, {100, 100, 800, 600}},
      {"sub-action edges win",
       10,
       {},
       A::centerHalf,
       SubWindowAction::centerVerticalHalf,
       {360, 0, 720, 900},
       {365, 10, 710, 880}},
      {"maximize height: vertical only", 8, {}, A::maximizeHeight, {}, {100, 0, 800, 900}, {100, 8, 800, 884}},
      {"negative gap ignored", -4, {}, A::leftHalf, {}, {0, 0, 720, 900}, {0, 0, 720, 900}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh settings for each case keep a stored override, such as the one for maximize, from
    // reaching the cases after it.
    auto s = Settings::inMemory();
    s->setDouble("gapSize", c.gap);
    for (auto [k, v] : c.stored) s->setInteger(k, v);
    Defaults d(*s);
    EXPECT_EQ(GapCalculation::applyGaps(c.rect, c.action, c.sub, d), c.expected);
  }
}

// Members are destroyed in reverse order, so the manager goes first, while the context, factory
// and defaults it refers to still exist. Keep the four pointers below in this order.
class BrowserWindowManagerTest : public ::testing::Test {
 protected:
  // The second monitor is 56 shorter than the primary and their tops line up, so its bottom edge
  // is at y 56 in bottom-left coordinates (1080 - 1024).
  BrowserWindowManagerTest() {
    // Window space: the primary, and a second monitor to its right.
    displays.setDisplays(platform::arrangeDisplays({platform::FakeDisplaySource::make("P", {0, 0, 1920, 1080}),
                                                    platform::FakeDisplaySource::make("S", {1920, 0, 1280, 1024})}));
  }
  // Built once, in order of dependence: the context and the factory take the defaults, and the
  // manager takes all three. Later calls return the same manager.
  BrowserWindowManager& manager() {
    if (!manager_) {
      defaults_ = std::make_unique<Defaults>(*settings);
      context_ = std::make_unique<AccessibilityContext>(
          AccessibilityContext{windows, apps, *defaults_, windowUtil, nullptr, &todo});
      factory_ = std::make_unique<WindowCalculationFactory>(*defaults_);
      // The last argument turns an application's path into its identity. Only one path is known,
      // so a test gets an unresolvable application by passing another one.
      manager_ =
          std::make_unique<BrowserWindowManager>(*context_, displays, *defaults_, *factory_, main, placement, clock,
                                                 [](const std::string& path) -> std::optional<std::string> {
                                                   if (path == "/apps/term.desktop") return "org.example.Term";
                                                   return std::nullopt;
                                                 });
    }
    return *manager_;
  }
  void addApp(pid_t pid, std::string id) { apps.add({.pid = pid, .appIdentity = id, .localizedName = "Term"}); }
  // Frames are in window coordinates, with the origin at the primary monitor's top left and y
  // growing downwards.
  void addWindow(platform::WindowNumber n, pid_t pid, Rect frame, bool minimized = false,
                 platform::WindowKind kind = platform::WindowKind::standard) {
    windows.addWindow({.number = n, .pid = pid, .frame = frame, .kind = kind, .minimized = minimized});
  }
  static BrowserGroup group(BrowserType type, WindowArrangement arrangement) {
    BrowserGroup g;
    g.browserType = type;
    g.windowArrangement = arrangement;
    return g;
  }
  // The default path resolves to org.example.Term, the identity most tests register with addApp.
  // The name Term appears in the log messages they look for.
  ApplicationInfo app(WindowArrangement arrangement, std::string path = "/apps/term.desktop") {
    ApplicationInfo a;
    a.name = "Term";
    a.path = std::move(path);
    a.windowArrangement = arrangement;
    return a;
  }

  // Both executors and the window-list cache hold a reference to this clock, so it has to be
  // declared before them.
  FakeClock clock;
  ManualExecutor main{clock};
  ManualExecutor placement{clock};
  std::unique_ptr<Settings> settings = Settings::inMemory();
  platform::FakeDisplaySource displays;
  platform::FakeWindowSystem windows;
  platform::FakeRunningApplications apps;
  WindowUtil windowUtil{windows, clock};
  TodoManager todo;
  std::unique_ptr<Defaults> defaults_;
  std::unique_ptr<AccessibilityContext> context_;
  std::unique_ptr<WindowCalculationFactory> factory_;
  std::unique_ptr<BrowserWindowManager> manager_;
};

TEST_F(BrowserWindowManagerTest, AttemptPlacesOnTheWindowsCurrentScreenAndVerifies) {
  settings->setDouble("gapSize", 10);
  addApp(10, "org.example.Term");
  // At x 2000 the window lies past the primary's right edge at 1920, so the second monitor is its
  // current screen. It also has to be restored from its minimized state before it can be placed.
  addWindow(1, 10, {2000, 100, 500, 400}, /*minimized=*/true);
  log::Capture capture;
  EXPECT_TRUE(manager().attemptArrangement("org.example.Term", WindowArrangement::leftHalf, std::nullopt));
  // The second monitor's left half (640 wide), inset by 10, its shared right edge widened by 5.
  EXPECT_EQ(windows.window(1)->frame, (Rect{1930, 10, 625, 1004}));
  EXPECT_FALSE(windows.window(1)->minimized);
  EXPECT_TRUE(capture.contains("🔓 [ARRANGE] 'org.example.Term' first window is minimized"));
  EXPECT_TRUE(
      capture.contains("📐 [ARRANGE/VERIFY] expected=(1930.0, 10.0, 625.0, 1004.0) "
                       "actual=(1930.0, 10.0, 625.0, 1004.0) verified=true"));
  // Position and size in one request.
  EXPECT_EQ(windows.calls().back(), "frame 1 1930,10 625x1004");
}

TEST_F(BrowserWindowManagerTest, ASizeTheWindowsIncrementsRoundVerifies) {
  addApp(10, "org.example.Term");
  // A terminal: 6x17 cells past a base of 10x40 (decorations included).
  addWindow(1, 10, {100, 100, 500, 400});
  // The hints are base size, increment, minimum and maximum. The minimum of 16x57 is the base plus
  // one cell, and no maximum is set.
  windows.update(1, [](auto& w) { w.sizeHints = platform::SizeHints{{10, 40}, {6, 17}, Size{16, 57}, {}}; });
  log::Capture capture;
  EXPECT_TRUE(manager().attemptArrangement("org.example.Term", WindowArrangement::leftHalf, std::nullopt));
  // The request is 960x1080. In width, (960 - 10) / 6 gives 158 whole cells, so 10 + 158 * 6 =
  // 958; in height, (1080 - 40) / 17 gives 61, so 40 + 61 * 17 = 1077.
  EXPECT_EQ(windows.window(1)->frame, (Rect{0, 0, 958, 1077}));
  EXPECT_TRUE(capture.contains("actual=(0.0, 0.0, 958.0, 1077.0) verified=true"));
  // Managers round to the cells their own way: a size less than a cell from the request counts,
  // one a cell or more away does not, and none of them is moved again.
  windows.setApplyWrites(false);
  // Differences from 960x1080 are measured against the 6x17 cell in either direction. 955 is 5
  // short and 1094 is 14 over, so both pass; 954 is 6 short and 1097 is 17 over, a full cell, so
  // both fail.
  struct Case {
    Size landed;
    bool verified;
  } cases[] = {{{955, 1077}, true}, {{964, 1094}, true}, {{954, 1077}, false}, {{958, 1097}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::vector<double>{c.landed.width, c.landed.height}));
    windows.update(1, [&](auto& w) { w.frame = {{0, 0}, c.landed}; });
    windows.clearCalls();
    EXPECT_EQ(manager().attemptArrangement("org.example.Term", WindowArrangement::leftHalf, std::nullopt), c.verified);
    EXPECT_EQ(windows.calls(), std::vector<std::string>{"frame 1 0,0 960x1080"});
  }
}

TEST_F(BrowserWindowManagerTest, VerificationToleranceIsTwoPoints) {
  addApp(10, "org.example.Term");
  addWindow(1, 10, {100, 100, 500, 400});
  // The window manager keeps the window where it is: just off the left half's target.
  windows.setApplyWrites(false);
  // The size matches exactly, so only the origin decides. The limit itself still passes: 2 is
  // accepted and 2.5 is not.
  for (auto [offset, verified] : std::vector<std::pair<double, bool>>{{2, true}, {2.5, false}}) {
    SCOPED_TRACE(offset);
    windows.update(1, [offset](auto& w) { w.frame = {offset, 0, 960, 1080}; });
    EXPECT_EQ(manager().attemptArrangement("org.example.Term", WindowArrangement::leftHalf, std::nullopt), verified);
  }
}

TEST_F(BrowserWindowManagerTest, RetriesWaitOneSecondOnTheClock) {
  addApp(10, "org.example.Term");
  log::Capture capture;
  auto start = clock.elapsed();
  // The application is running but has no window, so each of the four attempts fails. There are
  // three waits of a second between them, and the fake clock moves by exactly that.
  EXPECT_FALSE(manager().applyArrangementWithRetries(app(WindowArrangement::center), 4));
  EXPECT_EQ(clock.elapsed() - start, Seconds(3));
  EXPECT_EQ(capture.count("⚠️ Window not ready yet for app org.example.Term"), 4u);
  EXPECT_TRUE(capture.contains("📐 [ARRANGE] ⏳ 'Term' attempt 4/4 — window not ready, sleep 1s and retry"));
  EXPECT_TRUE(capture.contains("📐 [ARRANGE] ⚠ 'Term' could not be arranged after 4 attempts"));

  // A limit of zero still makes one attempt, logged as 1/0, and does not wait after it.
  start = clock.elapsed();
  EXPECT_FALSE(manager().applyArrangementWithRetries(app(WindowArrangement::center), 0));
  EXPECT_EQ(clock.elapsed() - start, Seconds(0));
  EXPECT_TRUE(capture.contains("attempt 1/0"));

  addWindow(1, 10, {100, 100, 800, 600});
  capture.clear();
  EXPECT_TRUE(manager().applyArrangementWithRetries(app(WindowArrangement::center), 4));
  EXPECT_TRUE(capture.contains("📐 [ARRANGE] 'Term' (org.example.Term) sync apply: Center on 'Any Monitor'"));
  EXPECT_TRUE(capture.contains("📐 [ARRANGE] ✅ 'Term' applied on attempt 1"));
  // Centring keeps the size and halves the space left over: (1920 - 800) / 2 = 560 and (1080 -
  // 600) / 2 = 240.
  EXPECT_EQ(windows.window(1)->frame, (Rect{560, 240, 800, 600}));
}

// These outcomes are settled before any retry starts, which the clock still at zero confirms at
// the end.
TEST_F(BrowserWindowManagerTest, SkipsAndRefusals) {
  log::Capture capture;
  EXPECT_FALSE(manager().applyArrangementWithRetries(app(WindowArrangement::none), 4));
  EXPECT_TRUE(capture.contains("📐 [ARRANGE] 'Term' arrangement=.none → skip"));
  EXPECT_FALSE(manager().applyArrangementWithRetries(app(WindowArrangement::center, "/nowhere"), 4));
  EXPECT_TRUE(capture.contains("📐 [ARRANGE] ❌ 'Term' bundle ID unresolvable"));
  // Permission is checked first because no number of retries can succeed without it. Four attempts
  // would have cost three waits, the 3 s named in the message.
  windows.setTrusted(false);
  EXPECT_FALSE(manager().applyArrangementWithRetries(app(WindowArrangement::center), 4));
  EXPECT_TRUE(capture.contains(
      "📐 [ARRANGE] ⛔️ 'Term' — no Accessibility permission, skipping (would have burned 3s retrying)"));
  EXPECT_FALSE(manager().arrangeBrowserWindow(group(BrowserType::chrome, WindowArrangement::leftHalf), 5));
  windows.setTrusted(true);

  // For a browser group, none counts as success because there is nothing to do.
  // applyArrangementWithRetries above returns false for the same arrangement.
  EXPECT_TRUE(manager().arrangeBrowserWindow(group(BrowserType::chrome, WindowArrangement::none), std::nullopt));
  EXPECT_FALSE(manager().arrangeBrowserWindow(group(BrowserType::none, WindowArrangement::leftHalf), 5));
  EXPECT_FALSE(manager().arrangeBrowserWindow(group(BrowserType::firefox, WindowArrangement::leftHalf), std::nullopt));
  EXPECT_EQ(clock.elapsed(), Seconds(0));
}

// The dialog shares the process but must be passed over: it keeps its frame while the standard
// window fills the primary monitor.
TEST_F(BrowserWindowManagerTest, FirefoxUsesItsFirstStandardWindowAndMovesItOnce) {
  addApp(20, "org.mozilla.firefox");
  addWindow(5, 20, {10, 10, 300, 200}, false, platform::WindowKind::dialog);
  addWindow(6, 20, {100, 100, 800, 600});  // added last: front of the stack
  windows.clearCalls();
  auto start = clock.elapsed();
  EXPECT_TRUE(manager().arrangeBrowserWindow(group(BrowserType::firefox, WindowArrangement::fullscreen), 20));
  EXPECT_EQ(windows.window(6)->frame, (Rect{0, 0, 1920, 1080}));
  EXPECT_EQ(windows.window(5)->frame, (Rect{10, 10, 300, 200}));
  EXPECT_EQ(clock.elapsed() - start, Seconds(0));
  std::vector<std::string> writes;
  // Only frame requests are kept, so other calls to the window system do not disturb the check
  // that the window is moved once.
  for (const auto& c : windows.calls())
    if (c.rfind("frame", 0) == 0) writes.push_back(c);
  EXPECT_EQ(writes, (std::vector<std::string>{"frame 6 0,0 1920x1080"}));
}

TEST_F(BrowserWindowManagerTest, ScheduledArrangementRunsLaterOnTheMainExecutor) {
  addApp(10, "org.example.Term");
  addWindow(1, 10, {100, 100, 500, 400});
  log::Capture capture;
  manager().scheduleArrangement(app(WindowArrangement::none), Seconds(0.05));
  EXPECT_TRUE(capture.contains("📱 No window arrangement specified for app Term"));
  manager().scheduleArrangement(app(WindowArrangement::topRight, "/nowhere"), Seconds(0.05));
  EXPECT_TRUE(capture.contains("❌ Could not get bundle identifier for app Term"));
  // Both refusals happen during the call itself, so no timer is left behind for an arrangement
  // that cannot run.
  EXPECT_EQ(main.pendingCount(), 0u);

  auto entry = app(WindowArrangement::topRight);
  entry.preferredMonitor = "Monitor 2";
  manager().scheduleArrangement(entry, Seconds(0.05));
  EXPECT_EQ(windows.window(1)->frame, (Rect{100, 100, 500, 400}));
  // The order follows the chain: the delay ends on main, which posts the move to placement, which
  // in turn posts the read-back to main. Running them in another order would leave the last step
  // undone.
  main.advanceBy(Seconds(0.05));
  placement.runUntilIdle();
  main.runUntilIdle();
  // The preferred monitor only changes the logged target; the window stays on its screen.
  EXPECT_EQ(windows.window(1)->frame, (Rect{960, 0, 960, 540}));
  EXPECT_TRUE(capture.contains("📐 Arranging window for org.example.Term using Top Right"));
  // The log gives the preferred monitor in bottom-left coordinates, hence y 56, while the frame
  // checked above is in window coordinates on the primary.
  EXPECT_TRUE(capture.contains("🖥️ Target screen visible frame: (1920.0, 56.0, 1280.0, 1024.0)"));
  EXPECT_TRUE(capture.contains("📊 Actual result frame: (960.0, 0.0, 960.0, 540.0)"));
  EXPECT_TRUE(capture.contains("✅ SUCCESS: Window arrangement applied!"));
}

// The main thread never waits: the arrangement is a chain of posted steps, and virtual time only
// passes when the test lets it.
TEST_F(BrowserWindowManagerTest, ArrangeWindowIsPostedStepsThatNeverWaitOnTheMainThread) {
  addApp(10, "org.example.Term");
  // Minimised: bringing it back waits for the manager too, so that also happens off the main thread.
  addWindow(1, 10, {100, 100, 500, 400}, /*minimized=*/true);
  // Neither a minimum nor a maximum size is set, so the window is reported as resizable.
  windows.update(1, [](auto& w) { w.sizeHints = platform::SizeHints{{10, 40}, {6, 17}, {}, {}}; });
  windows.clearCalls();
  log::Capture capture;
  auto start = clock.elapsed();

  manager().arrangeWindow("org.example.Term", WindowArrangement::leftHalf, "Any Monitor");
  EXPECT_EQ(clock.elapsed(), start);
  EXPECT_TRUE(windows.calls().empty()) << "the move is not made on the main thread";
  EXPECT_EQ(placement.pendingCount(), 1u);
  EXPECT_TRUE(capture.contains("🔧 Window is resizable: true"));

  // One placement step both restores and moves the window, in that order. The outcome is not
  // logged until main has run its own step and read the frame.
  EXPECT_EQ(placement.runUntilIdle(), 1u);
  EXPECT_EQ(windows.calls(), (std::vector<std::string>{"unminimize 1", "frame 1 0,0 960x1080"}));
  EXPECT_FALSE(capture.contains("✅ Window positioning completed"));
  // The fake applies the move at once, so the first read-back already matches. The 958x1077 it
  // finds is within a cell of the request and counts as success.
  EXPECT_EQ(main.runUntilIdle(), 1u);
  EXPECT_TRUE(capture.contains("📊 Actual result frame: (0.0, 0.0, 958.0, 1077.0)"));
  EXPECT_TRUE(capture.contains("✅ SUCCESS: Window arrangement applied!"));
  EXPECT_EQ(clock.elapsed(), start);

  // A manager that has not moved the window yet: the frame is re-read in later steps on the clock.
  capture.clear();
  windows.setApplyWrites(false);
  // Equal minimum and maximum sizes mark the window as not resizable. It starts away from the
  // target, so the first read-back cannot match.
  windows.update(1, [](auto& w) {
    w.frame = {300, 300, 400, 300};
    w.sizeHints = platform::SizeHints{{}, {}, Size{400, 300}, Size{400, 300}};
  });
  manager().arrangeWindow("org.example.Term", WindowArrangement::leftHalf, "Any Monitor");
  EXPECT_TRUE(capture.contains("🔧 Window is resizable: false"));
  placement.runUntilIdle();
  main.runUntilIdle();
  EXPECT_FALSE(capture.contains("✅ Window positioning completed"));
  // The first read-back found the old frame and posted another one for later, so one timed step is
  // waiting.
  EXPECT_EQ(main.pendingCount(), 1u);
  // This read still sees the window at 300,300 and tries again. The frame changes only afterwards,
  // so success in the next interval comes from a repeated read, not from a second move.
  main.advanceBy(Seconds(0.02));
  windows.update(1, [](auto& w) { w.frame = {0, 0, 960, 1080}; });
  main.advanceBy(Seconds(0.02));
  EXPECT_TRUE(capture.contains("✅ SUCCESS: Window arrangement applied!"));
  EXPECT_EQ(main.pendingCount(), 0u);
}

TEST_F(BrowserWindowManagerTest, ArrangeWindowReportsAMissingWindow) {
  log::Capture capture;
  manager().arrangeWindow("org.example.Gone", WindowArrangement::leftHalf, "Any Monitor");
  EXPECT_TRUE(capture.contains("❌ Could not get window for app org.example.Gone"));
  EXPECT_TRUE(capture.contains("   - Verify the bundle ID is correct"));
  // The arrangement has no action to convert to, and that is reported even though the application
  // does not exist either.
  manager().arrangeWindow("org.example.Gone", WindowArrangement::none, "Any Monitor");
  EXPECT_TRUE(capture.contains("❌ Could not convert arrangement to Tilvane action: none"));
}

TEST_F(BrowserWindowManagerTest, TodoSidebarIsKeptFreeOnItsScreen) {
  settings->setInteger("todo", 1);
  settings->setBool("todoMode", true);
  settings->setString("todoApplication", "org.example.Todo");
  addApp(10, "org.example.Term");
  addWindow(1, 10, {100, 100, 500, 400});
  // The first screen is the primary, where the terminal's window lies. The sidebar is kept free
  // only on the screen set here.
  ScreenContext ctx = readScreens(displays, nullptr);
  todo.setTodoScreen(std::make_shared<Screen>(ctx.screens.front()));
  // Without the todo window nothing is reserved.
  EXPECT_TRUE(manager().attemptArrangement("org.example.Term", WindowArrangement::rightHalf, std::nullopt));
  EXPECT_EQ(windows.window(1)->frame, (Rect{960, 0, 960, 1080}));
  addApp(30, "org.example.Todo");
  addWindow(3, 30, {1520, 0, 400, 1080});
  EXPECT_TRUE(manager().attemptArrangement("org.example.Term", WindowArrangement::rightHalf, std::nullopt));
  EXPECT_EQ(windows.window(1)->frame, (Rect{760, 0, 760, 1080}));
}

TEST_F(BrowserWindowManagerTest, ResolveTargetScreen) {
  ScreenContext ctx;
  ctx.screens = {{"P", {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, 0}, {"S", {1920, 0, 1280, 1024}, {}, 0}};
  // Making the second screen the main one separates the fallback from simply taking the first in
  // the list.
  ctx.mainScreen = ctx.screens[1];
  // Labels count from 1, and Monitor 1 is the one row that must not give the main screen. Numbers
  // out of range, text that is not a number and the doubled space with a trailing newline all fall
  // back to it.
  std::vector<std::pair<std::string, std::string>> rows = {
      {"Any Monitor", "S"}, {"Monitor 1", "P"}, {"Monitor 2", "S"}, {"Monitor 2 (Main)", "S"}, {"Monitor  1 \n", "S"},
      {"Monitor ", "S"},    {"Monitor x", "S"}, {"Monitor 3", "S"}, {"Monitor 0", "S"},        {"Elsewhere", "S"}};
  for (const auto& [label, id] : rows) EXPECT_EQ(manager().resolveTargetScreen(label, ctx)->id, id) << label;
  // Without a main screen the first one is used, and with no screens at all the result is empty,
  // so callers must check it.
  ctx.mainScreen.reset();
  EXPECT_EQ(manager().resolveTargetScreen("Any Monitor", ctx)->id, "P");
  EXPECT_FALSE(manager().resolveTargetScreen("Any Monitor", ScreenContext{}));
}

}  // namespace
}  // namespace lw
