#pragma once
// Holds a launch on its Desktop until every launched application shows a window, or until a
// timeout: one check on the placement queue every 0.3 s, without blocking any thread.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "model/application_info.h"

namespace lw {

class BrowserLauncher;
class Executor;
namespace platform {
class RunningApplications;
class WindowSystem;
}  // namespace platform

class AppWindowWait {
 public:
  struct Dependencies {
    BrowserLauncher& launcher;
    Executor& main;
    platform::WindowSystem& windows;
    platform::RunningApplications& apps;
    std::function<std::optional<std::string>(const std::string& path)> bundleIdentifierAtPath;
  };

  static constexpr Seconds pollInterval{0.3};
  static constexpr Seconds nothingToWaitFor{1.0};

  explicit AppWindowWait(Dependencies deps) : deps_(std::move(deps)) {}

  // ⌊timeout / 0.3 s⌋ checks; `done` runs on the main executor once every application has a window
  // (0.3 s after the check that saw it), or after the last check.
  void waitForAppWindows(const std::vector<ApplicationInfo>& apps, Seconds timeout, std::function<void()> done);
  // Every identity (duplicates counted) has a running instance with a window.
  bool allHaveWindows(const std::vector<std::string>& identities) const;
  static int pollCount(Seconds timeout);

 private:
  void poll(std::shared_ptr<const std::vector<std::string>> identities, int index, int polls, Seconds timeout,
            std::function<void()> done);

  Dependencies deps_;
};

}  // namespace lw
