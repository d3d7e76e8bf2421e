/*
 * Keeps usage counts, the last launch date and feature flags in Settings under keys that begin
 * with engagement_. No count is held in memory: a call reads the stored one and writes it back
 * raised by one.
 */
#include "telemetry/engagement_metrics_manager.h"

#include <array>
#include <string_view>

#include "base/clock.h"
#include "base/settings.h"

namespace lw {

void EngagementMetricsManager::recordProfileLaunch(const std::string& method) {
  defaults_.setInteger("engagement_total_launches", defaults_.integer("engagement_total_launches") + 1);
  defaults_.setDate("engagement_last_launch_date", clock_.now());
  if (method == "hotkey")
    defaults_.setInteger("engagement_hotkey_launches", defaults_.integer("engagement_hotkey_launches") + 1);
  defaults_.setString("engagement_last_action", "profile_launch");
}

void EngagementMetricsManager::markFeatureUsed(const std::string& feature) {
  constexpr std::array<std::string_view, 4> kFeatures = {"multi_monitor", "apps", "env_vars", "quick_links"};
  // The name becomes part of the key, so the list keeps other text from creating settings: "apps"
  // sets engagement_used_apps.
  for (auto known : kFeatures)
    if (feature == known) defaults_.setBool("engagement_used_" + feature, true);
}

void EngagementMetricsManager::recordSession() {
  defaults_.setInteger("engagement_total_sessions", defaults_.integer("engagement_total_sessions") + 1);
}

}  // namespace lw
