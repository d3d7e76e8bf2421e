#pragma once
// Placing a launched browser group's window: its monitor or saved position, then its arrangement;
// failed attempts retried on the placement queue, and a browser left unplaced reported with the
// cause the window list shows.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "launch/browser_placement.h"
#include "platform/process_id.h"
#include "platform/windows/window_system.h"

namespace lw {

class LaunchQueues;
class MonitorPlacement;
namespace platform {
class RunningApplications;
}

// A window of the process that can be placed at all: layer 0, at least 200 × 100.
bool isPlaceableWindowInfo(const platform::WindowListEntry& entry, pid_t pid);

class RetryingBrowserPlacement final : public BrowserPlacement {
 public:
  struct Dependencies {
    LaunchQueues& queues;
    platform::WindowSystem& windows;
    platform::RunningApplications& apps;
    MonitorPlacement& monitors;
    // The running Firefox that has the profile open.
    std::function<std::optional<pid_t>(const std::string& profileDirectory)> runningFirefoxInstance;
    // One arrangement attempt on the browser's window (`BrowserWindowManager::arrangeBrowserWindow`).
    std::function<bool(const BrowserGroup& group, std::optional<pid_t> pid)> arrangeBrowserWindow;
    // The left-minimised test; none: never left minimised.
    std::function<bool(const BrowserGroup& group, LaunchRun& run)> leftMinimized;
  };

  explicit RetryingBrowserPlacement(Dependencies deps);
  ~RetryingBrowserPlacement() override;

  bool isBrowserLeftMinimized(const BrowserGroup& group, LaunchRun& run) override;
  bool placeBrowserWindows(const BrowserGroup& group, LaunchRun& run) override;
  void placeBrowserWithRetry(const BrowserGroup& group, int attempt, LaunchRun& run) override;
  void reportBrowserPlacementFailure(const BrowserGroup& group, LaunchRun& run, int attempts) override;
  std::optional<pid_t> pidOfRunningBundle(const std::string& appIdentity) const;

 private:
  Dependencies deps_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace lw
