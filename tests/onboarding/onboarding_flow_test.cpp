// The first-run flow's rules on virtual time: proceeding, the funnel, the finish with its capture
// and time-out, the window-control probe, and the create-workspace scan.

#include "onboarding/onboarding_flow.h"

#include <gtest/gtest.h>

#include "base/log.h"
#include "base/string_table.h"
#include "support/onboarding_rig.h"
#include "support/write_limit.h"

namespace lw::testing {
namespace {

using Status = platform::WindowControlStatus;
using Event = AnalyticsEvent;

// Adds nothing to the rig. Tests start over with flow = makeFlow(), while the settings, the store
// and the funnel recorder carry on, so a test that makes a second flow clears or allows for what
// the first one left.
struct Flow : OnboardingRig {};

// setCurrentStep jumps straight to the step, so no earlier step has to let the flow through. Only
// steps 2 and 3 can refuse within the range 0 to 5. Step 6 is one past the last and refuses
// whatever the name and the status are.
TEST_F(Flow, CanProceedFollowsTheStepTheNameAndTheProbe) {
  struct Case {
    int step;
    std::string name;
    Status control;
    bool expected;
  };
  // The name counts on step 3 alone and the probe on step 2 alone, which is why the other rows
  // pair a good value with a bad one. Spaces and tabs around the name are ignored, so "  \t " is
  // as good as empty, but a newline is not among the ignored characters and "\n" passes as a name.
  const std::vector<Case> cases{
      {0, "x", Status::noDisplay, true},       {1, "x", Status::noDisplay, true},
      {2, "x", Status::available, true},       {2, "x", Status::noWindowManager, false},
      {2, "x", Status::waylandSession, false}, {3, "My First Workspace", Status::available, true},
      {3, "", Status::available, false},       {3, "  \t ", Status::available, false},
      {3, "\n", Status::available, true},      {3, " \tWork\t ", Status::available, true},
      {4, "", Status::noDisplay, true},        {5, "", Status::noDisplay, true},
      {6, "x", Status::available, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "step " << c.step << " name '" << c.name << "'");
    // Set before the flow is made and appears, so its first look at the session already gives this
    // case's answer.
    windowControl = c.control;
    flow = makeFlow();
    flow->handleAppear();
    flow->setSelectedWorkspaceName(c.name);
    flow->setCurrentStep(c.step);
    EXPECT_EQ(flow->canProceed(), c.expected);
  }
}

// The count is read from the settings, raised by one and written back when the flow appears.
// Anything below zero starts from none: -3 gives 1, not -2, while 4 gives 5.
TEST_F(Flow, EachOpeningCountsOneAttemptAndLowStoredValuesCountAsNone) {
  struct Case {
    std::optional<std::int64_t> stored;
    std::int64_t expected;
  };
  for (const auto& c : std::vector<Case>{{std::nullopt, 1}, {0, 1}, {-3, 1}, {4, 5}}) {
    SCOPED_TRACE(c.expected);
    // The settings outlive each case's flow. Without this the nullopt case would depend on what
    // had been stored before it.
    settings->remove(onboarding::kAttemptKey);
    if (c.stored) settings->setInteger(onboarding::kAttemptKey, *c.stored);
    flow = makeFlow();
    flow->handleAppear();
    flow->handleAppear();  // still on screen: the same attempt
    EXPECT_EQ(settings->integer(onboarding::kAttemptKey), c.expected);
    // Only a disappearance ends an attempt. With 4 stored, the two appearances above leave 5, and
    // the one after this makes it 6.
    flow->handleDisappear();
    flow->handleAppear();
    EXPECT_EQ(settings->integer(onboarding::kAttemptKey), c.expected + 1) << "a reopening is a new attempt";
  }
}

TEST_F(Flow, StepEventsCarryDirectionPreviousStepAndWholeSecondsSpent) {
  flow->handleAppear();
  // The first appearance sends two events in this order. The whole maps are compared, so the step
  // event may not carry any previous-step or seconds key while there is no previous step.
  ASSERT_EQ(funnel.events.size(), 2u);
  EXPECT_EQ(funnel.events[0].event, Event::onboardingStarted);
  EXPECT_EQ(funnel.events[1].strings,
            (std::map<std::string, std::string>{{"step_name", "welcome"}, {"direction", "enter"}}));
  EXPECT_EQ(funnel.events[1].ints, (std::map<std::string, std::int64_t>{{"step_index", 0}}));

  clock.advance(Seconds(2.9));
  flow->goForward();
  auto viewed = funnel.of(Event::onboardingStepViewed);
  EXPECT_EQ(viewed.back().strings,
            (std::map<std::string, std::string>{
                {"step_name", "concepts"}, {"direction", "forward"}, {"previous_step_name", "welcome"}}));
  EXPECT_EQ(viewed.back().ints, (std::map<std::string, std::int64_t>{
                                    {"step_index", 1}, {"previous_step_index", 0}, {"seconds_on_previous_step", 2}}));

  flow->goForward();
  flow->goForward();
  // Arriving on step 3 by goForward only queues the scan, so the test has to run it itself.
  runScan();
  ASSERT_EQ(flow->currentStep(), 3);
  clock.advance(Seconds(0.4));
  flow->goBack();
  viewed = funnel.of(Event::onboardingStepViewed);
  EXPECT_EQ(viewed.back().strings.at("direction"), "back");
  EXPECT_EQ(viewed.back().strings.at("previous_step_name"), "create_workspace");
  EXPECT_EQ(viewed.back().ints.at("previous_step_index"), 3);
  EXPECT_EQ(viewed.back().ints.at("seconds_on_previous_step"), 0);
  flow->goForward();
  // The same step is entered a second time, and the direction is that of this move, not of the
  // furthest step reached.
  EXPECT_EQ(funnel.of(Event::onboardingStepViewed).back().strings.at("direction"), "forward");
}

// Closing the window and quitting the program both report abandonment, and whichever comes first
// gives the reason. The other one, coming after it, adds nothing.
TEST_F(Flow, AbandonmentIsReportedOnceAndNeverAfterSkipOrStart) {
  walkTo(2);
  clock.advance(Seconds(3.5));
  flow->handleDisappear();
  willTerminate.notify();
  auto abandoned = funnel.of(Event::onboardingAbandoned);
  ASSERT_EQ(abandoned.size(), 1u);
  EXPECT_EQ(abandoned[0].strings,
            (std::map<std::string, std::string>{{"last_step_name", "permissions"}, {"reason", "window_closed"}}));
  EXPECT_EQ(abandoned[0].ints, (std::map<std::string, std::int64_t>{{"last_step_index", 2}, {"seconds_on_step", 3}}));
  // Showing the same flow again does not arm the report again. It takes a new flow, as made below.
  flow->handleAppear();
  flow->handleDisappear();
  EXPECT_EQ(funnel.of(Event::onboardingAbandoned).size(), 1u) << "one per flow";

  flow = makeFlow();
  funnel.events.clear();
  flow->handleAppear();
  willTerminate.notify();
  flow->handleDisappear();
  abandoned = funnel.of(Event::onboardingAbandoned);
  ASSERT_EQ(abandoned.size(), 1u);
  EXPECT_EQ(abandoned[0].strings.at("reason"), "app_terminating");

  // The quit is announced before the capture has run, so on the Start pass it is the press itself
  // that rules abandonment out, not the end of the work. The later disappearance is the ordinary
  // close and must stay silent too.
  for (bool skipped : {true, false}) {
    SCOPED_TRACE(skipped);
    flow = makeFlow();
    funnel.events.clear();
    // Step 1 lies before the scan, so this Skip has no applications selected. Start is only
    // offered on step 5.
    walkTo(skipped ? 1 : 5);
    skipped ? flow->skip() : flow->start();
    willTerminate.notify();
    runCapture();
    mainThread.advanceBy(Seconds(1));
    flow->handleDisappear();
    EXPECT_TRUE(funnel.of(Event::onboardingAbandoned).empty());
  }
}

// With nothing selected the completed flag and the outcome are written inside skip() itself. Only
// the closing of the window waits on the main thread.
TEST_F(Flow, SkipOnTheWelcomeStepFinishesAtOnceWithoutCapture) {
  flow->handleAppear();
  flow->skip();
  EXPECT_TRUE(settings->boolValue(onboarding::kHasCompletedOnboardingKey));
  EXPECT_EQ(funnel.outcomes, (std::vector<std::string>{"skipped"}));
  EXPECT_FALSE(flow->isCreatingWorkspace());
  mainThread.advanceBy(Seconds(0.09));
  EXPECT_EQ(dismissals, 0) << "the window closes after 0.1 s";
  mainThread.advanceBy(Seconds(0.01));
  // Run although no capture is expected, so that the empty captureNames below means none was
  // queued, not that one is still waiting.
  runCapture();
  EXPECT_EQ(dismissals, 1);
  EXPECT_EQ(mainWindowShown, 1);
  EXPECT_TRUE(captureNames.empty());
  EXPECT_TRUE(store->profiles().empty());
  EXPECT_TRUE(launcher.launches.empty());
  EXPECT_TRUE(funnel.of(Event::onboardingAbandoned).empty());
}

// Skip takes the same capture path as Start once applications are selected. It differs in its
// outcome, "skipped", and in leaving the saved workspace unlaunched.
TEST_F(Flow, SkipWithApplicationsSelectedCapturesSavesAndSelectsButDoesNotLaunch) {
  walkTo(4);
  // walkTo(4) passes step 3 and its scan, which preselects both running applications. This
  // selection is what sets the case apart from a Skip on the welcome step.
  ASSERT_EQ(flow->selectedApplications().size(), 2u);
  flow->skip();
  EXPECT_TRUE(flow->isCreatingWorkspace());
  runCapture();
  mainThread.advanceBy(Seconds(0.1));
  ASSERT_EQ(store->profiles().size(), 1u);
  EXPECT_EQ(store->profiles()[0].name, "My First Workspace");
  EXPECT_EQ(store->selectedProfileId(), store->profiles()[0].id);
  EXPECT_EQ(funnel.outcomes, (std::vector<std::string>{"skipped"}));
  EXPECT_EQ(dismissals, 1);
  EXPECT_TRUE(launcher.launches.empty());
}

// The saved workspace is built from the capture, filtered by the paths checked on step 3. Every
// application kept is switched on, whatever the capture said of it.
TEST_F(Flow, StartKeepsTheCheckedApplicationsAndTheShortcutThenLaunchesWithOnboarding) {
  running.push_back(runningApp("Hidden", "/apps/hidden.desktop", false));
  // The application has to be in both lists: the scan offers it for checking, and the capture
  // supplies the entry that is saved.
  nextCapture.profile->applications.push_back(runningApp("Hidden", "/apps/hidden.desktop", false));
  nextCapture.profile->applications[0].isEnabled = false;  // checked, so switched on
  walkTo(3);
  flow->setSelectedWorkspaceName("Deep Work");
  flow->setApplicationSelected("/apps/editor.desktop", false);
  // The scan does not preselect this one, so it is in the result only because it is checked by
  // hand here.
  flow->setApplicationSelected("/apps/hidden.desktop", true);
  flow->goForward();
  flow->setSelectedWorkspaceShortcut("⌃⌥W");
  flow->goForward();
  // On the last step the primary action is Start; on earlier steps the same button moves on.
  flow->primaryAction();
  runCapture();
  EXPECT_EQ(captureNames, (std::vector<std::string>{"Deep Work"}));
  ASSERT_EQ(store->profiles().size(), 1u);
  const BrowserProfile& saved = store->profiles()[0];
  ASSERT_EQ(saved.applications.size(), 2u);
  EXPECT_EQ(saved.applications[0].path, "/apps/xterm.desktop");
  EXPECT_TRUE(saved.applications[0].isEnabled);
  EXPECT_EQ(saved.applications[1].path, "/apps/hidden.desktop");
  EXPECT_TRUE(saved.applications[1].isEnabled);
  EXPECT_TRUE(saved.hotkeyEnabled);
  EXPECT_EQ(saved.hotkeyShortcut, "⌃⌥W");
  EXPECT_TRUE(launcher.launches.empty()) << "launched only once the window has closed";
  mainThread.advanceBy(Seconds(0.1));
  EXPECT_EQ(funnel.outcomes, (std::vector<std::string>{"completed"}));
  ASSERT_EQ(launcher.launches.size(), 1u);
  EXPECT_EQ(launcher.launches[0].id, saved.id);
  EXPECT_EQ(launcher.launches[0].source, "onboarding");
  EXPECT_EQ(dismissals, 1);
  mainThread.runUntilIdle();
  EXPECT_EQ(mainWindowShown, 1);
}

// Start always means a workspace, even an empty one, unlike a Skip with nothing selected. The
// capture still returns its applications, and the empty selection filters them all out.
TEST_F(Flow, StartWithNothingSelectedStillSavesAndLaunchesWithoutApplicationsOrHotkey) {
  // Cleared before walkTo, because the scan reads the list on the way through step 3.
  running.clear();
  walkTo(5);
  EXPECT_TRUE(flow->selectedApplications().empty());
  flow->start();
  runCapture();
  mainThread.advanceBy(Seconds(0.1));
  ASSERT_EQ(store->profiles().size(), 1u);
  EXPECT_TRUE(store->profiles()[0].applications.empty());
  EXPECT_FALSE(store->profiles()[0].hotkeyEnabled);
  EXPECT_FALSE(store->profiles()[0].hotkeyShortcut);
  ASSERT_EQ(launcher.launches.size(), 1u);
  EXPECT_EQ(launcher.launches[0].source, "onboarding");
}

// A browser found by the capture wins over the choice made in the flow. With Chrome chosen and
// Firefox captured, the workspace holds Firefox alone and no second group.
TEST_F(Flow, TheBrowserChoiceAddsAGroupOnlyWhenTheCaptureHasNoneAndABrowserWasChosen) {
  struct Case {
    BrowserType chosen;
    bool capturedBrowser;
    std::vector<BrowserType> expected;
  };
  BrowserGroup firefox;
  firefox.browserType = BrowserType::firefox;
  for (const auto& c : std::vector<Case>{{BrowserType::none, false, {}},
                                         {BrowserType::chrome, false, {BrowserType::chrome}},
                                         {BrowserType::chrome, true, {BrowserType::firefox}}}) {
    SCOPED_TRACE(static_cast<int>(c.chosen));
    nextCapture.profile->browsers =
        c.capturedBrowser ? std::vector<BrowserGroup>{firefox} : std::vector<BrowserGroup>{};
    flow = makeFlow();
    walkTo(5);
    // Set after walkTo has passed the scan, so that the case's own choice is the one Start sees.
    flow->setSelectedBrowserType(c.chosen);
    flow->start();
    runCapture();
    ASSERT_FALSE(store->profiles().empty());
    std::vector<BrowserType> got;
    // The store is kept across the cases and gains one workspace in each, so the last entry is
    // this case's.
    for (const auto& g : store->profiles().back().browsers) got.push_back(g.browserType);
    EXPECT_EQ(got, c.expected);
  }
}

// The limit and the result race, and the first to arrive settles the flow. The loser must change
// nothing: no second outcome, no workspace and no launch.
TEST_F(Flow, ACaptureSlowerThanTheLimitCompletesWithoutWorkspaceAndItsResultIsDiscarded) {
  log::Capture lines;
  // One second past the 30 s limit, so the limit fires first and the result reaches a flow that
  // has already finished.
  captureTakes = Seconds(31);
  walkTo(5);
  flow->start();
  runCapture();
  EXPECT_TRUE(lines.contains("📸 [ONBOARDING] capture timed out after 30s; finishing without a workspace"));
  EXPECT_TRUE(lines.contains("📸 [ONBOARDING] discarded timed-out capture result"));
  EXPECT_TRUE(store->profiles().empty());
  EXPECT_EQ(funnel.outcomes, (std::vector<std::string>{"completed"}));
  EXPECT_TRUE(settings->boolValue(onboarding::kHasCompletedOnboardingKey));
  mainThread.advanceBy(Seconds(0.1));
  EXPECT_EQ(flow->captureFailureMessage(), onboarding::kCaptureTimedOutMessage);
  EXPECT_EQ(dismissals, 0) << "the message stays until OK";
  EXPECT_TRUE(launcher.launches.empty());

  // The other order: the result first, then nothing more at the limit.
  lines.clear();
  captureTakes = Seconds(5);
  flow = makeFlow();
  // The recorder still holds the "completed" of the first run, which would make the single outcome
  // expected below look like two.
  funnel.outcomes.clear();
  walkTo(5);
  flow->start();
  runCapture();
  // With the result in after 5 s, another 40 s takes the clock well past the limit. A time-out
  // that was still armed would show in the log or as a second outcome.
  mainThread.advanceBy(Seconds(40));
  // One in all, since the timed-out run above saved none.
  EXPECT_EQ(store->profiles().size(), 1u);
  EXPECT_FALSE(lines.contains("timed out"));
  EXPECT_FALSE(lines.contains("discarded"));
  EXPECT_EQ(funnel.outcomes, (std::vector<std::string>{"completed"}));
  EXPECT_EQ(launcher.launches.size(), 1u);
}

// The limit counts from the press of Start, not from the moment the capture begins. Only the main
// thread is advanced here, so the flow gives up while the job still waits, and the job must notice
// that when its turn comes.
TEST_F(Flow, ATimeOutBeforeTheQueueRunsMeansNoCaptureAtAll) {
  walkTo(5);
  flow->start();
  mainThread.advanceBy(Seconds(30));
  EXPECT_FALSE(flow->isCreatingWorkspace());
  captureQueue.runUntilIdle();
  EXPECT_TRUE(captureNames.empty());
}

// Both gaps are covered: presses while the first job is still queued, and one after it has
// finished but before the 0.1 s delay has closed the window. In the second gap there is no pending
// job to hold the press back, so the finished flow has to refuse it.
TEST_F(Flow, PressingStartTwiceGivesOneCapture) {
  walkTo(5);
  flow->start();
  flow->start();
  flow->primaryAction();
  runCapture();
  flow->start();  // after completion, while the window is about to close
  runCapture();
  EXPECT_EQ(captureNames.size(), 1u);
  EXPECT_EQ(store->profiles().size(), 1u);
}

// An empty capture still counts as "completed", because the outcome records the user's choice and
// not the result. The message takes the place of closing, and acknowledging it is what closes the
// window.
TEST_F(Flow, StartThatCapturesNothingSaysSoBeforeClosingAndKeepsTheOutcome) {
  nextCapture.profile.reset();
  walkTo(5);
  flow->start();
  runCapture();
  EXPECT_FALSE(flow->captureFailureMessage()) << "said when the window would close";
  mainThread.advanceBy(Seconds(0.1));
  EXPECT_EQ(flow->captureFailureMessage(), std::string("No workspace was created: nothing was captured."));
  EXPECT_EQ(funnel.outcomes, (std::vector<std::string>{"completed"}));
  EXPECT_EQ(dismissals, 0);
  flow->acknowledgeCaptureFailure();
  // A second OK must not close the window or show the main window again, hence the counts of one
  // below.
  flow->acknowledgeCaptureFailure();
  mainThread.runUntilIdle();
  EXPECT_EQ(dismissals, 1);
  EXPECT_EQ(mainWindowShown, 1);
  EXPECT_TRUE(launcher.launches.empty());
  EXPECT_TRUE(store->profiles().empty());
}

// A failed write must leave the same state in memory and on disk: no workspace. The message gives
// the folder and the system's own reason.
TEST_F(Flow, AWorkspaceThatCannotBeWrittenIsNotLaunchedAndTheWindowSaysWhereAndWhy) {
  // The store is let go before its folder is put under the limit, and SetUp then builds the rig
  // again on the limited folder.
  store.reset();
  WriteLimit folder(dataDir());
  if (!folder.usable()) GTEST_SKIP() << "root without the right to mount: no write can be made to fail";
  SetUp();
  walkTo(5);
  // Filled only now, so the walk through the steps can still write and the workspace is the first
  // thing that has to fail.
  folder.fill();
  flow->start();
  runCapture();
  mainThread.advanceBy(Seconds(0.1));
  // The text depends on how the failure was brought about: a mounted folder is full, any other
  // refuses permission.
  const std::string reason = folder.mounted() ? "No space left on device" : "Permission denied";
  EXPECT_EQ(flow->captureFailureMessage(), "Could not write to " + dataDir().string() + ": " + reason + ".");
  EXPECT_EQ(dismissals, 0) << "the window waits for OK";
  EXPECT_TRUE(store->profiles().empty());
  EXPECT_TRUE(launcher.launches.empty());
  folder.lift();
  // A new store reads the folder afresh, so this shows that the failed write left nothing on disk
  // to be loaded later.
  store.reset();
  EXPECT_TRUE(makeStore()->profiles().empty());
}

// Only an available window control grants the row. Each other status has its own reason, and the
// row, canProceed and goForward must agree on it.
TEST_F(Flow, EachWindowControlStatusGivesItsRowReasonAndContinue) {
  struct Case {
    Status status;
    bool granted;
    std::string reason;
  };
  for (const auto& c : std::vector<Case>{
           {Status::available, true, ""},
           {Status::waylandSession, false, "This is a Wayland session; Larchwise controls X11 windows only."},
           {Status::noWindowManager, false, "No EWMH window manager is running."},
           {Status::noDisplay, false, onboarding::kNoDisplayReason}}) {
    SCOPED_TRACE(c.reason);
    windowControl = c.status;
    flow = makeFlow();
    walkTo(2);
    const WindowControlRow& row = flow->windowControlRow();
    EXPECT_EQ(row.name, "Window control");
    EXPECT_EQ(row.description, "Move, resize and switch windows");
    EXPECT_EQ(row.status, c.status);
    EXPECT_EQ(row.granted, c.granted);
    EXPECT_EQ(row.reason, c.reason);
    EXPECT_EQ(flow->canProceed(), c.granted);
    // goForward checks for itself. Called directly, without the disabled button in between, it
    // stays on step 2 unless the row is granted.
    flow->goForward();
    EXPECT_EQ(flow->currentStep(), c.granted ? 3 : 2);
    flow->skip();  // Skip still finishes
    EXPECT_TRUE(flow->didResolveOnboarding());
  }
}

// The step looks at the session every second and once more after the program becomes active. The
// row follows each look in both directions, while the two funnel events go out once per flow
// however often the answer changes.
TEST_F(Flow, TheProbeFollowsTheSessionWhileTheStepIsShownAndItsEventsGoOutOnce) {
  windowControl = Status::noWindowManager;
  walkTo(2);
  EXPECT_EQ(funnel.of(Event::permissionPromptShown).size(), 1u);
  EXPECT_EQ(funnel.of(Event::permissionPromptShown)[0].strings.at("permission_name"), "accessibility");
  EXPECT_TRUE(funnel.of(Event::permissionGranted).empty());

  windowControl = Status::available;  // a window manager started
  mainThread.advanceBy(Seconds(1.0));
  EXPECT_TRUE(flow->canProceed());
  EXPECT_EQ(funnel.of(Event::permissionGranted).size(), 1u);

  windowControl = Status::noWindowManager;  // and went away again
  mainThread.advanceBy(Seconds(1.0));
  EXPECT_FALSE(flow->canProceed());
  EXPECT_EQ(flow->windowControlRow().reason, onboarding::kNoWindowManagerReason);

  // Activation looks again half a second later, before the next tick.
  mainThread.advanceBy(Seconds(0.2));
  windowControl = Status::available;
  // With ticks 1 s and 2 s after arrival, the activation at 2.2 s gives a look at 2.7 s, ahead of
  // the tick at 3 s. Exactly one more probe therefore belongs to the activation.
  const int before = probes;
  becameActive.notify();
  mainThread.advanceBy(Seconds(0.5));
  EXPECT_EQ(probes, before + 1);
  EXPECT_TRUE(flow->canProceed());

  // Leaving stops the probe; coming back restarts it without sending the events again.
  flow->goForward();
  runScan();
  const int afterLeaving = probes;
  // Time and activation are both tried, since each of them can start a probe on the permissions
  // step.
  mainThread.advanceBy(Seconds(5));
  becameActive.notify();
  mainThread.advanceBy(Seconds(1));
  EXPECT_EQ(probes, afterLeaving);
  flow->goBack();
  mainThread.advanceBy(Seconds(1));
  // More than, not one more: coming back may look at once as well as on the next tick.
  EXPECT_GT(probes, afterLeaving);
  EXPECT_EQ(funnel.of(Event::permissionPromptShown).size(), 1u);
  EXPECT_EQ(funnel.of(Event::permissionGranted).size(), 1u);
  flow->handleDisappear();
  const int afterClosing = probes;
  mainThread.advanceBy(Seconds(3));
  EXPECT_EQ(probes, afterClosing);
}

// The scan's result belongs to the flow and not to the step. Going back and forth neither scans
// again nor lays the preselection over what the user has changed since.
TEST_F(Flow, TheScanRunsOnceOffTheMainThreadAndItsPreselectionIsAppliedOnce) {
  running = {runningApp("zed", "/apps/zed.desktop"), runningApp("alpha", "/apps/alpha.desktop"),
             runningApp("bare", "/apps/bare.desktop", true, false),
             runningApp("hidden", "/apps/hidden.desktop", false)};
  installed = {BrowserType::firefox};
  walkTo(3);
  EXPECT_EQ(flow->selectedBrowserType(), BrowserType::none) << "Chrome is not installed";
  EXPECT_EQ(flow->installedBrowsers(), (std::vector<BrowserType>{BrowserType::none, BrowserType::firefox}));
  EXPECT_EQ(flow->browserIcons().size(), 2u);
  EXPECT_EQ(scans, 1);
  std::vector<std::string> names;
  for (const auto& app : flow->runningApplications()) names.push_back(app.name);
  // The preselected applications come first, sorted by name, and the others follow. Hidden
  // applications and those without windows are offered but left unchecked.
  EXPECT_EQ(names, (std::vector<std::string>{"alpha", "zed", "bare", "hidden"}));
  EXPECT_EQ(flow->selectedApplications(), (std::set<std::string>{"/apps/alpha.desktop", "/apps/zed.desktop"}));
  EXPECT_EQ(flow->selectionCountText(StringTable()), "2 of 4 selected");
  EXPECT_EQ(flow->appIcons().at("/apps/bare.desktop").name, "/apps/bare.desktop.png");

  // Unchecked before leaving, because a preselection applied a second time would check it again.
  flow->setApplicationSelected("/apps/zed.desktop", false);
  flow->goBack();
  flow->goForward();
  runScan();
  EXPECT_EQ(scans, 1);
  EXPECT_EQ(flow->selectedApplications(), (std::set<std::string>{"/apps/alpha.desktop"}));
  EXPECT_EQ(flow->appIcons().size(), 4u) << "icons survive Back and Continue";

  // A scan still running when the user leaves and returns is shown running until it ends.
  flow = makeFlow();
  // Stops at 2 and goes on by hand, since walkTo(3) would also run the scan and leave nothing in
  // progress to look at.
  walkTo(2);
  flow->goForward();
  EXPECT_TRUE(flow->isScanningApps());
  flow->goBack();
  flow->goForward();
  EXPECT_TRUE(flow->isScanningApps());
  runScan();
  EXPECT_FALSE(flow->isScanningApps());
  // One scan for each of the two flows, so returning to the step while its scan was waiting did
  // not queue another.
  EXPECT_EQ(scans, 2);
}

// The flow is destroyed with its capture queued and its limit running. Both outlive it on the
// queues and must find out that it is gone before they use it.
TEST_F(Flow, WorkLeftOnTheQueuesAfterTheWindowIsGoneTouchesNothing) {
  walkTo(5);
  flow->start();
  flow.reset();
  runCapture();
  // 31 s passes the 30 s limit and the 0.1 s closing delay, so any task the flow left on the main
  // thread has come due.
  mainThread.advanceBy(Seconds(31));
  EXPECT_TRUE(captureNames.empty()) << "a capture not yet started is dropped";
  EXPECT_TRUE(store->profiles().empty());
}

}  // namespace
}  // namespace lw::testing
