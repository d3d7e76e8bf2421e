#include "launch/retrying_browser_placement.h"

#include "base/executor.h"
#include "base/log.h"
#include "launch/browser_launcher.h"
#include "launch/monitor_placement.h"
#include "platform/apps/running_applications.h"

namespace lw {

bool isPlaceableWindowInfo(const platform::WindowListEntry& entry, pid_t pid) {
  return entry.ownerPid == pid && entry.layer == 0 && entry.bounds.width() >= 200 && entry.bounds.height() >= 100;
}

RetryingBrowserPlacement::RetryingBrowserPlacement(Dependencies deps) : deps_(std::move(deps)) {}

RetryingBrowserPlacement::~RetryingBrowserPlacement() { alive_.reset(); }

bool RetryingBrowserPlacement::isBrowserLeftMinimized(const BrowserGroup& group, std::int64_t generation,
                                                      bool leaveMinimized) {
  return deps_.leftMinimized && deps_.leftMinimized(group, generation, leaveMinimized);
}

void RetryingBrowserPlacement::placeBrowserWithRetry(const BrowserGroup& group, int attempt, std::int64_t generation) {
  if (group.browserType == BrowserType::none) return;
  if (deps_.launcher.isSuperseded(generation)) {
    log::event("⏭️", "PLACE", "dropping work from superseded restore " + std::to_string(generation));
    return;
  }
  if (placeBrowserWindows(group, generation)) return;
  if (attempt + 1 >= attempts) {
    // A newer launch keeps its own issues: a superseded chain ends without one.
    if (deps_.launcher.isSuperseded(generation)) {
      log::event("⏭️", "PLACE", "dropping work from superseded restore " + std::to_string(generation));
      return;
    }
    reportBrowserPlacementFailure(group, attempts);
    return;
  }
  log::event("🌐", "BROWSER",
             "placement failed — retrying in 0.3s (attempt " + std::to_string(attempt + 2) + "/" +
                 std::to_string(attempts) + ")");
  deps_.launcher.placementQueue().postAfter(retryDelay,
                                            [alive = std::weak_ptr<int>(alive_), this, group, attempt, generation] {
                                              retryBrowserPlacementIfAlive(alive, this, group, attempt + 1, generation);
                                            });
}

void RetryingBrowserPlacement::retryBrowserPlacementIfAlive(const std::weak_ptr<int>& alive,
                                                            RetryingBrowserPlacement* placement,
                                                            const BrowserGroup& group, int attempt,
                                                            std::int64_t generation) {
  if (alive.lock()) placement->placeBrowserWithRetry(group, attempt, generation);
}

bool RetryingBrowserPlacement::placeBrowserWindows(const BrowserGroup& group, std::int64_t generation) {
  if (deps_.launcher.isSuperseded(generation)) return false;
  if (group.browserType == BrowserType::none) return true;
  const bool leaveMinimized =
      generation != BrowserLauncher::untrackedGeneration && deps_.launcher.leaveMinimizedThisRestore();
  if (isBrowserLeftMinimized(group, generation, leaveMinimized)) return true;
  log::event(
      "🌐", "BROWSER",
      std::string("placement running on ") + (deps_.main.isCurrent() ? "MAIN THREAD ⚠️" : "a background queue"));

  bool placed = true;
  if (group.preferredMonitor != kAnyMonitor) {
    placed = deps_.monitors.moveBrowserToMonitor(group, generation);
  } else if (group.windowArrangement == WindowArrangement::none && group.savedWindowPosition) {
    placed = deps_.monitors.restoreBrowserSavedPositionDirectly(group, generation);
  }
  if (deps_.launcher.isSuperseded(generation)) {
    log::event("⏭️", "ARRANGE",
               "dropping browser arrangement from superseded restore " + std::to_string(generation));
    return false;
  }
  if (group.windowArrangement == WindowArrangement::none) return placed;

  std::optional<pid_t> pid;
  if (group.browserType == BrowserType::firefox && deps_.runningFirefoxInstance)
    pid = deps_.runningFirefoxInstance(group.profileDirectory);
  // Asked even when the move failed: the arrangement may still land the window.
  bool arranged = deps_.arrangeBrowserWindow && deps_.arrangeBrowserWindow(group, pid);
  return placed && arranged;
}

void RetryingBrowserPlacement::reportBrowserPlacementFailure(const BrowserGroup& group, int attemptCount) {
  std::optional<pid_t> pid;
  if (group.browserType == BrowserType::firefox) {
    if (deps_.runningFirefoxInstance) pid = deps_.runningFirefoxInstance(group.profileDirectory);
  } else {
    pid = pidOfRunningBundle(std::string(bundleIdentifier(group.browserType).value_or("")));
  }
  bool windowExists = false;
  if (pid) {
    for (const auto& entry : deps_.windows.windowList(false)) {
      if (isPlaceableWindowInfo(entry, *pid)) {
        windowExists = true;
        break;
      }
    }
  }
  const std::string name = BrowserLauncher::browserGroupDisplayName(group);
  log::event(
      "🌐", "BROWSER",
      "❌ could not place " + name + " after " + std::to_string(attemptCount) + " attempts — " +
          (windowExists ? "a window exists, but target geometry could not be verified" : "no browser window found"));
  deps_.launcher.recordUnplacedApps({name}, UnplacedApp::Reason::browserPlacementFailed, true);
}

std::optional<pid_t> RetryingBrowserPlacement::pidOfRunningBundle(const std::string& bundleIdentifier) const {
  if (bundleIdentifier.empty()) return std::nullopt;
  for (const auto& app : deps_.apps.runningApplications())
    if (app.bundleIdentifier == bundleIdentifier) return app.pid;
  return std::nullopt;
}

}  // namespace lw
