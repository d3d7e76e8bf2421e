// Moving a conflicting application's windows to their Desktop, the settle watch, the pending
// check after the restore and the memory of failed moves, on the mock Desktops and virtual time.

#include <gtest/gtest.h>

#include "base/log.h"
#include "conflict_fixture.h"

namespace lw {
namespace {

using testing::ConflictWorld;
using Kind = RelaunchResult::Kind;

// The world and the answer start fresh for each test. An empty result means that the callback has
// not run yet, which is how the tests tell a move still being watched from one that is decided.
struct MoveTest : ::testing::Test {
  ConflictWorld w;
  std::optional<RelaunchResult> result;

  // Editor 7 runs with window 701 on Desktop 12 (A2) and wants Desktop 11 (A1).
  SpaceConflict conflict(const std::string& bundle = "org.ex.editor") {
    // The process has to be running before application(7) is dereferenced below. No window is
    // added here, so each test places its own before it calls move().
    w.run(7, bundle, "Editor");
    SpaceConflict c;
    c.appIdentity = bundle;
    c.appName = "Editor";
    c.currentSpaceID = 12;
    c.currentSpaceIndex = 2;
    c.targetSpaceID = 11;
    c.targetSpaceIndex = 1;
    c.runningApp = *w.running.application(7);
    return c;
  }
  void move(const SpaceConflict& c) {
    w.resolver->relaunchOnTargetSpace(c, [this](RelaunchResult r) { result = r; });
    settle();
  }
  // Runs the main thread's tasks and the moves they hand to the evidence queue, with their answers.
  void settle() {
    // One pass is not enough: the first run lets the resolver queue its moves, the drain performs
    // them, and the second run delivers their answers to the main thread. Virtual time stands
    // still throughout, so the settle watch waits for advanceBy().
    w.main.runUntilIdle();
    w.evidenceQueue.drain();
    w.main.runUntilIdle();
  }
  std::vector<std::string> failedList() const {
    // A list that was never written reads as empty, so a test can check that nothing was recorded.
    return w.settings->stringArray(SpaceConflictResolver::kFailedAppIdentitiesKey).value_or(std::vector<std::string>{});
  }
};

TEST_F(MoveTest, OwnApplicationAndApplicationsWithoutAMovableWindowAreLeftAlone) {
  auto self = conflict(testing::kOwnBundle);
  w.window(7, 701, 12);
  move(self);
  EXPECT_EQ(result, RelaunchResult::of(Kind::skippedSelf));

  result.reset();
  // Pid 7 leaves as this application before conflict() runs it again as the editor.
  w.running.remove(7);
  auto c = conflict();
  w.windows.removeWindow(701);
  w.window(7, 702, 11);  // already on the target
  w.window(7, 703, 12);  // shown on every Desktop
  // Replaces the single Desktop that window() just stored, so 703 counts as shown on all three.
  w.service.stubbedSpacesForWindow[703] = {11, 12, 13};
  move(c);
  // Neither window qualifies: 702 is on Desktop 11 already and 703 is not tied to one Desktop.
  EXPECT_EQ(result, RelaunchResult::of(Kind::declined));
  EXPECT_TRUE(w.service.recordedWindowMoves.empty());
}

TEST_F(MoveTest, OnlyTheNewestWindowMovesStraightToTheDesktopAndSettles) {
  auto c = conflict();
  w.window(7, 701, 12);
  w.window(7, 702, 13);
  // 703 was added last but is on the target already, so the choice is between 701 and 702.
  w.window(7, 703, 11);
  move(c);
  // Nothing was captured: the newest window alone, without making the Desktop current first.
  EXPECT_EQ(w.service.recordedWindowMoves, (std::vector<std::pair<WindowNumber, SpaceID>>{{702, 11}}));
  EXPECT_TRUE(w.service.recordedSpaceSwitches.empty());
  // The move was accepted, but success is reported only once the watch sees the window on Desktop
  // 11, here within a quarter of a second.
  EXPECT_FALSE(result);
  w.main.advanceBy(Seconds(0.25));
  EXPECT_EQ(result, RelaunchResult::of(Kind::relaunched));
  EXPECT_EQ(w.resolver->pendingRelaunchChecks(),
            (std::vector<SpaceConflictResolver::PendingRelaunchCheck>{{"org.ex.editor", "Editor", 11, 1}}));
  EXPECT_TRUE(w.running.requests().empty());  // nothing was quit
  log::Capture lines;
  // The check uses up the entry: it finds 702 on Desktop 11, reports nobody as misplaced and
  // leaves the pending list empty.
  EXPECT_TRUE(w.resolver->checkPendingRelaunches().empty());
  EXPECT_TRUE(lines.contains("🛠 [CONFLICT]   ✅ Editor is on Space 1"));
  EXPECT_TRUE(w.resolver->pendingRelaunchChecks().empty());
}

TEST_F(MoveTest, CapturedWindowsMoveAndTheOthersStay) {
  auto c = conflict();
  // A captured title overrides the newest-window rule, so 701 moves although 702 is newer.
  c.capturedTitles = {"notes.txt"};
  w.window(7, 701, 12);
  w.window(7, 702, 13);
  w.windows.update(701, [](auto& window) { window.title = "notes.txt"; });
  w.windows.update(702, [](auto& window) { window.title = "scratch"; });
  move(c);
  EXPECT_EQ(w.service.recordedWindowMoves, (std::vector<std::pair<WindowNumber, SpaceID>>{{701, 11}}));
}

TEST_F(MoveTest, RefusedMoveFailsAndIsRememberedOnceSorted) {
  // The stored entry sorts after the editor, so appending the new failure instead of sorting it in
  // would fail the comparison.
  w.settings->setStringArray(SpaceConflictResolver::kFailedAppIdentitiesKey, {"org.zz.other"});
  auto c = conflict();
  w.window(7, 701, 12);
  w.service.refusedWindowMoves = {701};
  log::Capture lines;
  move(c);
  EXPECT_EQ(result, RelaunchResult::relaunchFailed("the window manager did not move 701"));
  EXPECT_EQ(failedList(), (std::vector<std::string>{"org.ex.editor", "org.zz.other"}));
  EXPECT_TRUE(
      lines.contains("🛠 [CONFLICT] 'org.ex.editor' recorded as not movable — it will not be pre-selected again"));
  // The same refusal again must not add a second entry.
  move(c);
  EXPECT_EQ(failedList().size(), 2u);
  EXPECT_EQ(SpaceConflictResolver::previouslyFailedAppIdentities(*w.settings),
            (std::set<std::string>{"org.ex.editor", "org.zz.other"}));
  // A refused move is final, so there is nothing left to decide after the restore.
  EXPECT_TRUE(w.resolver->pendingRelaunchChecks().empty());
}

TEST_F(MoveTest, LateArrivalIsDecidedByThePendingCheck) {
  auto c = conflict();
  w.window(7, 701, 12);
  move(c);
  // The manager put it back where it was before the watch could see it settle.
  w.service.stubbedSpacesForWindow[701] = {12};
  log::Capture lines;
  // The watch gives up about six seconds after the move: there is no answer at 5.9 and one at 6.1.
  // Running out of time still reports relaunched, because the verdict is left to the pending
  // check.
  w.main.advanceBy(Seconds(5.9));
  EXPECT_FALSE(result);
  w.main.advanceBy(Seconds(0.2));
  EXPECT_EQ(result, RelaunchResult::of(Kind::relaunched));
  EXPECT_TRUE(
      lines.contains("🛠 [CONFLICT] 'org.ex.editor' has not reached Space 1 yet — deciding after the restore"));
  EXPECT_TRUE(lines.contains("🔬 [POSTRELAUNCH] 'org.ex.editor' pid=7 managed windows: 1"));
  EXPECT_TRUE(lines.contains("🔬 [POSTRELAUNCH] 'org.ex.editor' SLS layer-0 windows: 1 ([701])"));
  EXPECT_TRUE(lines.contains("🔬 [POSTRELAUNCH]   wid=701 on space(s)=[12] — ❌ NOT on target id=11"));

  auto misplaced = w.resolver->checkPendingRelaunches();
  EXPECT_EQ(misplaced, (std::vector<SpaceConflictResolver::MisplacedApp>{{"Editor", "org.ex.editor", 1}}));
  EXPECT_TRUE(lines.contains("🛠 [CONFLICT]   ⚠ Editor came back, but not on Space 1 — the move did not hold"));
  // Only this check records the failure, since the watch had already answered relaunched.
  EXPECT_EQ(failedList(), std::vector<std::string>{"org.ex.editor"});
}

TEST_F(MoveTest, ApplicationGoneAtCheckTimeIsNeitherReportedNorRecorded) {
  auto c = conflict();
  w.window(7, 701, 12);
  move(c);
  w.service.stubbedSpacesForWindow[701] = {12};
  // Seven seconds takes the clock past the watch, so the entry is pending when the application
  // goes.
  w.main.advanceBy(Seconds(7));
  w.running.remove(7);
  log::Capture lines;
  EXPECT_TRUE(w.resolver->checkPendingRelaunches().empty());
  // Window 701 is still listed on Desktop 12, but without a running process that is no failed
  // move.
  EXPECT_TRUE(failedList().empty());
  EXPECT_FALSE(lines.contains("came back"));
}

TEST_F(MoveTest, MovesThatNeedNoQuitMakeEveryApplicationClean) {
  auto env = w.environment();
  env.movesNeedNoQuit = true;
  // A second resolver takes the changed environment, while the world's own keeps the default for
  // comparison.
  SpaceConflictResolver mover(w.service, testing::kOwnBundle, env);
  EXPECT_EQ(mover.unsavedIndicator({.pid = 5, .appIdentity = "com.apple.Terminal"}), UnsavedIndicator::clean);
  EXPECT_EQ(w.resolver->unsavedIndicator({.pid = 5, .appIdentity = "com.apple.Terminal"}),
            UnsavedIndicator::maybeUnsaved);
}

}  // namespace
}  // namespace lw
