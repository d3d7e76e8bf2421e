#pragma once
// Starting one browser group of a workspace: its profile, the URLs not yet open, a running browser
// taking them or a new process, further windows, Firefox's URL delivery, and every problem reported
// (a launch issue, a crash-report message or an alert). Every URL handed on is absolute with a
// scheme; every wait on a child process is bounded.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "capture/browser_profile_detector.h"
#include "model/browser_group.h"
#include "platform/process/process_runner.h"
#include "platform/process_id.h"

namespace lw {

class BrowserLocator;
class BrowserPlacement;
class BrowserUrlDelivery;
class ErrorAlerts;
class LaunchQueues;
class LaunchRun;
class LaunchTelemetry;
struct BrowserProfile;

namespace platform {
class ApplicationLauncher;
class WindowSystem;
}  // namespace platform

class BrowserProcessLauncher {
 public:
  // What the launch asks of the browser profiles and open tabs.
  struct Profiles {
    std::function<std::optional<pid_t>(const std::string& profileDirectory)> runningFirefoxInstance;
    std::function<FirefoxProfileLookup(const std::string& profileDirectory)> findFirefoxProfile;
    std::function<std::optional<bool>(const std::string& profileDirectory, BrowserType type)> nestedUserDataPath;
    std::function<std::vector<std::string>(const BrowserGroup& group)> openTabs;
    std::function<bool(BrowserType type)> isBrowserRunning;
    // The profile profiles.ini names as the default; none without profiles.ini.
    std::function<std::optional<std::string>()> defaultFirefoxProfile;
    // Stores a profile Firefox made on its first start as the group's profile.
    std::function<void(const BrowserProfile& workspace, const BrowserGroup& group, const std::string& profile)>
        adoptFirefoxProfile;
  };

  struct Dependencies {
    LaunchQueues& queues;
    platform::ApplicationLauncher& applications;
    platform::WindowSystem& windows;
    platform::ProcessRunner& runner;
    const BrowserLocator& browsers;
    BrowserUrlDelivery& urls;
    BrowserPlacement& placement;
    ErrorAlerts& alerts;
    LaunchTelemetry& telemetry;
    Profiles profiles;
  };

  explicit BrowserProcessLauncher(Dependencies deps);

  // Starts one group of the run's workspace; `completion` runs exactly once, whatever happens.
  // Blocks its worker while it waits for a Firefox window: run it on the browser-launch queue.
  void launchBrowserProcess(const BrowserGroup& group, LaunchRun& run, bool openURLs, bool placeAfterLaunch,
                            std::function<void()> completion);

  // ["-P", name] when profiles.ini lists the group's profile, else nothing.
  std::vector<std::string> checkFirefoxProfileExists(const BrowserGroup& group, LaunchRun& run);
  void reportMissingBrowserProfile(const std::string& profileName, LaunchRun& run);
  void scheduleBrowserPlacement(const BrowserGroup& group, LaunchRun& run, Seconds delay);
  // `environment` is the launch's overlay as it was when the first window started: the launch
  // may have ended by the time a further window opens.
  void openAdditionalBrowserWindow(const std::vector<std::string>& command, const std::vector<std::string>& arguments,
                                   const std::vector<std::string>& urls,
                                   const std::map<std::string, std::string>& environment);

  // True once the process shows a standard window; false after 8 s or when the run stopped.
  bool waitForBrowserWindowReady(pid_t pid, LaunchRun& run);
  // Brings a window of the profile's instance back (its own window, or a new one through the
  // profile), then waits for it.
  bool sendFirefoxReopenEvent(const std::string& profileName, pid_t pid, LaunchRun& run);
  // Hands the URLs to the running instance of the profile through Firefox's own command line;
  // true when it accepted them (exit 0 within the 10 s budget).
  bool deliverFirefoxURLs(const std::vector<std::string>& urls, const std::string& profileName, pid_t pid,
                          LaunchRun& run);

  // After a Firefox that never ran showed its first window: the group takes the default profile
  // Firefox made, and its window is placed.
  void adoptFirstFirefoxProfile(const BrowserGroup& group, LaunchRun& run, bool placeAfterLaunch);

  void alertBrowserNotFound(const BrowserGroup& group);
  void alertBrowserStartError(const std::string& error);
  void handleBrowserTaskTermination(platform::ProcessExit exit);

 private:
  Dependencies deps_;
};

}  // namespace lw
