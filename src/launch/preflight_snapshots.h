#pragma once
// The windows of the workspace's running applications, read once at the start of a launch before
// anything changes them, kept in the launch's run, and handed back later when a live read of an
// application's windows comes back empty, as long as they still belong to the same process and
// still answer.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/process_id.h"
#include "platform/windows/window_system.h"

namespace lw {

class DesktopReading;
class LaunchRun;
namespace platform {
class DisplaySource;
class RunningApplications;
}  // namespace platform

class PreflightSnapshots {
 public:
  struct Dependencies {
    platform::WindowSystem& windows;
    platform::RunningApplications& apps;
    platform::DisplaySource& displays;
    std::function<std::optional<std::string>(const std::string& path)> appIdentityAtPath;
  };

  explicit PreflightSnapshots(Dependencies deps) : deps_(std::move(deps)) {}

  // Fills the run's preflight windows: per running application of its workspace, its real
  // windows largest first (all its windows when none is real). `desktop`: a reading of the windows
  // and processes taken just before; none: read here.
  void capturePreflightSnapshot(LaunchRun& run, DesktopReading* desktop = nullptr);
  // The cached windows of the application, or nothing when the entry is missing, of another
  // process (dropped), or a cached window no longer answers (dropped).
  std::vector<platform::WindowNumber> validatePreflightEntry(LaunchRun& run, const std::string& appIdentity, pid_t pid);

 private:
  Dependencies deps_;
};

}  // namespace lw
