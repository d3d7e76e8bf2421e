#pragma once
// Holds a launch on its Desktop until every launched application shows a window, or until a
// timeout: checked on the placement queue when windows arrive, without blocking any thread.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "model/application_info.h"

namespace lw {

class LaunchQueues;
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

  // `done` runs on the main executor once every application has a window, or at the timeout.
  void waitForAppWindows(const std::vector<ApplicationInfo>& apps, Seconds timeout, std::function<void()> done);
  // Every identity (duplicates counted) has a running instance with a window.
  bool allHaveWindows(const std::vector<std::string>& identities) const;

 private:
  Dependencies deps_;
};

}  // namespace lw
