#pragma once
// Launching a workspace on the current Desktop: applications and folders in the background, every
// browser group at once on the browser-launch queue, each browser placed once a window arrives
// after its start (within a bound), the
// auto-run links once the applications and folders are done, and the end of the restore with its
// card once every item started has its verdict.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "model/browser_group.h"

namespace lw {

class BrowserLauncher;
class BrowserLocator;
class BrowserPlacement;
class BrowserProcessLauncher;
class Clock;
class ConfiguredAppLauncher;
class Executor;
class LaunchHUD;
class LaunchTelemetry;
class NotificationCenter;
struct BrowserProfile;

class CurrentSpaceLaunch {
 public:
  struct Dependencies {
    BrowserLauncher& launcher;
    Clock& clock;
    Executor& main;
    Executor& global;
    LaunchHUD& hud;
    LaunchTelemetry& telemetry;
    NotificationCenter& notifications;
    const BrowserLocator& browsers;
    ConfiguredAppLauncher& apps;
    BrowserProcessLauncher& browserProcesses;
    BrowserPlacement& placement;
    // Opens the workspace's folders; blocks its caller.
    std::function<void(const BrowserProfile&)> openFolders;
  };

  // The latest a launched group's placement begins when no window arrives (0 for the first arrival).
  static constexpr Seconds firstPlacementBound{0.4};
  static constexpr Seconds onCurrentSpacePlacementBound{0.6};
  // The longest pause between two placement attempts; an arrival ends it early.
  static constexpr Seconds retryPause{0.3};

  explicit CurrentSpaceLaunch(Dependencies deps) : deps_(std::move(deps)) {}

  // Main thread; returns at once.
  void launchOnCurrentSpace(const BrowserProfile& profile, const std::string& source, std::int64_t generation);
  void launchProfileBrowsersThenApps(const BrowserProfile& profile, bool openURLs, std::int64_t generation,
                                     std::function<void()> completion);
  // Every group at once; `completion` on the main executor when each has ended (and was placed when `place`).
  void launchBrowserGroups(const std::vector<BrowserGroup>& groups, const BrowserProfile& profile, bool openURLs,
                           bool place, std::int64_t generation, std::function<void()> completion);
  // One group on the current Desktop: launched, then placed once a window arrives, 0.6 s after its
  // start at the latest; `completion` once the placement has ended (from the placement queue).
  void launchBrowserGroupOnCurrentSpace(const BrowserGroup& group, const BrowserProfile& profile,
                                        std::int64_t generation, std::function<void()> completion);
  // Three attempts on the placement queue, each after the next arrival or 0.3 s; the failure is
  // reported unless superseded.
  bool placeLaunchedBrowserGroup(const BrowserGroup& group, std::int64_t generation);

 private:
  void placeWhenBrowserWindowArrives(const BrowserGroup& group, std::int64_t generation, std::uint64_t heard,
                                     Seconds bound, std::function<void(bool placed)> then);
  void browsersDone(const BrowserProfile& profile);
  void finish(const BrowserProfile& profile, const std::string& source, std::int64_t generation,
              const std::optional<std::string>& loadError);

  Dependencies deps_;
};

}  // namespace lw
