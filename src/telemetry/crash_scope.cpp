/*
 * Holds the fixed list of tags and context keys for crash reports, and the setters that write them
 * into a CrashScope. The setters do not consult the list; HttpCrashReporter does so through
 * isListedTag and isListedContextKey when it sends. A key that a setter writes but the list lacks
 * is cut from the report.
 */
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "telemetry/telemetry_seams.h"

namespace lw::crash_scope {
namespace {

struct ListedCrashContext {
  std::string_view name;
  std::vector<std::string_view> keys;
};

// Names, counts, phases and type codes: never a message, a path, a profile or a workspace's content.
const std::vector<ListedCrashContext>& listedCrashContexts() {
  // Keys count only within their context: worst_phase is accepted in restore_responsiveness but
  // not in restore_ordering. The crash entry matches what HttpCrashReporter fills from a crash
  // file.
  static const std::vector<ListedCrashContext> contexts = {
      {"restore_responsiveness",
       {"max_stall_ms", "stalled_ms", "hangs_over_2s", "worst_phase", "samples", "unplaced_apps"}},
      {"restore_ordering", {"phases"}},
      {"browser_profile_fallback", {"browser_type", "profile_directory"}},
      {"cloudkit_sync", {"record", "local_modified", "server_modified", "error_type"}},
      {"crash", {"signal", "signal_name", "code", "address", "time", "frames"}},
  };
  return contexts;
}

constexpr std::string_view kListedCrashTags[] = {"restore_in_flight", "restore_phase", "worst_phase"};

}  // namespace

bool isListedTag(const std::string& key) {
  return std::find(std::begin(kListedCrashTags), std::end(kListedCrashTags), key) != std::end(kListedCrashTags);
}

bool isListedContextKey(const std::string& context, const std::string& key) {
  for (const auto& listed : listedCrashContexts())
    if (listed.name == context) return std::find(listed.keys.begin(), listed.keys.end(), key) != listed.keys.end();
  // An unknown context has no accepted key, so it loses all its content.
  return false;
}

void setRestoreInFlight(CrashScope& scope, bool inFlight) {
  scope.setTag("restore_in_flight", inFlight ? "true" : "false");
  // The phase belongs to a running restore; left behind, it would mislabel later reports.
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

// Shares the context name with setRestoreResponsivenessContext, but puts the worst phase in a tag
// and has no count of unplaced apps.
void setRestoreStallContext(CrashScope& scope, const MainThreadStallReport& report) {
  scope.setTag("worst_phase", report.worstPhase);
  scope.setContext("restore_responsiveness", {{"max_stall_ms", report.maxStallMs},
                                              {"stalled_ms", report.stalledMs},
                                              {"hangs_over_2s", report.hangCount},
                                              {"samples", report.samples}});
}

void setBrowserProfileFallbackContext(CrashScope& scope, const std::string& browserType,
                                      BrowserProfileFallback fallback) {
  // The value tells only why the fallback happened, so the directory's name stays out of the
  // report.
  scope.setContext("browser_profile_fallback",
                   {{"browser_type", browserType},
                    {"profile_directory", fallback == BrowserProfileFallback::unset ? "<unset>" : "<not found>"}});
}

void setRestoreOrderingContext(CrashScope& scope, const std::vector<std::string>& phases) {
  std::string joined;
  for (const auto& phase : phases) {
    // Compares addresses, not text, so a repeat of the first phase still gets its comma: a, b, a
    // gives "a,b,a". An empty list gives an empty string.
    if (&phase != &phases.front()) joined += ',';
    joined += phase;
  }
  scope.setContext("restore_ordering", {{"phases", joined}});
}

}  // namespace lw::crash_scope
