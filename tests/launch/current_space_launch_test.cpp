// The launch on the current Desktop on fakes: the card's steps, browsers at once and placed after
// their start, links after the applications and folders, the finish once every item has its verdict.

#include "launch/current_space_launch.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "base/concurrent_queue.h"
#include "base/log.h"
#include "base/notification_center.h"
#include "launch/browser_activator.h"
#include "launch/browser_process_launcher.h"
#include "launch/browser_url_delivery.h"
#include "launch/configured_app_launcher.h"
#include "launch/launch_timings.h"
#include "launch/terminal_launcher.h"
#include "model/browser_profile.h"
#include "platform/apps/fake_application_launcher.h"
#include "platform/apps/url_opener.h"
#include "platform/process/fake_process_runner.h"
#include "support/app_tree.h"
#include "support/run_rig.h"

namespace lw {
namespace {

// The rig's main executor runs on virtual time and is pumped by the test, while the global queue
// runs real worker threads, so a test has to poll with drive instead of expecting a result right
// after start. Members are declared in dependency order: a launcher takes references to the queues
// and fakes above it.
struct CurrentSpaceFixture : ::testing::Test, testing::LaunchPeers {
  // Stopped first at teardown: its workers may still be inside the launchers below.
  std::unique_ptr<ConcurrentQueue> globalQueue = std::make_unique<ConcurrentQueue>("test.global", rig.clock);
  // Refers to the object globalQueue owns, so it dangles once the destructor has reset that
  // pointer.
  ConcurrentQueue& global = *globalQueue;
  NotificationCenter notifications;
  TerminalLauncher terminals{runner, {.searchPath = {}, .shell = "/bin/sh"}};
  testing::RecordingPlacementSteps steps;
  testing::RecordingBrowserPlacement placement;
  std::string chrome = tree.writeExecutable("/usr/bin/google-chrome-stable").string();
  // The global queue the launch steps share here is a real one.
  LaunchQueues queues{{rig.clock, rig.main, global, rig.windows}};
  // The first callback names an application by its file stem: /apps/app0.desktop gives app0.
  ConfiguredAppLauncher apps{{queues, applications, rig.apps, terminals, urls, steps,
                              [](const std::string& path) -> std::optional<std::string> {
                                return std::filesystem::path(path).stem().string();
                              },
                              [](const std::string&) { return false; }}};
  // Every process started shows a window while this holds.
  bool windowsShow = true;
  // The profile lookups answer with nothing found, so no test depends on browser data of the
  // machine it runs on.
  BrowserProcessLauncher browserProcesses{
      {queues, applications, rig.windows, runner, browsers, urls, placement, rig.alerts, rig.telemetry,
       BrowserProcessLauncher::Profiles{
           [](const std::string&) -> std::optional<pid_t> { return std::nullopt; },
           [](const std::string&) { return FirefoxProfileLookup{}; },
           [](const std::string&, BrowserType) -> std::optional<bool> { return std::nullopt; },
           [](const BrowserGroup&) { return std::vector<std::string>{}; }, [](BrowserType) { return false; }}}};
  // Atomic because the callback may run on another thread than the test that reads the count.
  std::atomic<int> foldersOpened = 0;
  CurrentSpaceLaunch launch{{queues, rig.hud, rig.telemetry, notifications, browsers, apps, browserProcesses, placement,
                             [this](LaunchRun&) { ++foldersOpened; }}};
  std::shared_ptr<LaunchRun> run;
  std::vector<std::string> notified;
  // Declared after notified, so it is destroyed before the vector its callback writes to.
  Subscription observer = notifications.addObserver(
      kBrowserProfilesMayHaveChanged,
      [this](const NotificationCenter::Payload& p) { notified.push_back(p.at("browserType").get<std::string>()); });

  // A destructor body runs before the members are destroyed. Left to member order, globalQueue
  // would go last, because it is declared first, and its workers could then touch launchers that
  // are already gone.
  ~CurrentSpaceFixture() override {
    // The queues refer to the global queue, so they are stopped while it still exists.
    queues.stop();
    globalQueue.reset();
  }

  // With apps = 2 this gives App0 and App1 at /apps/app0.desktop and /apps/app1.desktop; with 0
  // the list stays empty. The quick link is added in both cases, so a test can also check that no
  // link fired.
  static BrowserProfile workspace(std::vector<BrowserGroup> groups, int apps) {
    BrowserProfile p;
    p.name = "Work";
    p.browsers = std::move(groups);
    for (int i = 0; i < apps; ++i) {
      ApplicationInfo a;
      a.name = "App" + std::to_string(i);
      a.path = "/apps/app" + std::to_string(i) + ".desktop";
      p.applications.push_back(a);
    }
    QuickLink link;
    link.name = "Standup";
    link.url = "https://meet.example/standup";
    link.autoOpenOnProfileSwitch = true;
    p.quickLinks = {link};
    return p;
  }
  // The tests that expect placement calls pass a named monitor instead of the default.
  static BrowserGroup chromeGroup(std::string monitor = std::string(kAnyMonitor)) {
    BrowserGroup g;
    g.browserType = BrowserType::chrome;
    g.profileDirectory = "Default";
    g.preferredMonitor = std::move(monitor);
    g.setURLs({"https://a.example"});
    return g;
  }
  // The first run gets number 1 and a second start in the same test gets 2. The member is replaced
  // before the launch begins, so callbacks that read run see the new one.
  void start(const BrowserProfile& p) {
    run = rig.run(p, run ? run->number() + 1 : 1);
    launch.launch(*run, "manual");
  }
  // Reads the whole history of the card, not just its last state, and drops loading cards without
  // a current item. A step reads like "apps 0/3".
  std::vector<std::string> loadingSteps() const {
    std::vector<std::string> out;
    for (const auto& s : rig.surface.contents)
      if (auto l = s.as<HUDState::Loading>(); l && !l->currentApp.empty())
        out.push_back(l->currentApp + " " + std::to_string(l->position) + "/" + std::to_string(l->total));
    return out;
  }
  // The run can end before its last card reaches the surface, so tests run the main executor once
  // more before they look at the card.
  bool finished() const { return run && run->hasEnded(); }
  // Processes that already have a window are passed over, so calling this on each step of drive
  // adds one window per process. The number is derived from the pid, 7 giving 10007, which keeps
  // windows of different processes apart.
  void showWindowsOfStartedProcesses() {
    for (pid_t pid : applications.startedPids())
      if (rig.windows.windowsOfProcess(pid).empty())
        rig.windows.addWindow({.number = static_cast<platform::WindowNumber>(pid + 10000), .pid = pid});
  }
  // Moves virtual time on in small steps while the worker threads catch up.
  bool drive(const std::function<bool()>& done) {
    // At most 4000 steps of 0.05 s, which is 200 s of virtual time against at least 4 s of real
    // sleeping. The condition is checked before the clock moves, so no further time passes once it
    // holds.
    for (int i = 0; i < 4000; ++i) {
      if (windowsShow) showWindowsOfStartedProcesses();
      rig.main.runUntilIdle();
      if (done()) return true;
      rig.main.advanceBy(Seconds(0.05));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The last advance may have met the condition after the loop's last check.
    return done();
  }
};

TEST_F(CurrentSpaceFixture, CardStepsBrowsersPlacedLinksAfterAppsAndTheFinish) {
  auto p = workspace({chromeGroup("Monitor 2")}, 3);
  start(p);
  ASSERT_TRUE(drive([&] { return finished(); }));
  rig.main.runUntilIdle();
  // The total counts the three applications and not the browser, which is why the browser's step
  // already stands at 3/3.
  EXPECT_EQ(loadingSteps(), (std::vector<std::string>{"apps 0/3", "Google Chrome 3/3"}));
  ASSERT_TRUE(rig.surface.content);
  EXPECT_TRUE(rig.surface.content->as<HUDState::Success>());
  EXPECT_EQ(notified, std::vector<std::string>{"Google Chrome"});
  EXPECT_EQ(placement.calls(), std::vector<std::string>{"place:Google Chrome"});
  EXPECT_EQ(foldersOpened, 1);
  EXPECT_EQ(applications.calls().size(), 4u) << "three applications and the browser";
  // The end of the run does not wait for the link, so time is driven on until it fires.
  ASSERT_TRUE(drive([&] { return !rig.deeplinks.fired.empty(); }));
  EXPECT_EQ(rig.deeplinks.fired, std::vector<std::string>{"Standup"});
  // Counted instead of searched for, so a success reported twice fails too.
  EXPECT_EQ(std::count(rig.telemetry.calls.begin(), rig.telemetry.calls.end(), "launch_succeeded:manual"), 1);
}

// The card is final only once every application has its verdict: one that exits badly is named
// with its status, one whose window never shows holds the card until the wait is over.
TEST_F(CurrentSpaceFixture, TheCardWaitsForEveryVerdictAndNamesAnExitStatus) {
  // Without windows, an application gets its verdict from an exit or from the end of the wait.
  windowsShow = false;
  const Instant started = rig.clock.monotonicNow();
  start(workspace({}, 2));
  // Both processes must have started before the front exit handler is used.
  ASSERT_TRUE(drive([&] { return applications.startedPids().size() == 2u; }));
  applications.exitHandlers.front()({.exitCode = 1});  // the first process started, App0's or App1's
  ASSERT_TRUE(drive([&] { return finished(); }));
  EXPECT_GE(rig.clock.monotonicNow() - started, launch_timings::windowWait) << "final before the wait was over";
  rig.main.runUntilIdle();
  const auto failed = run->verdicts.failedApps();
  ASSERT_EQ(failed.size(), 1u);
  // The workers may start the two in either order, so the names are derived from the one that
  // failed.
  const std::string other = failed.front().name == "App0" ? "App1" : "App0";
  EXPECT_EQ(failed.front().error, failed.front().name + " exited with status 1");
  EXPECT_EQ(rig.surface.content, (HUDState{HUDState::PartialError{"Work", failed}}));
  // The application that kept running without a window counts as unplaced, not as failed.
  EXPECT_EQ(run->verdicts.unplacedApps(), (std::vector<UnplacedApp>{{other, UnplacedApp::Reason::noWindowFound}}));
}

TEST_F(CurrentSpaceFixture, NoBrowsersFinishesAfterTheNotificationAndAFailedPlacementIsNoSuccess) {
  log::Capture lines;
  start(workspace({}, 0));
  ASSERT_TRUE(drive([&] { return finished(); }));
  rig.main.runUntilIdle();
  EXPECT_TRUE(lines.contains("ℹ️ No browser selected for profile 'Work'. Launching other apps and folders only."));
  EXPECT_EQ(notified, std::vector<std::string>{"No Browser Selected"});
  EXPECT_EQ(loadingSteps(), (std::vector<std::string>{"apps 0/0", "No Browser Selected 0/0"}));

  placement.placeAnswer = false;
  // The handler supplies the verdict that turns the final card into a partial placement. It reads
  // run when called, which by then is the second run.
  placement.onFailure = [this](const BrowserGroup& g) {
    run->verdicts.unplaced(launchItem(g), UnplacedApp::Reason::browserPlacementFailed);
  };
  // Cleared so that the count at the end covers the second run alone.
  rig.telemetry.calls.clear();
  auto p = workspace({chromeGroup("Monitor 2")}, 0);
  p.id = Uuid::random();
  start(p);
  ASSERT_TRUE(drive([&] { return finished(); }));
  rig.main.runUntilIdle();
  // Three place calls and one failure report make four records; the report comes last and carries
  // the 3.
  EXPECT_EQ(placement.calls().size(), 4u + 0u) << "three attempts and one report";
  EXPECT_EQ(placement.calls().back(), "failure:Google Chrome:3");
  EXPECT_TRUE(rig.surface.content->as<HUDState::PartialPlacement>());
  EXPECT_EQ(std::count(rig.telemetry.calls.begin(), rig.telemetry.calls.end(), "launch_succeeded:manual"), 0);
}

TEST_F(CurrentSpaceFixture, AFirstBrowserThatIsNotInstalledStartsNoBrowserAndFiresNoLinks) {
  BrowserGroup firefox;
  firefox.browserType = BrowserType::firefox;  // no executable in the tree
  firefox.profileDirectory = "work";
  // Chrome is installed and second in the list, yet it must not start either once the first
  // browser is missing.
  start(workspace({firefox, chromeGroup()}, 1));
  // Waits for the card as well, since the run may have ended before the error is shown.
  ASSERT_TRUE(drive([&] { return finished() && rig.surface.content->as<HUDState::TotalError>(); }));
  EXPECT_EQ(rig.surface.content->as<HUDState::TotalError>()->reason, "Firefox is not installed on this computer");
  EXPECT_TRUE(rig.deeplinks.fired.empty());
  EXPECT_TRUE(placement.calls().empty());
  EXPECT_EQ(std::count(rig.telemetry.calls.begin(), rig.telemetry.calls.end(), "launch_succeeded:manual"), 0);
  // Other kinds of call are allowed here; just a recorded "start" fails the test.
  for (const auto& c : applications.calls()) EXPECT_NE(c.what, "start") << "no browser starts";
}

TEST_F(CurrentSpaceFixture, ABrowserShortcutBringsTheBrowserForwardOrSaysWhyNot) {
  testing::FakeOwnWindow ownWindow;
  // Both executors are the rig's main one, so a single runUntilIdle carries an activation to its
  // end.
  BrowserActivator activator{{rig.main, rig.main, browsers, applications, ownWindow, rig.alerts}};
  ownWindow.present = true;
  auto p = workspace({chromeGroup()}, 0);
  // Chrome has so far just an executable in the tree; this adds the desktop entry for it.
  tree.writeApp(tree.userApplications(), "google-chrome.desktop", "Google Chrome", "google-chrome-stable");
  log::Capture lines;
  activator.activateBrowser(p);
  rig.main.runUntilIdle();
  EXPECT_EQ(ownWindow.minimized, 1);
  ASSERT_EQ(applications.calls().size(), 1u);
  EXPECT_EQ(applications.calls()[0].what, "open");
  EXPECT_TRUE(lines.contains("✅ Successfully activated Google Chrome"));

  activator.activateBrowser(workspace({}, 0));
  BrowserGroup opera;
  opera.browserType = BrowserType::opera;
  activator.activateBrowser(workspace({opera}, 0));
  rig.main.runUntilIdle();
  // The alerts stand in the order of the two calls: the empty workspace first, then the browser
  // that is not installed.
  EXPECT_EQ(rig.alerts.alerts,
            (std::vector<std::string>{"Browser Path Not Found: Could not locate No Browser Selected application.",
                                      "Browser Not Found: Opera is not installed on this system."}));
  // One minimize per activation, the two that ended in an alert included.
  EXPECT_EQ(ownWindow.minimized, 3);
}

}  // namespace
}  // namespace lw
