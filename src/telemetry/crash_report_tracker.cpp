/*
 * Turns the stored opt-in into calls on the crash reporter. start subscribes to the setting and
 * reads it once, and both paths end in apply, which stops the reporter, leaves a running one
 * alone, or starts it with the options from configureOptions. running_ holds what the reporter's
 * start returned.
 */
#include "telemetry/crash_report_tracker.h"

#include "base/log.h"
#include "base/settings.h"

namespace lw {

CrashReportTracker::CrashReportTracker(Dependencies deps)
    : defaults_(deps.defaults), reporter_(deps.reporter), dsn_(std::move(deps.dsn)), internal_(deps.isInternalDevice) {}

bool CrashReportTracker::isConfiguredDsn(const std::string& dsn) {
  return !dsn.empty() && !dsn.starts_with(kCrashDsnPlaceholder);
}

CrashReporterOptions CrashReportTracker::configureOptions(bool isInternalDevice, const std::string& dsn) {
  CrashReporterOptions options;
  options.dsn = dsn;
  options.debug = false;
  options.enableAutoSessionTracking = !isInternalDevice;
  options.sessionTrackingIntervalMs = 30000;
  options.environment = "production";
  options.tracesSampleRate = isInternalDevice ? 0.0 : 1.0;
  if (isInternalDevice) {
    // On an internal device the hooks drop each event, span and breadcrumb. HttpCrashReporter
    // takes a dropped report as done, so waiting crash files are deleted there too.
    options.beforeSend = [](CrashEvent) -> std::optional<CrashEvent> { return std::nullopt; };
    options.beforeSendSpan = [] { return false; };
    options.beforeBreadcrumb = [](CrashBreadcrumb) -> std::optional<CrashBreadcrumb> { return std::nullopt; };
  }
  return options;
}

void CrashReportTracker::start() {
  if (started_) return;
  started_ = true;
  // Subscribing comes before the first read, so a change between the two is not missed.
  consent_ = defaults_.observe("analytics_opted_in",
                               [this](const std::string&) { apply(defaults_.boolValue("analytics_opted_in")); });
  apply(defaults_.boolValue("analytics_opted_in"));
}

void CrashReportTracker::apply(bool optedIn) {
  if (!optedIn) {
    const bool wasRunning = running_;
    running_ = false;
    // Called even if nothing ran in this process, because stop also deletes crash files left by
    // earlier runs.
    reporter_.stop();
    log::event("⏸️", "CRASH",
               wasRunning ? "crash reporting stopped: the user opted out; unsent reports deleted"
                          : "crash reporting waits for the user's opt-in");
    return;
  }
  if (running_) return;
  if (!isConfiguredDsn(dsn_)) {
    reporter_.stop();
    log::event("⏸️", "CRASH", "crash reporting is not configured in this build: nothing is sent");
    return;
  }
  // A false result leaves running_ false, so the next change that reads true tries again.
  running_ = reporter_.start(configureOptions(internal_, dsn_));
  if (internal_)
    log::line("🚫 Crash reporting started but suppressed — internal device");
  else if (running_)
    log::line("✅ Crash reporting initialized successfully");
  else
    log::event("⚠️", "CRASH", "crash reporting could not start: the crash handler is not installed");
}

}  // namespace lw
