#pragma once
// The first-run flow on a real store, with the main thread, the capture queue and the scan worker
// all driven by hand on virtual time, and the capture, the scan, the window-control probe, the
// launcher and the analytics sender scripted or recorded.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/observers.h"
#include "capture/current_setup_capture.h"
#include "onboarding/onboarding_flow.h"
#include "store/store_fixture.h"

namespace lw::testing {

class RecordingOnboardingAnalytics final : public OnboardingAnalytics {
 public:
  struct Event {
    AnalyticsEvent event;
    std::map<std::string, std::string> strings;
    std::map<std::string, std::int64_t> ints;
  };
  void trackOnboardingEvent(AnalyticsEvent event, const std::map<std::string, std::string>& strings,
                            const std::map<std::string, std::int64_t>& ints,
                            const std::map<std::string, bool>&) override {
    events.push_back({event, strings, ints});
  }
  void recordOnboardingOutcome(const std::string& outcome) override { outcomes.push_back(outcome); }

  std::vector<Event> of(AnalyticsEvent event) const {
    std::vector<Event> found;
    for (const auto& e : events)
      if (e.event == event) found.push_back(e);
    return found;
  }

  std::vector<Event> events;
  std::vector<std::string> outcomes;
};

inline ApplicationInfo runningApp(std::string name, std::string path, bool enabled = true, bool hasWindow = true) {
  ApplicationInfo app;
  app.name = std::move(name);
  app.path = std::move(path);
  app.isEnabled = enabled;
  if (hasWindow) app.savedWindowPosition = Point{10, 10};
  return app;
}

struct OnboardingRig : StoreFixture {
  ManualExecutor captureQueue{clock};
  ManualExecutor scanQueue{clock};
  RecordingOnboardingAnalytics funnel;
  std::unique_ptr<ProfileManager> store;
  std::unique_ptr<OnboardingFlow> flow;

  // Scripted answers.
  CapturedSetup nextCapture;
  Seconds captureTakes{0};
  std::vector<ApplicationInfo> running;
  std::set<BrowserType> installed{BrowserType::chrome, BrowserType::firefox};
  platform::WindowControlStatus windowControl = platform::WindowControlStatus::available;

  // Recorded calls.
  std::vector<std::string> captureNames;
  int scans = 0;
  int probes = 0;
  int dismissals = 0;
  int mainWindowShown = 0;
  ObserverList<> willTerminate;
  ObserverList<> becameActive;

  void SetUp() override {
    store = makeStore();
    nextCapture.profile = workspace("captured");
    nextCapture.profile->applications = {runningApp("Terminal", "/apps/xterm.desktop"),
                                         runningApp("Editor", "/apps/editor.desktop")};
    running = nextCapture.profile->applications;
    flow = makeFlow();
  }

  std::unique_ptr<OnboardingFlow> makeFlow() { return std::make_unique<OnboardingFlow>(dependencies()); }

  // The scripted and recording services a flow is made with.
  OnboardingFlow::Dependencies dependencies() {
    return OnboardingFlow::Dependencies{
        *settings,
        clock,
        mainThread,
        captureQueue,
        scanQueue,
        *store,
        launcher,
        funnel,
        [this](const std::string& name, bool) {
          captureNames.push_back(name);
          clock.sleepFor(captureTakes);
          CapturedSetup result = nextCapture;
          if (result.profile) result.profile->name = name;
          return result;
        },
        [this] {
          ++scans;
          return running;
        },
        [this](BrowserType type) { return type == BrowserType::none || installed.contains(type); },
        [](BrowserType type) {
          return AppIcon{AppIcon::Kind::symbol, std::string(symbolName(type))};
        },
        [](const std::string& path) -> std::optional<AppIcon> {
          return AppIcon{AppIcon::Kind::file, path + ".png"};
        },
        [this] {
          ++probes;
          return windowControl;
        },
        [this](std::function<void()> cb) { return willTerminate.add(std::move(cb)); },
        [this](std::function<void()> cb) { return becameActive.add(std::move(cb)); },
        [this] {
          ++dismissals;
          flow->handleDisappear();  // closing the window takes the content off screen
        },
        [this] { ++mainWindowShown; }};
  }

  // The capture on its queue, then its result and what follows on the main thread.
  void runCapture() {
    captureQueue.runUntilIdle();
    mainThread.runUntilIdle();
  }
  void runScan() {
    scanQueue.runUntilIdle();
    mainThread.runUntilIdle();
  }
  // From the welcome step to `step`, through the permissions and a finished scan.
  void walkTo(int step) {
    flow->handleAppear();
    while (flow->currentStep() < step) {
      flow->goForward();
      if (flow->currentStep() == onboarding::createWorkspace) runScan();
    }
  }
};

}  // namespace lw::testing
