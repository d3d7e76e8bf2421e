#pragma once
// Recording fakes of the launcher's neighbours: its later stages, the quick-link opener, the
// stall monitor and the application's own window and alerts.

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/main_thread_stall_monitor.h"
#include "integrations/deeplink_launcher.h"
#include "launch/browser_placement.h"
#include "launch/launch_services.h"
#include "launch/launch_stages.h"
#include "launch/placement_steps.h"
#include "model/browser_profile.h"

namespace lw::testing {

// Every call as "name:workspace" (with the generation where one is passed), in order.
class RecordingLaunchStages final : public LaunchStages {
 public:
  void capturePreflightSnapshot(const BrowserProfile& p, std::int64_t generation) override {
    record("preflight", p, generation);
    if (onPreflight) onPreflight();
  }
  void quitPreviousWorkspaceApps(const BrowserProfile& p) override { record("quitPrevious", p); }
  void quitIrrelevantApps(const BrowserProfile& p) override { record("quitIrrelevant", p); }
  void applyEnvironmentCredentials(const BrowserProfile& p) override { record("credentials", p); }
  void launchOnCurrentSpace(const BrowserProfile& p, const std::string&, std::int64_t generation) override {
    record("currentSpace", p, generation);
  }
  void runTrackedAcrossSpacesLaunch(const BrowserProfile& p, const std::vector<SpaceLayout>&, int layoutCount, int,
                                    std::int64_t generation, const std::string&) override {
    record("acrossSpaces" + std::to_string(layoutCount), p, generation);
  }

  std::vector<std::string> calls;
  std::function<void()> onPreflight;

 private:
  void record(const std::string& what, const BrowserProfile& p, std::optional<std::int64_t> generation = {}) {
    calls.push_back(what + ":" + p.name + (generation ? ":" + std::to_string(*generation) : ""));
  }
};

// Fails links whose URL is empty (or every link, with `failWith`); keeps each completion until the test runs it when
// `holdCompletions`.
class RecordingDeeplinkLauncher final : public DeeplinkLauncher {
 public:
  DeeplinkFiring fire(const QuickLink& link, const std::vector<ApplicationInfo>&, DeeplinkTrigger trigger,
                      Completion completion) override {
    fired.push_back(link.name);
    links.push_back(link);
    triggers.push_back(trigger);
    std::optional<std::string> error = failWith;
    if (!error && link.url.empty()) error = "The link's address is empty or not valid";
    if (holdCompletions)
      held.push_back([completion, error] { completion(error); });
    else
      completion(error);
    return {};
  }

  std::vector<std::string> fired;
  std::vector<QuickLink> links;
  std::vector<DeeplinkTrigger> triggers;
  std::optional<std::string> failWith;  // every firing fails with this text
  bool holdCompletions = false;
  std::vector<std::function<void()>> held;
};

class RecordingStallMonitor final : public MainThreadStallMonitor {
 public:
  void start(std::function<std::string()> phase) override {
    ++starts;
    if (!running) provider = std::move(phase);
    running = true;
  }
  std::optional<MainThreadStallReport> stop() override {
    if (!running) return std::nullopt;
    running = false;
    provider = nullptr;
    return report;
  }

  int starts = 0;
  bool running = false;
  std::function<std::string()> provider;
  MainThreadStallReport report{12, 30, 0, "preflight-read", 40};
};

class FakeOwnWindow final : public OwnWindow {
 public:
  bool exists() const override { return present; }
  void minimize() override { ++minimized; }
  bool present = false;
  int minimized = 0;
};

class RecordingErrorAlerts final : public ErrorAlerts {
 public:
  void showErrorAlert(const std::string& title, const std::string& message) override {
    alerts.push_back(title + ": " + message);
  }
  std::vector<std::string> alerts;
};

// Every placement call as "what:app:generation", in order; nothing is moved.
class RecordingPlacementSteps final : public PlacementSteps {
 public:
  bool isAppLeftMinimized(const ApplicationInfo& app, std::int64_t) override {
    return leftMinimized.count(app.name) > 0;
  }
  void moveAppToMonitor(const ApplicationInfo& app, int attempt, std::int64_t generation) override {
    record("monitor:" + app.name + ":" + std::to_string(attempt), generation);
  }
  void restoreSavedPositionDirectly(const ApplicationInfo& app, int attempt, std::int64_t generation) override {
    record("savedPosition:" + app.name + ":" + std::to_string(attempt), generation);
  }
  std::vector<std::string> applyWindowFrames(const std::vector<ApplicationInfo>& apps, int maxAttempts,
                                             std::int64_t generation, bool, bool) override {
    std::string names;
    for (const auto& a : apps) names += a.name;
    record("frames:" + names + ":" + std::to_string(maxAttempts), generation);
    return {};
  }
  void applyArrangementIfCurrent(std::int64_t generation, const ApplicationInfo& app) override {
    record("arrange:" + app.name, generation);
  }

  std::vector<std::string> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  std::set<std::string> leftMinimized;

 private:
  void record(const std::string& what, std::int64_t generation) {
    std::lock_guard lock(mutex_);
    calls_.push_back(what + ":" + std::to_string(generation));
  }
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
};

// Every browser placement call as "what:group[:n]", in order; answers from `placeAnswer`.
class RecordingBrowserPlacement final : public BrowserPlacement {
 public:
  bool isBrowserLeftMinimized(const BrowserGroup&, std::int64_t, bool) override { return leftMinimized; }
  bool placeBrowserWindows(const BrowserGroup& group, std::int64_t) override {
    record("place:" + std::string(json::enumText(group.browserType)));
    return placeAnswer;
  }
  void placeBrowserWithRetry(const BrowserGroup& group, int attempt, std::int64_t) override {
    record("retry:" + std::string(json::enumText(group.browserType)) + ":" + std::to_string(attempt));
  }
  void reportBrowserPlacementFailure(const BrowserGroup& group, int attempts) override {
    record("failure:" + std::string(json::enumText(group.browserType)) + ":" + std::to_string(attempts));
    if (onFailure) onFailure(group);
  }

  std::vector<std::string> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  std::atomic<bool> placeAnswer = true;
  bool leftMinimized = false;
  std::function<void(const BrowserGroup&)> onFailure;

 private:
  void record(const std::string& what) {
    std::lock_guard lock(mutex_);
    calls_.push_back(what);
  }
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
};

}  // namespace lw::testing
