#pragma once
// What a launch does before it starts anything: the minimised windows of the workspace's running
// applications restored (unless the workspace leaves them), the windows read before anything
// changes, the application's own window minimised, then the monitor preferences, quitting and the
// credentials together on the global queue.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "launch/launch_stages.h"
#include "platform/windows/window_system.h"

namespace lw {

class DesktopReading;
class LaunchQueues;
class OwnWindow;
struct BrowserProfile;
namespace platform {
class RunningApplications;
struct RunningApplication;
}  // namespace platform

// Restores the minimised windows of the first running application with this identity; true when
// one was restored.
bool unminimizeWindowsOf(platform::WindowSystem& windows, const std::vector<platform::RunningApplication>& running,
                         const std::string& identity);
// The same for the application's windows read already (`own`).
bool unminimizeWindows(platform::WindowSystem& windows, const std::vector<platform::WindowNumber>& own,
                       const std::string& identity);

class WorkspacePreparation final : public LaunchPreparation {
 public:
  struct Dependencies {
    LaunchQueues& queues;
    platform::RunningApplications& apps;
    OwnWindow& ownWindow;
    // Reads the windows of the workspace's running applications into the run (`PreflightSnapshots`).
    // `desktop`: the preparation's own reading while nothing changed since; none: read anew.
    std::function<void(LaunchRun& run, DesktopReading* desktop)> capturePreflight;
    // Quits the running instances of the workspace's own applications and the other known browsers.
    std::function<void(const BrowserProfile& workspace)> quitPreviousWorkspaceApps;
    // Quits the regular applications outside the workspace and its keep-open list.
    std::function<void(const BrowserProfile& workspace)> quitIrrelevantApps;
    // Fills the run's credentials; on a worker queue. What it refuses becomes the run's failure.
    std::function<void(LaunchRun& run)> applyCredentials;
    std::function<std::optional<std::string>(const std::string& path)> appIdentityAtPath;
  };

  explicit WorkspacePreparation(Dependencies deps);

  void prepare(LaunchRun& run, std::function<void(bool appsWereQuit)> then) override;

 private:
  void afterUnminimize(LaunchRun& run, std::function<void(bool)> then, DesktopReading* desktop);
  void minimizeOwnWindow(LaunchRun& run);

  Dependencies deps_;
};

}  // namespace lw
