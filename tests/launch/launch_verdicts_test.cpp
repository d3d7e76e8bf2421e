// The ledger of a launch's verdicts on virtual time: the end waits for the last verdict, an item
// that never answers is bounded by the wait, a window that shows places an item, a bad exit within the
// wait is a named failure, a verdict after the end is announced, and a new launch starts empty.

#include "launch/launch_verdicts.h"

#include <gtest/gtest.h>

#include "base/executor.h"
#include "base/log.h"

namespace lw {
namespace {

using R = UnplacedApp::Reason;
using Kind = LaunchVerdicts::Kind;

struct VerdictsFixture : ::testing::Test {
  FakeClock clock;
  ManualExecutor main{clock};
  LaunchVerdicts verdicts{{clock, main}};
  int answers = 0;

  void waitFor(std::int64_t generation) {
    verdicts.whenDecided(generation, [this] { ++answers; });
  }
};

TEST_F(VerdictsFixture, TheEndComesWithTheLastVerdictAndAtOnceWhenNothingIsOpen) {
  verdicts.begin(1);
  waitFor(1);
  EXPECT_EQ(answers, 1) << "nothing expected: answered at once";

  verdicts.begin(2);
  verdicts.expect(2, "Mail", Kind::application);
  verdicts.expect(2, "~/gone", Kind::folder);
  verdicts.expect(2, "Firefox (work)", Kind::browser);
  verdicts.expect(3, "Stale", Kind::application);  // another launch's item is not this one's
  waitFor(2);
  verdicts.placed("Mail");
  verdicts.failed("~/gone", "the folder ~/gone does not exist");
  main.runUntilIdle();
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(verdicts.undecided(), std::vector<std::string>{"Firefox (work)"});
  verdicts.unplaced({"Firefox (work)"}, R::browserPlacementFailed, true);
  main.runUntilIdle();
  EXPECT_EQ(answers, 2);
  EXPECT_EQ(verdicts.failedApps(), (std::vector<FailedApp>{{"~/gone", "the folder ~/gone does not exist"}}));
  EXPECT_EQ(verdicts.placedNames(), std::set<std::string>{"Mail"});
}

TEST_F(VerdictsFixture, AnItemWithoutAVerdictGetsNoWindowWithinTheWait) {
  log::Capture lines;
  verdicts.begin(1);
  verdicts.expect(1, "Silent", Kind::application);
  main.advanceBy(Seconds(4));
  verdicts.expect(1, "Late", Kind::application);
  waitFor(1);
  main.advanceBy(LaunchVerdicts::windowWait - Seconds(4.1));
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
  verdicts.begin(1);
  verdicts.expect(1, "Editor", Kind::application);
  verdicts.expect(1, "Mail", Kind::application);
  verdicts.expect(1, "Slow", Kind::application);
  waitFor(1);
  verdicts.windowShown(0, "Editor");  // another launch's window
  verdicts.windowShown(1, "Editor");
  main.runUntilIdle();
  EXPECT_EQ(verdicts.placedNames(), std::set<std::string>{"Editor"});
  EXPECT_EQ(answers, 0);

  verdicts.unplaced({"Mail"}, R::onWrongDesktop, false);
  verdicts.windowShown(1, "Mail");  // it already has its verdict
  EXPECT_EQ(verdicts.placedNames(), std::set<std::string>{"Editor"});

  main.advanceBy(LaunchVerdicts::windowWait);
  verdicts.windowShown(1, "Slow");  // after its wait: the bound decided it
  main.runUntilIdle();
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(verdicts.placedNames(), std::set<std::string>{"Editor"});
  EXPECT_EQ(verdicts.unplacedApps(),
            (std::vector<UnplacedApp>{{"Mail", R::onWrongDesktop, false}, {"Slow", R::noWindowFound, false}}));
}

TEST_F(VerdictsFixture, AProcessThatEndsBadlyWithinItsWaitIsANamedFailure) {
  struct Case {
    const char* name;
    int exitCode, signal;
    Seconds after;
    std::int64_t generation;
    std::optional<std::string> failure;
    bool placedFirst = false;
  } cases[] = {
      {"exit status 1", 1, 0, Seconds(1), 1, "Bar exited with status 1"},
      {"a signal", -1, 9, Seconds(1), 1, "Bar was ended by signal 9"},
      {"exit status 0", 0, 0, Seconds(1), 1, std::nullopt},
      {"after the wait: the user's", 3, 0, LaunchVerdicts::windowWait + Seconds(1), 1, std::nullopt},
      {"after its window was placed: the user's", 15, 0, Seconds(1), 1, std::nullopt, true},
      {"of an older launch", 1, 0, Seconds(1), 0, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    verdicts.begin(1);
    verdicts.expect(1, "Bar", Kind::application);
    auto report = verdicts.exitReport(c.generation, "Bar");
    if (c.placedFirst) verdicts.placed("Bar");
    main.advanceBy(c.after);
    report(c.exitCode, c.signal);
    if (c.failure)
      EXPECT_EQ(verdicts.failedApps(), (std::vector<FailedApp>{{"Bar", *c.failure}}));
    else
      EXPECT_TRUE(verdicts.failedApps().empty());
  }
}

TEST_F(VerdictsFixture, AVerdictAfterTheEndIsAnnouncedOnlyWhenItChangesTheIssues) {
  int late = 0;
  verdicts.begin(1);
  verdicts.expect(1, "Mail", Kind::application);
  verdicts.unplaced({"Mail"}, R::noWindowFound, false);
  verdicts.failed("Bar", "Bar is not installed");
  waitFor(1);
  ASSERT_EQ(answers, 1);
  verdicts.announceLateVerdicts([&] { ++late; });
  verdicts.placed("Mail");  // a slow window: the issue goes
  verdicts.settled("Mail");
  verdicts.failed("Baz", "Baz exited with status 2");
  main.runUntilIdle();
  EXPECT_EQ(late, 2);
  EXPECT_TRUE(verdicts.unplacedApps().empty());
  verdicts.begin(2);
  verdicts.failed("Qux", "Qux is not installed");
  main.runUntilIdle();
  EXPECT_EQ(late, 2) << "the next launch has no final card yet";
}

TEST_F(VerdictsFixture, ANewLaunchAnswersTheWaitingOneAndStartsEmpty) {
  verdicts.begin(1);
  verdicts.expect(1, "Mail", Kind::application);
  verdicts.failed("Bar", "Bar is not installed");
  waitFor(1);
  verdicts.begin(2);
  main.runUntilIdle();
  EXPECT_EQ(answers, 1) << "the old launch's end runs and finds itself superseded";
  EXPECT_TRUE(verdicts.failedApps().empty());
  EXPECT_TRUE(verdicts.undecided().empty());
  waitFor(1);
  EXPECT_EQ(answers, 2) << "an old launch asking later is answered at once";
}

}  // namespace
}  // namespace lw
