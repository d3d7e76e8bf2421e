#include "launch/browser_launcher.h"

#include <gtest/gtest.h>

#include "base/log.h"
#include "base/settings.h"
#include "hud/launch_hud.h"
#include "model/browser_profile.h"
#include "platform/apps/fake_running_applications.h"
#include "platform/displays/display_source.h"
#include "platform/windows/fake_window_system.h"
#include "support/fake_hud_surface.h"
#include "support/launch_fakes.h"
#include "support/telemetry_fakes.h"

namespace lw {
namespace {

using R = UnplacedApp::Reason;

ApplicationInfo launcherApp(std::string name, bool enabled = true, std::string monitor = std::string(kAnyMonitor)) {
  ApplicationInfo a;
  a.name = name;
  a.path = "/apps/" + name + ".desktop";
  a.isEnabled = enabled;
  a.preferredMonitor = monitor;
  return a;
}

QuickLink link(std::string name, std::string url, bool enabled = true, bool autoOpen = true) {
  QuickLink l;
  l.name = std::move(name);
  l.url = std::move(url);
  l.isEnabled = enabled;
  l.autoOpenOnProfileSwitch = autoOpen;
  return l;
}

BrowserProfile workspace(std::string name, std::vector<ApplicationInfo> apps = {launcherApp("Mail")}) {
  BrowserProfile p;
  p.name = std::move(name);
  p.applications = std::move(apps);
  return p;
}

class BrowserLauncherTest : public ::testing::Test {
 protected:
  BrowserLauncherTest() {
    stages.onPreflight = [this] { launcher.recordLaunchPhase("preflight-read"); };
    apps.add({.pid = 40, .bundleIdentifier = "org.example.Mail", .localizedName = "Mail"});
  }

  // Runs everything due now on the main executor (and the global work, which shares it here).
  void settle() { main.runUntilIdle(); }
  std::int64_t launch(const BrowserProfile& p, const std::string& source = "manual") {
    launcher.launchWorkspace(p, source);
    return launcher.currentGeneration();
  }

  FakeClock clock;
  ManualExecutor main{clock};
  testing::FakeHudSurface surface;
  platform::FakeRunningApplications apps;
  platform::FakeWindowSystem windows;
  platform::FakeDisplaySource displays;
  std::unique_ptr<Settings> settings = Settings::inMemory();
  testing::RecordingLaunchTelemetry telemetry;
  testing::RecordingStallMonitor stall;
  testing::RecordingLaunchStages stages;
  testing::RecordingDeeplinkLauncher deeplinks;
  testing::FakeOwnWindow ownWindow;
  testing::RecordingErrorAlerts alerts;
  int monitorPreferenceRuns = 0;
  LaunchHUD hud{{surface, main, clock, apps, {}, {}, {}}};
  BrowserLauncher launcher{{*settings, clock, main, main, hud, apps, windows, displays, telemetry, stall, stages,
                            deeplinks, ownWindow, alerts, [this] { ++monitorPreferenceRuns; },
                            [](const std::string& path) -> std::optional<std::string> {
                              if (path == "/apps/Mail.desktop") return "org.example.Mail";
                              if (path == "/apps/Notes.desktop") return "org.example.Notes";
                              return std::nullopt;
                            }}};
};

TEST_F(BrowserLauncherTest, RedundantRelaunchGuard) {
  struct Case {
    const char* name;
    bool finishFirst;
    double elapsed;  // negative: the clock was set back
    bool launches;
    bool firesLinks;
  };
  const std::vector<Case> cases{
      {"4.99 s while the restore runs", false, 4.99, false, false},
      {"4.99 s after the restore ended", true, 4.99, false, true},
      {"exactly 5.0 s", true, 5.0, true, false},
      {"clock set back", true, -10, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BrowserLauncherTest::TearDown();
    auto p = workspace(std::string("W ") + c.name);
    p.quickLinks = {link("Standup", "https://meet.example/standup")};
    auto generation = launch(p);
    settle();
    if (c.finishFirst) launcher.finishRestore(p, generation, 1);
    settle();
    deeplinks.fired.clear();
    if (c.elapsed >= 0)
      clock.advance(Seconds(c.elapsed));
    else
      clock.setNow(clock.now().adding(c.elapsed));
    log::Capture lines;
    auto again = launch(p);
    settle();
    EXPECT_EQ(again != generation, c.launches);
    EXPECT_EQ(lines.contains("already active — skipping redundant relaunch"), !c.launches);
    EXPECT_EQ(deeplinks.fired, c.firesLinks ? std::vector<std::string>{"Standup"} : std::vector<std::string>{});
    if (!c.launches) {
      EXPECT_EQ(lines.count("[DEEPLINK] redundant relaunch"), c.firesLinks ? 1u : 0u);
    }
    if (launcher.isRestoreInFlight()) launcher.finishRestore(p, launcher.currentGeneration(), 1);
    settle();
  }
}

TEST_F(BrowserLauncherTest, RestoreSlotRefusesYoungRestoresAndTakesOverOldOnes) {
  struct Case {
    double age;
    bool claims;
  };
  for (const auto& c : std::vector<Case>{{30, false}, {90, false}, {91, true}}) {
    SCOPED_TRACE(c.age);
    auto first = workspace("First " + std::to_string(c.age));
    auto firstGeneration = launch(first);
    settle();
    main.advanceBy(Seconds(c.age));
    log::Capture lines;
    auto second = workspace("Second " + std::to_string(c.age));
    auto secondGeneration = launch(second);
    settle();
    EXPECT_EQ(secondGeneration != firstGeneration, c.claims);
    EXPECT_EQ(lines.contains("previous restore never signalled completion — taking over"), c.claims);
    EXPECT_EQ(launcher.lastLaunchedProfileID(), c.claims ? second.id : first.id);
    if (!c.claims) {
      EXPECT_TRUE(lines.contains("'" + second.name + "' ignored — a restore is already in flight"));
      EXPECT_EQ(
          surface.content,
          (HUDState{HUDState::TotalError{second.name, "Another workspace is still opening — try again in a moment"}}));
      launcher.finishRestore(first, firstGeneration, 1);
    } else {
      // The taken-over launch ends later and must leave the slot to the newer one.
      launcher.finishRestore(first, firstGeneration, 1);
      EXPECT_TRUE(lines.contains("restore " + std::to_string(firstGeneration) + " finished after being taken over by " +
                                 std::to_string(secondGeneration) + " — not releasing the slot"));
      EXPECT_TRUE(launcher.isRestoreInFlight());
      launcher.finishRestore(second, secondGeneration, 1);
    }
    EXPECT_FALSE(launcher.isRestoreInFlight());
    settle();
  }
}

TEST_F(BrowserLauncherTest, IssuesMergeByPrecedenceAndPruneKeepsSettledReasons) {
  launcher.recordUnplacedApps({"Mail"}, R::onAnotherDesktop, false);
  launcher.recordUnplacedApps({"Mail"}, R::landedOffTarget, false);
  launcher.recordUnplacedApps({"Mail"}, R::onAnotherDesktop, false);
  launcher.recordUnplacedApps({"Slack"}, R::couldNotBeReached, false);
  launcher.recordUnplacedApps({"Slack"}, R::onAnotherDesktop, false);
  launcher.recordUnplacedApps({"Notes", "Firefox"}, R::onWrongDesktop, false);
  launcher.recordUnplacedApps({"Notes"}, R::noWindowFound, false);
  launcher.recordUnplacedApps({"Firefox"}, R::onWrongDesktop, true);
  EXPECT_EQ(launcher.unplacedApps(), (std::vector<UnplacedApp>{{"Mail", R::landedOffTarget, false},
                                                               {"Slack", R::onAnotherDesktop, false},
                                                               {"Notes", R::onWrongDesktop, false},
                                                               {"Firefox", R::onWrongDesktop, false}}));

  const std::vector<UnplacedApp> entries{
      {"Notes", R::landedOffTarget}, {"Notes", R::onWrongDesktop}, {"Mail", R::landedOffTarget}};
  EXPECT_EQ(LaunchVerdicts::pruneUnplacedApps({"Notes"}, entries),
            (std::vector<UnplacedApp>{{"Notes", R::onWrongDesktop}, {"Mail", R::landedOffTarget}}));
  EXPECT_EQ(LaunchVerdicts::pruneUnplacedApps({}, entries), entries);
  EXPECT_TRUE(LaunchVerdicts::pruneUnplacedApps({"Notes"}, {}).empty());
}

TEST_F(BrowserLauncherTest, EndOfRestoreLogsTheOutcomeAndShowsItsCard) {
  std::vector<ApplicationInfo> five;
  for (auto n : {"A", "B", "C", "D", "E"}) five.push_back(launcherApp(n));
  struct Case {
    const char* name;
    std::vector<std::string> away;  // onAnotherDesktop
    std::string line;
    bool success;
  };
  const std::vector<Case> cases{
      {"no issues on two Desktops", {}, "🪟 [HUD] terminal=success severity=- unplaced=[]", true},
      {"two of five on another Desktop",
       {"A", "B"},
       "🪟 [HUD] terminal=success severity=- unplaced=[A:onAnotherDesktop, B:onAnotherDesktop]",
       true},
      {"all five on another Desktop",
       {"A", "B", "C", "D", "E"},
       "🪟 [HUD] terminal=partialPlacement severity=information unplaced=[A:onAnotherDesktop, B:onAnotherDesktop, "
       "C:onAnotherDesktop, D:onAnotherDesktop, E:onAnotherDesktop]",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = workspace(c.name, five);
    auto generation = launch(p);
    settle();
    if (!c.away.empty()) launcher.recordUnplacedApps(c.away, R::onAnotherDesktop, false);
    log::Capture lines;
    launcher.finishRestore(p, generation, 2);
    EXPECT_TRUE(lines.contains(c.line));
    EXPECT_FALSE(launcher.isRestoreInFlight());
    ASSERT_TRUE(surface.content);
    EXPECT_EQ(surface.content->is<HUDState::Success>(), c.success);
    if (c.success) {
      EXPECT_EQ(*surface.content, (HUDState{HUDState::Success{c.name, 5, 2, true}}));
    }
    main.advanceBy(Seconds(10));
  }
}

TEST_F(BrowserLauncherTest, AVerdictAfterTheFinalCardChangesItUntilTheNextLaunch) {
  auto p = workspace("W");
  auto generation = launch(p);
  settle();
  launcher.finishRestore(p, generation, 1);
  ASSERT_TRUE(surface.content && surface.content->as<HUDState::Success>());
  launcher.recordFailedApp("Mail", "Mail exited with status 1");
  settle();
  EXPECT_EQ(surface.content, (HUDState{HUDState::PartialError{"W", {{"Mail", "Mail exited with status 1"}}}}));
  // The next launch's card is its own.
  launcher.cancelLaunch(launch(workspace("Other")));
  settle();
  const auto cancelled = surface.content;
  launcher.recordFailedApp("Mail", "Mail exited with status 2");
  settle();
  EXPECT_EQ(surface.content, cancelled);
}

TEST_F(BrowserLauncherTest, RefusedAppsKeepTheCardFromShowingSuccess) {
  auto p = workspace("W");
  auto generation = launch(p);
  settle();
  launcher.recordFailedApp("Mail", "Mail could not be started");
  launcher.finishRestore(p, generation, 1);
  EXPECT_EQ(surface.content, (HUDState{HUDState::PartialError{"W", {{"Mail", "Mail could not be started"}}}}));
  launch(workspace("Other"));  // a new launch starts with no failures
  EXPECT_TRUE(launcher.failedApps().empty());
}

TEST_F(BrowserLauncherTest, StallReportSendsAMessageFromOneSecond) {
  for (std::int64_t maxStall : {999, 1000}) {
    SCOPED_TRACE(maxStall);
    telemetry.calls.clear();
    stall.running = true;
    stall.report.maxStallMs = maxStall;
    log::Capture lines;
    launcher.reportMainThreadStall();
    EXPECT_TRUE(lines.contains("⏱️ [STALL] main thread during restore: max=" + std::to_string(maxStall) +
                               "ms stalled=30ms hangs=0 worst=preflight-read samples=40"));
    EXPECT_EQ(telemetry.calls.front(), "responsiveness:-1");
    bool sent = maxStall >= 1000;
    EXPECT_EQ(telemetry.calls.size(), sent ? 2u : 1u);
    if (sent) {
      EXPECT_EQ(telemetry.calls.back(), "message:restore_main_thread_stall");
      EXPECT_EQ(telemetry.crash.messages.back().scope.tags.at("worst_phase"), "preflight-read");
    }
  }
  telemetry.calls.clear();
  launcher.reportMainThreadStall();  // not running: nothing
  EXPECT_TRUE(telemetry.calls.empty());
}

TEST_F(BrowserLauncherTest, PhaseProviderNamesTheLatestPhase) {
  std::string beforeAnyPhase;
  stages.onPreflight = [this, &beforeAnyPhase] {
    beforeAnyPhase = stall.provider();
    launcher.recordLaunchPhase("preflight-read");
  };
  launch(workspace("W"));
  EXPECT_EQ(beforeAnyPhase, "start");
  settle();
  EXPECT_EQ(stall.provider(), "prepare-launch");
}

TEST_F(BrowserLauncherTest, AutoRunLinks) {
  auto p = workspace("W");
  p.quickLinks = {link("Off", "https://off.example", false), link("Manual", "https://manual.example", true, false)};
  {
    log::Capture lines;
    launcher.fireAutoRunDeeplinks(p, BrowserLauncher::untrackedGeneration);
    settle();
    EXPECT_TRUE(deeplinks.fired.empty());
    EXPECT_FALSE(lines.contains("[DEEPLINK]"));
  }

  p.quickLinks = {link("Broken", ""), link("Standup", "https://meet.example")};
  deeplinks.holdCompletions = true;
  log::Capture lines;
  launcher.fireAutoRunDeeplinks(p, BrowserLauncher::untrackedGeneration);
  settle();
  EXPECT_EQ(deeplinks.fired, std::vector<std::string>{"Broken"});  // one at a time
  deeplinks.held.front()();
  settle();
  EXPECT_EQ(deeplinks.fired, (std::vector<std::string>{"Broken", "Standup"}));
  EXPECT_EQ(deeplinks.triggers, std::vector<DeeplinkTrigger>(2, DeeplinkTrigger::workspaceLaunch));
  deeplinks.held.back()();
  EXPECT_TRUE(lines.contains("🔗 [DEEPLINK] 'Broken' failed on workspace launch: The link's address is empty"));
  EXPECT_TRUE(lines.contains("🔗 [DEEPLINK] fired 'Standup' on workspace launch"));

  deeplinks.fired.clear();
  auto generation = launch(workspace("First"));
  launcher.fireAutoRunDeeplinks(p, generation);
  launcher.cancelLaunch(generation);  // a newer generation before the task runs
  settle();
  EXPECT_TRUE(deeplinks.fired.empty());
  EXPECT_TRUE(
      lines.contains("🔗 [DEEPLINK] restore " + std::to_string(generation) + " superseded — not firing auto-run links"));
}

TEST_F(BrowserLauncherTest, PreparationInOrder) {
  windows.setTrusted(false);
  log::Capture lines;
  auto p = workspace("W", {launcherApp("Mail"), launcherApp("Notes", false, "Monitor 2")});
  auto generation = launch(p, "hotkey");
  settle();
  EXPECT_EQ(launcher.launchPhaseLog(), (std::vector<std::string>{"preflight-read", "prepare-launch"}));
  EXPECT_EQ(stages.calls, (std::vector<std::string>{"preflight:W:" + std::to_string(generation), "credentials:W",
                                                    "currentSpace:W:" + std::to_string(generation)}));
  EXPECT_EQ(monitorPreferenceRuns, 0);  // the only monitor preference belongs to a disabled app
  EXPECT_TRUE(lines.contains("SKIPPING MonitorManager preferences"));
  EXPECT_TRUE(lines.contains("needs an X11 session with an EWMH window manager"));
  EXPECT_TRUE(lines.contains("🚀 Starting profile launch: W"));
  EXPECT_EQ(settings->string("lastLaunchedWorkspaceID"), p.id.str());
  EXPECT_EQ(surface.content, (HUDState{HUDState::Loading{"W", "Preparing", 0, 0}}));
  EXPECT_EQ(apps.requests(), std::vector<std::string>{"activate 40"});  // the card brings the workspace forward
  EXPECT_EQ(telemetry.calls, (std::vector<std::string>{"in_flight:true", "record_launch:hotkey", "feature:apps",
                                                       "phase:preflight-read", "phase:prepare-launch"}));
}

TEST_F(BrowserLauncherTest, MinimisedWindowsAreRestoredAndReadAfterAPause) {
  windows.addWindow({.number = 7, .pid = 40, .minimized = true});
  ownWindow.present = true;
  auto p = workspace("W", {launcherApp("Mail", true, "Monitor 2")});
  launch(p);
  settle();
  EXPECT_EQ(windows.isMinimized(7), false);
  EXPECT_TRUE(stages.calls.empty());  // the read waits for the restored windows
  main.advanceBy(Seconds(0.149));
  EXPECT_TRUE(stages.calls.empty());
  main.advanceBy(Seconds(0.001));
  EXPECT_EQ(launcher.launchPhaseLog(),
            (std::vector<std::string>{"deminiaturize", "preflight-read", "miniaturize-self", "prepare-launch"}));
  EXPECT_EQ(ownWindow.minimized, 1);
  EXPECT_EQ(monitorPreferenceRuns, 1);
}

TEST_F(BrowserLauncherTest, LeaveMinimizedSkipsThePassAndThePause) {
  windows.addWindow({.number = 7, .pid = 40, .minimized = true});
  auto p = workspace("W");
  p.leaveMinimizedApps = true;
  log::Capture lines;
  launch(p);
  settle();
  EXPECT_EQ(windows.isMinimized(7), true);
  EXPECT_TRUE(launcher.leaveMinimizedThisRestore());
  EXPECT_EQ(launcher.launchPhaseLog(), (std::vector<std::string>{"preflight-read", "prepare-launch"}));
  EXPECT_TRUE(lines.contains("'Leave minimized apps' is on for 'W' — skipping the deminiaturize pre-pass"));
}

TEST_F(BrowserLauncherTest, HandOver) {
  struct Case {
    const char* name;
    std::optional<std::vector<SpaceLayout>> layouts;
    bool quitIrrelevant;
    std::vector<std::string> nowCalls;    // after preparation
    std::vector<std::string> laterCalls;  // 0.2 s later
  };
  const std::vector<Case> cases{
      {"no layouts", std::nullopt, false, {"currentSpace"}, {}},
      {"empty layouts", std::vector<SpaceLayout>{}, false, {"currentSpace"}, {}},
      {"one layout", std::vector<SpaceLayout>{SpaceLayout{}}, false, {"acrossSpaces1"}, {}},
      {"quitting waits", std::nullopt, true, {"quitIrrelevant"}, {"currentSpace"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    stages.calls.clear();
    auto p = workspace(c.name);
    p.spaceLayouts = c.layouts;
    p.quitIrrelevantApps = c.quitIrrelevant;
    auto generation = launch(p);
    settle();
    auto named = [&](const std::vector<std::string>& what) {
      std::vector<std::string> out;
      for (const auto& s : stages.calls)
        for (const auto& w : what)
          if (s.rfind(w + ":", 0) == 0) out.push_back(w);
      return out;
    };
    std::vector<std::string> all{"currentSpace", "acrossSpaces1", "quitIrrelevant"};
    EXPECT_EQ(named(all), c.nowCalls);
    main.advanceBy(Seconds(0.2));
    auto expected = c.nowCalls;
    expected.insert(expected.end(), c.laterCalls.begin(), c.laterCalls.end());
    EXPECT_EQ(named(all), expected);
    launcher.finishRestore(p, generation, 1);
    main.advanceBy(Seconds(10));
  }
}

TEST_F(BrowserLauncherTest, CancelStopsTheLaunch) {
  auto p = workspace("W");
  p.quitIrrelevantApps = true;  // the launch proper waits 0.2 s after preparation
  auto generation = launch(p);
  settle();
  ASSERT_EQ(surface.content, (HUDState{HUDState::Loading{"W", "Preparing", 0, 0}}));

  // Escape, then Y on the card.
  EXPECT_TRUE(hud.handleKeyDown(HudKey::escape));
  EXPECT_TRUE(hud.handleKeyDown(HudKey::y));
  EXPECT_FALSE(launcher.isRestoreInFlight());
  EXPECT_TRUE(launcher.isSuperseded(generation));
  EXPECT_EQ(surface.content, (HUDState{HUDState::TotalError{"W", "Opening cancelled"}}));
  EXPECT_FALSE(stall.running);

  main.advanceBy(Seconds(1));
  for (const auto& call : stages.calls) EXPECT_EQ(call.rfind("currentSpace", 0), std::string::npos);
  launcher.finishRestore(p, generation, 1);  // a stage that ends late keeps the final card
  EXPECT_EQ(surface.content, (HUDState{HUDState::TotalError{"W", "Opening cancelled"}}));

  launcher.cancelLaunch(generation);  // a stale cancel changes nothing
  auto next = launch(workspace("Next"));
  EXPECT_NE(next, generation);
  EXPECT_TRUE(launcher.isRestoreInFlight());
}

TEST_F(BrowserLauncherTest, CancelBeforeTheCardCameUpKeepsTheFinalCard) {
  auto generation = launch(workspace("W"));
  launcher.cancelLaunch(generation);
  settle();
  EXPECT_EQ(surface.content, (HUDState{HUDState::TotalError{"W", "Opening cancelled"}}));
  EXPECT_TRUE(stages.calls.empty() || stages.calls.back().rfind("currentSpace", 0) == std::string::npos);
}

TEST_F(BrowserLauncherTest, PressingAgainAfterACancelStartsANewLaunchAndFiresNoCancelledLinks) {
  auto p = workspace("W");
  p.quickLinks = {link("Standup", "https://meet.example/standup")};
  auto generation = launch(p);
  settle();
  launcher.cancelLaunch(generation);
  settle();
  clock.advance(Seconds(1));
  log::Capture lines;
  auto again = launch(p);
  settle();
  EXPECT_NE(again, generation);
  EXPECT_TRUE(launcher.isRestoreInFlight());
  EXPECT_FALSE(lines.contains("skipping redundant relaunch"));
  EXPECT_TRUE(deeplinks.fired.empty());
  EXPECT_EQ(surface.content, (HUDState{HUDState::Loading{"W", "Preparing", 0, 0}}));
}

TEST_F(BrowserLauncherTest, TheCredentialsOverlayLivesFromALaunchToItsEndOrCancel) {
  using Overlay = LaunchEnvironment::Overlay;
  const Overlay secret{{"API_TOKEN", "s3cr3t"}};
  auto& environment = launcher.launchEnvironment;
  environment.set("API_TOKEN", "s3cr3t");
  EXPECT_EQ(environment.overlay(), Overlay{}) << "a start outside a launch gets an empty overlay";

  struct Case {
    const char* name;
    bool appsStillStarting;
    bool cancel;
  };
  for (const auto& c : std::vector<Case>{{"the restore ends", false, false},
                                         {"the restore ends while applications start", true, false},
                                         {"the launch is cancelled", false, true},
                                         {"cancelled while applications start", true, true}}) {
    SCOPED_TRACE(c.name);
    auto p = workspace(c.name);
    auto generation = launch(p);
    settle();
    environment.set("API_TOKEN", "s3cr3t");
    if (c.appsStillStarting) launcher.keepLaunchEnvironment(generation);
    if (c.cancel) {
      launcher.cancelLaunch(generation);
    } else {
      launcher.finishRestore(p, generation, 1);
      if (c.appsStillStarting) {
        EXPECT_EQ(environment.overlay(), secret) << "the applications still starting keep the overlay";
        launcher.releaseLaunchEnvironment(generation);
      }
    }
    EXPECT_EQ(environment.overlay(), Overlay{});
    // A cancelled launch's preparation that still hands in values, or a hold released late.
    environment.set("API_TOKEN", "s3cr3t");
    launcher.releaseLaunchEnvironment(generation);
    EXPECT_EQ(environment.overlay(), Overlay{});
    main.advanceBy(Seconds(10));
  }

  // A launch that took over keeps its own overlay when the one it replaced ends late.
  auto first = launch(workspace("First"));
  clock.advance(BrowserLauncher::restoreTakeOverAge + Seconds(1));
  auto second = launch(workspace("Second"));
  ASSERT_NE(first, second);
  environment.set("API_TOKEN", "s3cr3t");
  launcher.finishRestore(workspace("First"), first, 1);
  EXPECT_EQ(environment.overlay(), secret);
  launcher.finishRestore(workspace("Second"), second, 1);
  EXPECT_EQ(environment.overlay(), Overlay{});
}

TEST_F(BrowserLauncherTest, FirefoxDeliveryFailureMarksTheGroupAndAlerts) {
  BrowserGroup group;
  group.browserType = BrowserType::firefox;
  group.profileDirectory = "work";
  launcher.reportFirefoxURLDeliveryFailure(group);
  EXPECT_EQ(launcher.unplacedApps(), (std::vector<UnplacedApp>{{"Firefox (work)", R::browserURLFailed, true}}));
  EXPECT_TRUE(alerts.alerts.empty());  // shown from the main thread
  settle();
  ASSERT_EQ(alerts.alerts.size(), 1u);
  EXPECT_EQ(alerts.alerts[0].rfind("Firefox URLs could not be opened: Larchwise could not deliver URLs", 0), 0u);
  group.profileDirectory.clear();
  EXPECT_EQ(BrowserLauncher::browserGroupDisplayName(group), "Firefox");
}

TEST(ScreenSnapshot, PrimaryHeightAndIntersections) {
  platform::FakeDisplaySource source;
  EXPECT_EQ(BrowserLauncher::ScreenSnapshot::capture(source).primaryHeight, 0);
  platform::Display left, right;
  left.name = "Left";
  left.frame = {-1920, 100, 1920, 1200};
  right.name = "Right";
  right.frame = {0, 50, 1440, 900};
  source.setDisplays({left, right});
  auto snapshot = BrowserLauncher::ScreenSnapshot::capture(source);
  EXPECT_EQ(snapshot.primaryHeight, 1200);  // none at the origin: the first
  EXPECT_FALSE(snapshot.displayIntersecting({5000, 0, 10, 10}));
  EXPECT_EQ(snapshot.displayIntersecting({-100, 200, 400, 400})->name, "Left");
  EXPECT_EQ(snapshot.logDescription(),
            "'Left' frame={{-1920, 100}, {1920, 1200}} | 'Right' frame={{0, 50}, {1440, 900}}");
  EXPECT_EQ(BrowserNotInstalledError{"Vivaldi"}.description(), "Vivaldi is not installed on this computer");
}

}  // namespace
}  // namespace lw

namespace lw {
namespace {

TEST_F(BrowserLauncherTest, PlacementWorkRunsOnItsQueueAndAnswersOnMain) {
  std::optional<bool> workOnPlacementQueue;
  bool continuationOnMain = false;
  launcher.runPlacement([this] { return launcher.placementQueue().isCurrent(); },
                        [&](bool onQueue) {
                          workOnPlacementQueue = onQueue;
                          continuationOnMain = main.isCurrent();
                        });
  ASSERT_TRUE(main.runUntil([&] { return workOnPlacementQueue.has_value(); }));
  EXPECT_TRUE(*workOnPlacementQueue);
  EXPECT_TRUE(continuationOnMain);
  EXPECT_EQ(launcher.placementQueue().label(), "app.larchwise.placement");
  EXPECT_EQ(launcher.performOnMainSync([] { return 7; }), 7);
}

}  // namespace
}  // namespace lw
