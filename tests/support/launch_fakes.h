/*
 * Replaces what surrounds the launcher with objects that note calls and give preset answers. Tests
 * pass them in, run a launch, and compare the noted texts with the expected order; hooks let a
 * test step in at chosen moments, for example to stop a run during the preflight. The two
 * placement recorders guard their lists with a mutex and hand out copies, so they can be called
 * from worker threads while the test reads. The others have no lock and expect one thread at a
 * time.
 */
#pragma once
// Recording fakes of the launcher's neighbours: its preparation and strategies, the quick-link
// opener, the stall monitor, the application's own window and alerts, and the placement seams.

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
#include "launch/launch_preparation.h"
#include "launch/launch_run.h"
#include "launch/launch_services.h"
#include "launch/launch_stages.h"
#include "launch/placement_steps.h"
#include "model/browser_profile.h"

namespace lw::testing {

// The preparation's steps and the two ways of launching, each call as "name:workspace" (with the
// run's number where a run is passed), in order.
class RecordingLaunchSteps {
 public:
  class Strategy final : public LaunchStrategy {
   public:
    // `countsLayouts`: the name carries the number of the workspace's Desktop layouts.
    Strategy(RecordingLaunchSteps& steps, std::string name, bool countsLayouts)
        : steps_(steps), name_(std::move(name)), countsLayouts_(countsLayouts) {}
    // Launches nothing: it notes the call and keeps the run.
    void launch(LaunchRun& run, const std::string&) override {
      const auto& layouts = run.workspace().spaceLayouts;
      // With three layouts, a workspace "Work" and run 7, the across-Spaces strategy notes
      // "acrossSpaces3:Work:7". A workspace without layouts gives "acrossSpaces:Work:7".
      const std::string count = countsLayouts_ && layouts ? std::to_string(layouts->size()) : "";
      steps_.record(name_ + count, run.workspace(), run.number());
      // Holds shared ownership, so a test can still examine the run after the launcher has let go
      // of it.
      steps_.runs.push_back(run.self());
    }

   private:
    RecordingLaunchSteps& steps_;
    std::string name_;
    bool countsLayouts_;
  };

  // A preparation over these recordings and the given neighbours.
  WorkspacePreparation::Dependencies preparation(
      LaunchQueues& queues, platform::RunningApplications& apps, OwnWindow& ownWindow,
      std::function<std::optional<std::string>(const std::string&)> identity) {
    // The order of these members must match `Dependencies`. The functions capture `this`, so the
    // recorder has to outlive the preparation built from them.
    return {queues,
            apps,
            ownWindow,
            [this](LaunchRun& run, DesktopReading*) {
              // Noted before the hook runs, so whatever the hook causes comes later in `calls`.
              record("preflight", run.workspace(), run.number());
              if (onPreflight) onPreflight(run);
            },
            [this](const BrowserProfile& p) { record("quitPrevious", p); },
            [this](const BrowserProfile& p) { record("quitIrrelevant", p); },
            [this](LaunchRun& run) {
              record("credentials", run.workspace());
              if (onCredentials) onCredentials(run);
            },
            std::move(identity)};
  }

  // Preparation steps and strategy launches share this list, so a test can check their order
  // relative to each other.
  std::vector<std::string> calls;
  // The runs the strategies were handed, in order.
  std::vector<std::shared_ptr<LaunchRun>> runs;
  // Optional hooks that run inside their step with the live run, before the step returns to the
  // preparation.
  std::function<void(LaunchRun&)> onPreflight;
  std::function<void(LaunchRun&)> onCredentials;
  // Both strategies hold a reference to this recorder. A copy of the recorder would have
  // strategies that still write to the original, so pass it by reference.
  Strategy currentSpace{*this, "currentSpace", false};
  Strategy acrossSpaces{*this, "acrossSpaces", true};

 private:
  // The number is added when given: "preflight:Work:7" with it, "credentials:Work" without.
  void record(const std::string& what, const BrowserProfile& p, std::optional<std::int64_t> number = {}) {
    calls.push_back(what + ":" + p.name + (number ? ":" + std::to_string(*number) : ""));
  }
};

// Fails links whose URL is empty (or every link, with `failWith`); keeps each completion until the test runs it when
// `holdCompletions`.
class RecordingDeeplinkLauncher final : public DeeplinkLauncher {
 public:
  DeeplinkFiring fire(const QuickLink& link, const std::vector<ApplicationInfo>&, DeeplinkTrigger trigger,
                      Completion completion) override {
    // Failing links are noted as well; the three lists grow together, so one index describes one
    // firing.
    fired.push_back(link.name);
    links.push_back(link);
    triggers.push_back(trigger);
    // `failWith` takes precedence over the check for an empty URL.
    std::optional<std::string> error = failWith;
    if (!error && link.url.empty()) error = "The link's address is empty or not valid";
    // The outcome is fixed at firing time: the held function keeps a copy of `error`, so changing
    // `failWith` later does not affect it. Without holding, the completion runs before `fire`
    // returns.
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
  // A test runs these itself, in whatever order it wants the links to finish; running one does not
  // remove it.
  std::vector<std::function<void()>> held;
};

// Measures nothing: between a start and a stop it holds the phase provider, which a test can call
// to see what the launcher would report.
class RecordingStallMonitor final : public MainThreadStallMonitor {
 public:
  void start(std::function<std::string()> phase) override {
    ++starts;
    // A start while already running is counted but keeps the first provider.
    if (!running) provider = std::move(phase);
    running = true;
  }
  std::optional<MainThreadStallReport> stop() override {
    // A stop without a start gives no report, so just the first of two stops in a row gets one.
    if (!running) return std::nullopt;
    running = false;
    // Releases whatever the provider captured as soon as the monitoring ends.
    provider = nullptr;
    return report;
  }

  int starts = 0;
  bool running = false;
  std::function<std::string()> provider;
  // The answer to a stop that ends a running monitor; a test may replace it beforehand.
  MainThreadStallReport report{12, 30, 0, "preflight-read", 40};
};

// A window that exists when the test says so. Minimizing is just counted and leaves `present` as
// it is.
class FakeOwnWindow final : public OwnWindow {
 public:
  bool exists() const override { return present; }
  void minimize() override { ++minimized; }
  bool present = false;
  int minimized = 0;
};

// Keeps alerts as "title: message" and shows nothing, so no test waits for someone to close one.
class RecordingErrorAlerts final : public ErrorAlerts {
 public:
  void showErrorAlert(const std::string& title, const std::string& message) override {
    alerts.push_back(title + ": " + message);
  }
  std::vector<std::string> alerts;
};

// Every placement call as "what:app:run", in order (the run's number); nothing is moved.
class RecordingPlacementSteps final : public PlacementSteps {
 public:
  // Answered from the test's set and not noted in `calls`. The set is read without the lock, so
  // fill it before the launch starts.
  bool isAppLeftMinimized(const ApplicationInfo& app, LaunchRun&) override { return leftMinimized.count(app.name) > 0; }
  // The attempt stands before the run's number: the second attempt for "Mail" in run 7 is
  // "monitor:Mail:2:7".
  void moveAppToMonitor(const ApplicationInfo& app, int attempt, LaunchRun& run) override {
    record("monitor:" + app.name + ":" + std::to_string(attempt), run);
  }
  void restoreSavedPositionDirectly(const ApplicationInfo& app, int attempt, LaunchRun& run) override {
    record("savedPosition:" + app.name + ":" + std::to_string(attempt), run);
  }
  std::vector<std::string> applyWindowFrames(const std::vector<ApplicationInfo>& apps, int maxAttempts, LaunchRun& run,
                                             bool, bool) override {
    std::string names;
    // The names are joined with nothing between them: "Mail" and "Notes" with three attempts in
    // run 7 give "frames:MailNotes:3:7".
    for (const auto& a : apps) names += a.name;
    record("frames:" + names + ":" + std::to_string(maxAttempts), run);
    return {};
  }
  void applyArrangementIfCurrent(LaunchRun& run, const ApplicationInfo& app) override {
    record("arrange:" + app.name, run);
  }

  // Returns a copy made under the lock, so the test can go through it while further calls arrive.
  std::vector<std::string> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  std::set<std::string> leftMinimized;

 private:
  void record(const std::string& what, const LaunchRun& run) {
    std::lock_guard lock(mutex_);
    calls_.push_back(what + ":" + std::to_string(run.number()));
  }
  // Mutable because the const `calls()` locks it too.
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
};

// Every browser placement call as "what:group[:n]", in order; answers from `placeAnswer`.
class RecordingBrowserPlacement final : public BrowserPlacement {
 public:
  // One answer for all browser groups, and the question is not noted.
  bool isBrowserLeftMinimized(const BrowserGroup&, LaunchRun&) override { return leftMinimized; }
  // Unlike the application placement above, the texts here carry no run number.
  bool placeBrowserWindows(const BrowserGroup& group, LaunchRun&) override {
    record("place:" + std::string(json::enumText(group.browserType)));
    return placeAnswer;
  }
  // Notes the attempt and schedules no further one.
  void placeBrowserWithRetry(const BrowserGroup& group, int attempt, LaunchRun&) override {
    record("retry:" + std::string(json::enumText(group.browserType)) + ":" + std::to_string(attempt));
  }
  void reportBrowserPlacementFailure(const BrowserGroup& group, LaunchRun&, int attempts) override {
    record("failure:" + std::string(json::enumText(group.browserType)) + ":" + std::to_string(attempts));
    // The lock is already released here, so the hook may call `calls()` and will find this failure
    // in it.
    if (onFailure) onFailure(group);
  }

  std::vector<std::string> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  // Atomic so that a test can change the answer while a worker thread is still placing windows.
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
