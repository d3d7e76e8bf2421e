/*
 * Checks that analytics events and sync error types turn into strings and back without loss. The
 * strings must be distinct, and the way back accepts exact matches only.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "telemetry/analytics_event.h"

namespace lw {
namespace {

TEST(AnalyticsEvent, EveryNameIsDistinctAndConvertsBackToItsCase) {
  std::set<std::string_view> names;
  // Relies on the enum values running from 0 without gaps up to spaceConflictResolved. With 39
  // names its value is 38; a case added after it would escape this loop unless the bound is moved.
  for (int i = 0; i <= static_cast<int>(AnalyticsEvent::spaceConflictResolved); ++i) {
    const auto event = static_cast<AnalyticsEvent>(i);
    const auto name = rawValue(event);
    ASSERT_FALSE(name.empty()) << i;
    // The second member of the insert result is false for a string already in the set, which
    // exposes two events sharing a name.
    EXPECT_TRUE(names.insert(name).second) << name;
    EXPECT_EQ(analyticsEventFromRaw(name), event) << name;
  }
  EXPECT_EQ(names.size(), 39u);
  EXPECT_EQ(analyticsEventFromRaw("sync_completed"), AnalyticsEvent::syncCompleted);
}

TEST(AnalyticsEvent, ConversionIsExactAndCaseSensitive) {
  // Neither case nor surrounding spaces are forgiven, and an empty string is not an event.
  for (const char* text : {"SYNC_COMPLETED", "Sync_completed", "", " sync_completed", "sync_completed "})
    EXPECT_FALSE(analyticsEventFromRaw(text)) << text;
}

TEST(SyncErrorType, RawValuesAreTheCaseNames) {
  for (auto type : {SyncErrorType::notAuthenticated, SyncErrorType::networkUnavailable, SyncErrorType::quotaExceeded,
                    SyncErrorType::zoneNotFound, SyncErrorType::changeTokenExpired, SyncErrorType::other})
    EXPECT_EQ(syncErrorTypeFromRaw(rawValue(type)), type);
  EXPECT_EQ(syncErrorTypeFromRaw("other"), SyncErrorType::other);
  // An unknown text gives no value; it is not mapped to the case "other".
  for (const char* text : {"Other", "", "timeout", "notauthenticated"})
    EXPECT_FALSE(syncErrorTypeFromRaw(text)) << text;
}

}  // namespace
}  // namespace lw
