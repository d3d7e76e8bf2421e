// One launch's run over fakes, without a launcher: its stall report, its auto-run links, the
// alert of a failed Firefox delivery, its credentials' holds, and the queues the launch shares.

#include "launch/launch_run.h"

#include <gtest/gtest.h>

#include "base/log.h"
#include "launch/launch_screens.h"
#include "support/run_rig.h"

namespace lw {
namespace {

using testing::RunRig;

// Takes single launch runs from a rig of fakes and checks what they send out: telemetry, links,
// alerts, endings and the final card. Much of a run's work is posted to the main executor and
// stays there until the test runs it, so a test can look at the state before the work, or change
// it by superseding the run or dropping the services, and then let the work find that change. The
// last two tests cover what a launch builds on: the placement queue's round trip to main, and the
// snapshot of the displays.
QuickLink link(std::string name, std::string url, bool enabled = true, bool autoOpen = true) {
  QuickLink l;
  l.name = std::move(name);
  l.url = std::move(url);
  l.isEnabled = enabled;
  l.autoOpenOnProfileSwitch = autoOpen;
  return l;
}

TEST(LaunchRunTest, TheStallReportSendsAMessageFromOneSecond) {
  // The two values sit on either side of the limit: 999 ms is logged and counted but sends no
  // message, 1000 ms already does.
  for (std::int64_t maxStall : {999, 1000}) {
    SCOPED_TRACE(maxStall);
    RunRig rig;
    rig.stall.running = true;
    rig.stall.report.maxStallMs = maxStall;
    auto run = rig.run();
    log::Capture lines;
    run->finish(1);
    EXPECT_TRUE(lines.contains("⏱️ [STALL] main thread during restore: max=" + std::to_string(maxStall) +
                               "ms stalled=30ms hangs=0 worst=preflight-read samples=40"));
    EXPECT_EQ(rig.telemetry.calls.front(), "responsiveness:-1");
    const bool sent = maxStall >= 1000;
    EXPECT_EQ(rig.telemetry.calls.size(), sent ? 2u : 1u);
    if (sent) {
      EXPECT_EQ(rig.telemetry.calls.back(), "message:restore_main_thread_stall");
      EXPECT_EQ(rig.telemetry.crash.messages.back().scope.tags.at("worst_phase"), "preflight-read");
    }
    // Emptied so that any call made by the second finish would show up.
    rig.telemetry.calls.clear();
    run->finish(1);  // ended once: nothing more
    EXPECT_TRUE(rig.telemetry.calls.empty());
    EXPECT_EQ(rig.endings, std::vector<std::string>{"1:finished"});
  }
}

TEST(LaunchRunTest, AutoRunLinksFireOneAfterAnotherOnceAndNotForAStoppedRun) {
  RunRig rig;
  BrowserProfile quiet;
  quiet.quickLinks = {link("Off", "https://off.example", false), link("Manual", "https://manual.example", true, false)};
  {
    log::Capture lines;
    rig.run(quiet)->fireAutoRunLinks();
    rig.main.runUntilIdle();
    EXPECT_TRUE(rig.deeplinks.fired.empty());
    EXPECT_FALSE(lines.contains("[DEEPLINK]"));
  }

  BrowserProfile workspace;
  workspace.quickLinks = {link("Broken", ""), link("Standup", "https://meet.example")};
  // The fake now keeps each link's completion in `held` instead of calling it, which lets the test
  // see that the second link waits for the first to end.
  rig.deeplinks.holdCompletions = true;
  log::Capture lines;
  auto run = rig.run(workspace);
  run->fireAutoRunLinks();
  run->fireAutoRunLinks();  // a second caller of the same run fires nothing more
  rig.main.runUntilIdle();
  EXPECT_EQ(rig.deeplinks.fired, std::vector<std::string>{"Broken"});  // one at a time
  // Ends the first link by hand. Its failure doesn't stop the sequence: the next link fires once
  // main has run.
  rig.deeplinks.held.front()();
  rig.main.runUntilIdle();
  EXPECT_EQ(rig.deeplinks.fired, (std::vector<std::string>{"Broken", "Standup"}));
  EXPECT_EQ(rig.deeplinks.triggers, std::vector<DeeplinkTrigger>(2, DeeplinkTrigger::workspaceLaunch));
  rig.deeplinks.held.back()();
  rig.main.runUntilIdle();
  EXPECT_TRUE(lines.contains("🔗 [DEEPLINK] 'Broken' failed on workspace launch: The link's address is empty"));
  EXPECT_TRUE(lines.contains("🔗 [DEEPLINK] fired 'Standup' on workspace launch"));

  rig.deeplinks.fired.clear();
  auto replaced = rig.run(workspace, 2);
  replaced->fireAutoRunLinks();
  // The task is already posted at this point, so the run has to check whether it was stopped when
  // the task runs, not when it is posted.
  replaced->supersede();  // before the task runs
  rig.main.runUntilIdle();
  EXPECT_TRUE(rig.deeplinks.fired.empty());
  EXPECT_TRUE(lines.contains("🔗 [DEEPLINK] restore 2 superseded — not firing auto-run links"));

  // A run outside a launch is never stopped.
  LaunchRun::untracked(rig.services, workspace)->fireAutoRunLinks();
  rig.main.runUntilIdle();
  // Completions are still held, so the sequence stops after its first link. No pointer to this run
  // was kept, so firing must not depend on the caller holding on to it.
  EXPECT_EQ(rig.deeplinks.fired, std::vector<std::string>{"Broken"});
}

TEST(LaunchRunTest, WorkPostedAfterTheServicesWentDoesNothing) {
  RunRig rig;
  BrowserProfile workspace;
  workspace.quickLinks = {link("Standup", "https://meet.example")};
  auto run = rig.run(workspace);
  run->fireAutoRunLinks();
  run->launchedWindowMapped();
  // Posted work can outlast the launcher, so it has to find this token gone and return before it
  // touches the services.
  rig.services.alive.reset();  // the launcher is gone
  rig.main.runUntilIdle();
  EXPECT_TRUE(rig.deeplinks.fired.empty());
}

TEST(LaunchRunTest, AFailedFirefoxDeliveryMarksTheGroupAndAlertsOnTheMainThread) {
  RunRig rig;
  auto run = rig.run();
  BrowserGroup group;
  group.browserType = BrowserType::firefox;
  group.profileDirectory = "work";
  run->reportFirefoxURLDeliveryFailure(group);
  EXPECT_EQ(run->verdicts.unplacedApps(),
            (std::vector<UnplacedApp>{{"Firefox (work)", UnplacedApp::Reason::browserURLFailed, true}}));
  // The verdict is recorded at once, on the calling side, while the alert waits for the main
  // executor.
  EXPECT_TRUE(rig.alerts.alerts.empty());
  rig.main.runUntilIdle();
  ASSERT_EQ(rig.alerts.alerts.size(), 1u);
  // A result of 0 from rfind with position 0 means the text starts with this prefix; what follows
  // it is left open.
  EXPECT_EQ(rig.alerts.alerts[0].rfind("Firefox URLs could not be opened: Larchwise could not deliver URLs", 0), 0u);
  group.profileDirectory.clear();
  EXPECT_EQ(browserGroupDisplayName(group), "Firefox");
}

TEST(LaunchRunTest, ACancelEndsTheRunOnceWithItsCardAndDropsItsCredentials) {
  RunRig rig;
  BrowserProfile workspace;
  workspace.name = "W";
  auto run = rig.run(workspace);
  run->credentials().set("API_TOKEN", "s3cr3t");
  run->holdEnvironment();
  bool answered = false;
  run->verdicts.expect(namedItem("Mail"));
  run->verdicts.whenDecided([&] { answered = true; });
  // A question on screen is taken back once; one answered before the cancel is left alone.
  int takenBack = 0, answeredQuestionTakenBack = 0;
  run->whenCancelled([&] { ++takenBack; });
  // whenCancelled returns a handle, and handing it to dropWhenCancelled removes the callback, as
  // happens when a question has been answered.
  run->dropWhenCancelled(run->whenCancelled([&] { ++answeredQuestionTakenBack; }));
  log::Capture lines;
  run->cancel();
  // A second cancel must change nothing; the counts below would show a repeated callback, log line
  // or ending.
  run->cancel();
  rig.main.runUntilIdle();
  EXPECT_EQ(takenBack, 1);
  EXPECT_EQ(answeredQuestionTakenBack, 0);
  run->whenCancelled([&] { ++takenBack; });
  EXPECT_EQ(takenBack, 2) << "a question asked after the cancel goes at once";
  EXPECT_EQ(lines.count("terminal=cancelled"), 1u);
  EXPECT_EQ(lines.count("terminal=success"), 0u);
  EXPECT_TRUE(run->isStopped());
  EXPECT_TRUE(answered) << "the end that waited finds the run stopped";
  // The overlay was held with a token in it before the cancel, so an empty one shows that
  // cancelling released the credentials.
  EXPECT_EQ(run->environment(), LaunchEnvironment::Overlay{});
  EXPECT_EQ(rig.endings, std::vector<std::string>{"1:cancelled"});
  EXPECT_EQ(rig.surface.content, (HUDState{HUDState::Cancelled{"W"}}));
  EXPECT_FALSE(run->finish(1)) << "a step that ends late keeps the final card";
  EXPECT_EQ(rig.endings.size(), 1u);
}

TEST(LaunchRunTest, PlacementWorkRunsOnItsQueueAndAnswersOnMain) {
  RunRig rig;
  // Empty until the continuation has run, which lets the wait below tell "no answer yet" from an
  // answer of false.
  std::optional<bool> workOnPlacementQueue;
  bool continuationOnMain = false;
  rig.queues.runPlacement([&rig] { return rig.queues.placement().isCurrent(); },
                          [&](bool onQueue) {
                            workOnPlacementQueue = onQueue;
                            continuationOnMain = rig.main.isCurrent();
                          });
  ASSERT_TRUE(rig.main.runUntil([&] { return workOnPlacementQueue.has_value(); }));
  EXPECT_TRUE(*workOnPlacementQueue);
  EXPECT_TRUE(continuationOnMain);
  EXPECT_EQ(rig.queues.placement().label(), "app.larchwise.placement");
}

TEST(LaunchScreens, PrimaryHeightAndIntersections) {
  platform::FakeDisplaySource source;
  EXPECT_EQ(LaunchScreens::capture(source).primaryHeight, 0);
  platform::Display left, right;
  left.name = "Left";
  left.frame = {-1920, 100, 1920, 1200};
  right.name = "Right";
  right.frame = {0, 50, 1440, 900};
  source.setDisplays({left, right});
  auto snapshot = LaunchScreens::capture(source);
  EXPECT_EQ(snapshot.primaryHeight, 1200);  // none at the origin: the first
  EXPECT_FALSE(snapshot.displayIntersecting({5000, 0, 10, 10}));
  // This area spans x from -100 to 300, so it covers 100 columns of Left and 300 of Right. Left is
  // still the answer: the first display that intersects wins, not the one with the larger share.
  EXPECT_EQ(snapshot.displayIntersecting({-100, 200, 400, 400})->name, "Left");
  EXPECT_EQ(snapshot.logDescription(),
            "'Left' frame={{-1920, 100}, {1920, 1200}} | 'Right' frame={{0, 50}, {1440, 900}}");
}

}  // namespace
}  // namespace lw
