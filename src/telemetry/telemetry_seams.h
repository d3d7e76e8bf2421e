#pragma once
// What the rest of the application uses of telemetry: the crash-report client with its scope, and
// the launcher's reporting (usage analytics, engagement counters, crash-report scope). Usage events
// of other subsystems go through AnalyticsService (store/store_services.h).

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/main_thread_stall_report.h"

namespace lw {

using CrashContextValue = std::variant<std::string, std::int64_t>;
using CrashContext = std::map<std::string, CrashContextValue>;

// Tags and named contexts attached to crash reports.
class CrashScope {
 public:
  virtual ~CrashScope() = default;
  virtual void setTag(const std::string& key, const std::string& value) = 0;
  virtual void removeTag(const std::string& key) = 0;
  // Replaces a context of the same name.
  virtual void setContext(const std::string& name, const CrashContext& context) = 0;
};

using CrashScopeEditor = std::function<void(CrashScope&)>;

struct CrashUser {
  std::string id;
  std::map<std::string, std::int64_t> data;
};

struct CrashBreadcrumb {
  std::string category;
  std::string message;
  std::string level = "info";
};

// One outgoing report (a captured message or a crash found on disk), as the hooks see it.
struct CrashEvent {
  std::string message;
  std::string level = "info";
  std::map<std::string, std::string> tags;
  std::map<std::string, CrashContext> contexts;
};

struct CrashReporterOptions {
  std::string dsn;
  bool debug = false;
  bool enableAutoSessionTracking = true;
  std::int64_t sessionTrackingIntervalMs = 30000;
  std::string environment = "production";
  double tracesSampleRate = 1.0;
  // Each hook returns the item to send, or nothing to drop it. Unset hooks keep everything.
  std::function<std::optional<CrashEvent>(CrashEvent)> beforeSend;
  std::function<std::optional<CrashBreadcrumb>(CrashBreadcrumb)> beforeBreadcrumb;
  std::function<bool()> beforeSendSpan;  // false drops the span
};

// The crash and error reporting client. Calls never fail towards the caller; before start (or
// after stop) they change the scope but send nothing.
class CrashReporter {
 public:
  virtual ~CrashReporter() = default;
  // Starts sending (pending crash files first) and installs the crash handler; true when both
  // happened.
  virtual bool start(const CrashReporterOptions& options) = 0;
  // Stops sending, removes the crash handler and deletes unsent crash files.
  virtual void stop() = 0;
  // Runs `edit` on the current scope; the change applies to every later report.
  virtual void configureScope(const CrashScopeEditor& edit) = 0;
  // Sends `message`; `edit` adjusts the scope of this one report.
  virtual void captureMessage(const std::string& message, const CrashScopeEditor& edit) = 0;
  virtual void setUser(const CrashUser& user) = 0;
  virtual void addBreadcrumb(const CrashBreadcrumb& breadcrumb) = 0;
};

// The crash-report scope writers of a restore. Each works on the scope it is given, so callers run
// them inside CrashReporter::configureScope or captureMessage.
namespace crash_scope {
// "restore_in_flight" = "true"/"false"; false also removes "restore_phase".
void setRestoreInFlight(CrashScope& scope, bool inFlight);
void setRestorePhase(CrashScope& scope, const std::string& phase);
// "restore_responsiveness" with the report's values and the unplaced-application count.
void setRestoreResponsivenessContext(CrashScope& scope, const MainThreadStallReport& report, std::int64_t unplacedApps);
// Tag "worst_phase" and "restore_responsiveness" without the worst phase and the count.
void setRestoreStallContext(CrashScope& scope, const MainThreadStallReport& report);
// Why a browser opened without the workspace's profile. The report names the case, never the folder.
enum class BrowserProfileFallback { unset, notFound };
// "browser_profile_fallback" = {"browser_type", "profile_directory": "<unset>" or "<not found>"}.
void setBrowserProfileFallbackContext(CrashScope& scope, const std::string& browserType,
                                      BrowserProfileFallback fallback);
// "restore_ordering" = {"phases": names joined by ","}.
void setRestoreOrderingContext(CrashScope& scope, const std::vector<std::string>& phases);

// The fixed list of what a crash report may carry: tag keys, and the keys of each named context. The
// privacy texts were written from it; the reporter leaves out anything else.
bool isListedTag(const std::string& key);
bool isListedContextKey(const std::string& context, const std::string& key);
}  // namespace crash_scope

// What a workspace launch reports. Never fails towards the caller.
class LaunchTelemetry {
 public:
  virtual ~LaunchTelemetry() = default;
  // Usage analytics: "workspace_launch_succeeded" and the one-time first launch.
  virtual void trackWorkspaceLaunchSucceeded(const std::string& method) = 0;
  // Engagement counters kept on this machine.
  virtual void recordProfileLaunch(const std::string& method) = 0;
  virtual void markFeatureUsed(const std::string& feature) = 0;
  // Crash-report scope of the running restore.
  virtual void setRestoreInFlight(bool inFlight) = 0;
  virtual void setRestorePhase(const std::string& phase) = 0;
  virtual void setRestoreResponsivenessContext(const MainThreadStallReport& report, std::int64_t unplacedApps) = 0;
  virtual void setRestoreOrderingContext(const std::vector<std::string>& phases) = 0;
  // A crash-report message ("restore_main_thread_stall", ...); `edit` uses the crash_scope writers.
  virtual void captureMessage(const std::string& message, const CrashScopeEditor& edit) = 0;
};

}  // namespace lw
