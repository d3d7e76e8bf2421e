#pragma once
// Starts and stops the crash-report client with the user's analytics opt-in: nothing leaves the
// machine before the user agreed, and opting out removes the handler and unsent crash files.

#include <string>

#include "base/observers.h"
#include "telemetry/telemetry_seams.h"

namespace lw {

class Settings;

// A DSN that still begins with this was never filled in.
inline constexpr std::string_view kCrashDsnPlaceholder = "REPLACE_WITH_";

class CrashReportTracker {
 public:
  struct Dependencies {
    Settings& defaults;
    CrashReporter& reporter;
    std::string dsn;
    bool isInternalDevice = false;
  };

  explicit CrashReportTracker(Dependencies deps);

  static CrashReporterOptions configureOptions(bool isInternalDevice, const std::string& dsn);
  static bool isConfiguredDsn(const std::string& dsn);

  // Called once early at start: starts the client when "analytics_opted_in" is true, else discards
  // crash files left from earlier runs. Later changes of the opt-in start or stop it.
  void start();
  bool isRunning() const { return running_; }

 private:
  void apply(bool optedIn);

  Settings& defaults_;
  CrashReporter& reporter_;
  std::string dsn_;
  bool internal_;
  bool running_ = false;
  bool started_ = false;
  Subscription consent_;
};

}  // namespace lw
