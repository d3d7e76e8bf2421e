// Which windows a placement may move: those a launch's start opened, those of an instance it only
// brought forward, or those already on this Desktop; never one open before the start. And the wait
// for them on their arrival events: virtual time never advanced for an arrival, the bound for a
// window that never comes, and the placement and card that follow.

#include <gtest/gtest.h>

#include <set>

#include "base/log.h"
#include "launch/browser_url_delivery.h"
#include "launch/configured_app_launcher.h"
#include "launch/launch_arrivals.h"
#include "launch/launch_timings.h"
#include "launch/launched_windows.h"
#include "launch/terminal_launcher.h"
#include "model/browser_profile.h"
#include "platform/apps/fake_application_launcher.h"
#include "platform/windows/fake_window_system.h"
#include "support/run_rig.h"

namespace lw {
namespace {

using platform::WindowNumber;
using Source = PlaceableWindows::Source;

struct LaunchedWindowsTest : ::testing::Test {
  void open(WindowNumber number, pid_t pid, bool here = true) {
    windows.addWindow({.number = number, .pid = pid, .frame = {0, 0, 400, 300}, .onCurrentDesktop = here});
    if (!here) elsewhere.insert(number);
  }
  PlaceableWindows place(const std::vector<pid_t>& pids) {
    return placeableWindows(windows, launched.startOf("app:term"), pids,
                            [this](WindowNumber w) { return !elsewhere.count(w); });
  }

  platform::FakeWindowSystem windows;
  LaunchedWindows launched{3};
  std::set<WindowNumber> elsewhere;
};

TEST_F(LaunchedWindowsTest, StartedWindowsComeOldestFirstAndOlderOnesNeverCount) {
  open(10, 100);  // the user's terminal, open before the launch
  open(11, 100);
  EXPECT_EQ(launched.beginStart("app:term", windows), "larchwise-3-1_TIME0");
  launched.recordSpawned("app:term", 200);
  open(20, 200);
  open(21, 200, false);  // opened late, on another Desktop: still the start's
  open(12, 100);         // a new window handed to the older process of the same application

  auto found = place({100, 200});
  EXPECT_EQ(found.source, Source::started);
  EXPECT_EQ(found.pid, 200);
  EXPECT_EQ(found.windows, (std::vector<WindowNumber>{20, 21, 12}));
  // Another entry of the same application has a start of its own, or none.
  EXPECT_FALSE(launched.startOf("app:second-term"));
  EXPECT_EQ(launched.beginStart("app:second-term", windows), "larchwise-3-2_TIME0");
  EXPECT_TRUE(launched.startOf("app:second-term")->windows.spawned.empty());
}

TEST_F(LaunchedWindowsTest, EntriesOfOneApplicationNeverTakeEachOthersWindows) {
  // Three terminal entries started together, their windows arriving after all three starts.
  for (const char* key : {"app:a", "app:b", "app:c"}) launched.beginStart(key, windows);
  launched.recordSpawned("app:a", 200);
  launched.recordSpawned("app:b", 201);
  open(20, 200);
  open(21, 201);
  open(22, 300);  // the window of c, opened by a terminal's server: new, of the application
  // b's startup id on a window of a's process: b's window.
  windows.addWindow({.number = 23, .pid = 200, .startupId = launched.startOf("app:b")->windows.startupId});
  auto of = [&](const std::string& key) {
    return placeableWindows(windows, launched.startOf(key), {200, 201, 300}, nullptr, launched.heldByOthers(key))
        .windows;
  };
  // The server's window could be any start's until one entry takes it; each start's own come first.
  EXPECT_EQ(of("app:a"), (std::vector<WindowNumber>{20, 22}));
  EXPECT_EQ(of("app:b"), (std::vector<WindowNumber>{21, 23, 22}));
  EXPECT_EQ(of("app:c"), (std::vector<WindowNumber>{22}));

  // A window given to one entry is no other's, whatever the start says.
  EXPECT_TRUE(launched.claim("app:c", 22));
  EXPECT_TRUE(launched.claim("app:c", 22));
  EXPECT_FALSE(launched.claim("app:b", 22));
  EXPECT_EQ(of("app:a"), (std::vector<WindowNumber>{20}));
  EXPECT_EQ(of("app:b"), (std::vector<WindowNumber>{21, 23}));
  launched.beginStart("app:d", windows);  // a second start that knows no process of its own
  windows.addWindow({.number = 24, .pid = 300});
  EXPECT_EQ(of("app:d"), (std::vector<WindowNumber>{24}));
  // An entry the launch started nothing for takes only what no entry holds.
  open(10, 400);
  EXPECT_TRUE(launched.claim("app:a", 10));
  EXPECT_TRUE(placeableWindows(windows, std::nullopt, {400}, nullptr, launched.heldByOthers("app:e")).windows.empty());
}

TEST_F(LaunchedWindowsTest, BroughtForwardOrAlreadyRunningTakesThisDesktopsWindowsFrontToBack) {
  open(10, 100);
  open(11, 100, false);
  open(12, 100);
  EXPECT_EQ(place({100}).source, Source::present);
  EXPECT_EQ(place({100}).windows, (std::vector<WindowNumber>{12, 10}));

  launched.beginStart("app:term", windows);
  launched.recordBroughtForward("app:term", 100);
  auto found = place({100});
  EXPECT_EQ(found.source, Source::broughtForward);
  EXPECT_EQ(found.windows, (std::vector<WindowNumber>{12, 10}));
}

TEST_F(LaunchedWindowsTest, ArrangementWaitsForTheStartsWindowAndIgnoresOlderOnes) {
  open(10, 100);
  EXPECT_EQ(launchedWindowToArrange(windows, launched, "app:term", {100}, {}), std::nullopt);
  launched.beginStart("app:term", windows);
  launched.recordSpawned("app:term", 200);
  EXPECT_EQ(launchedWindowToArrange(windows, launched, "app:term", {100}, {}), WindowNumber{0});
  open(20, 200);
  EXPECT_EQ(launchedWindowToArrange(windows, launched, "app:term", {100, 200}, {}), WindowNumber{20});
}

using platform::LaunchStart;

struct ArrivalsFixture : ::testing::Test {
  FakeClock clock;
  ManualExecutor queue{clock};
  platform::FakeWindowSystem windows;
  int checks = 0;
  int ready = 0;
  int givenUp = 0;

  ArrivalsFixture() { windows.setAnnounceArrivals(true); }

  // Waits for a window of `pid`.
  void waitFor(LaunchArrivals& arrivals, std::optional<LaunchStart> start, pid_t pid, Seconds bound) {
    arrivals.whenArrived(
        std::move(start), bound,
        [this, pid] {
          ++checks;
          return !windows.windowsOfProcess(pid).empty();
        },
        [this] { ++ready; }, [this] { ++givenUp; });
  }
};

TEST_F(ArrivalsFixture, AWindowOfTheStartIsAnsweredOnItsArrivalWithNoTimePassing) {
  windows.addWindow({.number = 1, .pid = 50});
  LaunchArrivals arrivals(windows, queue);
  ASSERT_TRUE(arrivals.hearsArrivals());
  waitFor(arrivals, LaunchStart{.before = {1}, .spawned = {60}}, 60, Seconds(3.5));
  queue.runUntilIdle();
  EXPECT_EQ(checks, 1) << "looked at once when the wait began";

  struct Step {
    const char* name;
    std::function<void()> act;
    int checksAfter;
    int readyAfter;
  };
  const std::vector<Step> steps{
      {"a window open before the start changes: not its arrival",
       [&] { windows.update(1, [](auto& w) { w.title = "renamed"; }); }, 1, 0},
      {"a new window of another process may be the application's: looked at",
       [&] { windows.addWindow({.number = 2, .pid = 70}); }, 2, 0},
      {"the spawned process's window: answered", [&] { windows.addWindow({.number = 3, .pid = 60}); }, 3, 1},
      {"a later arrival finds the wait answered", [&] { windows.addWindow({.number = 4, .pid = 60}); }, 3, 1},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    queue.runUntilIdle();
    EXPECT_EQ(checks, step.checksAfter);
    EXPECT_EQ(ready, step.readyAfter);
  }
  EXPECT_EQ(clock.elapsed(), Seconds(0));
  queue.advanceBy(Seconds(10));
  EXPECT_EQ(givenUp, 0) << "an answered wait is never given up";
}

TEST_F(ArrivalsFixture, AWindowThatNeverComesIsGivenUpAtTheBoundOnce) {
  LaunchArrivals arrivals(windows, queue);
  waitFor(arrivals, LaunchStart{.spawned = {60}}, 60, Seconds(3.5));
  queue.advanceBy(Seconds(3.4));
  EXPECT_EQ(givenUp, 0);
  queue.advanceBy(Seconds(0.2));
  EXPECT_EQ(givenUp, 1);
  windows.addWindow({.number = 3, .pid = 60});
  queue.advanceBy(Seconds(5));
  EXPECT_EQ(ready, 0);
  EXPECT_EQ(givenUp, 1);
}

TEST_F(ArrivalsFixture, WithoutArrivalEventsItLooksAgainAtItsPaceWithinTheBound) {
  windows.setAnnounceArrivals(false);
  LaunchArrivals arrivals(windows, queue);
  EXPECT_FALSE(arrivals.hearsArrivals());
  waitFor(arrivals, LaunchStart{.spawned = {60}}, 60, Seconds(1.0));
  queue.runUntilIdle();
  EXPECT_EQ(checks, 1);
  windows.addWindow({.number = 3, .pid = 60});
  queue.runUntilIdle();
  EXPECT_EQ(ready, 0) << "unheard until the next look";
  queue.advanceBy(launch_timings::lookAgain);
  EXPECT_EQ(ready, 1);
  queue.advanceBy(Seconds(2));
  EXPECT_EQ(givenUp, 0);
}

TEST_F(ArrivalsFixture, AReadingLoopIsWokenByAnArrivalAndOtherwisePausesToItsDeadline) {
  LaunchArrivals arrivals(windows, queue);
  const auto heard = arrivals.heard();
  windows.addWindow({.number = 3, .pid = 60});
  arrivals.awaitArrivalAfter(heard, clock.monotonicNow() + toSteady(Seconds(3)), clock);
  EXPECT_EQ(clock.elapsed(), Seconds(0)) << "an arrival heard since the read ends the pause";
  arrivals.awaitArrivalAfter(arrivals.heard(), clock.monotonicNow() + toSteady(Seconds(3)), clock);
  EXPECT_EQ(clock.elapsed(), Seconds(3));
}

// The configured launch: its application placed, and the card raised, when the started process's
// window arrives.
struct ArrivalLaunchFixture : ::testing::Test, testing::LaunchPeers {
  ManualExecutor global{rig.clock};
  TerminalLauncher terminals{runner, {.searchPath = {tree.root() / "usr/bin"}, .shell = "/bin/sh"}};
  testing::RecordingPlacementSteps placement;
  LaunchQueues queues{{rig.clock, rig.main, global, rig.windows}};
  ConfiguredAppLauncher launcher{{queues, applications, rig.apps, terminals, urls, placement,
                                  [](const std::string&) -> std::optional<std::string> { return "org.example.Notes"; },
                                  [](const std::string&) { return false; }}};
  std::shared_ptr<LaunchRun> run;

  ArrivalLaunchFixture() {
    rig.windows.setAnnounceArrivals(true);
    run = rig.run();
    rig.hud.show(HUDState::Loading{"Work", "Preparing", 0, 0}, {});  // its card up
    rig.main.runUntilIdle();
  }
  ~ArrivalLaunchFixture() override { queues.stop(); }
  static ApplicationInfo notes() {
    static const Uuid id = Uuid::random();
    ApplicationInfo a;
    a.id = id;
    a.name = "Notes";
    a.path = "/apps/notes.desktop";
    a.savedWindowFrames = std::vector<Rect>{Rect(0, 0, 400, 300)};
    return a;
  }
  void settle() {
    queues.placement().drain();
    rig.main.runUntilIdle();
  }
  pid_t startedPid() {
    auto start = run->launchedWindows.startOf(launchItem(notes()).key);
    return start && !start->windows.spawned.empty() ? start->windows.spawned.front() : 0;
  }
};

TEST_F(ArrivalLaunchFixture, TheStartedWindowIsPlacedOnItsArrivalAndTheCardRisesAboveIt) {
  rig.windows.addWindow({.number = 9, .pid = 4000, .frame = {0, 0, 100, 100}});  // open before the launch
  launcher.launchConfiguredApp(notes(), *run);
  settle();
  EXPECT_TRUE(placement.calls().empty()) << "nothing to place before the window";
  const auto raisedBefore = rig.surface.count("orderFront");
  ASSERT_NE(startedPid(), 0);
  rig.windows.addWindow({.number = 10, .pid = startedPid(), .frame = {5, 5, 300, 200}});
  ASSERT_TRUE(rig.main.runUntil([&] { return !placement.calls().empty(); }));
  settle();
  EXPECT_EQ(placement.calls(), std::vector<std::string>{"frames:Notes:4:1"});
  EXPECT_EQ(rig.surface.count("orderFront"), raisedBefore + 1);
  EXPECT_EQ(rig.clock.elapsed(), Seconds(0));
}

TEST_F(ArrivalLaunchFixture, AWindowThatNeverComesIsPlacedWithOneLookAtTheBound) {
  log::Capture capture;
  launcher.launchConfiguredApp(notes(), *run);
  settle();
  rig.main.advanceBy(Seconds(3.4));
  settle();
  EXPECT_TRUE(placement.calls().empty());
  rig.main.advanceBy(Seconds(0.2));  // 0.5 s of its plan and 3 s of the bound
  ASSERT_TRUE(rig.main.runUntil([&] { return !placement.calls().empty(); }));
  EXPECT_EQ(placement.calls(), std::vector<std::string>{"frames:Notes:1:1"});
  EXPECT_TRUE(capture.contains("⌛ No window of Notes appeared within 3.5"));
}

}  // namespace
}  // namespace lw
