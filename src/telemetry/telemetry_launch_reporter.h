/*
 * Adapts three separate services to the single LaunchTelemetry interface, so that launching code
 * depends on one type. Construction only binds the references and calls nothing on them.
 */
#pragma once
// The launcher's telemetry: analytics through AnalyticsManager, counters through
// EngagementMetricsManager, the restore scope through the crash-report client.

#include "telemetry/telemetry_seams.h"

namespace lw {

// Forward declarations are enough because only references are held here; the .cpp includes the
// full types.
class AnalyticsManager;
class EngagementMetricsManager;

class TelemetryLaunchReporter final : public LaunchTelemetry {
 public:
  TelemetryLaunchReporter(AnalyticsManager& analytics, EngagementMetricsManager& engagement, CrashReporter& crash)
      : analytics_(analytics), engagement_(engagement), crash_(crash) {}

  void trackWorkspaceLaunchSucceeded(const std::string& method) override;
  void recordProfileLaunch(const std::string& method) override;
  void markFeatureUsed(const std::string& feature) override;
  void setRestoreInFlight(bool inFlight) override;
  void setRestorePhase(const std::string& phase) override;
  void setRestoreResponsivenessContext(const MainThreadStallReport& report, std::int64_t unplacedApps) override;
  void setRestoreOrderingContext(const std::vector<std::string>& phases) override;
  void captureMessage(const std::string& message, const CrashScopeEditor& edit) override;

 private:
  // None of the three is owned: each must outlive this object, since every method uses one of them
  // unchecked.
  AnalyticsManager& analytics_;
  EngagementMetricsManager& engagement_;
  CrashReporter& crash_;
};

}  // namespace lw
