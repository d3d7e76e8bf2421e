/*
 * Runs the steps of a start against in-memory settings, a fake clock and a recording crash
 * reporter. A second start is a second call of start() on the same settings, so whatever was saved
 * by the first is found again. The remaining tests call the helpers for the identifier, the
 * install age and the dock icon directly.
 */
#include "app/startup_sequence.h"

#include <gtest/gtest.h>

#include <climits>

#include "base/clock.h"
#include "base/json.h"
#include "base/log.h"
#include "base/settings.h"
#include "support/telemetry_fakes.h"
#include "telemetry/engagement_metrics_manager.h"
#include "telemetry/install_age.h"

namespace lw::testing {
namespace {

struct StartupTest : ::testing::Test {
  FakeClock clock{Date::fromUnixSeconds(1781000000)};
  std::unique_ptr<Settings> settings = Settings::inMemory();
  RecordingCrashReporter reporter;
  std::size_t profiles = 3;

  // One start as the shell runs it: the user context, then the session count.
  std::unique_ptr<CrashReportUserContext> start() {
    // The count is read through the fixture when it is asked for, so it is not fixed at this
    // point.
    auto context = std::make_unique<CrashReportUserContext>(*settings, clock, reporter, [this] { return profiles; });
    context->configure();
    EngagementMetricsManager(*settings, clock).recordSession();
    // Returned so that a test can keep it alive. A caller that ignores the result destroys it at
    // once.
    return context;
  }
};

TEST_F(StartupTest, FirstAndSecondStartKeepOneIdentifierAndCountSessions) {
  settings->setBool("analytics_opted_in", true);
  start();
  const auto id = settings->string(kCrashReportInstanceIDKey);
  ASSERT_TRUE(id.has_value());
  EXPECT_EQ(id->size(), 36u);
  EXPECT_EQ(*id, Uuid::parse(*id)->str());  // canonical upper case
  EXPECT_EQ(settings->date(kFirstLaunchDateKey), clock.now());
  EXPECT_EQ(settings->integer("engagement_total_sessions"), 1);
  EXPECT_EQ(reporter.user.id, *id);
  EXPECT_EQ(reporter.user.data, (std::map<std::string, std::int64_t>{{"days_since_install", 0}, {"profile_count", 3}}));

  // 47 hours are 1.96 days, and only whole days count, so the second start reports 1.
  clock.advance(Seconds(47 * 3600));
  start();
  EXPECT_EQ(settings->string(kCrashReportInstanceIDKey), id);
  EXPECT_EQ(settings->integer("engagement_total_sessions"), 2);
  EXPECT_EQ(reporter.user.data.at("days_since_install"), 1);
}

TEST_F(StartupTest, AnEmptyIdentifierIsReplaced) {
  settings->setString(kCrashReportInstanceIDKey, "");
  const auto id = crashReportInstanceID(*settings);
  EXPECT_TRUE(Uuid::parse(id).has_value());
  // The same value on a second call shows that the replacement was saved.
  EXPECT_EQ(crashReportInstanceID(*settings), id);
}

TEST_F(StartupTest, NoUserContextUntilTheUserOptsIn) {
  log::Capture capture;
  // Held until the end of the test, because the context must still exist to react when the user
  // opts in later.
  auto context = start();
  EXPECT_TRUE(reporter.user.id.empty());
  EXPECT_FALSE(capture.contains("\U0001F4CA"));
  // The first-launch date is kept from the first start all the same.
  EXPECT_EQ(settings->date(kFirstLaunchDateKey), clock.now());
  clock.advance(Seconds(3 * 86400));
  settings->setBool("analytics_opted_in", true);
  // Switching the setting on is enough, without another start. The 3 days run from the first
  // start, though the user had not yet opted in then.
  EXPECT_EQ(reporter.user.data.at("days_since_install"), 3);
  EXPECT_TRUE(capture.contains("\U0001F4CA"));
  // Clears what was recorded, so a second report would show up as a new id.
  reporter.user = {};
  settings->setBool("analytics_opted_in", true);
  EXPECT_TRUE(reporter.user.id.empty());  // set once
}

TEST_F(StartupTest, DaysSinceInstallAreWholeDaysClampedToAnInt) {
  const Date now = clock.now();
  struct Row {
    const char* name;
    double offset;  // first launch relative to now, in seconds
    std::int64_t days;
  };
  // Parts of a day are dropped: 172799 seconds are just under 2 days and give 1. A first launch in
  // the future gives 0, not -5. 1e18 seconds are about 1.16e13 days, far above INT_MAX, and are
  // held at that limit.
  for (const Row& row : std::vector<Row>{{"same moment", 0, 0},
                                         {"47 hours", -47 * 3600.0, 1},
                                         {"just under two days", -2 * 86400.0 + 1, 1},
                                         {"in the future", 5 * 86400.0, 0},
                                         {"too far back for an int", -1e18, INT_MAX}}) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(wholeDaysSince(now.adding(row.offset), now), row.days);
  }
}

TEST_F(StartupTest, AFirstLaunchDateHeldAsTextIsReplacedByNow) {
  settings->setJson(kFirstLaunchDateKey, json::Json("2020-01-01"));
  const Date now = clock.now();
  EXPECT_EQ(firstLaunchDate(*settings, now), now);
  EXPECT_EQ(settings->date(kFirstLaunchDateKey), now);
  clock.advance(Seconds(86400));
  // A day later the saved date is returned and not the new time, so the replacement happens once.
  EXPECT_EQ(firstLaunchDate(*settings, clock.now()), now);
}

TEST_F(StartupTest, DockIconPreferenceIsWrittenOnlyWhenMissing) {
  applyDockIconPreference(*settings);
  EXPECT_TRUE(settings->boolValue("showDockIcon"));
  // The user's own choice of false must survive the next start; only a missing value is filled in.
  settings->setBool("showDockIcon", false);
  applyDockIconPreference(*settings);
  EXPECT_FALSE(settings->boolValue("showDockIcon"));
}

}  // namespace
}  // namespace lw::testing
