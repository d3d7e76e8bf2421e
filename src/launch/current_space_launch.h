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
#include "launch/launch_stages.h"
#include "model/browser_group.h"

namespace lw {

class BrowserLocator;
class BrowserPlacement;
class BrowserProcessLauncher;
class ConfiguredAppLauncher;
class LaunchHUD;
class LaunchQueues;
class LaunchRun;
class LaunchTelemetry;
class NotificationCenter;
struct BrowserProfile;

class CurrentSpaceLaunch final : public LaunchStrategy {
 public:
  struct Dependencies {
    LaunchQueues& queues;
    LaunchHUD& hud;
    LaunchTelemetry& telemetry;
    NotificationCenter& notifications;
    const BrowserLocator& browsers;
    ConfiguredAppLauncher& apps;
    BrowserProcessLauncher& browserProcesses;
    BrowserPlacement& placement;
    // Opens the workspace's folders and records a folder that could not be opened; blocks its caller.
    std::function<void(LaunchRun& run)> openFolders;
  };

  explicit CurrentSpaceLaunch(Dependencies deps) : deps_(std::move(deps)) {}

  // Main thread; returns at once. Ends the run once every item started has its verdict.
  void launch(LaunchRun& run, const std::string& source) override;
  void launchProfileBrowsersThenApps(LaunchRun& run, bool openURLs, std::function<void()> completion);
  // Every group at once; `completion` on the main executor when each has ended (and was placed when `place`).
  void launchBrowserGroups(const std::vector<BrowserGroup>& groups, LaunchRun& run, bool openURLs, bool place,
                           std::function<void()> completion);
  // One group on the current Desktop: launched, then placed once a window arrives, 0.6 s after its
  // start at the latest; `completion` once the placement has ended (from the placement queue).
  void launchBrowserGroupOnCurrentSpace(const BrowserGroup& group, LaunchRun& run, std::function<void()> completion);
  // Three attempts on the placement queue, each after the next arrival or 0.3 s, none holding the
  // queue between them; the failure is reported unless the run was stopped. `then` runs on the
  // placement queue with whether the group was placed. Call it on the placement queue.
  void placeLaunchedBrowserGroup(const BrowserGroup& group, LaunchRun& run, std::function<void(bool placed)> then,
                                 int attempt = 1);

 private:
  void placeWhenBrowserWindowArrives(const BrowserGroup& group, LaunchRun& run, std::uint64_t heard, Seconds bound,
                                     std::function<void(bool placed)> then);
  void browsersDone(const BrowserProfile& profile);
  void finish(LaunchRun& run, const std::string& source, const std::optional<std::string>& loadError);

  Dependencies deps_;
};

}  // namespace lw
