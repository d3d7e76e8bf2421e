#pragma once
// Puts the live windows of running applications back into the frames the workspace saved, one
// saved frame to one window (largest window first), reads every window back and decides for each
// application whether it counts as placed; an application whose windows cannot be reached gets a
// verdict from where its windows are. Blocking (it waits for windows to arrive, within a bound, on
// the clock): run it on the placement queue.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/geometry.h"
#include "launch/launch_screens.h"
#include "model/application_info.h"
#include "model/browser_group.h"
#include "platform/process_id.h"
#include "platform/windows/window_system.h"
#include "spaces/spaces_service.h"

namespace lw {

class LaunchQueues;
class LaunchRun;
class PreflightSnapshots;
class SpacesService;
namespace platform {
class DisplaySource;
class RunningApplications;
}  // namespace platform

class WindowFrameRestore {
 public:
  // The window a launch opened for an application, by identity (see `launchedWindowToArrange`).
  using LaunchedWindowChooser = std::function<std::optional<std::uint32_t>(const std::string& appIdentity)>;

  struct Dependencies {
    LaunchQueues& queues;
    Clock& clock;
    platform::WindowSystem& windows;
    platform::RunningApplications& apps;
    platform::DisplaySource& displays;
    SpacesService& spaces;
    PreflightSnapshots& preflight;
    std::function<std::optional<std::string>(const std::string& path)> appIdentityAtPath;
    // The launch-time arrangement with retries (`BrowserWindowManager::applyArrangementWithRetries`),
    // on the window the chooser names.
    std::function<bool(const ApplicationInfo& app, int attempts, LaunchedWindowChooser chooser)>
        applyArrangementWithRetries;
    // The running Firefox that has the profile open.
    std::function<std::optional<pid_t>(const std::string& profileDirectory)> runningFirefoxInstance;
    // Whether a process still exists; none: every process is taken to exist.
    std::function<bool(pid_t pid)> processExists;
    // The process environment, for "LARCHWISE_FRAME_FAULT_NO_AX".
    std::map<std::string, std::string> environment;
  };

  static constexpr double tolerance = 2;
  static constexpr const char* faultVariable = "LARCHWISE_FRAME_FAULT_NO_AX";

  explicit WindowFrameRestore(Dependencies deps) : deps_(std::move(deps)) {}

  // Answers the names of the applications it handled and did not place (once per failed window).
  std::vector<std::string> applyWindowFrames(const std::vector<ApplicationInfo>& apps, int maxAttempts, LaunchRun& run,
                                             bool onOwnDesktop, bool skipWindowless);

  // Puts the application's window (the one the run started, when it started one) in its
  // arrangement, with retries, and records the verdict; true when the arrangement was verified.
  // Blocking, like the rest.
  bool arrange(const ApplicationInfo& app, LaunchRun& run);
  bool isAppLeftMinimized(const ApplicationInfo& app, LaunchRun& run);
  bool isBrowserLeftMinimized(const BrowserGroup& group, LaunchRun& run);
  bool anyWindowMinimized(const std::vector<platform::WindowNumber>& windows) const;
  // The window's frame in screen coordinates (an unreadable window: the empty frame).
  Rect readLiveWindowFrame(platform::WindowNumber window, double primaryHeight) const;
  // The frame of the monitor the user pinned the application to, if any.
  static std::optional<Rect> pinnedMonitorFrame(const ApplicationInfo& app, const LaunchScreens& snapshot);
  // The saved frames in their order of preference, the hidden 500 × 500 placeholder left out.
  static std::vector<Rect> savedFrames(const ApplicationInfo& app, double primaryHeight, bool* onlyPlaceholder);
  // The identities "LARCHWISE_FRAME_FAULT_NO_AX" names (split at ",", empty pieces dropped).
  std::vector<std::string> faultInjectedIdentities() const;

 private:
  struct Call;
  void restoreApp(const ApplicationInfo& app, Call& call);
  // Places one window at one saved frame; true when it counts as placed.
  bool placeWindow(const ApplicationInfo& app, const std::string& identity, std::size_t index,
                   platform::WindowNumber window, Rect saved, const std::optional<Rect>& pinned, Call& call);
  void noWindowVerdict(const ApplicationInfo& app, const std::string& identity, pid_t pid,
                       const std::vector<Rect>& saved, Call& call);
  std::vector<platform::WindowNumber> windowsOfRunningIdentity(const std::string& identity, pid_t* pid) const;
  // On one of the Desktops (sticky windows are on all; a window whose Desktop is unknown counts).
  bool isOnDesktops(platform::WindowNumber window, const std::set<SpaceID>& desktops) const;
  // The windows moved to this Desktop when they opened elsewhere; those that stay away are recorded
  // as on the wrong Desktop and left out.
  std::vector<platform::WindowNumber> bringToThisDesktop(const ApplicationInfo& app, const std::string& identity,
                                                         const std::vector<platform::WindowNumber>& windows,
                                                         const std::set<SpaceID>& here, LaunchRun& run);

  Dependencies deps_;
};

}  // namespace lw
