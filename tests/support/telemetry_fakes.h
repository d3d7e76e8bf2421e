/*
 * Keeps crash-report and launch telemetry in memory for a test to inspect. Scope changes go
 * through RecordingCrashScope, which checks keys against the fixed list; the reporter holds one
 * shared scope and gives each message a copy of it. The launch telemetry logs each call as text
 * and also runs the real scope writers on its own reporter, so a message captured later carries
 * the restore state set before it.
 */
#pragma once
// Recording fakes of the crash-report client and of the launcher's telemetry. A tag or context key
// outside the crash report's fixed list fails the test that sets it.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "telemetry/telemetry_seams.h"

namespace lw::testing {

class RecordingCrashScope final : public CrashScope {
 public:
  void setTag(const std::string& key, const std::string& value) override {
    // EXPECT does not return, so an unlisted key fails the test but its value is still stored.
    EXPECT_TRUE(crash_scope::isListedTag(key)) << "crash-report tag not on the list: " << key;
    tags[key] = value;
  }
  void removeTag(const std::string& key) override { tags.erase(key); }
  void setContext(const std::string& name, const CrashContext& context) override {
    for (const auto& [key, value] : context)
      EXPECT_TRUE(crash_scope::isListedContextKey(name, key))
          << "crash-report context key not on the list: " << name << "." << key;
    // Replaces the whole context of that name; keys from an earlier call are not merged in.
    contexts[name] = context;
  }

  std::map<std::string, std::string> tags;
  std::map<std::string, CrashContext> contexts;
};

class RecordingCrashReporter final : public CrashReporter {
 public:
  struct Message {
    std::string text;
    RecordingCrashScope scope;  // the shared scope with this report's changes applied
  };

  bool start(const CrashReporterOptions& options) override {
    starts.push_back(options);
    running = true;
    // The scripted result does not affect the record: running becomes true even when startSucceeds
    // is false.
    return startSucceeds;
  }
  void stop() override {
    ++stops;
    running = false;
  }
  // Edits the shared scope, so the change shows in every later message and in none already
  // captured.
  void configureScope(const CrashScopeEditor& edit) override { edit(scope); }
  void captureMessage(const std::string& message, const CrashScopeEditor& edit) override {
    // The edit works on a copy. If the shared scope has tag a and the edit adds b, the message
    // holds both and the shared scope still only a. An empty edit is allowed.
    Message sent{message, scope};
    if (edit) edit(sent.scope);
    messages.push_back(std::move(sent));
  }
  void setUser(const CrashUser& value) override { user = value; }
  void addBreadcrumb(const CrashBreadcrumb& breadcrumb) override { breadcrumbs.push_back(breadcrumb); }

  std::vector<CrashReporterOptions> starts;
  int stops = 0;
  bool running = false;
  bool startSucceeds = true;
  RecordingCrashScope scope;
  std::vector<Message> messages;
  CrashUser user;
  std::vector<CrashBreadcrumb> breadcrumbs;
};

// Keeps every call in order, as "name:argument" lines, and applies the scope writers to a real scope.
class RecordingLaunchTelemetry final : public LaunchTelemetry {
 public:
  void trackWorkspaceLaunchSucceeded(const std::string& method) override {
    calls.push_back("launch_succeeded:" + method);
  }
  void recordProfileLaunch(const std::string& method) override { calls.push_back("record_launch:" + method); }
  void markFeatureUsed(const std::string& feature) override { calls.push_back("feature:" + feature); }
  void setRestoreInFlight(bool inFlight) override {
    calls.push_back(std::string("in_flight:") + (inFlight ? "true" : "false"));
    crash_scope::setRestoreInFlight(crash.scope, inFlight);
  }
  void setRestorePhase(const std::string& phase) override {
    calls.push_back("phase:" + phase);
    crash_scope::setRestorePhase(crash.scope, phase);
  }
  // The line holds only the count, as in "responsiveness:2"; the report's values are found in
  // crash.scope.
  void setRestoreResponsivenessContext(const MainThreadStallReport& report, std::int64_t unplacedApps) override {
    calls.push_back("responsiveness:" + std::to_string(unplacedApps));
    crash_scope::setRestoreResponsivenessContext(crash.scope, report, unplacedApps);
  }
  // The phases are not in the line; a test reads them from the scope's contexts.
  void setRestoreOrderingContext(const std::vector<std::string>& phases) override {
    calls.push_back("ordering");
    crash_scope::setRestoreOrderingContext(crash.scope, phases);
  }
  void captureMessage(const std::string& message, const CrashScopeEditor& edit) override {
    calls.push_back("message:" + message);
    crash.captureMessage(message, edit);
  }

  std::vector<std::string> calls;
  RecordingCrashReporter crash;
};

}  // namespace lw::testing
