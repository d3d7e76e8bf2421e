/*
 * Passes each call on to one of three services and keeps no state of its own. The restore setters
 * wrap a crash_scope writer in a lambda for configureScope, so their changes stay for later
 * reports. captureMessage hands its editor straight through, so those edits concern one report
 * only.
 */
#include "telemetry/telemetry_launch_reporter.h"

#include "telemetry/analytics_manager.h"
#include "telemetry/engagement_metrics_manager.h"

namespace lw {

void TelemetryLaunchReporter::trackWorkspaceLaunchSucceeded(const std::string& method) {
  analytics_.trackWorkspaceLaunchSucceeded(method);
}
void TelemetryLaunchReporter::recordProfileLaunch(const std::string& method) {
  engagement_.recordProfileLaunch(method);
}
void TelemetryLaunchReporter::markFeatureUsed(const std::string& feature) { engagement_.markFeatureUsed(feature); }

void TelemetryLaunchReporter::setRestoreInFlight(bool inFlight) {
  crash_.configureScope([inFlight](CrashScope& scope) { crash_scope::setRestoreInFlight(scope, inFlight); });
}
void TelemetryLaunchReporter::setRestorePhase(const std::string& phase) {
  // Capturing by reference relies on configureScope running the editor before it returns, because
  // the phase belongs to the caller.
  crash_.configureScope([&phase](CrashScope& scope) { crash_scope::setRestorePhase(scope, phase); });
}
void TelemetryLaunchReporter::setRestoreResponsivenessContext(const MainThreadStallReport& report,
                                                              std::int64_t unplacedApps) {
  crash_.configureScope(
      [&](CrashScope& scope) { crash_scope::setRestoreResponsivenessContext(scope, report, unplacedApps); });
}
void TelemetryLaunchReporter::setRestoreOrderingContext(const std::vector<std::string>& phases) {
  crash_.configureScope([&phases](CrashScope& scope) { crash_scope::setRestoreOrderingContext(scope, phases); });
}
void TelemetryLaunchReporter::captureMessage(const std::string& message, const CrashScopeEditor& edit) {
  crash_.captureMessage(message, edit);
}

}  // namespace lw
