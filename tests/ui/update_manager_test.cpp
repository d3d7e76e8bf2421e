/*
 * Drives UpdateManager against a recording backend, with a clock and an executor that the tests
 * move by hand. The manager asks the backend to start and to check; results come back through the
 * backend's delegate and change the manager's state only when the main executor runs, so the tests
 * run it before they look. The on/off choice and the date of the last check live in the settings,
 * which a second manager can read as a next launch would. Launch and activation lead to one silent
 * check per session until a forced check clears that mark.
 */
#include "ui/settings/update_manager.h"

#include <gtest/gtest.h>

#include "base/clock.h"
#include "base/executor.h"
#include "base/log.h"
#include "base/settings.h"
#include "support/update_fake.h"

namespace lw {
namespace {

// One message covers three causes, so a match proves that the check was skipped but not which
// cause applied.
constexpr const char* kSkip =
    "\U0001F504 Skipping update check - already in progress, not allowed, or already checked this session";

// The backend and settings are shared by the managers a test makes, so backend.calls keeps growing
// across them until a test clears it.
struct Updates : ::testing::Test {
  FakeClock clock;
  ManualExecutor main{clock};
  std::unique_ptr<Settings> settings = Settings::inMemory();
  testing::RecordingUpdateBackend backend;

  // Runs the main executor once after construction, so work the manager queued while starting up
  // is done before the test looks at it.
  std::unique_ptr<UpdateManager> make(UpdateBackend& with) {
    auto manager = std::make_unique<UpdateManager>(
        UpdateManager::Dependencies{*settings, clock, main, with, "2.9", "29", "app.larchwise", "12", std::nullopt});
    main.runUntilIdle();
    return manager;
  }
  std::unique_ptr<UpdateManager> make() { return make(backend); }
  // Used ahead of make(), so that the manager finds the switch already on when it is built.
  void checksOn() { settings->setBool("automaticallyChecksForUpdates", true); }
};

TEST(UpdateInterval, WholeUnitsTruncated) {
  // The unit is minutes below 3600 seconds, hours below 86400 and days from there on, and the
  // quotient is cut, not rounded: 86399 / 3600 is just under 24 and gives 23 hours, and 5400 /
  // 3600 = 1.5 reads as one hour. A quotient of one has its own wording for hours and days, while
  // 30 seconds gives 0 minutes.
  const std::pair<double, const char*> cases[] = {
      {1800, "Every 30 minutes"}, {30, "Every 0 minutes"}, {3600, "Every hour"},
      {5400, "Every hour"},       {7200, "Every 2 hours"}, {86399, "Every 23 hours"},
      {86400, "Daily"},           {129600, "Daily"},       {604800, "Every 7 days"},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(UpdateManager::intervalDescription(seconds), text) << seconds;
}

TEST(UpdateVersions, NumericDottedComparison) {
  // Parts are compared as numbers: 10 is above 9, although as text "2.10" sorts before "2.9". A
  // missing part counts as 0, so 1.2.0 is not newer than 1.2.
  EXPECT_TRUE(isNewerVersion("2.10", "2.9"));
  EXPECT_FALSE(isNewerVersion("2.9", "2.10"));
  EXPECT_FALSE(isNewerVersion("1.2.0", "1.2"));
  EXPECT_TRUE(isNewerVersion("1.2.1", "1.2"));
  EXPECT_TRUE(isNewerVersion("2.0", "0"));
}

TEST_F(Updates, NothingIsContactedUntilTheUserTurnsChecksOn) {
  auto manager = make();
  EXPECT_FALSE(manager->automaticUpdatesEnabled());
  log::Capture lines;
  manager->applicationWillFinishLaunching();
  EXPECT_EQ(lines.lines(), std::vector<std::string>{kSkip});
  // The backend is started and told that automatic checks are off, but no "background" or
  // "interactive" call follows, so no check was asked for.
  EXPECT_EQ(backend.calls, (std::vector<std::string>{"start", "automatic:off"}));
  EXPECT_FALSE(manager->lastUpdateCheckDate());

  // The switch's choice is kept for the next launch.
  manager->setAutomaticUpdatesEnabled();
  // The setter takes no value: it flips the switch, here from off to on.
  EXPECT_TRUE(settings->boolValue("automaticallyChecksForUpdates"));
  auto next = make();
  EXPECT_TRUE(next->automaticUpdatesEnabled());
  EXPECT_TRUE(backend.automatic);
}

TEST_F(Updates, OneSilentCheckASessionAndActivationAfterItIsQuiet) {
  checksOn();
  auto manager = make();
  log::Capture lines;
  manager->applicationWillFinishLaunching();
  EXPECT_EQ(lines.lines(), std::vector<std::string>{"\U0001F50D Starting silent update check..."});
  EXPECT_TRUE(manager->updateCheckInProgress());
  // The fake clock stands still between the check and this line, so the times can be compared for
  // equality.
  EXPECT_EQ(manager->lastUpdateCheckDate(), clock.now());
  // The date is stored when the check starts; no result has been reported yet at this point.
  EXPECT_EQ(settings->date("LastUpdateCheckDate"), clock.now());
  manager->applicationDidBecomeActive();
  // Activation after the session's check returns without logging, whereas the direct call below
  // logs that it skipped.
  EXPECT_EQ(lines.lines().size(), 1u);
  manager->checkForUpdatesSilently();
  EXPECT_EQ(lines.lines().back(), kSkip);
  EXPECT_EQ(std::count(backend.calls.begin(), backend.calls.end(), "background"), 1);
  EXPECT_EQ(manager->lastCheckDescription(), "0 seconds ago");
  clock.advance(Seconds(300));
  // 300 seconds / 60 = 5 minutes. The text is worked out from the clock at each call, as no new
  // check ran in between.
  EXPECT_EQ(manager->lastCheckDescription(), "5 minutes ago");
}

TEST_F(Updates, ReportsMoveTheStateOnTheMainThread) {
  checksOn();
  auto manager = make();
  manager->applicationWillFinishLaunching();

  // Changed before the report on purpose: the manager shows the new value only after handling one,
  // which the last check of this block relies on.
  backend.canCheck = false;
  backend.delegate->didFindValidUpdate({"3.0", "30", {}, {}, {}, {}, {}});
  EXPECT_FALSE(manager->updateAvailable());  // not before the main thread's turn
  main.runUntilIdle();
  EXPECT_EQ(manager->lastUpdateCheckResult(), "\U0001F389 Update available! Version 3.0 found.");
  EXPECT_TRUE(manager->updateAvailable());
  EXPECT_TRUE(manager->updateInProgress());
  EXPECT_FALSE(manager->updateCheckInProgress());
  EXPECT_FALSE(manager->canCheckForUpdates());  // re-read after every report

  backend.canCheck = true;
  // Closing the offer ends the update in progress. It does not withdraw the update, which is still
  // available when the abort below arrives.
  backend.delegate->didCloseOffer();
  main.runUntilIdle();
  EXPECT_FALSE(manager->updateInProgress());
  EXPECT_TRUE(manager->canCheckForUpdates());

  // A failed check says nothing about whether a newer version exists, so it replaces the result
  // text and leaves the earlier finding alone.
  backend.delegate->didAbort({"The feed could not be read", "updates", 2});
  main.runUntilIdle();
  EXPECT_EQ(manager->lastUpdateCheckResult(), "\u274C Update check failed: The feed could not be read");
  EXPECT_TRUE(manager->updateAvailable());  // kept by an abort

  backend.delegate->didNotFindUpdate({"You have the newest version", "updates", 1});
  main.runUntilIdle();
  EXPECT_EQ(manager->lastUpdateCheckResult(), "\u2705 You're up to date! No newer version available.");
  EXPECT_FALSE(manager->updateAvailable());

  // A report arriving after the manager went changes nothing.
  backend.delegate->didNotFindUpdate({"late", "updates", 1});
  // The report is queued while the manager lives and runs after it is destroyed. The queued work
  // must therefore notice that its manager is gone; touching it would be a use after free.
  manager.reset();
  main.runUntilIdle();
}

TEST_F(Updates, UserAndForcedChecks) {
  checksOn();
  auto manager = make();
  manager->applicationWillFinishLaunching();
  clock.advance(Seconds(60));
  manager->checkForUpdates();  // the user's check takes over from the silent one
  EXPECT_FALSE(manager->updateCheckInProgress());
  EXPECT_EQ(manager->lastUpdateCheckDate(), clock.now());
  EXPECT_EQ(backend.calls.back(), "interactive");

  manager->forceCheckForUpdates();
  EXPECT_EQ(manager->lastUpdateCheckResult(), "Checking for updates...");
  // A forced check clears the session mark, which is what allows the later activation to check
  // again.
  EXPECT_FALSE(manager->hasCheckedThisSession());
  // The manager learns of this with the report that follows, so both the flag and a report are
  // needed before the user's check is turned down.
  backend.canCheck = false;
  backend.delegate->didNotFindUpdate({"none", "updates", 1});
  main.runUntilIdle();
  EXPECT_EQ(manager->lastUpdateCheckResult(), "\u2705 You're up to date! No newer version available.");
  backend.calls.clear();
  manager->checkForUpdates();  // not allowed now
  EXPECT_TRUE(backend.calls.empty());
  manager->forceCheckForUpdates();  // regardless
  EXPECT_EQ(backend.calls, std::vector<std::string>{"interactive"});

  // The forced check lets the next activation run one more silent check, once allowed.
  backend.canCheck = true;
  // This report makes the manager read canCheck again. Without it the activation would still go by
  // the old refusal.
  backend.delegate->didNotFindUpdate({"none", "updates", 1});
  main.runUntilIdle();
  manager->applicationDidBecomeActive();
  EXPECT_EQ(backend.calls.back(), "background");
}

TEST_F(Updates, FlippingTwiceRestoresManagerBackendAndKey) {
  checksOn();
  auto manager = make();
  // Two flips must end where they began in three places: the manager's own state, the backend's
  // flag and the stored key. A flip that missed one of them would leave them disagreeing.
  manager->setAutomaticUpdatesEnabled();
  manager->setAutomaticUpdatesEnabled();
  EXPECT_TRUE(manager->automaticUpdatesEnabled());
  EXPECT_TRUE(backend.automatic);
  EXPECT_TRUE(settings->boolValue("automaticallyChecksForUpdates"));
}

TEST_F(Updates, UnconfiguredNeverChecks) {
  UnconfiguredUpdateBackend unconfigured;
  // Capturing starts before make(), because the missing feed is logged while the manager is being
  // set up.
  log::Capture lines;
  checksOn();
  auto manager = make(unconfigured);
  EXPECT_EQ(lines.lines(), std::vector<std::string>{"\u274C No feed URL found!"});
  EXPECT_FALSE(manager->canCheckForUpdates());
  // Neither the user's check nor the one at launch starts, although the setting is on, so the date
  // of the last check stays unset.
  manager->checkForUpdates();
  manager->applicationWillFinishLaunching();
  EXPECT_FALSE(manager->lastUpdateCheckDate());
  EXPECT_FALSE(manager->updateCheckInProgress());
}

}  // namespace
}  // namespace lw
