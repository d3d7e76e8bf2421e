#pragma once
// The Qt-free steps of the application's start-up: the per-install crash-report identifier, the
// crash-report user context (set only once the user opted in to telemetry), and the Dock-icon
// preference, which this platform keeps but cannot apply.

#include <cstddef>
#include <functional>
#include <string>

#include "base/observers.h"

namespace lw {

class Clock;
class CrashReporter;
class Settings;

inline constexpr const char* kCrashReportInstanceIDKey = "crash_report_instance_id";

// The stored identifier; a new upper-case UUID, stored, when it is missing or empty.
std::string crashReportInstanceID(Settings& settings);

// Keeps "firstLaunchDate" at every start and gives the crash reporter its user (the per-install id,
// "profile_count" and "days_since_install") only while "analytics_opted_in" is true: at once when
// the user already agreed, else when they do.
class CrashReportUserContext {
 public:
  CrashReportUserContext(Settings& settings, Clock& clock, CrashReporter& reporter,
                         std::function<std::size_t()> profileCount);
  CrashReportUserContext(const CrashReportUserContext&) = delete;
  CrashReportUserContext& operator=(const CrashReportUserContext&) = delete;

  void configure();
  bool userSet() const { return userSet_; }

 private:
  void setUser();

  Settings& settings_;
  Clock& clock_;
  CrashReporter& reporter_;
  std::function<std::size_t()> profileCount_;
  bool userSet_ = false;
  Subscription consent_;
};

// Writes "showDockIcon" = true when missing; false leaves the main window out of the taskbar.
void applyDockIconPreference(Settings& settings);

}  // namespace lw
