#pragma once
// Local usage counters and flags in the user defaults; they never leave this machine.

#include <string>

namespace lw {

class Clock;
class Settings;

class EngagementMetricsManager {
 public:
  EngagementMetricsManager(Settings& defaults, Clock& clock) : defaults_(defaults), clock_(clock) {}

  // `method` is the launch's source; only exactly "hotkey" counts as a hotkey launch.
  void recordProfileLaunch(const std::string& method);
  // "multi_monitor", "apps", "env_vars" or "quick_links"; any other text changes nothing.
  void markFeatureUsed(const std::string& feature);
  // Called once at every application start.
  void recordSession();

 private:
  Settings& defaults_;
  Clock& clock_;
};

}  // namespace lw
