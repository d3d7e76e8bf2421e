/*
 * Checks what the crash_scope writers put on a scope, using a recording scope that stores tags and
 * contexts in maps and fails the running test when a key is not on the list of permitted ones.
 * Mostly whole maps are compared, so a stray or missing key fails just like a wrong value.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "support/telemetry_fakes.h"
#include "telemetry/telemetry_seams.h"

namespace lw {
namespace {

using testing::RecordingCrashScope;

TEST(CrashScopeWriters, InFlightFalseDropsThePhase) {
  RecordingCrashScope scope;
  crash_scope::setRestoreInFlight(scope, true);
  crash_scope::setRestorePhase(scope, "placement");
  EXPECT_EQ(scope.tags.at("restore_phase"), "placement");
  // Ending the restore also removes the phase; otherwise a later report would name a phase of a
  // restore that is over.
  crash_scope::setRestoreInFlight(scope, false);
  EXPECT_EQ(scope.tags, (std::map<std::string, std::string>{{"restore_in_flight", "false"}}));
}

TEST(CrashScopeWriters, OrderingJoinsWithABareComma) {
  // Empty names keep their place: {"", "B"} gives ",B". A join that adds a comma only once there
  // is some text would give "B".
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"A", "B"}, "A,B"}, {{}, ""}, {{"only"}, "only"}, {{"", "B"}, ",B"}};
  for (const auto& [phases, expected] : cases) {
    RecordingCrashScope scope;
    crash_scope::setRestoreOrderingContext(scope, phases);
    EXPECT_EQ(std::get<std::string>(scope.contexts.at("restore_ordering").at("phases")), expected) << expected;
  }
}

TEST(CrashScopeWriters, StallContextsCarryIntegersAndTheWorstPhase) {
  const MainThreadStallReport report{1200, 3400, 1, "placement", 50};
  RecordingCrashScope scope;
  // The -1 is written to unplaced_apps as it stands, neither clamped nor left out.
  crash_scope::setRestoreResponsivenessContext(scope, report, -1);
  // Context values are variants, so they are equal only if the stored type matches too; a plain
  // int would not do for std::int64_t.
  const CrashContext full = {{"max_stall_ms", std::int64_t{1200}}, {"stalled_ms", std::int64_t{3400}},
                             {"hangs_over_2s", std::int64_t{1}},   {"worst_phase", std::string("placement")},
                             {"samples", std::int64_t{50}},        {"unplaced_apps", std::int64_t{-1}}};
  EXPECT_EQ(scope.contexts.at("restore_responsiveness"), full);

  // Writes to the same context name and replaces it whole: unplaced_apps from the call above is
  // gone, and worst_phase is now a tag.
  crash_scope::setRestoreStallContext(scope, report);
  EXPECT_EQ(scope.tags.at("worst_phase"), "placement");
  const CrashContext stall = {{"max_stall_ms", std::int64_t{1200}},
                              {"stalled_ms", std::int64_t{3400}},
                              {"hangs_over_2s", std::int64_t{1}},
                              {"samples", std::int64_t{50}}};
  EXPECT_EQ(scope.contexts.at("restore_responsiveness"), stall);

  // The two fallback reasons get different bracketed texts, so a report tells a profile that was
  // unset from one that was not found.
  crash_scope::setBrowserProfileFallbackContext(scope, "Firefox", crash_scope::BrowserProfileFallback::unset);
  EXPECT_EQ(scope.contexts.at("browser_profile_fallback"),
            (CrashContext{{"browser_type", std::string("Firefox")}, {"profile_directory", std::string("<unset>")}}));
  crash_scope::setBrowserProfileFallbackContext(scope, "Chromium", crash_scope::BrowserProfileFallback::notFound);
  EXPECT_EQ(
      scope.contexts.at("browser_profile_fallback"),
      (CrashContext{{"browser_type", std::string("Chromium")}, {"profile_directory", std::string("<not found>")}}));
}

TEST(CrashScopeWriters, AKeyOffTheListFailsTheTestThatSetsIt) {
  // Passes only if the block raises exactly one failure with this text, so the listed error_type
  // must not raise another.
  EXPECT_NONFATAL_FAILURE(
      {
        RecordingCrashScope scope;
        scope.setContext("cloudkit_sync", {{"error_type", std::string("other")}, {"error", std::string("text")}});
      },
      "crash-report context key not on the list: cloudkit_sync.error");
  // The key phases is fine under restore_ordering but not here: context and key are checked as a
  // pair.
  EXPECT_NONFATAL_FAILURE(
      {
        RecordingCrashScope scope;
        scope.setContext("made_up", {{"phases", std::string("A")}});
      },
      "crash-report context key not on the list: made_up.phases");
  EXPECT_NONFATAL_FAILURE(
      {
        RecordingCrashScope scope;
        scope.setTag("workspace", "Work");
      },
      "crash-report tag not on the list: workspace");
}

}  // namespace
}  // namespace lw
