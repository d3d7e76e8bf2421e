#pragma once
// Whether an application of the Desktop being restored is opened now or left alone: activating an
// application that already runs would pull the display over to wherever its windows are. Runs on
// the placement queue; the decision may pause it up to 0.75 s on the clock.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "launch/launch_screens.h"
#include "model/application_info.h"
#include "platform/process_id.h"

namespace lw {

class Clock;
class Executor;
class LaunchRun;
class PlacementSteps;
class PreflightSnapshots;
class SpacesService;
class SyncLogBuffer;
namespace platform {
class RunningApplications;
class WindowSystem;
}  // namespace platform

// What the window manager shows of a process on the Desktop in front.
enum class WindowPresence { onThisDesktop, allMinimized, none };
const char* axWindowPresenceName(WindowPresence presence);

// The process's standard windows of at least 200 × 100: `onThisDesktop` at the first one that is
// shown here and not minimised, else `allMinimized` when one is minimised, else `none`. A window on
// another Desktop is not seen, as the platform's accessibility does not see it either.
WindowPresence axWindowPresence(const platform::WindowSystem& windows, pid_t pid);

// The launch's plan lines: printed at once, and mirrored into the in-app log on the main thread.
class LaunchLineLog {
 public:
  // Without a buffer the lines are only printed.
  LaunchLineLog(SyncLogBuffer* buffer, Executor& main) : buffer_(buffer), main_(main) {}
  // "📲 [LAUNCH]   <text>", and "Launch: <text>" (info) in the in-app log.
  void logLaunchLine(const std::string& text) const;

 private:
  SyncLogBuffer* buffer_;
  Executor& main_;
};

// Which applications ran under which process before and after the Space-conflict step, and the
// other facts of a restore across Desktops the plan reads.
struct AppPlanFacts {
  std::map<std::string, pid_t> preResolution;
  std::map<std::string, pid_t> postResolution;
  // Kept the same process through the conflict step.
  std::set<std::string> nonRelaunchedRunning;
  // Enabled applications with no captured Desktop, sent to the primary one.
  std::set<std::string> notInMap;
  LaunchScreens screens;
};

class AppPlan {
 public:
  struct Dependencies {
    Clock& clock;
    platform::WindowSystem& windows;
    // For an application's minimised windows, restored on its own Desktop.
    platform::RunningApplications& apps;
    SpacesService& spaces;
    PlacementSteps& placement;
    PreflightSnapshots& preflight;
    const LaunchLineLog& log;
    std::function<std::optional<std::string>(const std::string& path)> appIdentityAtPath;
  };

  explicit AppPlan(Dependencies deps) : deps_(std::move(deps)) {}

  // True: open (or activate) the application now. May record it as open on another Desktop.
  bool planAppOnCurrentSpace(const ApplicationInfo& app, LaunchRun& run, const AppPlanFacts& facts);

 private:
  Dependencies deps_;
};

}  // namespace lw
