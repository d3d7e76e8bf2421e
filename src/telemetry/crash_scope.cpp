#include <string>
#include <vector>

#include "telemetry/telemetry_seams.h"

namespace lw::crash_scope {

void setRestoreInFlight(CrashScope& scope, bool inFlight) {
  scope.setTag("restore_in_flight", inFlight ? "true" : "false");
  if (!inFlight) scope.removeTag("restore_phase");
}

void setRestorePhase(CrashScope& scope, const std::string& phase) { scope.setTag("restore_phase", phase); }

void setRestoreResponsivenessContext(CrashScope& scope, const MainThreadStallReport& report,
                                     std::int64_t unplacedApps) {
  scope.setContext("restore_responsiveness", {{"max_stall_ms", report.maxStallMs},
                                              {"stalled_ms", report.stalledMs},
                                              {"hangs_over_2s", report.hangCount},
                                              {"worst_phase", report.worstPhase},
                                              {"samples", report.samples},
                                              {"unplaced_apps", unplacedApps}});
}

void setRestoreStallContext(CrashScope& scope, const MainThreadStallReport& report) {
  scope.setTag("worst_phase", report.worstPhase);
  scope.setContext("restore_responsiveness", {{"max_stall_ms", report.maxStallMs},
                                              {"stalled_ms", report.stalledMs},
                                              {"hangs_over_2s", report.hangCount},
                                              {"samples", report.samples}});
}

void setBrowserProfileFallbackContext(CrashScope& scope, const std::string& browserType,
                                      const std::string& profileDirectory) {
  scope.setContext("browser_profile_fallback",
                   {{"browser_type", browserType}, {"profile_directory", profileDirectory}});
}

void setRestoreOrderingContext(CrashScope& scope, const std::vector<std::string>& phases) {
  std::string joined;
  for (const auto& phase : phases) {
    if (&phase != &phases.front()) joined += ',';
    joined += phase;
  }
  scope.setContext("restore_ordering", {{"phases", joined}});
}

}  // namespace lw::crash_scope
