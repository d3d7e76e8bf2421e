// The capture window's flow on a real store, with the main thread and the capture queue both
// driven by hand on virtual time and the capture itself scripted.

#include "capture/capture_setup_controller.h"

#include <gtest/gtest.h>

#include "base/log.h"
#include "store/store_fixture.h"
#include "support/write_limit.h"

namespace lw::testing {
namespace {

namespace msg = capture_messages;
using Choice = FirefoxCaptureBridge::Choice;
using Mode = CaptureDestinationMode;

// Runs the controller against a real store while the test decides when each queue moves. The
// controller is declared after the store it refers to, so it is destroyed first.
struct CaptureFlow : StoreFixture {
  ManualExecutor captureQueue{clock};
  std::unique_ptr<ProfileManager> store;
  std::unique_ptr<CaptureSetupController> controller;
  struct Call {
    std::string name;
    bool includeFirefoxTabs;
  };
  std::vector<Call> captures;
  CapturedSetup next;  // what the next capture gives
  // Virtual seconds that the scripted capture spends on the shared clock; more than 30 makes it
  // overrun the time-out.
  Seconds captureTakes{0};
  bool needsCompanion = false;
  // What the controller is told when it asks whether its window is showing. A close request sets
  // it to false, so a test that goes on to capture again sets it back.
  bool shown = true;
  int closeRequests = 0;
  std::vector<std::string> savedNotices, replacedNotices;

  void SetUp() override {
    store = makeStore();
    next.profile = workspace("captured");
    next.profile->iconSymbol = "\U0001F4F8";
    controller = std::make_unique<CaptureSetupController>(CaptureSetupController::Dependencies{
        *store, *settings, mainThread, captureQueue,
        [this](const std::string& name, bool tabs) {
          // Recorded before anything else, so captures counts the runs that started, including
          // those whose result is later thrown away.
          captures.push_back({name, tabs});
          clock.sleepFor(captureTakes);
          // Works on a copy, so next keeps its own name and can serve several captures in one
          // test.
          CapturedSetup result = next;
          if (result.profile) result.profile->name = name;
          return result;
        },
        [this] { return needsCompanion; }, [this](const std::string& m) { savedNotices.push_back(m); },
        [this](const std::string& m) { replacedNotices.push_back(m); }, [this] { return shown; },
        [this] {
          ++closeRequests;
          shown = false;
        }});
    controller->appeared();
  }
  // The capture runs on its queue, then its result is delivered on the main thread.
  void runCapture() {
    captureQueue.runUntilIdle();
    mainThread.runUntilIdle();
  }
  BrowserProfile stored(const std::string& name) {
    // The icon and colour differ from those of the captured workspace, which lets a replacement
    // show which side each value came from.
    BrowserProfile p = workspace(name);
    p.iconSymbol = "\u2B50";
    p.profileColor = ProfileColor::green;
    store->addProfile(p, WorkspaceCreationSource::manual);
    // Pending main-thread work is run before the events are cleared, so that what the test later
    // finds in analytics comes from its own steps.
    mainThread.runUntilIdle();
    analytics.events.clear();
    return p;
  }
};

TEST_F(CaptureFlow, ANameOfOnlyWhiteSpaceIsRefusedAndASurroundedOneIsSavedTrimmedSelectedAndClosed) {
  // The last entry holds a no-break space and an em space, so trimming has to know more than the
  // ASCII blanks.
  for (const char* blank : {"", "   ", " \n\t ", "\u00A0\u2003"}) {
    SCOPED_TRACE(blank);
    controller->setProfileName(blank);
    EXPECT_FALSE(controller->canCapture());
    // The action can be called while canCapture() is false, as when Return is pressed. It then
    // explains itself through captureError() and starts nothing.
    controller->performPrimaryAction();
    EXPECT_EQ(controller->captureError(), msg::kEnterName);
  }
  controller->setProfileName("  Deep Work\n");
  EXPECT_EQ(controller->primaryButtonHelp(), "Capture and create this workspace");
  controller->performPrimaryAction();
  EXPECT_TRUE(controller->isCapturing());
  EXPECT_FALSE(controller->captureError()) << "cleared when the capture starts";
  controller->performPrimaryAction();  // Return again while capturing does nothing
  runCapture();

  // One capture, although the primary action was performed twice with a valid name.
  ASSERT_EQ(captures.size(), 1u);
  EXPECT_EQ(captures[0].name, "Deep Work");
  EXPECT_TRUE(captures[0].includeFirefoxTabs);
  ASSERT_EQ(store->profiles().size(), 1u);
  EXPECT_EQ(store->profiles()[0].name, "Deep Work");
  EXPECT_EQ(store->selectedProfileId(), store->profiles()[0].id);
  EXPECT_EQ(closeRequests, 1);
  EXPECT_FALSE(controller->isCapturing());
  ASSERT_FALSE(analytics.events.empty());
  EXPECT_EQ(analytics.events[0].name, "workspace_created");
  EXPECT_EQ(std::get<std::string>(analytics.events[0].properties.at("creation_source")), "capture");
}

// Warnings and the note take separate ways. The warnings hold the window open in the Saved state
// and are also kept by the store, while the note goes to the saved notice at once. The workspace
// is stored and selected before anyone presses Done.
TEST_F(CaptureFlow, WarningsOfANewWorkspaceStopInTheSavedStateAndTheNoteGoesToTheNotice) {
  next.report.environmentWarnings = {"Firefox tabs weren\u2019t included."};
  next.report.informationalMessage = "Firefox internal pages weren\u2019t saved.";
  controller->setProfileName("Evening");
  controller->performPrimaryAction();
  runCapture();

  EXPECT_EQ(controller->savedWarnings(), (std::vector<std::string>{"Firefox tabs weren\u2019t included."}));
  EXPECT_EQ(store->lastCaptureEnvironmentWarnings(), *controller->savedWarnings());
  EXPECT_EQ(savedNotices, (std::vector<std::string>{"Firefox internal pages weren\u2019t saved."}));
  EXPECT_EQ(closeRequests, 0) << "the window stays open until Done";
  EXPECT_EQ(store->selectedProfileId(), store->profiles().at(0).id) << "already selected";
  EXPECT_TRUE(controller->hasNotices());
  // The name is still valid and no capture is running, so it is the Saved state that blocks
  // another one.
  EXPECT_FALSE(controller->canCapture());
  controller->performPrimaryAction();
  EXPECT_EQ(captures.size(), 1u) << "Return does nothing in the Saved state";
  controller->closeCaptureWindow();
  EXPECT_EQ(closeRequests, 1);
}

TEST_F(CaptureFlow, ACaptureThatCannotBeWrittenSaysWhereAndWhyAndLeavesTheWorkspacesAsStored) {
  // The fixture has already run SetUp() once. That store is dropped here, and the second SetUp()
  // opens a new one after the WriteLimit is in place.
  store.reset();
  WriteLimit folder(dataDir());
  if (!folder.usable()) GTEST_SKIP() << "root without the right to mount: no write can be made to fail";
  SetUp();
  BrowserProfile target = stored("Target");
  const auto before = store->profiles();
  folder.makeReadOnly();
  // The system gives a different reason depending on whether the folder is made read-only by a
  // mount or by its permissions, and the reason is part of the message.
  const std::string reason = folder.mounted() ? "Read-only file system" : "Permission denied";
  const std::string expected =
      std::string(msg::kCouldNotSave) + " Could not write to " + dataDir().string() + ": " + reason + ".";

  // Both destinations are tried, first a new workspace and then a replacement, and each must fail
  // with the same text.
  controller->setProfileName("Evening");
  controller->performPrimaryAction();
  runCapture();
  EXPECT_EQ(controller->captureError(), expected);
  EXPECT_EQ(closeRequests, 0) << "the window stays with the error";

  controller->setDestinationMode(Mode::replaceExisting);
  controller->setReplacementTargetID(target.id);
  controller->performPrimaryAction();
  controller->confirmReplacement();
  mainThread.advanceBy(Seconds(0.2));
  runCapture();
  EXPECT_EQ(controller->captureError(), expected);
  EXPECT_EQ(closeRequests, 0);
  // Compares with the list taken before the folder was locked, so a workspace added or replaced
  // just in memory would show up here.
  EXPECT_EQ(store->profiles(), before) << "neither capture shows as saved";
  mainThread.runUntilIdle();
  EXPECT_TRUE(analytics.events.empty());
}

TEST_F(CaptureFlow, AReplacementKeepsTheIdentitySelectsItAndListsItsWarningsInTheNotice) {
  stored("First");
  BrowserProfile target = stored("Target");
  // Two applications mark the captured content, so the check below can tell that the content was
  // replaced while the identity stayed.
  next.profile->applications.resize(2);
  next.report.environmentWarnings = {"w1", "w2"};
  next.report.informationalMessage = "note";
  controller->setDestinationMode(Mode::replaceExisting);
  controller->setReplacementTargetID(target.id);
  EXPECT_EQ(controller->alertTitle(), "Replace \u201CTarget\u201D?");
  controller->performPrimaryAction();
  ASSERT_TRUE(controller->showReplacementConfirmation());
  // A replacement passes through more steps than a new workspace: the action opens the alert,
  // confirming starts a 0.2 s preparation on the main thread, and only then does the capture go to
  // its queue. Without advancing the main thread, runCapture() would find nothing queued.
  controller->confirmReplacement();
  EXPECT_TRUE(controller->isPreparingReplacementCapture());
  EXPECT_FALSE(controller->canCapture());
  mainThread.advanceBy(Seconds(0.2));
  EXPECT_FALSE(controller->isPreparingReplacementCapture());
  runCapture();

  ASSERT_EQ(captures.size(), 1u);
  EXPECT_EQ(captures[0].name, "Target") << "captured under the stored name";
  ASSERT_EQ(store->profiles().size(), 2u);
  // Index 1 is where Target stood before, so this also checks that a replacement keeps its place
  // in the list. The id, name, icon and colour are the stored ones; the applications come from the
  // capture.
  const BrowserProfile& replaced = store->profiles()[1];
  EXPECT_EQ(replaced.id, target.id);
  EXPECT_EQ(replaced.name, "Target");
  EXPECT_EQ(replaced.iconSymbol, "\u2B50");
  EXPECT_EQ(replaced.profileColor, ProfileColor::green);
  EXPECT_EQ(replaced.applications.size(), 2u);
  EXPECT_EQ(store->selectedProfileId(), target.id);
  // Warnings and note are joined into one notice, a line for each, because the window closes at
  // once and can't list them.
  EXPECT_EQ(replacedNotices, (std::vector<std::string>{"w1\nw2\nnote"}));
  EXPECT_FALSE(controller->savedWarnings()) << "a replacement never stops in the Saved state";
  EXPECT_EQ(closeRequests, 1);
}

TEST_F(CaptureFlow, TheTargetGoneAtEveryStepChangesNothingAndMovesThePopUp) {
  BrowserProfile keep = stored("Keep");
  BrowserProfile target = stored("Target");
  // Sets the selection explicitly, since that is the workspace the pop-up must fall back to when
  // the target vanishes.
  store->setSelectedProfileId(keep.id);
  // Captures target by reference, so after each reassignment below it works on the newly stored
  // workspace.
  auto replaceTarget = [&] {
    controller->setDestinationMode(Mode::replaceExisting);
    controller->setReplacementTargetID(target.id);
    controller->performPrimaryAction();
  };

  // Deleted while the alert is open.
  replaceTarget();
  store->deleteProfile(*store->profile(target.id));
  controller->confirmReplacement();
  EXPECT_EQ(controller->captureError(), msg::kTargetGoneNothingChanged);
  EXPECT_EQ(controller->replacementTargetID(), keep.id) << "the selected workspace";

  // Deleted during the 0.2 s preparation.
  target = stored("Target");
  replaceTarget();
  controller->confirmReplacement();
  store->deleteProfile(*store->profile(target.id));
  mainThread.advanceBy(Seconds(0.2));
  EXPECT_EQ(controller->captureError(), msg::kTargetGoneNothingChanged);
  EXPECT_FALSE(controller->activeReplacementTargetID());
  // Neither of the first two deletions let a capture start; the third one below does.
  EXPECT_TRUE(captures.empty());

  // Deleted while the capture runs.
  target = stored("Target");
  replaceTarget();
  controller->confirmReplacement();
  mainThread.advanceBy(Seconds(0.2));
  ASSERT_TRUE(controller->isCapturing());
  // The job is already queued and still runs, as the one recorded capture shows. The target is
  // looked up again when the result arrives, and the result is dropped because it has gone.
  store->deleteProfile(*store->profile(target.id));
  runCapture();
  EXPECT_EQ(captures.size(), 1u);
  EXPECT_EQ(controller->captureError(), msg::kTargetGoneNothingChanged);
  EXPECT_EQ(store->profiles().size(), 1u);
  EXPECT_EQ(controller->replacementTargetID(), keep.id);
  EXPECT_EQ(closeRequests, 0);
}

// With no workspace stored there is nothing to preselect, so the target stays empty. The button's
// help and the error after pressing it are separate texts for the same state.
TEST_F(CaptureFlow, ReplaceModeWithoutWorkspacesAsksForOne) {
  controller->setDestinationMode(Mode::replaceExisting);
  EXPECT_FALSE(controller->replacementTargetID());
  EXPECT_FALSE(controller->canCapture());
  EXPECT_EQ(controller->primaryButtonHelp(), "Choose a workspace to replace");
  controller->performPrimaryAction();
  EXPECT_EQ(controller->captureError(), msg::kChooseWorkspace);
  controller->setDestinationMode(Mode::newWorkspace);
  EXPECT_FALSE(controller->captureError()) << "a mode change clears the error";
}

TEST_F(CaptureFlow, TheTimeOutWinsAndTheLateResultIsDiscardedUnsaved) {
  log::Capture lines;
  controller->setProfileName("Slow");
  controller->performPrimaryAction();
  // Moves the main thread alone. The time-out fires there while the job still sits untouched in
  // the capture queue, so it doesn't depend on that queue making progress.
  mainThread.advanceBy(Seconds(30));
  EXPECT_FALSE(controller->isCapturing());
  EXPECT_EQ(controller->captureError(), msg::kTimedOut);
  captureQueue.runUntilIdle();  // the job waited in the queue past its time: it captures nothing
  EXPECT_TRUE(captures.empty());

  // The scripted capture takes 31 virtual seconds, one more than allowed. When the main thread
  // runs next, both the time-out and the result are waiting, and the time-out must win.
  captureTakes = Seconds(31);  // this one runs, and finishes after its 30 s
  controller->performPrimaryAction();
  EXPECT_TRUE(controller->isCapturing());
  runCapture();
  EXPECT_EQ(captures.size(), 1u);
  EXPECT_EQ(controller->captureError(), msg::kTimedOut);
  // Two lines, one for each attempt: the job that never started and the one that finished late.
  EXPECT_EQ(lines.count("\U0001F4F8 [CAPTURE] timed out after 30s; late result will be discarded"), 2u);
  EXPECT_TRUE(lines.contains("\U0001F4F8 [CAPTURE] discarded cancelled/timed-out result"));
  EXPECT_TRUE(store->profiles().empty());
  EXPECT_TRUE(store->lastCaptureEnvironmentWarnings().empty());
}

TEST_F(CaptureFlow, ClosingWhileTheJobWaitsCapturesNothingAndAClosedWindowDropsARunningResult) {
  controller->setProfileName("Gone");
  controller->performPrimaryAction();
  // Closing comes before the capture queue has run, and it must cancel the waiting job and not
  // just hide the window.
  controller->closeCaptureWindow();
  captureQueue.runUntilIdle();
  EXPECT_TRUE(captures.empty());
  EXPECT_EQ(closeRequests, 1);

  // The window is destroyed while its capture runs: the result arrives to nobody.
  shown = true;
  controller->performPrimaryAction();
  captureQueue.runUntilIdle();
  // The finished result and the time-out are still pending on the main thread. Both must cope with
  // the controller being gone when they run.
  controller.reset();
  // Created after the controller is destroyed, so the discard line has to come from the delivery
  // that follows.
  log::Capture lines;
  mainThread.advanceBy(Seconds(31));
  EXPECT_TRUE(lines.contains("\U0001F4F8 [CAPTURE] discarded cancelled/timed-out result"));
  EXPECT_TRUE(store->profiles().empty());
}

TEST_F(CaptureFlow, FirefoxPromptCancelWithoutTabsAndConnected) {
  // Makes the controller ask about Firefox tabs before it captures; it stays true to the end of
  // the test, also for the hidden prompt.
  needsCompanion = true;
  struct Case {
    Choice choice;
    std::optional<bool> includeTabs;  // none: nothing captured
  } cases[] = {{Choice::cancel, std::nullopt}, {Choice::withoutTabs, false}, {Choice::connected, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.choice));
    captures.clear();
    controller->setProfileName("Tabs");
    controller->performPrimaryAction();
    ASSERT_TRUE(controller->showFirefoxPrompt());
    EXPECT_FALSE(controller->canCapture());
    controller->performPrimaryAction();  // Return behind the sheet does nothing
    controller->finishFirefoxPrompt(c.choice);
    EXPECT_FALSE(controller->showFirefoxPrompt());
    // Run after a cancel as well, which proves that no job was left in the queue.
    runCapture();
    if (!c.includeTabs) {
      EXPECT_TRUE(captures.empty());
      EXPECT_FALSE(controller->captureError());
      continue;
    }
    ASSERT_EQ(captures.size(), 1u);
    EXPECT_EQ(captures[0].includeFirefoxTabs, *c.includeTabs);
  }
  captures.clear();
  // With the prompt hidden the capture starts at once and includes the tabs, the same as for the
  // choice "connected", even though the companion is still reported as needed.
  settings->setBool(CaptureSetupController::kHideFirefoxPromptKey, true);
  controller->setProfileName("Quiet");
  controller->performPrimaryAction();
  EXPECT_FALSE(controller->showFirefoxPrompt());
  runCapture();
  ASSERT_EQ(captures.size(), 1u);
  EXPECT_TRUE(captures[0].includeFirefoxTabs);
}

// A capture without a profile counts as failed. Its own message is shown and kept by the store;
// when it gives none, the general one is used. The second attempt needs no new input, so a failure
// leaves the controller ready to try again.
TEST_F(CaptureFlow, AFailedCaptureShowsTheStoresFailureAndSavesNothing) {
  next.profile.reset();
  next.report.failureMessage = "Could not identify one of the running Firefox profiles.";
  controller->setProfileName("Broken");
  controller->performPrimaryAction();
  runCapture();
  EXPECT_EQ(controller->captureError(), "Could not identify one of the running Firefox profiles.");
  EXPECT_EQ(store->lastCaptureFailureMessage(), "Could not identify one of the running Firefox profiles.");
  next.report.failureMessage.reset();
  controller->performPrimaryAction();
  runCapture();
  EXPECT_EQ(controller->captureError(), msg::kCaptureFailed);
  EXPECT_TRUE(store->profiles().empty());
  EXPECT_EQ(closeRequests, 0);
}

}  // namespace
}  // namespace lw::testing
