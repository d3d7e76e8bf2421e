#pragma once
// The desktop as a launch's starts find it: every managed window, the running applications and the
// windows of each process, read in one batch and shared by every application of the launch, so
// that the work at a launch's start does not grow with its applications times the windows open.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/apps/running_applications.h"
#include "platform/process_id.h"
#include "platform/windows/window_system.h"

namespace lw {

class LaunchRun;

struct DesktopReading {
  std::set<platform::WindowNumber> windows;  // every managed window
  std::vector<platform::RunningApplication> running;
  std::map<pid_t, std::vector<platform::WindowNumber>> windowsByProcess;  // each oldest first

  static DesktopReading read(const platform::WindowSystem& windows, const platform::RunningApplications& apps);
  // The first running application with this identity; none when none runs.
  const platform::RunningApplication* application(const std::string& identity) const;
  std::vector<platform::WindowNumber> windowsOf(pid_t pid) const;
};

// The run's reading: taken by the first step that asks, shared by the others until the run reads
// the desktop again.
std::shared_ptr<const DesktopReading> desktopReading(LaunchRun& run, const platform::WindowSystem& windows,
                                                     const platform::RunningApplications& apps);

}  // namespace lw
