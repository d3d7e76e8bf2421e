/*
 * Logs the calls that start, switch or check for updates in one ordered list and answers the
 * queries from fields the test sets. Nothing is checked or reported by itself: after start, the
 * test calls the stored delegate to play the backend's part.
 */
#pragma once
// An update backend that records what it was asked and reports what the test tells it to.

#include <string>
#include <vector>

#include "platform/updates/update_backend.h"

namespace lw::testing {

class RecordingUpdateBackend final : public UpdateBackend {
 public:
  void start(UpdateBackendDelegate& d) override {
    // Not owned, and null until start, so a test can report only after that and while the delegate
    // lives.
    delegate = &d;
    calls.push_back("start");
  }
  std::optional<std::string> feedURL() const override { return feed; }
  bool automaticallyChecksForUpdates() const override { return automatic; }
  void setAutomaticallyChecksForUpdates(bool on) override {
    automatic = on;
    calls.push_back(on ? "automatic:on" : "automatic:off");
  }
  bool canCheckForUpdates() const override { return canCheck; }
  std::optional<Date> lastUpdateCheckDate() const override { return lastCheck; }
  double updateCheckInterval() const override { return interval; }
  void checkForUpdatesInBackground() override { calls.push_back("background"); }
  // Logged whatever canCheck says; that flag only feeds the query.
  void checkForUpdates() override { calls.push_back("interactive"); }

  UpdateBackendDelegate* delegate = nullptr;
  std::optional<std::string> feed = "https://updates.example/appcast/appcast.xml";
  bool automatic = false;
  bool canCheck = true;
  std::optional<Date> lastCheck;
  double interval = 86400;
  std::vector<std::string> calls;
};

}  // namespace lw::testing
