/*
 * Drives BrowserLauncher from a press of a workspace to the end of its restore, with fakes around
 * it and time that moves by hand. One manual executor serves as both main and global queue, so
 * queued work waits for settle() or advanceBy(). A typical test calls launch(), settles so that
 * preparation reaches the recording steps, then ends the run with finish() or cancelLaunch() and
 * reads the card, the telemetry and the log. The restore slot is shared between launches: a loop
 * that launches again has to end the current run first, or the next press is refused.
 */
#include "launch/browser_launcher.h"

#include <gtest/gtest.h>

#include "base/log.h"
#include "base/settings.h"
#include "hud/launch_hud.h"
#include "launch/launch_preparation.h"
#include "launch/launch_queues.h"
#include "launch/launch_timings.h"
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

// The path is built from the name, and the identity lookup below goes by that path: "Mail" becomes
// /apps/Mail.desktop and resolves to org.example.Mail, while "A" resolves to nothing.
ApplicationInfo launcherApp(std::string name, bool enabled = true, std::string monitor = std::string(kAnyMonitor)) {
  ApplicationInfo a;
  a.name = name;
  a.path = "/apps/" + name + ".desktop";
  a.isEnabled = enabled;
  a.preferredMonitor = monitor;
  return a;
}

// Both flags default to on, so a link given just a name and a URL is one that a launch may fire by
// itself.
QuickLink link(std::string name, std::string url, bool enabled = true, bool autoOpen = true) {
  QuickLink l;
  l.name = std::move(name);
  l.url = std::move(url);
  l.isEnabled = enabled;
  l.autoOpenOnProfileSwitch = autoOpen;
  return l;
}

// The default application is the one the fixture already has running as pid 40. To press the same
// workspace twice, a test keeps the returned object and passes it again.
BrowserProfile workspace(std::string name, std::vector<ApplicationInfo> apps = {launcherApp("Mail")}) {
  BrowserProfile p;
  p.name = std::move(name);
  p.applications = std::move(apps);
  return p;
}

class BrowserLauncherTest : public ::testing::Test {
 protected:
  // The steps are recordings, so the preflight hook has to record its phase itself; without it
  // "preflight-read" would be missing from run->phases(). The running Mail gives the card an
  // application to bring forward.
  BrowserLauncherTest() {
    steps.onPreflight = [](LaunchRun& run) { run.recordPhase("preflight-read"); };
    apps.add({.pid = 40, .appIdentity = "org.example.Mail", .localizedName = "Mail"});
  }
  // Members are destroyed in reverse order, so the launcher and the preparation go before the
  // queues do. Stopping the queues here ends their work while everything it may refer to still
  // exists.
  ~BrowserLauncherTest() override { queues.stop(); }

  // Stands in for reading desktop files. The preparation and the launcher get the same lookup, so
  // both agree on which running application belongs to an entry.
  static std::optional<std::string> identity(const std::string& path) {
    if (path == "/apps/Mail.desktop") return "org.example.Mail";
    if (path == "/apps/Notes.desktop") return "org.example.Notes";
    return std::nullopt;
  }
  // Runs everything due now on the main executor (and the global work, which shares it here).
  void settle() { main.runUntilIdle(); }
  // The run of the launch, or none when the press made none.
  std::shared_ptr<LaunchRun> launch(const BrowserProfile& p, const std::string& source = "manual") {
    // A refused press leaves currentRun() as it was, so an unchanged pointer means that no launch
    // was made. Nothing is settled here, which lets a test act before the queued work has run.
    auto before = launcher.currentRun();
    launcher.launchWorkspace(p, source);
    auto after = launcher.currentRun();
    return after == before ? nullptr : after;
  }

  // Members are built from top to bottom and later ones take references to earlier ones, such as
  // main to the clock and the HUD to main. Keep a new member above whatever uses it.
  FakeClock clock;
  ManualExecutor main{clock};
  testing::FakeHudSurface surface;
  platform::FakeRunningApplications apps;
  platform::FakeWindowSystem windows;
  std::unique_ptr<Settings> settings = Settings::inMemory();
  testing::RecordingLaunchTelemetry telemetry;
  testing::RecordingStallMonitor stall;
  testing::RecordingLaunchSteps steps;
  testing::RecordingDeeplinkLauncher deeplinks;
  testing::FakeOwnWindow ownWindow;
  testing::RecordingErrorAlerts alerts;
  LaunchHUD hud{{surface, main, clock, apps, {}, {}, {}}};
  LaunchQueues queues{{clock, main, main, windows}};
  WorkspacePreparation preparation{steps.preparation(queues, apps, ownWindow, identity)};
  // Built last because it takes nearly everything above. It starts with the current-space step
  // alone; the step for several Desktops is set later through setAcrossSpaces().
  BrowserLauncher launcher{
      {*settings, queues, hud, telemetry, stall, deeplinks, alerts, preparation, steps.currentSpace, identity}};
};

// Presses the same workspace twice. Less than 5 s after the first press the second makes no run,
// and at exactly 5.0 s it does. A dropped press still fires the links once the restore has ended,
// but not while it runs.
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
    // A fresh workspace for each case keeps the guard from matching a launch made by the case
    // before.
    auto p = workspace(std::string("W ") + c.name);
    p.quickLinks = {link("Standup", "https://meet.example/standup")};
    auto run = launch(p);
    ASSERT_TRUE(run);
    settle();
    if (c.finishFirst) run->finish(1);
    settle();
    // The first launch may have fired the link already; clearing the record leaves what the second
    // press does.
    deeplinks.fired.clear();
    // Setting the clock back gives an elapsed time of -10 s. That is also below 5, so a guard with
    // just an upper bound would wrongly drop the press; the expected launch shows that negative
    // times do not count as recent.
    if (c.elapsed >= 0)
      clock.advance(Seconds(c.elapsed));
    else
      clock.setNow(clock.now().adding(c.elapsed));
    log::Capture lines;
    auto again = launch(p);
    settle();
    EXPECT_EQ(again != nullptr, c.launches);
    EXPECT_EQ(lines.contains("already active — skipping redundant relaunch"), !c.launches);
    EXPECT_EQ(deeplinks.fired, c.firesLinks ? std::vector<std::string>{"Standup"} : std::vector<std::string>{});
    if (!c.launches) {
      EXPECT_EQ(lines.count("[DEEPLINK] redundant relaunch"), c.firesLinks ? 1u : 0u);
    }
    // This is the second run if one was made and otherwise the first, which may have finished
    // already. Either way the slot is free for the next case.
    launcher.currentRun()->finish(1);
    settle();
  }
}

// One restore at a time holds the slot. A press of another workspace is refused while the holder
// is 30 or 90 s old and takes the slot over at 91 s, so 90 s itself still counts as young.
TEST_F(BrowserLauncherTest, RestoreSlotRefusesYoungRestoresAndTakesOverOldOnes) {
  struct Case {
    double age;
    bool claims;
  };
  for (const auto& c : std::vector<Case>{{30, false}, {90, false}, {91, true}}) {
    SCOPED_TRACE(c.age);
    auto first = workspace("First " + std::to_string(c.age));
    auto firstRun = launch(first);
    settle();
    // Moves the clock and runs the timers that fall due on the way, so the first launch ages as it
    // would in use, without being finished.
    main.advanceBy(Seconds(c.age));
    log::Capture lines;
    auto second = workspace("Second " + std::to_string(c.age));
    auto secondRun = launch(second);
    settle();
    EXPECT_EQ(secondRun != nullptr, c.claims);
    EXPECT_EQ(lines.contains("previous restore never signalled completion — taking over"), c.claims);
    // A refused press must not change which workspace counts as the last launched one.
    EXPECT_EQ(launcher.lastLaunchedProfileID(), c.claims ? second.id : first.id);
    if (!c.claims) {
      EXPECT_TRUE(lines.contains("'" + second.name + "' ignored — a restore is already in flight"));
      // The refusal card carries the name of the workspace just pressed, not of the one that is
      // still opening.
      EXPECT_EQ(
          surface.content,
          (HUDState{HUDState::TotalError{second.name, "Another workspace is still opening — try again in a moment"}}));
      firstRun->finish(1);
    } else {
      // The taken-over launch is stopped; it ends later and must leave the slot to the newer one.
      EXPECT_TRUE(firstRun->isStopped());
      firstRun->finish(1);
      EXPECT_TRUE(lines.contains("restore " + std::to_string(firstRun->number()) +
                                 " finished after being taken over by " + std::to_string(secondRun->number()) +
                                 " — not releasing the slot"));
      EXPECT_TRUE(
          lines.contains("superseded — restore " + std::to_string(firstRun->number()) + " ends without its card"));
      // The older run has just finished, yet the slot stays taken: releasing it depends on which
      // run holds it, not on any run ending.
      EXPECT_TRUE(launcher.isRestoreInFlight());
      secondRun->finish(1);
    }
    // Whichever branch ran, its last finish() came from the run that held the slot, so the next
    // age starts with a free one.
    EXPECT_FALSE(launcher.isRestoreInFlight());
    settle();
  }
}

// Applications left on another Desktop are listed in the log line, but they change the card just
// when none of the five was placed: two of five away is still a success, five of five becomes a
// partial placement of mere information severity.
TEST_F(BrowserLauncherTest, EndOfRestoreLogsTheOutcomeAndShowsItsCard) {
  std::vector<ApplicationInfo> five;
  for (auto n : {"A", "B", "C", "D", "E"}) five.push_back(launcherApp(n));
  struct Case {
    const char* name;
    std::size_t away;  // the first entries, on another Desktop
    std::string line;
    bool success;
  };
  const std::vector<Case> cases{
      {"no issues on two Desktops", 0, "🪟 [HUD] terminal=success severity=- unplaced=[]", true},
      {"two of five on another Desktop", 2,
       "🪟 [HUD] terminal=success severity=- unplaced=[A:onAnotherDesktop, B:onAnotherDesktop]", true},
      {"all five on another Desktop", 5,
       "🪟 [HUD] terminal=partialPlacement severity=information unplaced=[A:onAnotherDesktop, B:onAnotherDesktop, "
       "C:onAnotherDesktop, D:onAnotherDesktop, E:onAnotherDesktop]",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = workspace(c.name, five);
    auto run = launch(p);
    settle();
    // The verdicts have to be in before finish(), which takes the outcome and the card from them.
    for (std::size_t i = 0; i < c.away; ++i) run->verdicts.unplaced(launchItem(five[i]), R::onAnotherDesktop);
    log::Capture lines;
    run->finish(2);
    EXPECT_TRUE(lines.contains(c.line));
    EXPECT_FALSE(launcher.isRestoreInFlight());
    // Clearing the in-flight mark is the last telemetry call, so nothing is reported for the
    // launch after it has ended.
    EXPECT_EQ(telemetry.calls.back(), "in_flight:false");
    ASSERT_TRUE(surface.content);
    EXPECT_EQ(surface.content->is<HUDState::Success>(), c.success);
    if (c.success) {
      // The 5 counts the workspace's applications, including the two that are away in the second
      // case; the 2 is the number given to finish().
      EXPECT_EQ(*surface.content, (HUDState{HUDState::Success{c.name, 5, 2, true}}));
    }
    main.advanceBy(Seconds(10));
  }
}

// A run goes on listening to its verdicts after its final card, since an application can fail once
// the restore is over. That ends when another launch owns the card.
TEST_F(BrowserLauncherTest, AVerdictAfterTheFinalCardChangesItUntilTheNextLaunch) {
  auto p = workspace("W");
  auto run = launch(p);
  settle();
  run->finish(1);
  ASSERT_TRUE(surface.content && surface.content->as<HUDState::Success>());
  run->verdicts.failed(launchItem(p.applications[0]), "Mail exited with status 1");
  settle();
  EXPECT_EQ(surface.content, (HUDState{HUDState::PartialError{"W", {{"Mail", "Mail exited with status 1"}}}}));
  // The next launch's card is its own.
  launch(workspace("Other"));
  // Cancelling gives the newer launch a final card of its own, against which the late verdict can
  // be checked.
  launcher.cancelLaunch();
  settle();
  // A copy, because comparing surface.content with itself later would prove nothing.
  const auto cancelled = surface.content;
  run->verdicts.failed(launchItem(p.applications[0]), "Mail exited with status 2");
  settle();
  EXPECT_EQ(surface.content, cancelled);
}

// The stall monitor asks for the phase through a provider at the moment it needs it, so the answer
// follows the run instead of being fixed at the start.
TEST_F(BrowserLauncherTest, PhaseProviderNamesTheLatestPhase) {
  std::string beforeAnyPhase;
  // Replaces the fixture's hook, so it has to record the phase too. The provider is asked first,
  // while the run has no phase yet.
  steps.onPreflight = [this, &beforeAnyPhase](LaunchRun& run) {
    beforeAnyPhase = stall.provider();
    run.recordPhase("preflight-read");
  };
  launch(workspace("W"));
  // Checked before settle(): with no minimised windows to restore, the preflight runs inside the
  // launch call itself.
  EXPECT_EQ(beforeAnyPhase, "start");
  settle();
  EXPECT_EQ(stall.provider(), "prepare-launch");
}

// Follows one launch through all its traces. The untrusted window system costs a log line and does
// not stop the launch.
TEST_F(BrowserLauncherTest, PreparationInOrder) {
  windows.setTrusted(false);
  log::Capture lines;
  auto p = workspace("W", {launcherApp("Mail"), launcherApp("Notes", false, "Monitor 2")});
  auto run = launch(p, "hotkey");
  settle();
  const auto n = std::to_string(run->number());
  EXPECT_EQ(run->phases(), (std::vector<std::string>{"preflight-read", "prepare-launch"}));
  // The credentials come after the preflight and before the hand-over, so they are in place when
  // applications start. The run number ties the first and last step to this very launch.
  EXPECT_EQ(steps.calls, (std::vector<std::string>{"preflight:W:" + n, "credentials:W", "currentSpace:W:" + n}));
  // The step receives the launcher's own run object, so a later stop or verdict is seen on both
  // sides.
  EXPECT_EQ(steps.runs, std::vector<std::shared_ptr<LaunchRun>>{run});
  EXPECT_TRUE(lines.contains("needs an X11 session with an EWMH window manager"));
  EXPECT_TRUE(lines.contains("🚀 Starting profile launch: W"));
  EXPECT_EQ(settings->string("lastLaunchedWorkspaceID"), p.id.str());
  EXPECT_EQ(surface.content, (HUDState{HUDState::Loading{"W", "Preparing", 0, 0}}));
  EXPECT_EQ(apps.requests(), std::vector<std::string>{"activate 40"});  // the card brings the workspace forward
  // The in-flight mark comes before anything else is recorded, and the source given to the press
  // arrives unchanged as "hotkey".
  EXPECT_EQ(telemetry.calls, (std::vector<std::string>{"in_flight:true", "record_launch:hotkey", "feature:apps",
                                                       "phase:preflight-read", "phase:prepare-launch"}));
}

// Restoring windows takes time, so the preflight must not read them at once. The pause sits
// between the deminiaturize pass and the read.
TEST_F(BrowserLauncherTest, MinimisedWindowsAreRestoredAndReadAfterAPause) {
  windows.addWindow({.number = 7, .pid = 40, .minimized = true});
  ownWindow.present = true;
  auto p = workspace("W", {launcherApp("Mail", true, "Monitor 2")});
  auto run = launch(p);
  settle();
  EXPECT_EQ(windows.isMinimized(7), false);
  EXPECT_TRUE(steps.calls.empty());  // the read waits for the restored windows
  // Stops 1 ms short of the pause, then goes that last 1 ms, which pins the delay to the constant
  // from both sides.
  main.advanceBy(launch_timings::afterUnminimize - Seconds(0.001));
  EXPECT_TRUE(steps.calls.empty());
  main.advanceBy(Seconds(0.001));
  EXPECT_EQ(run->phases(),
            (std::vector<std::string>{"deminiaturize", "preflight-read", "miniaturize-self", "prepare-launch"}));
  // The launcher's own window is minimised once, and the phases above place that after the read,
  // so the pass that restores windows cannot bring it back.
  EXPECT_EQ(ownWindow.minimized, 1);
}

// With nothing restored there is nothing to wait for: settle() alone, with no time passing,
// reaches "prepare-launch".
TEST_F(BrowserLauncherTest, LeaveMinimizedSkipsThePassAndThePause) {
  windows.addWindow({.number = 7, .pid = 40, .minimized = true});
  auto p = workspace("W");
  p.leaveMinimizedApps = true;
  log::Capture lines;
  auto run = launch(p);
  settle();
  EXPECT_EQ(windows.isMinimized(7), true);
  EXPECT_TRUE(run->leavesMinimized());
  EXPECT_EQ(run->phases(), (std::vector<std::string>{"preflight-read", "prepare-launch"}));
  EXPECT_TRUE(lines.contains("'Leave minimized apps' is on for 'W' — skipping the deminiaturize pre-pass"));
}

// Shows which step receives the prepared launch. An empty list of layouts counts as no layouts,
// and a layout without the step for several Desktops starts nothing and leaves a log line.
TEST_F(BrowserLauncherTest, HandOver) {
  struct Case {
    const char* name;
    std::optional<std::vector<SpaceLayout>> layouts;
    bool quitIrrelevant;
    bool acrossSpacesWired;
    std::vector<std::string> nowCalls;    // after preparation
    std::vector<std::string> laterCalls;  // 0.2 s later
  };
  const std::vector<Case> cases{
      {"no layouts", std::nullopt, false, true, {"currentSpace"}, {}},
      {"empty layouts", std::vector<SpaceLayout>{}, false, true, {"currentSpace"}, {}},
      {"one layout", std::vector<SpaceLayout>{SpaceLayout{}}, false, true, {"acrossSpaces1"}, {}},
      {"one layout, not wired yet", std::vector<SpaceLayout>{SpaceLayout{}}, false, false, {}, {}},
      {"quitting waits", std::nullopt, true, true, {"quitIrrelevant"}, {"currentSpace"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    steps.calls.clear();
    // The launcher keeps this setting between cases, so it is set for each one, including back to
    // the step after the unwired case.
    launcher.setAcrossSpaces(c.acrossSpacesWired ? &steps.acrossSpaces : nullptr);
    auto p = workspace(c.name);
    p.spaceLayouts = c.layouts;
    p.quitIrrelevantApps = c.quitIrrelevant;
    log::Capture lines;
    auto run = launch(p);
    settle();
    // Leaves out the preflight and credentials calls, which happen in these launches too. Matching
    // the name together with its colon keeps one step's name from matching a longer one, and the
    // order of the calls is kept.
    auto named = [&](const std::vector<std::string>& what) {
      std::vector<std::string> out;
      for (const auto& s : steps.calls)
        for (const auto& w : what)
          if (s.rfind(w + ":", 0) == 0) out.push_back(w);
      return out;
    };
    std::vector<std::string> all{"currentSpace", "acrossSpaces1", "quitIrrelevant"};
    EXPECT_EQ(named(all), c.nowCalls);
    // Quitting applications get this long to go before the launch proper. In the other cases the
    // wait must add no further call.
    main.advanceBy(launch_timings::afterQuit);
    auto expected = c.nowCalls;
    expected.insert(expected.end(), c.laterCalls.begin(), c.laterCalls.end());
    EXPECT_EQ(named(all), expected);
    EXPECT_EQ(lines.contains("launching across Desktops is not available in this build"), !c.acrossSpacesWired);
    // Even the case that started nothing has a run holding the slot, so it has to be finished as
    // well.
    run->finish(1);
    main.advanceBy(Seconds(10));
  }
}

// Cancels through the card's keys and not through the launcher, which also checks that the HUD's
// answer reaches it.
TEST_F(BrowserLauncherTest, CancelStopsTheLaunch) {
  auto p = workspace("W");
  p.quitIrrelevantApps = true;  // the launch proper waits 0.2 s after preparation
  auto run = launch(p);
  settle();
  ASSERT_EQ(surface.content, (HUDState{HUDState::Loading{"W", "Preparing", 0, 0}}));

  // Escape, then Y on the card.
  log::Capture lines;
  EXPECT_TRUE(hud.handleKeyDown(HudKey::escape));
  EXPECT_TRUE(hud.handleKeyDown(HudKey::y));
  EXPECT_FALSE(launcher.isRestoreInFlight());
  EXPECT_TRUE(run->isStopped());
  EXPECT_TRUE(lines.contains("⏹️ [LAUNCH] 'W' cancelled — restore " + std::to_string(run->number()) + " stops"));
  EXPECT_EQ(surface.content, (HUDState{HUDState::Cancelled{"W"}}));
  EXPECT_FALSE(stall.running);

  // Well past the 0.2 s wait, so the delayed hand-over has had its turn and must have found the
  // run stopped.
  main.advanceBy(Seconds(1));
  for (const auto& call : steps.calls) EXPECT_EQ(call.rfind("currentSpace", 0), std::string::npos);
  // The false result tells a late step that its end no longer counts.
  EXPECT_FALSE(run->finish(1));  // a step that ends late keeps the final card
  EXPECT_EQ(surface.content, (HUDState{HUDState::Cancelled{"W"}}));

  launcher.cancelLaunch();  // nothing in flight: changes nothing
  EXPECT_EQ(lines.count("cancelled — restore"), 1u);
  // The cancel freed the slot at once, so another workspace can start without any time passing.
  auto next = launch(workspace("Next"));
  ASSERT_TRUE(next);
  EXPECT_NE(next, run);
  EXPECT_TRUE(launcher.isRestoreInFlight());
}

// Nothing has settled when the cancel comes, so the loading card may still be queued. It must not
// replace the cancelled one when the queue runs.
TEST_F(BrowserLauncherTest, CancelBeforeTheCardCameUpKeepsTheFinalCard) {
  launch(workspace("W"));
  launcher.cancelLaunch();
  settle();
  EXPECT_EQ(surface.content, (HUDState{HUDState::Cancelled{"W"}}));
  // Tests for an empty list first, because back() on an empty vector is undefined.
  EXPECT_TRUE(steps.calls.empty() || steps.calls.back().rfind("currentSpace", 0) == std::string::npos);
}

// The second press comes 1 s after the first, well inside the 5 s guard. A cancelled launch must
// not count as active, or the user could not retry at once.
TEST_F(BrowserLauncherTest, PressingAgainAfterACancelStartsANewLaunchAndFiresNoCancelledLinks) {
  auto p = workspace("W");
  p.quickLinks = {link("Standup", "https://meet.example/standup")};
  auto run = launch(p);
  settle();
  launcher.cancelLaunch();
  // A stopped run ignores the request, which is why the list of fired links is still empty at the
  // end.
  run->fireAutoRunLinks();  // a step of the cancelled launch that still asks
  settle();
  clock.advance(Seconds(1));
  log::Capture lines;
  auto again = launch(p);
  settle();
  ASSERT_TRUE(again);
  EXPECT_NE(again, run);
  EXPECT_TRUE(launcher.isRestoreInFlight());
  EXPECT_FALSE(lines.contains("skipping redundant relaunch"));
  EXPECT_TRUE(deeplinks.fired.empty());
  EXPECT_EQ(surface.content, (HUDState{HUDState::Loading{"W", "Preparing", 0, 0}}));
}

// Credentials belong to one run. They go when it finishes, is cancelled or is replaced, except
// that a finished run keeps them while a hold is open.
TEST_F(BrowserLauncherTest, CredentialsLiveFromALaunchToItsEndOrCancelAndNeverReachTheNext) {
  using Overlay = LaunchEnvironment::Overlay;
  const Overlay secret{{"API_TOKEN", "s3cr3t"}};
  // Runs for every launch in this test, so a run with an empty environment has lost its values or
  // was never given them.
  steps.onCredentials = [](LaunchRun& run) { run.credentials().set("API_TOKEN", "s3cr3t"); };
  EXPECT_EQ(launcher.untrackedRun(workspace("W"))->environment(), Overlay{})
      << "a start outside a launch gets no credentials";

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
    auto run = launch(workspace(c.name));
    settle();
    EXPECT_EQ(run->environment(), secret);
    // Stands for applications that are still starting and need the values after the restore itself
    // is over.
    if (c.appsStillStarting) run->holdEnvironment();
    if (c.cancel) {
      // A cancel does not wait for the hold: the values are gone at once, even in the last case.
      launcher.cancelLaunch();
    } else {
      run->finish(1);
      if (c.appsStillStarting) {
        EXPECT_EQ(run->environment(), secret) << "the applications still starting keep the credentials";
        run->releaseEnvironment();
      }
    }
    EXPECT_EQ(run->environment(), Overlay{});
    // A cancelled launch's preparation that still hands in values, or a hold released late.
    run->credentials().set("API_TOKEN", "s3cr3t");
    // In three of the four cases this release comes late or without a matching hold. It must
    // neither bring the values back nor upset the run.
    run->releaseEnvironment();
    EXPECT_EQ(run->environment(), Overlay{});
    main.advanceBy(Seconds(10));
  }

  // A launch that took over keeps its own credentials; the one it replaced gives up its own.
  auto first = launch(workspace("First"));
  settle();
  // One second past the take-over age, so the next press replaces the first run without its having
  // finished.
  clock.advance(launch_timings::slotTakeOverAge + Seconds(1));
  auto second = launch(workspace("Second"));
  settle();
  ASSERT_TRUE(second);
  // The replaced run loses its values at the take-over and not at its own later finish(), which in
  // turn must leave the newer run's values alone.
  EXPECT_EQ(first->environment(), Overlay{});
  first->finish(1);
  EXPECT_EQ(second->environment(), secret);
  second->finish(1);
  EXPECT_EQ(second->environment(), Overlay{});
}

// A refusal does not stop the launch. It becomes a failed entry under the credential's name, with
// the given reason appended to a fixed sentence.
TEST_F(BrowserLauncherTest, ARefusedCredentialIsAFailureOfTheLaunch) {
  steps.onCredentials = [](LaunchRun& run) {
    run.credentials().refuse("bad name", "\"BAD NAME\" is not a valid environment variable name");
  };
  auto run = launch(workspace("W"));
  settle();
  EXPECT_EQ(run->verdicts.failedApps(),
            (std::vector<FailedApp>{{"bad name",
                                     "the credential bad name was not set: \"BAD NAME\" is not a valid "
                                     "environment variable name"}}));
  // Checks the wording of the error by itself; the launch above has no part in it.
  EXPECT_EQ(BrowserNotInstalledError{"Vivaldi"}.description(), "Vivaldi is not installed on this computer");
}

}  // namespace
}  // namespace lw
