#pragma once
// The launcher and the steps of a workspace launch wired over the platform: starting applications
// and browsers, quitting, credentials, folders, the launch on the current Desktop and the placing
// of the windows, plus what a browser shortcut calls. The steps work for the run they are given,
// so they are made first and the launcher over them; the restore across Desktops follows once the
// store exists.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "platform/process_id.h"

namespace lw {

class AnalyticsService;
class BrowserActivation;
class BrowserLauncher;
class BrowserLocator;
struct BrowserProfile;
class DeeplinkLauncher;
class ErrorAlerts;
class Executor;
class FileManager;
class FirefoxCaptureBridge;
class LaunchHUD;
class LaunchTelemetry;
class MainThreadStallMonitor;
class MonitorManager;
class NotificationCenter;
class OwnWindow;
class ProfileManager;
class Settings;
class SpaceConflictPresenter;
class SpacesService;
class SyncLogBuffer;
struct DisplayInfo;

namespace files {
struct XdgDirs;
}

namespace platform {
class ApplicationLauncher;
class DisplaySource;
class ProcessRunner;
class ProcessTable;
class RunningApplications;
class UrlOpener;
class WindowSystem;
}  // namespace platform

class LaunchWiring {
 public:
  struct Dependencies {
    Settings& settings;
    Clock& clock;
    Executor& main;
    Executor& global;  // concurrent: the application launches wait for work they post there
    const files::XdgDirs& dirs;
    platform::ProcessRunner& processes;
    // Runs the credential setup commands; its grace after SIGTERM is `credentialCommandGrace`.
    platform::ProcessRunner& credentialCommands;
    platform::UrlOpener& urlOpener;
    platform::ApplicationLauncher& applications;
    platform::ProcessTable& processTable;
    platform::WindowSystem& windows;
    platform::DisplaySource& displays;
    platform::RunningApplications& apps;
    SpacesService& spaces;
    // The monitor manager's numbered displays: "Monitor N" is the N-th.
    std::function<std::vector<DisplayInfo>()> connectedDisplays;
    FileManager& fileManager;
    // The process's one companion bridge, shared with the capture.
    FirefoxCaptureBridge& companionBridge;
    OwnWindow& ownWindow;
    ErrorAlerts& alerts;
    LaunchTelemetry& telemetry;
    LaunchHUD& hud;
    MainThreadStallMonitor& stallMonitor;
    // Fires the workspace's auto-run links.
    DeeplinkLauncher& deeplinks;
    NotificationCenter& notifications;
    // The user's monitor for an application identity ("Monitor N", the monitor manager's
    // preferences); none for any monitor. It applies only to the windows a start opens.
    std::function<std::optional<std::string>(const std::string& identity)> monitorPreference;
    std::vector<std::filesystem::path> executableSearchPath;  // $PATH
    std::optional<std::string> shell;                         // $SHELL
    pid_t ownPid = 0;
    std::string ownAppIdentity;
    // The process environment (the frame restore's fault switch).
    std::map<std::string, std::string> environment;
  };

  // How long a credential setup command that overran its limit gets between SIGTERM and SIGKILL.
  static constexpr Seconds credentialCommandGrace{2.0};

  explicit LaunchWiring(Dependencies deps);
  ~LaunchWiring();

  BrowserLauncher& launcher();
  BrowserActivation& browserActivation();
  // Where each browser is installed, for every part of the shell that asks.
  const BrowserLocator& browsers() const;
  // One URL of a workspace, from the editor.
  void openSingleURL(const std::string& url, const BrowserProfile& workspace);
  // Finishes the launch work running on its own queues and drops the rest; for the shell's
  // teardown, before the services that work reaches go.
  void stopQueues();

  // What the restore across Desktops needs beyond the launch steps: it is made with the store.
  struct AcrossSpacesDependencies {
    ProfileManager& store;
    AnalyticsService& analytics;
    MonitorManager& monitors;
    SpaceConflictPresenter& presenter;
    // The in-app log, for the launch's plan lines and the Desktop switches.
    SyncLogBuffer& log;
  };
  // Until then a workspace with Desktop layouts says in one line that it cannot launch.
  void attachAcrossSpaces(AcrossSpacesDependencies deps);

 private:
  struct Parts;
  std::unique_ptr<Parts> p_;
};

}  // namespace lw
