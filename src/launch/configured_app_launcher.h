#pragma once
// Starting a workspace's applications: each with its options (files, environment variables,
// terminal commands, deep links) and the launch's credentials, then its placement as soon as the
// window it opened arrives. Values reach a process only through its environment.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/clock.h"
#include "base/geometry.h"
#include "base/result.h"
#include "model/application_info.h"
#include "platform/process/process_runner.h"
#include "platform/windows/window_system.h"
#include "spaces/spaces_service.h"

namespace lw {

class BrowserUrlDelivery;
class DesktopReading;
class LaunchQueues;
class LaunchRun;
class PlacementSteps;
class TerminalLauncher;
struct BrowserProfile;

namespace platform {
class ApplicationLauncher;
class RunningApplications;
}  // namespace platform

class ConfiguredAppLauncher {
 public:
  struct Dependencies {
    LaunchQueues& queues;
    platform::ApplicationLauncher& applications;
    // The running applications, for the windows of an application the launch started nothing for.
    platform::RunningApplications& apps;
    TerminalLauncher& terminals;
    BrowserUrlDelivery& urls;
    PlacementSteps& placement;
    // The identity of the application at a path (the apps layer's by default).
    std::function<std::optional<std::string>(const std::string& path)> appIdentityAtPath;
    // Whether a file or folder exists at a path (the file system by default).
    std::function<bool(const std::string& path)> pathExists;
    // The user's monitor for an application identity ("Monitor N"); none for any monitor. It
    // places only the windows a start of the launch opened or brought forward.
    std::function<std::optional<std::string>(const std::string& identity)> monitorPreference;
    // The Desktops in front now; none: not known (the placement takes the ones in front then).
    std::function<std::set<SpaceID>()> currentDesktops;
  };

  // What the enabled options with a value contribute, in option order.
  struct SortedOptions {
    std::map<std::string, std::string> environment;
    std::set<std::string> secretKeys;       // variables whose value came from a secret option
    std::vector<std::string> refusedNames;  // option names that give no valid variable name
    std::vector<std::string> commands;
    std::vector<std::string> deeplinks;
    std::vector<std::string> files;
  };

  struct PlacementPlan {
    bool needsMonitorPlacement = false;
    bool needsWindowArrangement = false;
    bool needsSpaceMovement = false;
    bool hasSavedPosition = false;
    bool hasSavedFrames = false;
    // Nothing when the application needs no placement at all; else what its window was once
    // given to appear, now the start of its wait's bound.
    std::optional<Seconds> initialDelay() const;
  };

  explicit ConfiguredAppLauncher(Dependencies deps);

  static SortedOptions sortOptions(const std::vector<AppOption>& options,
                                   const std::function<bool(const std::string&)>& pathExists);
  static bool hasTerminalCommand(const ApplicationInfo& app);
  // The commands joined by "; ". Variables never go into the text: they travel in the environment.
  static std::string buildTerminalCommand(const std::vector<std::string>& commands);
  static PlacementPlan placementPlan(const ApplicationInfo& app);
  // "(x,y) w×h", whole numbers.
  static std::string describeFrame(const Rect& frame);
  // The window's title (empty when it has none) and the window; nothing when it is not a window.
  static std::optional<std::pair<std::string, platform::WindowNumber>> windowTitleIfWindow(
      const platform::WindowSystem& windows, platform::WindowNumber window);

  // A terminal of the terminal table, or the desktop's default terminal (`identity` is the
  // application's identity; empty: none).
  static bool isTerminalApp(const ApplicationInfo& app, std::string_view identity);

  // `startupId`: handed to the program as DESKTOP_STARTUP_ID (empty: none). The start gets the
  // run's credentials, and a process that ends badly within its wait is the entry's verdict.
  // `desktop`: the reading of the batch the start belongs to.
  void launchApp(const ApplicationInfo& app, LaunchRun& run, DesktopReading& desktop,
                 const std::string& startupId = {});
  void launchAppWithOptions(const ApplicationInfo& app, const std::vector<AppOption>& options, LaunchRun& run,
                            DesktopReading& desktop, const std::string& startupId = {});
  // "<name> is not installed", else "<name> could not be started: <why>".
  static std::string startFailure(const std::string& name, const Error& error);

  // Launches and places the application once its window arrives; returns without waiting.
  // `desktop`: the reading its batch of starts shares; none: the start reads for itself.
  void launchConfiguredApp(const ApplicationInfo& app, LaunchRun& run, std::shared_ptr<DesktopReading> desktop = {});
  // `waited`: how long its window took to arrive.
  void scheduleAppPositionRestore(const ApplicationInfo& app, const PlacementPlan& plan, LaunchRun& run,
                                  Seconds waited);
  // Whether the entry shows a standard window its placement may move (the run's start's, or the
  // application's windows here when it started nothing); true when its identity is unknown.
  bool hasWindowToPlace(const ApplicationInfo& app, const LaunchRun& run) const;
  // Launches every enabled application of the run's workspace at once on the global queue and
  // returns at once; `completion` runs on that queue once each launch call has returned. No worker
  // waits for the others, so a queue that is saturated or shutting down strands nothing.
  void launchEnabledApps(LaunchRun& run, std::function<void()> completion);
  // The same for these applications: one batch of starts, sharing one reading of the windows and
  // processes, taken once the batch began.
  void launchTogether(const std::vector<ApplicationInfo>& apps, LaunchRun& run, std::function<void()> completion);

 private:
  void placeWhenWindowArrives(const ApplicationInfo& app, const PlacementPlan& plan, LaunchRun& run);
  // The wait's bound passed without a window: what becomes of the application is decided here.
  void noWindowWithinWait(const ApplicationInfo& app, const PlacementPlan& plan, LaunchRun& run, Seconds bound);
  void placementStep(const ApplicationInfo& app, const PlacementPlan& plan, LaunchRun& run, bool withDesktop,
                     int attempts);
  // Frames the applications whose windows arrived since the last pass, in one pass per launch.
  void placeArrivedFrames();
  void openDeeplinksLater(const std::vector<std::string>& links);
  // Opens the application or brings its running instance forward; false (recorded) when it failed.
  bool openApplication(const ApplicationInfo& app, const std::map<std::string, std::string>& environment,
                       bool withOptions, LaunchRun& run, DesktopReading& desktop);
  std::function<void(platform::ProcessExit)> exitReport(const ApplicationInfo& app, LaunchRun& run);
  // Whether the entry starts an instance of its own rather than bringing a running one forward: a
  // terminal always, another application when every instance running was started for another
  // entry of the launch.
  bool startsOwnInstance(const ApplicationInfo& app, const LaunchRun& run, DesktopReading& desktop) const;

  Dependencies deps_;
  std::mutex arrivedLock_;
  std::vector<std::pair<ApplicationInfo, std::shared_ptr<LaunchRun>>> arrivedFrames_;  // arrivedLock_
};

}  // namespace lw
