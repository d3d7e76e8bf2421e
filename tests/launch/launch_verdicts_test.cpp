// The ledger of one launch's verdicts on virtual time: the end waits for the last verdict, an item
// that never answers is bounded by the wait, a window that shows places an item, a bad exit within the
// wait is a named failure, a verdict after the end is announced, items are workspace entries (two of
// one name are two), and a stopped launch answers its waiter and records nothing more.

#include "launch/launch_verdicts.h"

#include <gtest/gtest.h>

#include "base/executor.h"
#include "base/log.h"
#include "launch/launch_timings.h"

namespace lw {
namespace {

using R = UnplacedApp::Reason;
using Kind = LaunchItem::Kind;

// Exercises the ledger that collects one verdict per expected item and answers a waiter when no
// item is open any more. Items enter through expect, which starts their wait, and leave by being
// placed, unplaced, failed, settled or ended, or by the wait running out. Verdicts are filed under
// the item's key, not its name; the helper derives a key from the name unless the test gives one.
// Time is virtual, so waits run out just when a test advances the executor, and callbacks are
// checked after main has run.
LaunchItem item(const std::string& name, Kind kind = Kind::application, std::string key = "") {
  return {key.empty() ? "key:" + name : std::move(key), name, kind};
}

// The ledger shares its clock and executor with the test. `answers` adds up over all waiters of a
// test, so an expected value includes the earlier ones.
struct VerdictsFixture : ::testing::Test {
  FakeClock clock;
  ManualExecutor main{clock};
  LaunchVerdicts verdicts{{clock, main}};
  int answers = 0;

  void waitForEnd() {
    verdicts.whenDecided([this] { ++answers; });
  }
};

TEST_F(VerdictsFixture, TheEndComesWithTheLastVerdictAndAtOnceWhenNothingIsOpen) {
  {
    LaunchVerdicts empty{{clock, main}};
    empty.whenDecided([this] { ++answers; });
    EXPECT_EQ(answers, 1) << "nothing expected: answered at once";
  }
  verdicts.expect(item("Mail"));
  verdicts.expect(item("~/gone", Kind::folder));
  verdicts.expect(item("Firefox (work)", Kind::browser));
  waitForEnd();
  verdicts.placed(item("Mail"));
  verdicts.failed(item("~/gone", Kind::folder), "the folder ~/gone does not exist");
  main.runUntilIdle();
  // Still the one answer from the empty ledger above: two of three items are decided, and the
  // browser keeps this waiter open. A failure counts as a verdict just as a placement does.
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(verdicts.undecided(), std::vector<std::string>{"Firefox (work)"});
  verdicts.unplaced(item("Firefox (work)", Kind::browser), R::browserPlacementFailed);
  main.runUntilIdle();
  EXPECT_EQ(answers, 2);
  EXPECT_EQ(verdicts.failedApps(), (std::vector<FailedApp>{{"~/gone", "the folder ~/gone does not exist"}}));
  EXPECT_EQ(verdicts.placedKeys(), std::set<std::string>{"key:Mail"});
  EXPECT_EQ(verdicts.unplacedApps(), (std::vector<UnplacedApp>{{"Firefox (work)", R::browserPlacementFailed, true}}));
}

TEST_F(VerdictsFixture, TwoEntriesOfOneNameKeepTwoVerdicts) {
  // The same name with different keys, as when a workspace lists one terminal twice. Filed by
  // name, the first verdict would close both.
  const auto editor = item("XTerm", Kind::application, "app:1");
  const auto server = item("XTerm", Kind::application, "app:2");
  verdicts.expect(editor);
  verdicts.expect(server);
  waitForEnd();
  verdicts.placed(editor);
  main.runUntilIdle();
  EXPECT_EQ(answers, 0) << "the other terminal has no verdict yet";
  EXPECT_EQ(verdicts.undecided(), std::vector<std::string>{"XTerm"});
  verdicts.unplaced(server, R::landedOffTarget);
  main.runUntilIdle();
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(verdicts.placedKeys(), std::set<std::string>{"app:1"});
  EXPECT_EQ(verdicts.unplacedKeys(), std::vector<std::string>{"app:2"});
}

TEST_F(VerdictsFixture, AnItemWithoutAVerdictGetsNoWindowWithinTheWait) {
  log::Capture lines;
  verdicts.expect(item("Silent"));
  main.advanceBy(Seconds(4));
  verdicts.expect(item("Late"));
  waitForEnd();
  // Each item's wait runs from its own expect. With a wait of 10 s, Silent is due at 10 s and
  // Late, expected at 4 s, at 14 s. This step reaches 9.9 s, the next 10.1 s, where Silent is
  // decided, and the last 14.1 s, where Late follows and the waiter is answered.
  main.advanceBy(launch_timings::windowWait - Seconds(4.1));
  EXPECT_EQ(answers, 0);
  main.advanceBy(Seconds(0.2));
  EXPECT_EQ(answers, 0) << "the later item still has its wait";
  EXPECT_EQ(verdicts.unplacedApps(), (std::vector<UnplacedApp>{{"Silent", R::noWindowFound, false}}));
  main.advanceBy(Seconds(4));
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(verdicts.unplacedApps(),
            (std::vector<UnplacedApp>{{"Silent", R::noWindowFound, false}, {"Late", R::noWindowFound, false}}));
  EXPECT_TRUE(lines.contains("⏱️ [VERDICT] 'Silent' showed no window within 10 s"));
}

TEST_F(VerdictsFixture, AShownWindowPlacesTheItemOnlyWhileItIsOpenAndWithinItsWait) {
  verdicts.expect(item("Editor"));
  verdicts.expect(item("Mail"));
  verdicts.expect(item("Slow"));
  waitForEnd();
  verdicts.windowShown(item("Stranger"));  // expected by no one
  verdicts.windowShown(item("Editor"));
  main.runUntilIdle();
  EXPECT_EQ(verdicts.placedKeys(), std::set<std::string>{"key:Editor"});
  EXPECT_EQ(answers, 0);

  verdicts.unplaced(item("Mail"), R::onWrongDesktop);
  // A shown window decides open items only, so it can't turn an earlier verdict into a placement.
  verdicts.windowShown(item("Mail"));  // it already has its verdict
  EXPECT_EQ(verdicts.placedKeys(), std::set<std::string>{"key:Editor"});

  // Reaches the end of Slow's wait exactly, and that is enough for the bound to decide it.
  main.advanceBy(launch_timings::windowWait);
  verdicts.windowShown(item("Slow"));  // after its wait: the bound decided it
  main.runUntilIdle();
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(verdicts.placedKeys(), std::set<std::string>{"key:Editor"});
  EXPECT_EQ(verdicts.unplacedApps(),
            (std::vector<UnplacedApp>{{"Mail", R::onWrongDesktop, false}, {"Slow", R::noWindowFound, false}}));
}

TEST_F(VerdictsFixture, AProcessThatEndsBadlyWithinItsWaitIsANamedFailure) {
  struct Case {
    const char* name;
    int exitCode, signal;
    Seconds after;
    std::optional<std::string> failure;
    bool placedFirst = false;
  } cases[] = {
      {"exit status 1", 1, 0, Seconds(1), "Bar exited with status 1"},
      {"a signal", -1, 9, Seconds(1), "Bar was ended by signal 9"},
      {"exit status 0", 0, 0, Seconds(1), std::nullopt},
      {"after the wait: the user's", 3, 0, launch_timings::windowWait + Seconds(1), std::nullopt},
      {"after its window was placed: the user's", 15, 0, Seconds(1), std::nullopt, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new ledger for each case. The clock runs on from case to case, but the wait starts at
    // expect, so the cases don't affect each other.
    LaunchVerdicts ledger{{clock, main}};
    ledger.expect(item("Bar"));
    auto report = ledger.exitReport(item("Bar"));
    // Once the item has a verdict, a bad exit is no longer the launch's failure, even within the
    // wait.
    if (c.placedFirst) ledger.placed(item("Bar"));
    main.advanceBy(c.after);
    report(c.exitCode, c.signal);
    if (c.failure)
      EXPECT_EQ(ledger.failedApps(), (std::vector<FailedApp>{{"Bar", *c.failure}}));
    else
      EXPECT_TRUE(ledger.failedApps().empty());
  }
  // The reaper may report after the ledger is gone.
  std::function<void(int, int)> late;
  {
    LaunchVerdicts gone{{clock, main}};
    gone.expect(item("Bar"));
    late = gone.exitReport(item("Bar"));
  }
  // There is nothing to assert: the report must notice that its ledger is gone and return without
  // touching it.
  late(1, 0);
}

// A program with nothing to place that ends well within its wait is done, whichever is heard
// first; one with a window to place, or ending after its wait, is not.
TEST_F(VerdictsFixture, AnItemWithNothingToPlaceIsDoneWhenItsProcessEndsWell) {
  struct Case {
    const char* name;
    bool nothingToPlace, exitFirst;
    Seconds after;
    // How often the waiter was answered. It stays 0 for the item with a window to place, because a
    // good exit alone is no verdict.
    int ended;  // the end heard
    bool noWindow;
  } cases[] = {
      {"marked, then exits", true, false, Seconds(0.2), 1, false},
      {"exits before it is marked", true, true, Seconds(0.2), 1, false},
      {"has a window to place", false, false, Seconds(0.2), 0, false},
      {"exits after its wait", true, false, launch_timings::windowWait + Seconds(1), 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LaunchVerdicts ledger{{clock, main}};
    int ended = 0;
    ledger.expect(item("mount"));
    ledger.whenDecided([&] { ++ended; });
    auto report = ledger.exitReport(item("mount"));
    // In the last case the wait runs out here, so the item is already recorded as having shown no
    // window, and neither the mark nor the good exit below takes that back.
    main.advanceBy(c.after);
    if (c.exitFirst) report(0, 0);
    if (c.nothingToPlace) ledger.nothingToPlace(item("mount"));
    if (!c.exitFirst) report(0, 0);
    main.runUntilIdle();
    EXPECT_EQ(ended, c.ended);
    EXPECT_TRUE(ledger.failedApps().empty());
    EXPECT_EQ(ledger.unplacedApps().empty(), !c.noWindow);
  }
}

TEST_F(VerdictsFixture, AVerdictAfterTheEndIsAnnouncedOnlyWhenItChangesTheIssues) {
  int late = 0;
  verdicts.expect(item("Mail"));
  verdicts.unplaced(item("Mail"), R::noWindowFound);
  // Never expected, yet recorded: a failure doesn't need an open item. Nothing is left open, so
  // the waiter below is answered at once.
  verdicts.failed(item("Bar"), "Bar is not installed");
  waitForEnd();
  ASSERT_EQ(answers, 1);
  verdicts.announceLateVerdicts([&] { ++late; });
  verdicts.placed(item("Mail"));  // a slow window: the issue goes
  // Mail's issue is already gone, so settling it changes nothing and isn't announced. The two
  // announcements come from Mail being placed and Baz failing.
  verdicts.settled(item("Mail"));
  verdicts.failed(item("Baz"), "Baz exited with status 2");
  main.runUntilIdle();
  EXPECT_EQ(late, 2);
  EXPECT_TRUE(verdicts.unplacedApps().empty());
  verdicts.close();
  verdicts.failed(item("Qux"), "Qux is not installed");
  main.runUntilIdle();
  EXPECT_EQ(late, 2) << "a stopped launch's card is no longer updated";
}

TEST_F(VerdictsFixture, AStoppedLaunchAnswersItsWaiterAndExpectsNothingMore) {
  verdicts.expect(item("Mail"));
  waitForEnd();
  verdicts.close();
  main.runUntilIdle();
  EXPECT_EQ(answers, 1) << "the end runs and finds the launch stopped";
  verdicts.expect(item("Late"));
  // Closing answers the waiter without inventing a verdict, so Mail stays undecided, and the item
  // expected after the close was not taken in.
  EXPECT_TRUE(verdicts.undecided() == std::vector<std::string>{"Mail"});
  waitForEnd();
  EXPECT_EQ(answers, 2) << "asking later is answered at once";
}

}  // namespace
}  // namespace lw
