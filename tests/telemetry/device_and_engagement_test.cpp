/*
 * Pins the rules that mark a machine as internal and the engagement counters and flags kept in
 * settings. Settings, home directory, environment and clock are all passed in, so the results do
 * not depend on the machine that runs the tests.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "base/clock.h"
#include "base/files.h"
#include "base/json.h"
#include "base/settings.h"
#include "telemetry/engagement_metrics_manager.h"
#include "telemetry/internal_device.h"

namespace lw {
namespace {

TEST(InternalDevice, FirstRuleThatHoldsDecides) {
  struct Case {
    const char* name;
    bool marker;
    bool userDefault;
    // With nullopt the variable is left out of the environment map altogether.
    std::optional<std::string> env;
    bool internal;
  };
  // A marker file wins even over a variable of "0". Without one, "1" or "true" in the spellings
  // listed counts, and the text is not trimmed, so " 1" does not.
  const std::vector<Case> cases = {
      {"marker beats env 0", true, false, "0", true}, {"env 1", false, false, "1", true},
      {"env TRUE", false, false, "TRUE", true},       {"env True", false, false, "True", true},
      {"env yes", false, false, "yes", false},        {"env 2", false, false, "2", false},
      {"env empty", false, false, "", false},         {"env leading space", false, false, " 1", false},
      {"unset", false, false, std::nullopt, false},   {"user default", false, true, std::nullopt, true},
  };
  for (const auto& c : cases) {
    files::TemporaryDirectory home;
    // The temporary stream creates an empty file and closes it within the statement, so it is the
    // file's existence that counts, not its content.
    if (c.marker) std::ofstream(home.path() / ".larchwise-internal").flush();
    auto defaults = Settings::inMemory();
    if (c.userDefault) defaults->setBool("analytics_internal_device", true);
    std::map<std::string, std::string> env;
    if (c.env) env["LARCHWISE_INTERNAL_DEVICE"] = *c.env;
    // Passing nullopt as the marker path makes the check fall back to the file in the home
    // directory.
    EXPECT_EQ(isInternalDevice(*defaults, std::nullopt, home.path(), env), c.internal) << c.name;
  }
}

TEST(InternalDevice, AGivenMarkerPathReplacesTheHomeFile) {
  files::TemporaryDirectory home;
  std::ofstream(home.path() / ".larchwise-internal").flush();
  auto defaults = Settings::inMemory();
  // The home file exists, yet the answer is false: a given path that is absent does not fall back
  // to it.
  EXPECT_FALSE(isInternalDevice(*defaults, home.path() / "absent", home.path(), {}));
  // A directory is enough as a marker, since only existence is tested.
  std::filesystem::create_directory(home.path() / "folder-marker");
  EXPECT_TRUE(isInternalDevice(*defaults, home.path() / "folder-marker", home.path(), {}));
}

TEST(EngagementMetrics, CountsLaunchesAndOnlyExactHotkeyLaunches) {
  FakeClock clock;
  auto defaults = Settings::inMemory();
  EngagementMetricsManager engagement(*defaults, clock);

  engagement.recordProfileLaunch("Hotkey");
  EXPECT_EQ(defaults->integer("engagement_total_launches"), 1);
  // The capital letter makes this a launch but not a hotkey launch, and the hotkey counter is not
  // even created with a zero.
  EXPECT_FALSE(defaults->contains("engagement_hotkey_launches"));
  EXPECT_EQ(defaults->string("engagement_last_action"), "profile_launch");
  EXPECT_EQ(defaults->date("engagement_last_launch_date"), clock.now());

  // Moves time on so that the last check can tell a refreshed date from the one stored by the
  // first launch.
  clock.advance(Seconds(60));
  engagement.recordProfileLaunch("hotkey");
  EXPECT_EQ(defaults->integer("engagement_total_launches"), 2);
  EXPECT_EQ(defaults->integer("engagement_hotkey_launches"), 1);
  EXPECT_EQ(defaults->date("engagement_last_launch_date"), clock.now());
}

TEST(EngagementMetrics, OnlyTheFourFeaturesSetAFlag) {
  FakeClock clock;
  auto defaults = Settings::inMemory();
  EngagementMetricsManager engagement(*defaults, clock);
  // Near misses on purpose: wrong case, part of a name, and the full settings key in place of the
  // feature name.
  for (const char* unknown : {"", "Apps", "monitor", "engagement_used_apps"}) engagement.markFeatureUsed(unknown);
  // An empty snapshot shows that unknown names write nothing at all, not even a false flag.
  EXPECT_EQ(defaults->snapshot(), json::Json::object());
  for (const char* known : {"multi_monitor", "apps", "env_vars", "quick_links"}) {
    engagement.markFeatureUsed(known);
    EXPECT_TRUE(defaults->boolValue(std::string("engagement_used_") + known)) << known;
  }
  EXPECT_EQ(defaults->snapshot().size(), 4u);
}

}  // namespace
}  // namespace lw
