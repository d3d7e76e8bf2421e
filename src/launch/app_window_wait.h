#pragma once
// Holds a launch on its Desktop until every entry the launch started there shows a window of its
// own, or until a timeout: checked on the placement queue when windows arrive, without blocking any
// thread. Entries of one application need as many windows as there are entries; a window that was
// open before an entry's start, or that another entry's start opened, is never counted for it.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "model/application_info.h"

namespace lw {

class LaunchQueues;
class LaunchRun;
namespace platform {
class RunningApplications;
class WindowSystem;
}  // namespace platform

class AppWindowWait {
 public:
  struct Dependencies {
    LaunchQueues& queues;
    platform::WindowSystem& windows;
    platform::RunningApplications& apps;
    std::function<std::optional<std::string>(const std::string& path)> appIdentityAtPath;
  };

  explicit AppWindowWait(Dependencies deps) : deps_(std::move(deps)) {}

  // `done` runs on the main executor once every entry the run started has a window, or at the timeout.
  void waitForAppWindows(const std::vector<ApplicationInfo>& apps, LaunchRun& run, Seconds timeout,
                         std::function<void()> done);
  // Each of the entries the run started has a standard window of its start, no two the same one.
  bool allStartsHaveWindows(const std::vector<ApplicationInfo>& apps, const LaunchRun& run) const;

 private:
  Dependencies deps_;
};

}  // namespace lw
