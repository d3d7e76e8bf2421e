/*
 * Places a browser group's window and tries again on the placement queue until it succeeds, the
 * run is stopped or the attempts run out. One attempt moves the window to its monitor or saved
 * position, then applies the arrangement if there is one. Running out of attempts records an
 * unplaced verdict in the run. Stops are checked between steps, so a superseded run neither goes
 * on to arrange windows nor records a failure.
 */
#include "launch/retrying_browser_placement.h"

#include "base/executor.h"
#include "base/log.h"
#include "launch/launch_queues.h"
#include "launch/launch_run.h"
#include "launch/launch_timings.h"
#include "launch/monitor_placement.h"
#include "platform/apps/running_applications.h"

namespace lw {

// Leaves out windows too small to be a browser's main window, and those outside layer 0. The
// limits are inclusive: 200 by 100 passes, 199 by 400 does not.
bool isPlaceableWindowInfo(const platform::WindowListEntry& entry, pid_t pid) {
  return entry.ownerPid == pid && entry.layer == 0 && entry.bounds.width() >= 200 && entry.bounds.height() >= 100;
}

RetryingBrowserPlacement::RetryingBrowserPlacement(Dependencies deps) : deps_(std::move(deps)) {}

// Queued retries hold only a weak reference to this token, so once it is gone they return without
// touching the destroyed object.
RetryingBrowserPlacement::~RetryingBrowserPlacement() { alive_.reset(); }

bool RetryingBrowserPlacement::isBrowserLeftMinimized(const BrowserGroup& group, LaunchRun& run) {
  return deps_.leftMinimized && deps_.leftMinimized(group, run);
}

// Attempts count from 0. With a limit of 3, failures of attempts 0 and 1 queue another try and a
// failure of attempt 2 is reported.
void RetryingBrowserPlacement::placeBrowserWithRetry(const BrowserGroup& group, int attempt, LaunchRun& run) {
  if (group.browserType == BrowserType::none) return;
  if (run.isStopped()) {
    log::event("⏭️", "PLACE", "dropping work from superseded restore " + std::to_string(run.number()));
    return;
  }
  if (placeBrowserWindows(group, run)) return;
  const int attempts = launch_timings::browserPlacementAttempts;
  if (attempt + 1 >= attempts) {
    // A stopped launch keeps no issues: its chain ends without one.
    if (run.isStopped()) {
      log::event("⏭️", "PLACE", "dropping work from superseded restore " + std::to_string(run.number()));
      return;
    }
    reportBrowserPlacementFailure(group, run, attempts);
    return;
  }
  log::event("🌐", "BROWSER",
             "placement failed — retrying in 0.3s (attempt " + std::to_string(attempt + 2) + "/" +
                 std::to_string(attempts) + ")");
  // The group is copied into the task because the caller's reference may be gone when the pause
  // ends. For the same reason the run is held through its own handle.
  deps_.queues.placement().postAfter(launch_timings::browserRetryPause,
                                     [alive = std::weak_ptr<int>(alive_), this, group, attempt, run = run.self()] {
                                       if (alive.lock()) placeBrowserWithRetry(group, attempt + 1, *run);
                                     });
}

// True ends the retries, also when there is nothing to do, as for windows left minimised. False
// after a stop may still queue a retry, which then ends at the stop check there.
bool RetryingBrowserPlacement::placeBrowserWindows(const BrowserGroup& group, LaunchRun& run) {
  if (run.isStopped()) return false;
  if (group.browserType == BrowserType::none) return true;
  if (isBrowserLeftMinimized(group, run)) return true;
  log::event("🌐", "BROWSER",
             std::string("placement running on ") +
                 (deps_.queues.main().isCurrent() ? "MAIN THREAD ⚠️" : "a background queue"));

  // A named monitor wins over a saved position, and the saved position counts only without an
  // arrangement. If neither applies, this stays true and the window remains where it is.
  bool placed = true;
  if (group.preferredMonitor != kAnyMonitor) {
    placed = deps_.monitors.moveBrowserToMonitor(group, run);
  } else if (group.windowArrangement == WindowArrangement::none && group.savedWindowPosition) {
    placed = deps_.monitors.restoreBrowserSavedPositionDirectly(group, run);
  }
  // Checked again because the run may have been stopped while the window was being moved.
  if (run.isStopped()) {
    log::event("⏭️", "ARRANGE",
               "dropping browser arrangement from superseded restore " + std::to_string(run.number()));
    return false;
  }
  if (group.windowArrangement == WindowArrangement::none) return placed;

  // Only Firefox is looked up by profile; for other browsers the arrangement gets no pid.
  std::optional<pid_t> pid;
  if (group.browserType == BrowserType::firefox && deps_.runningFirefoxInstance)
    pid = deps_.runningFirefoxInstance(group.profileDirectory);
  // Asked even when the move failed: the arrangement may still land the window.
  bool arranged = deps_.arrangeBrowserWindow && deps_.arrangeBrowserWindow(group, pid);
  // Both must succeed, so a failed move is retried even if the arrangement worked.
  return placed && arranged;
}

// The window search only chooses the wording of the log line; the recorded verdict is the same
// whether or not a window is found.
void RetryingBrowserPlacement::reportBrowserPlacementFailure(const BrowserGroup& group, LaunchRun& run,
                                                             int attemptCount) {
  std::optional<pid_t> pid;
  if (group.browserType == BrowserType::firefox) {
    if (deps_.runningFirefoxInstance) pid = deps_.runningFirefoxInstance(group.profileDirectory);
  } else {
    pid = pidOfRunningBundle(std::string(appIdentity(group.browserType).value_or("")));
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
  const LaunchItem item = launchItem(group);
  const std::string& name = item.name;
  log::event(
      "🌐", "BROWSER",
      "❌ could not place " + name + " after " + std::to_string(attemptCount) + " attempts — " +
          (windowExists ? "a window exists, but target geometry could not be verified" : "no browser window found"));
  run.verdicts.unplaced(item, UnplacedApp::Reason::browserPlacementFailed);
}

std::optional<pid_t> RetryingBrowserPlacement::pidOfRunningBundle(const std::string& appIdentity) const {
  if (appIdentity.empty()) return std::nullopt;
  for (const auto& app : deps_.apps.runningApplications())
    if (app.appIdentity == appIdentity) return app.pid;
  return std::nullopt;
}

}  // namespace lw
