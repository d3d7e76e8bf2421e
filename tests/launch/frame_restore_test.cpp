// Restoring saved window frames, the preflight snapshot, where an application's windows are and
// the wait for windows, on the fake windows layer, the mock Desktops and virtual time.

#include <gtest/gtest.h>

#include "base/log.h"
#include "base/serial_queue.h"
#include "launch/app_window_wait.h"
#include "launch/preflight_snapshots.h"
#include "launch/window_frame_restore.h"
#include "launch/window_location.h"
#include "model/browser_profile.h"
#include "spaces/mock_spaces_service.h"
#include "support/run_rig.h"

namespace lw {
namespace {

using platform::Display;
using platform::WindowKind;
using Reason = UnplacedApp::Reason;

constexpr pid_t kPid = 500;
const std::string kApp = "org.example.Notes";
// The path lookups given to the code under test turn this path into kApp and any other path into
// nothing.
const std::string kPath = "/apps/notes.desktop";

// Builds a display in both coordinate systems. frame has its origin at the bottom left with y
// going up; globalFrame has y going down from the top of the primary, so y becomes primaryHeight −
// maxY. The dock height is cut from the bottom: with 900 and 25, the visible area starts at y = 25
// and is 875 high.
Display screen(std::string name, Rect frame, double primaryHeight, double dock = 0) {
  Display d;
  d.identity = d.name = std::move(name);
  d.frame = frame;
  d.visibleFrame = {frame.origin.x, frame.origin.y + dock, frame.width(), frame.height() - dock};
  d.globalFrame = {frame.origin.x, primaryHeight - frame.maxY(), frame.width(), frame.height()};
  return d;
}

// Without a current value the "Current Space" key is left out altogether, which is not the same as
// a display whose current Desktop is an empty object.
json::Json display(const std::string& id, std::optional<json::Json> current) {
  json::Json d = json::Json::object();
  d["Display Identifier"] = id;
  d["Spaces"] = json::Json::array();
  if (current) d["Current Space"] = *current;
  return d;
}

// Desktops whose shown Desktop changes after a number of reads of the list.
struct MovingSpaces : MockSpacesService {
  std::optional<ManagedDisplaySpaces> later;
  int readsBeforeMove = 0;
  // The base is called even when its answer is then dropped, because the count compared below
  // advances there. With readsBeforeMove at 6, the sixth read still gives the stubbed list and the
  // seventh gives later.
  std::optional<ManagedDisplaySpaces> copyManagedDisplaySpaces() override {
    auto answer = MockSpacesService::copyManagedDisplaySpaces();
    return later && copyManagedDisplaySpacesCallCount > readsBeforeMove ? later : answer;
  }
};

struct FrameFixture : ::testing::Test {
  testing::RunRig rig;
  std::shared_ptr<LaunchRun> run = rig.run();
  MovingSpaces spaces;
  // Handed over when make() builds the restore, so a test that sets a variable calls make() again
  // afterwards.
  std::map<std::string, std::string> environment;
  std::vector<std::string> arranged;
  // Process ids that the restore's liveness callback reports as ended, although rig.apps may still
  // list them.
  std::set<pid_t> gone;
  PreflightSnapshots preflight{{rig.windows, rig.apps, rig.displays, [](const std::string& path) {
                                  return path == kPath ? std::optional(kApp) : std::nullopt;
                                }}};
  std::unique_ptr<WindowFrameRestore> restore;

  void SetUp() override {
    // The primary 1440 × 900 with a 25-point panel at its bottom.
    rig.displays.setDisplays({screen("Built-in", {0, 0, 1440, 900}, 900, 25)});
    spaces.stubbedDisplaySpaces = ManagedDisplaySpaces{display("main", json::Json{{"ManagedSpaceID", 1}})};
    make();
  }
  // Builds a new restore from the fixture's current state. The arrangement callback notes the name
  // and the attempts and reports success without touching a window, so a test can tell an arranged
  // app from one whose saved frames were applied.
  void make() {
    restore = std::make_unique<WindowFrameRestore>(WindowFrameRestore::Dependencies{
        rig.queues, rig.clock, rig.windows, rig.apps, rig.displays, spaces, preflight,
        [](const std::string& path) { return path == kPath ? std::optional(kApp) : std::nullopt; },
        [this](const ApplicationInfo& app, int attempts, const WindowFrameRestore::LaunchedWindowChooser&) {
          arranged.push_back(app.name + ":" + std::to_string(attempts));
          return true;
        },
        [](const std::string&) { return std::nullopt; }, [this](pid_t pid) { return !gone.count(pid); }, environment});
  }
  void running(pid_t pid = kPid, const std::string& id = kApp) {
    rig.apps.add({.pid = pid, .appIdentity = id, .localizedName = "Notes"});
  }
  // The frame is in window coordinates, with y going down from the top of the primary, while saved
  // frames use screen coordinates. Expected values in these tests are therefore flipped with 900 −
  // y − height. A window added later is in front of the earlier ones.
  void window(platform::WindowNumber n, Rect frame, pid_t pid = kPid) {
    rig.windows.addWindow({.number = n, .pid = pid, .frame = frame, .kind = WindowKind::standard});
  }
  // One entry, framed again and again: a window it takes stays its own within the run.
  static ApplicationInfo notes(std::vector<Rect> frames) {
    static const Uuid entry = Uuid::random();
    ApplicationInfo a;
    a.id = entry;
    a.name = "Notes";
    a.path = kPath;
    a.savedWindowFrames = std::move(frames);
    return a;
  }
  // Notes the entry's key under its name so that placed() can find the verdict afterwards.
  // Applying another entry with the same name replaces the key.
  std::vector<std::string> apply(const ApplicationInfo& app, int attempts = 4, bool own = true, bool skip = false) {
    applied[app.name] = launchItem(app).key;
    return restore->applyWindowFrames({app}, attempts, *run, own, skip);
  }
  std::vector<UnplacedApp> issues() { return run->verdicts.unplacedApps(); }
  // Whether the entry last applied under that name was placed.
  bool placed(const std::string& name) { return run->verdicts.placedKeys().count(applied[name]) > 0; }
  std::map<std::string, std::string> applied;
};

TEST_F(FrameFixture, SavedFramesGoToTheWindowsFrontToBackAndAMissingWindowIsRecorded) {
  running();
  window(1, {10, 10, 400, 300});  // behind
  window(2, {20, 20, 800, 600});  // in front
  // Three saved frames (screen coordinates), two windows: the front window takes the first frame.
  auto app = notes({{100, 100, 700, 500}, {50, 50, 300, 200}, {0, 0, 250, 150}});
  log::Capture capture;
  EXPECT_EQ(apply(app), std::vector<std::string>{"Notes"});
  // 900 − 100 − 500 = 300 for the front window; the one behind gets 900 − 50 − 200 = 650.
  EXPECT_EQ(rig.windows.window(2)->frame, (Rect{100, 300, 700, 500}));
  EXPECT_EQ(rig.windows.window(1)->frame, (Rect{50, 650, 300, 200}));
  EXPECT_TRUE(capture.contains("window[2] ❌ missing — the workspace saved 3 window(s), Notes has 2 to place"));
  // Two windows reached their frames, yet the entry as a whole does not count as placed while one
  // saved frame has no window.
  EXPECT_FALSE(placed("Notes"));
  EXPECT_EQ(issues(), (std::vector<UnplacedApp>{{"Notes", Reason::noWindowFound, false}}));

  // Two windows, one frame: only the front one moves, in one request that reads back as asked.
  rig.windows.clearCalls();
  apply(notes({{200, 200, 640, 480}}));
  // y is 900 − 200 − 480 = 220. Comparing the whole call list also proves that window 1 was left
  // alone and that no correcting second request was sent.
  EXPECT_EQ(rig.windows.calls(), (std::vector<std::string>{"frame 2 200,220 640x480"}));
}

TEST_F(FrameFixture, PlaceholderAndMissingFramesAreSkippedAndTheSinglePositionStandsIn) {
  running();
  window(1, {20, 20, 800, 600});
  const Rect placeholder{0, 0, 500, 500};
  log::Capture capture;
  // A skipped entry is not a failure, so it is missing from the returned names, and no window is
  // touched.
  EXPECT_TRUE(apply(notes({placeholder})).empty());
  EXPECT_TRUE(capture.contains("Notes: ⏭️ skip — the only saved frame is the phantom window, ignoring it"));
  EXPECT_TRUE(rig.windows.calls().empty());

  // The placeholder is dropped before frames are paired with windows. If it kept its slot, the
  // single window would be matched with it and the real frame would be reported as missing. The
  // window ends at y = 900 − 100 − 480 = 320.
  apply(notes({placeholder, {100, 100, 640, 480}}));
  EXPECT_EQ(rig.windows.window(1)->frame, (Rect{100, 320, 640, 480}));

  auto single = notes({});  // present but empty: the saved position and size stand in
  single.savedWindowPosition = Point{10, 10};
  single.savedWindowSize = Size{300, 200};
  apply(single);
  EXPECT_EQ(rig.windows.window(1)->frame, (Rect{10, 690, 300, 200}));
  // A position without a size does not make a frame, so the entry falls back to the skip for
  // having none.
  single.savedWindowSize.reset();
  capture.clear();
  apply(single);
  EXPECT_TRUE(capture.contains("Notes: ⏭️ skip — no saved frames"));
}

TEST_F(FrameFixture, VerdictsOfAWindowThatLandsOffTheAskedFrame) {
  // The saved frame's window coordinates: (100, 100) 800 × 600; the window manager leaves the
  // window where this table puts it.
  struct Case {
    // landed is in window coordinates. The cases bracket the tolerance: 1.5 points of offset and 2
    // of missing size pass, 2.5 of offset fails, and extra width is accepted.
    const char* name;
    Rect landed;
    bool placed;
  } cases[] = {
      {"1.5 off, 2 short", {101.5, 100, 800, 598}, true},
      {"2.5 off", {100, 102.5, 800, 600}, false},
      {"wider than asked", {100, 100, 900, 600}, true},
      // Asked 1000 high on a 875-high visible area: filling it explains the shorter window.
      {"at the visible height", {100, 100, 800, 873}, true},
      {"10 short of the visible height", {100, 100, 800, 865}, false},
  };
  running();
  // Requests are accepted but change nothing, so the frame read back is the one the table set.
  rig.windows.setApplyWrites(false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rig.windows.removeWindow(1);
    window(1, c.landed);
    // A landed height above 700 marks the two cases that ask for 1000. The visible area is 875
    // high, so 873 is 2 short of filling it and passes, while 865 is 10 short and fails.
    Size asked = c.landed.size.height > 700 ? Size{800, 1000} : Size{800, 600};
    // Flips the asked frame back to screen coordinates so that it always starts at (100, 100) in
    // window coordinates: y is 900 − 100 − 600 = 200 for the normal height and 900 − 100 − 1000 =
    // −200 for the tall one.
    auto app = notes({{100, 900 - 100 - asked.height, asked.width, asked.height}});
    log::Capture capture;
    auto notPlaced = apply(app);
    EXPECT_EQ(notPlaced.empty(), c.placed);
    // The log line and the returned list have to agree, because either one alone could hide a
    // wrong verdict.
    EXPECT_EQ(capture.contains("window[0] ❌ landed off target"), !c.placed);
  }
}

TEST_F(FrameFixture, WindowOnNoDisplayIsOffTargetNotPlaced) {
  running();
  window(1, {20, 20, 800, 600});
  log::Capture capture;
  // Saved on a monitor that is no longer connected, right of the primary.
  auto notPlaced = apply(notes({{2000, 100, 800, 600}}));
  // The window does take the asked frame here, so the distance check alone would pass it. It fails
  // because x = 2000 lies beyond the 1440-wide display and the frame touches no screen.
  EXPECT_EQ(notPlaced, std::vector<std::string>{"Notes"});
  EXPECT_TRUE(capture.contains("window[0] ⚠️ OFF-SCREEN — does not intersect any NSScreen"));
  EXPECT_TRUE(capture.contains("window[0] ❌ landed off target"));
  EXPECT_FALSE(placed("Notes"));
  EXPECT_EQ(issues(), (std::vector<UnplacedApp>{{"Notes", Reason::landedOffTarget, false}}));
}

TEST_F(FrameFixture, TwoFailingWindowsAreListedTwiceNotThrice) {
  running();
  window(1, {10, 10, 400, 300});
  window(2, {20, 20, 800, 600});
  rig.windows.setApplyWrites(false);
  // One name per window that missed its frame, with no further one for the entry itself.
  EXPECT_EQ(apply(notes({{100, 100, 700, 500}, {50, 50, 300, 200}})), std::vector<std::string>(2, "Notes"));
}

TEST_F(FrameFixture, ReadsRetryWhileEmptyAndStopAtOnceWhenTheProcessIsGone) {
  running();
  log::Capture capture;
  // Three reads have two pauses between them, so "no AX windows yet" is logged twice and virtual
  // time moves by 2 seconds, one per pause.
  auto notPlaced = apply(notes({{100, 100, 700, 500}}), 3);
  EXPECT_EQ(capture.count("no AX windows yet for org.example.Notes"), 2u);
  EXPECT_EQ(rig.clock.elapsed(), Seconds(2.0));
  EXPECT_TRUE(capture.contains("❌ no AX windows for org.example.Notes after 3 attempt(s)"));
  EXPECT_EQ(notPlaced, std::vector<std::string>{"Notes"});
  EXPECT_EQ(issues(), (std::vector<UnplacedApp>{{"Notes", Reason::noWindowFound, false}}));

  // The app stays in the running list and only the liveness callback says it has ended. The clock
  // keeps its total across calls, so still reading 2.0 below means that no pause was made.
  gone.insert(kPid);
  capture.clear();
  apply(notes({{100, 100, 700, 500}}), 3);
  EXPECT_TRUE(capture.contains("org.example.Notes: process gone is permanent — not retrying"));
  EXPECT_EQ(rig.clock.elapsed(), Seconds(2.0));

  // The process has to be alive again, or the call below would stop for that reason and not
  // because of its attempt count.
  gone.clear();
  capture.clear();
  apply(notes({{100, 100, 700, 500}}), 0);  // 0 reads like 1 and waits for nothing
  EXPECT_TRUE(capture.contains("after 0 attempt(s)"));
  EXPECT_EQ(rig.clock.elapsed(), Seconds(2.0));
}

TEST_F(FrameFixture, AnAppNotRunningYetIsLookedForAtTheReadingsPaceBeforeItIsSkipped) {
  log::Capture capture;
  // Unlike an app that runs without windows, one that was never seen gives neither a name nor an
  // issue. The three looks share the pace of the window reads, which makes two pauses of one
  // second.
  EXPECT_TRUE(apply(notes({{100, 100, 700, 500}}), 3).empty()) << "nothing is recorded for an app never seen";
  EXPECT_EQ(capture.count("'org.example.Notes' not running yet"), 2u);
  EXPECT_EQ(rig.clock.elapsed(), Seconds(2.0));
  EXPECT_TRUE(capture.contains("❌ skip — 'org.example.Notes' not in runningApplications"));

  running();
  window(1, {10, 10, 400, 300});
  capture.clear();
  apply(notes({{100, 100, 700, 500}}), 3);
  EXPECT_FALSE(capture.contains("not running yet"));
  // The first half already used 2 seconds, so this leaves less than one second for the second
  // call.
  EXPECT_LT(rig.clock.elapsed(), Seconds(3.0)) << "a running app is not waited for";
  EXPECT_TRUE(placed("Notes"));
}

TEST_F(FrameFixture, FaultListNamesIdentitiesBetweenCommasExactly) {
  // The empty item between two commas is dropped, but the space before the last name is kept and
  // becomes part of the identity.
  environment["LARCHWISE_FRAME_FAULT_NO_AX"] = "org.example.Mail,,org.example.Notes, org.example.Chat";
  make();
  EXPECT_EQ(restore->faultInjectedIdentities(),
            (std::vector<std::string>{"org.example.Mail", "org.example.Notes", " org.example.Chat"}));
  running();
  window(1, {20, 20, 800, 600});
  log::Capture capture;
  // The window exists and could be moved. The variable hides it from the reading, so the call
  // takes the same path as for an app with no window, and the frame checked below stays as it was.
  EXPECT_EQ(apply(notes({{100, 100, 700, 500}})), std::vector<std::string>{"Notes"});
  EXPECT_TRUE(capture.contains("🧪 org.example.Notes: pretending AX sees no window (LARCHWISE_FRAME_FAULT_NO_AX)"));
  EXPECT_EQ(rig.windows.window(1)->frame, (Rect{20, 20, 800, 600}));
}

TEST_F(FrameFixture, ReachableNowhereGetsAVerdictByWhereItsWindowIs) {
  // Window control is on, but the fault variable hides the window from the reading: the window
  // list and the Desktops still say where it is.
  environment["LARCHWISE_FRAME_FAULT_NO_AX"] = kApp;
  make();
  const Rect saved{100, 100, 800, 600};  // screen coordinates; (100, 200) in window coordinates
  // own is passed on as the restore's own-pass flag. An empty issue means that the name is still
  // returned as not placed but no verdict is recorded for the user. An empty desktops list is an
  // answer that names no Desktop.
  struct Case {
    const char* name;
    std::optional<Rect> window;  // window coordinates
    std::optional<std::vector<SpaceID>> desktops;
    bool own;
    bool desktopMovesOn;
    std::optional<Reason> issue;
    const char* line;
  } cases[] = {
      {"no window anywhere", std::nullopt, std::nullopt, true, false, Reason::noWindowFound,
       "❌ no AX windows for org.example.Notes after 1 attempt(s) (no window found on any Space either)"},
      {"here at the saved frame", Rect{100, 200, 800, 600}, std::vector<SpaceID>{1}, true, false, std::nullopt,
       "nothing to report."},
      {"here elsewhere", Rect{300, 200, 800, 600}, std::vector<SpaceID>{1}, true, false,
       Reason::unreachableOnThisDesktop, "its window IS on this Desktop"},
      {"another Desktop", Rect{300, 200, 800, 600}, std::vector<SpaceID>{2}, true, false, Reason::onWrongDesktop,
       "its window is on a Desktop other than the one this workspace asks for."},
      {"Desktop unknown", Rect{300, 200, 800, 600}, std::vector<SpaceID>{}, true, false, Reason::couldNotBeReached,
       "will not say which Desktop it is on"},
      {"not its own pass", Rect{300, 200, 800, 600}, std::vector<SpaceID>{2}, false, false, std::nullopt,
       "not reachable from this Desktop, which is not its own"},
      {"Desktop changed meanwhile", Rect{300, 200, 800, 600}, std::vector<SpaceID>{2}, true, true, std::nullopt,
       "the display moved on while this was retrying"},
  };
  running();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Verdicts are kept in the run, so reusing it would carry one case's issue into the next.
    run = rig.run();  // a fresh launch: no issues yet
    rig.windows.removeWindow(1);
    spaces.stubbedSpacesForWindow.clear();
    spaces.stubbedDisplaySpaces = ManagedDisplaySpaces{display("main", json::Json{{"ManagedSpaceID", 1}})};
    if (c.window) {
      window(1, *c.window);
      // Off the current Desktop in the windows layer, whatever the case says; the verdict has to
      // come from the Desktops stubbed below.
      rig.windows.update(1, [](auto& w) { w.onCurrentDesktop = false; });
      if (c.desktops) spaces.stubbedSpacesForWindow[1] = *c.desktops;
    }
    // The Desktop set is read at the call's start; a change before the verdict defers it.
    spaces.later.reset();
    if (c.desktopMovesOn) {
      spaces.later = ManagedDisplaySpaces{display("main", json::Json{{"ManagedSpaceID", 3}})};
      // One more read gives the old list and the following ones give Desktop 3. The read at the
      // start of the call thus sees Desktop 1, and the check before the verdict sees that the
      // display has changed.
      spaces.readsBeforeMove = spaces.copyManagedDisplaySpacesCallCount + 1;
    }
    log::Capture capture;
    auto app = notes({saved});
    // One attempt, so no case spends time on retries. The restore is called directly because
    // apply() would work too but hides the own flag that the table varies.
    auto notPlaced = restore->applyWindowFrames({app}, 1, *run, c.own, false);
    EXPECT_TRUE(capture.contains(c.line));
    // Holds for all the cases, even for the window already at its saved frame: the restore could
    // not reach it, so it does not claim to have placed it.
    EXPECT_EQ(notPlaced, std::vector<std::string>{"Notes"});
    if (c.issue)
      EXPECT_EQ(issues(), (std::vector<UnplacedApp>{{"Notes", *c.issue, false}}));
    else
      EXPECT_TRUE(issues().empty());
  }
}

// The restore started the entry on Desktop 1 and has moved on to Desktop 2 when the entry's window
// is placed: the window belongs on Desktop 1, wherever it opened.
TEST_F(FrameFixture, LateWindowOfAnEntryGoesToTheDesktopItWasStartedOn) {
  // moves lists the expected window and target Desktop pairs; it is empty when the window is
  // already where it belongs.
  struct Case {
    const char* name;
    SpaceID openedOn;
    std::vector<std::pair<platform::WindowNumber, SpaceID>> moves;
  } cases[] = {
      {"opened on its own Desktop stays there", 1, {}},
      {"opened on the Desktop now in front comes back", 2, {{7, 1}}},
  };
  running();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    run = rig.run();
    spaces.recordedWindowMoves.clear();
    rig.windows.removeWindow(7);
    spaces.stubbedDisplaySpaces = ManagedDisplaySpaces{display("main", json::Json{{"ManagedSpaceID", 1}})};
    // notes() gives its entries one shared id, so this start belongs to the entry that is applied
    // below with frames.
    const auto key = launchItem(notes({})).key;
    // The order matters from here on. The start has to be recorded while Desktop 1 is shown and
    // before window 7 exists, so that the window counts as new and Desktop 1 as its home. After
    // that the shown Desktop changes and the window opens.
    run->launchedWindows.beginStart(key, rig.windows, currentSpaceIDs(spaces));
    run->launchedWindows.recordSpawned(key, kPid);
    spaces.stubbedDisplaySpaces = ManagedDisplaySpaces{display("main", json::Json{{"ManagedSpaceID", 2}})};
    window(7, {20, 20, 800, 600});
    spaces.stubbedSpacesForWindow[7] = {c.openedOn};
    EXPECT_TRUE(apply(notes({{100, 100, 700, 500}})).empty());
    EXPECT_EQ(spaces.recordedWindowMoves, c.moves);
    // In the second case the window was stubbed on Desktop 2, so reading Desktop 1 here shows that
    // the move took effect and was not merely requested.
    EXPECT_EQ(spaces.stubbedSpacesForWindow[7], std::vector<SpaceID>{1});
    EXPECT_EQ(rig.windows.window(7)->frame, (Rect{100, 300, 700, 500}));
    EXPECT_TRUE(placed("Notes"));
  }
}

TEST_F(FrameFixture, RelaunchedAppWithoutWindowsIsDecidedAfterTheRestore) {
  running();
  // Without this note, a running app with no windows after its last attempt is returned and
  // recorded as noWindowFound. With it, the call leaves both lists empty and the decision to a
  // later step.
  run->noteRelaunched(kApp);
  log::Capture capture;
  EXPECT_TRUE(apply(notes({{100, 100, 700, 500}}), 1).empty());
  EXPECT_TRUE(capture.contains("just relaunched and still opening windows"));
  EXPECT_TRUE(issues().empty());
}

TEST_F(FrameFixture, SupersededCallStopsBeforeTheNextAppAndNoPermissionReportsEveryApp) {
  running();
  window(1, {20, 20, 800, 600});
  auto first = notes({{100, 100, 640, 480}});
  auto second = first;
  second.id = Uuid::random();  // another entry of the same application
  second.name = "Notes 2";
  // The first application's placement runs while a newer launch starts.
  restore = std::make_unique<WindowFrameRestore>(WindowFrameRestore::Dependencies{rig.queues,
                                                                                  rig.clock,
                                                                                  rig.windows,
                                                                                  rig.apps,
                                                                                  rig.displays,
                                                                                  spaces,
                                                                                  preflight,
                                                                                  [this](const std::string& path) {
                                                                                    static int calls = 0;
                                                                                    // The third path lookup falls while the first entry
                                                                                    // is being handled, so the run turns stale in the
                                                                                    // middle of the call. If the restore looks up paths
                                                                                    // more or less often, this number has to follow.
                                                                                    if (++calls == 3) run->supersede();
                                                                                    return path == kPath
                                                                                               ? std::optional(kApp)
                                                                                               : std::nullopt;
                                                                                  },
                                                                                  {},
                                                                                  {},
                                                                                  {},
                                                                                  {}});
  log::Capture capture;
  restore->applyWindowFrames({first, second}, 1, *run, true, false);
  EXPECT_TRUE(capture.contains("was superseded — stopping before 'Notes 2'"));

  make();
  // The earlier run is superseded for good, so it would stop the calls below before they reach the
  // permission check.
  run = rig.run();
  rig.windows.setTrusted(false);
  EXPECT_TRUE(restore->applyWindowFrames({}, 1, *run, true, false).empty());
  EXPECT_EQ(restore->applyWindowFrames({first, second}, 1, *run, true, false),
            (std::vector<std::string>{"Notes", "Notes 2"}));
  // Both entries belong to one application, but issues are kept per entry, so neither hides the
  // other.
  EXPECT_EQ(issues().size(), 2u);
  EXPECT_EQ(issues().front().reason, Reason::noAccessibilityPermission);
}

TEST_F(FrameFixture, ArrangementOverridesSavedFramesAndMinimisedAppsAreLeftAlone) {
  running();
  window(1, {20, 20, 800, 600});
  auto app = notes({{100, 100, 640, 480}});
  // The arrangement is used although a saved frame is present. The callback gets the attempt count
  // unchanged, 4 by default in apply(), and since it only takes notes here, no window call may
  // appear.
  app.windowArrangement = WindowArrangement::leftHalf;
  EXPECT_TRUE(apply(app).empty());
  EXPECT_EQ(arranged, std::vector<std::string>{"Notes:4"});
  EXPECT_TRUE(rig.windows.calls().empty());
}

// ---- Preflight ----

TEST_F(FrameFixture, PreflightKeepsOneEntryPerIdentityLargestFirstAndValidatesIt) {
  running();
  window(1, {10, 10, 300, 200});
  window(2, {20, 20, 800, 600});
  window(3, {30, 30, 150, 80});  // too small to rank
  BrowserProfile workspace;
  workspace.applications = {notes({}), notes({})};  // the same application twice
  auto launch = rig.run(workspace, 7);
  preflight.capturePreflightSnapshot(*launch);
  // Both entries resolve to kApp, and the snapshot is kept by identity, so they share one record.
  ASSERT_EQ(launch->preflightCount(), 1u);
  // Largest area first: 800 × 600 comes before 300 × 200. Window 3, at 150 × 80, is left out.
  EXPECT_EQ(launch->preflight(kApp)->windows, (std::vector<platform::WindowNumber>{2, 1}));
  log::Capture capture;
  // Another launch keeps its own windows.
  EXPECT_TRUE(preflight.validatePreflightEntry(*run, kApp, kPid).empty());
  EXPECT_EQ(preflight.validatePreflightEntry(*launch, kApp, kPid), (std::vector<platform::WindowNumber>{2, 1}));

  rig.windows.removeWindow(1);  // one closed window spoils the whole entry
  EXPECT_TRUE(preflight.validatePreflightEntry(*launch, kApp, kPid).empty());
  EXPECT_TRUE(capture.contains("a cached window no longer answers — discarding the whole entry"));
  EXPECT_TRUE(preflight.validatePreflightEntry(*launch, kApp, kPid).empty());

  // A new capture gives a valid entry again, so the failure below can come only from the changed
  // process id.
  window(1, {10, 10, 300, 200});
  preflight.capturePreflightSnapshot(*launch);
  EXPECT_TRUE(preflight.validatePreflightEntry(*launch, kApp, kPid + 1).empty());
  EXPECT_TRUE(capture.contains("snapshot was read from pid 500, now pid 501 — discarding"));
  // A mismatch removes the entry from the launch as well as giving an empty answer.
  EXPECT_EQ(launch->preflightCount(), 0u);
}

TEST_F(FrameFixture, PreflightOfSmallPalettesKeepsThemAllInOrder) {
  running();
  // At 150 × 90 none of these is large enough to rank. When that holds for all of an app's
  // windows, they are kept in the order they were added instead of leaving the snapshot empty.
  for (platform::WindowNumber n = 1; n <= 4; ++n) window(n, {10.0 * n, 10, 150, 90});
  BrowserProfile workspace;
  workspace.applications = {notes({})};
  auto launch = rig.run(workspace, 3);
  preflight.capturePreflightSnapshot(*launch);
  EXPECT_EQ(preflight.validatePreflightEntry(*launch, kApp, kPid), (std::vector<platform::WindowNumber>{1, 2, 3, 4}));
}

// ---- Location and wait ----

TEST_F(FrameFixture, LocationCountsCredibleWindowsAndAsksTheDesktops) {
  const double ph = 900;
  std::vector<Rect> screens{{0, 0, 1440, 900}};
  auto at = [](Rect r, bool onscreen, platform::WindowNumber n) { return ProcessWindow{r, onscreen, n}; };
  // Window 1 is on Desktop 1, window 2 on Desktop 2, and window 3 gets an answer that names no
  // Desktop.
  spaces.stubbedSpacesForWindow = {{1, {1}}, {2, {2}}, {3, {}}};
  const std::set<SpaceID> current{1};
  EXPECT_EQ(classifyWindowLocation({}, current, ph, spaces), WindowLocation::noWindow);
  // One point under the 200-point width does not count as a window; 200 × 100 on the next line
  // does.
  EXPECT_EQ(classifyWindowLocation({at({0, 0, 199, 300}, true, 1)}, current, ph, spaces), WindowLocation::noWindow);
  EXPECT_EQ(classifyWindowLocation({at({0, 0, 200, 100}, true, 1)}, current, ph, spaces), WindowLocation::here);
  // The placeholder counts only on screen; one point away it is an ordinary window.
  EXPECT_EQ(classifyWindowLocation({at({0, 400, 500, 500}, false, 1)}, current, ph, spaces), WindowLocation::noWindow);
  EXPECT_EQ(classifyWindowLocation({at({0, 400, 500, 500}, true, 1)}, current, ph, spaces), WindowLocation::here);
  EXPECT_EQ(classifyWindowLocation({at({1, 400, 500, 500}, false, 1)}, current, ph, spaces), WindowLocation::here);
  EXPECT_EQ(classifyWindowLocation({at({0, 0, 800, 600}, true, 3)}, current, ph, spaces), WindowLocation::unknown);
  // A window known to be on another Desktop outweighs one whose Desktop is unknown, even when the
  // unknown one comes first.
  EXPECT_EQ(classifyWindowLocation({at({0, 0, 800, 600}, true, 3), at({0, 0, 800, 600}, true, 2)}, current, ph, spaces),
            WindowLocation::anotherSpace);

  // A hidden window smaller than the main one counts only when ordered in; a larger one always.
  std::vector<ProcessWindow> entries{at({0, 0, 800, 600}, true, 1), at({10, 10, 400, 300}, false, 2),
                                     at({10, 10, 900, 700}, false, 3)};
  // Window 1 is on screen and the main one. Window 2 is hidden and smaller, so it is left out
  // until the stub below says it is ordered in; window 3 is hidden but larger.
  EXPECT_EQ(relevantWindowNumbers(entries, screens, ph, spaces), (std::set<WindowNumber>{1, 3}));
  spaces.stubbedWindowIsOrderedIn[2] = true;
  EXPECT_EQ(relevantWindowNumbers(entries, screens, ph, spaces), (std::set<WindowNumber>{1, 2, 3}));

  // Display a has just id64, so 9 is used; b has both and ManagedSpaceID wins, giving 4 and not 8;
  // c names no Desktop and adds nothing.
  spaces.stubbedDisplaySpaces = ManagedDisplaySpaces{display("a", json::Json{{"id64", 9}}),
                                                     display("b", json::Json{{"ManagedSpaceID", 4}, {"id64", 8}}),
                                                     display("c", json::Json::object())};
  EXPECT_EQ(currentSpaceIDs(spaces), (std::set<SpaceID>{4, 9}));

  // Each window can satisfy one frame, so two equal frames need two equal windows. The y of 800 is
  // 900 − 0 − 100. Half a point off is already a mismatch here, which is stricter than the check
  // after placing.
  EXPECT_TRUE(framesMatchWindows({{0, 0, 100, 100}, {0, 0, 100, 100}}, {{0, 800, 100, 100}, {0, 800, 100, 100}}, ph));
  EXPECT_FALSE(framesMatchWindows({{0, 0, 100, 100}, {0, 0, 100, 100}}, {{0, 800, 100, 100}}, ph));
  EXPECT_FALSE(framesMatchWindows({{0, 0, 100, 100}}, {{0, 800.5, 100, 100}}, ph));
}

TEST_F(FrameFixture, WaitEndsOnceEveryStartedEntryHasAWindowOfItsOwnOrAtTheTimeout) {
  rig.windows.setAnnounceArrivals(true);
  AppWindowWait wait{{rig.queues, rig.windows, rig.apps,
                      [](const std::string& path) { return path == kPath ? std::optional(kApp) : std::nullopt; }}};
  running();
  window(1, {20, 20, 800, 600});  // the user's own, open before the launch
  // Two entries of the application, started by a launcher whose process the starts do not know:
  // any new window of the application may be either one's, but not both.
  auto first = notes({});
  auto second = first;
  second.id = Uuid::random();
  // The windows open at this moment are noted with each start, which is why window 1 has to exist
  // before this line: it can then never be taken for a window of either entry.
  for (const auto* entry : {&first, &second}) run->launchedWindows.beginStart(launchItem(*entry).key, rig.windows);
  bool done = false;
  log::Capture capture;
  wait.waitForAppWindows({first, second}, *run, Seconds(4.0), [&] { done = true; });
  // The placement queue is drained before the main queue so that a completion handed from one to
  // the other would have run by now; otherwise the check below could pass too early.
  rig.queues.placement().drain();
  rig.main.runUntilIdle();
  EXPECT_FALSE(done) << "the user's window is no entry's";
  window(2, {40, 40, 800, 600});  // heard as it arrives; no time passes
  rig.queues.placement().drain();
  rig.main.runUntilIdle();
  EXPECT_FALSE(done) << "one new window is one entry's";
  window(3, {60, 60, 800, 600});
  ASSERT_TRUE(rig.main.runUntil([&] { return done; }));
  EXPECT_TRUE(capture.contains("[SpaceLaunch] All 2 app(s) have windows — switching space"));
  // Virtual time never moved, so the wait ended because the arrivals were heard and not through a
  // timer.
  EXPECT_EQ(rig.clock.elapsed(), Seconds(0));

  // Never a window: the timeout line at the bound, not before.
  run = rig.run();
  // The fresh start is noted with windows 1 to 3 already open, so none of them can end this wait.
  run->launchedWindows.beginStart(launchItem(first).key, rig.windows);
  done = false;
  wait.waitForAppWindows({first}, *run, Seconds(4.0), [&] { done = true; });
  // 3.9 seconds is just inside the 4-second bound; the further 0.2 takes the total to 4.1 and past
  // it.
  rig.main.advanceBy(Seconds(3.9));
  rig.queues.placement().drain();
  rig.main.runUntilIdle();
  EXPECT_FALSE(done);
  rig.main.advanceBy(Seconds(0.2));
  ASSERT_TRUE(rig.main.runUntil([&] { return done; }));
  EXPECT_TRUE(capture.contains("[SpaceLaunch] Timeout (4s) waiting for windows — switching space anyway"));

  done = false;
  // With a zero bound the callback has run before the call returns, so done is checked without
  // running any queue.
  wait.waitForAppWindows({first}, *run, Seconds(0), [&] { done = true; });
  EXPECT_TRUE(done);
  EXPECT_TRUE(capture.contains("[SpaceLaunch] Timeout (0s) waiting for windows"));
}

}  // namespace
}  // namespace lw
