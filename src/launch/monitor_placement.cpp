/*
 * Moves the windows of applications and browsers to their preferred monitor or saved position by
 * building a PlacementRequest and handing it to the placer. For an application, a failed move goes
 * to retryOrGiveUp, which posts the next attempt to the placement queue until the attempts are
 * used up, and the outcome is recorded in run.verdicts. The browser methods make one attempt and
 * return its success, leaving retries and verdicts to the caller. Applications with a window
 * arrangement get no placed verdict here, because applyArrangementIfCurrent hands them to
 * deps_.frames for the last step.
 */
#include "launch/monitor_placement.h"

#include "base/json_fwd.h"
#include "base/log.h"
#include "launch/launch_queues.h"
#include "launch/launch_run.h"
#include "launch/launch_timings.h"
#include "launch/log_numbers.h"
#include "launch/verified_placement.h"
#include "launch/window_frame_restore.h"
#include "model/arrangement.h"
#include "model/browser_type.h"

namespace lw {

using launch::decimal;
using launch::sizeText;

namespace {

std::string pointText(Point p) { return "(" + decimal(p.x) + ", " + decimal(p.y) + ")"; }

std::string browserLabel(const BrowserGroup& group) { return std::string(json::enumText(group.browserType)); }

}  // namespace

MonitorPlacement::MonitorPlacement(Dependencies deps) : deps_(std::move(deps)) {}

// Expires the weak references held by queued retries before any member is destroyed, so a retry
// that fires later returns at once.
MonitorPlacement::~MonitorPlacement() { alive_.reset(); }

long long MonitorPlacement::monitorNumber(const std::string& preferredMonitor) {
  // When preferredMonitorNumber gives no number, monitor 1 is used, so such a setting still leads
  // to a move.
  return preferredMonitorNumber(preferredMonitor).value_or(1);
}

// Two display lists meet here: connectedDisplays defines the numbering, deps_.displays supplies
// the screen to place on, and equal frames link them. Numbers start at 1, so 2 reads index 1.
// displayCount is filled in even on failure, which lets targetMonitor tell a number out of range
// from a display without a matching screen.
MonitorPlacement::MonitorScreen MonitorPlacement::screenForMonitorNumber(long long number) const {
  MonitorScreen out;
  auto displays = deps_.connectedDisplays ? deps_.connectedDisplays() : std::vector<DisplayInfo>{};
  out.displayCount = displays.size();
  if (number < 1 || static_cast<unsigned long long>(number) > displays.size()) return out;
  const DisplayInfo& display = displays[static_cast<std::size_t>(number - 1)];
  out.displayName = display.name;
  for (const auto& screen : deps_.displays.displays()) {
    if (screen.frame == display.frame) {
      out.screen = screen;
      break;
    }
  }
  return out;
}

std::optional<MonitorPlacement::MonitorScreen> MonitorPlacement::targetMonitor(const std::string& preferredMonitor,
                                                                               const std::string& what) const {
  const long long number = monitorNumber(preferredMonitor);
  auto monitor = screenForMonitorNumber(number);
  if (number < 1 || static_cast<unsigned long long>(number) > monitor.displayCount) {
    log::line("⚠️ Invalid monitor index " + std::to_string(number) + " for " + what +
              ". Available monitors: " + std::to_string(monitor.displayCount));
    return std::nullopt;
  }
  if (!monitor.screen) {
    log::line("❌ Could not find NSScreen for display " + monitor.displayName);
    return std::nullopt;
  }
  return monitor;
}

std::optional<std::pair<platform::Display, std::string>> MonitorPlacement::screenContainingPoint(Point point) const {
  auto screen = screenAtPoint(deps_.displays.displays(), point);
  if (!screen) return std::nullopt;
  std::string description = screen->name + ", height: " + decimal(screen->frame.height());
  return std::make_pair(*screen, std::move(description));
}

// ---- Applications ----

bool MonitorPlacement::isAppLeftMinimized(const ApplicationInfo& app, LaunchRun& run) {
  return deps_.frames.isAppLeftMinimized(app, run);
}

std::vector<std::string> MonitorPlacement::applyWindowFrames(const std::vector<ApplicationInfo>& apps, int maxAttempts,
                                                             LaunchRun& run, bool onOwnDesktop, bool skipWindowless) {
  return deps_.frames.applyWindowFrames(apps, maxAttempts, run, onOwnDesktop, skipWindowless);
}

void MonitorPlacement::recordUnplaced(const ApplicationInfo& app, LaunchRun& run) {
  // A stopped launch's issues no longer count.
  if (run.isStopped()) return;
  // Whatever stopped the placement, this one reason is given; mergedReason in the ledger keeps a
  // more telling earlier one, such as noWindowFound.
  run.verdicts.unplaced(launchItem(app), UnplacedApp::Reason::someWindowsUnverified);
}

void MonitorPlacement::placedUnlessArranged(const ApplicationInfo& app, LaunchRun& run) {
  // An arrangement still to come has the last word.
  if (app.windowArrangement != WindowArrangement::none || run.isStopped()) return;
  run.verdicts.placed(launchItem(app));
}

// attempt counts from 0. An application set to any monitor leaves without a verdict from here; its
// saved position is the business of restoreSavedPositionDirectly.
void MonitorPlacement::moveAppToMonitor(const ApplicationInfo& app, int attempt, LaunchRun& run) {
  const std::string& label = app.name;
  if (app.preferredMonitor == kAnyMonitor) {
    log::line("📱 App " + label + " set to 'Any Monitor', skipping monitor placement");
    return;
  }
  log::line("🖥️ MONITOR PLACEMENT: App '" + label + "' needs to be moved to '" + app.preferredMonitor +
            "' (attempt " + std::to_string(attempt + 1) + "/" + std::to_string(launch_timings::monitorAttempts) + ")");
  log::line("🖥️ MONITOR PLACEMENT: Window arrangement is '" + std::string(displayName(app.windowArrangement)) +
            "'");

  // Neither failure improves with waiting: no retry, but the card must not count the app as placed.
  auto monitor = targetMonitor(app.preferredMonitor, "app " + label);
  if (!monitor) {
    recordUnplaced(app, run);
    return;
  }
  log::line("📱 Moving app " + label + " to " + app.preferredMonitor + " (Display: " + monitor->displayName + ")");
  auto identity = deps_.appIdentityAtPath ? deps_.appIdentityAtPath(app.path) : std::nullopt;
  if (!identity) {
    log::line("❌ Could not get bundle identifier for app " + label);
    recordUnplaced(app, run);
    return;
  }

  // entryKey names the workspace entry, so two entries of one application can be told apart
  // although they share appIdentity.
  PlacementRequest request{.appIdentity = *identity,
                           .entryKey = launchItem(app).key,
                           .targetScreen = monitor->screen->frame,
                           .run = run.self()};
  // An arrangement takes precedence: even when a saved position exists, neither it nor
  // preserveRelativePosition is put in the request. Otherwise both saved values are needed, and a
  // position without a size counts as none.
  if (app.windowArrangement != WindowArrangement::none) {
    // The window goes to the monitor's fixed place; the arrangement hand-off does the rest.
    log::line("🎯 App has window arrangement (" + std::string(displayName(app.windowArrangement)) +
              ") - using Tilvane arrangement");
  } else if (app.savedWindowPosition && app.savedWindowSize) {
    log::line("🎯 App has saved position/size - restoring to exact position: " + pointText(*app.savedWindowPosition) +
              ", size: " + sizeText(*app.savedWindowSize));
    request.savedPosition = app.savedWindowPosition;
    request.savedSize = app.savedWindowSize;
    // Saved coordinates are used as they are unless the user assigned the monitor; then the placer
    // is asked to remap them to the target screen.
    request.remapToTargetScreen = app.monitorWasUserAssigned;
  } else {
    log::line("🎯 App has NO window arrangement or saved position - preserving relative position on target monitor");
    request.preserveRelativePosition = true;
  }
  // False means the windows are not in place yet, which may change with time, so this is the one
  // failure in this method that is retried.
  if (deps_.placer.placeWindowsByMove(request)) {
    placedUnlessArranged(app, run);
    return;
  }
  retryOrGiveUp(app, attempt, run, false);
}

// The screen comes from the saved position itself and not from preferredMonitor, so no remapping
// is requested.
void MonitorPlacement::restoreSavedPositionDirectly(const ApplicationInfo& app, int attempt, LaunchRun& run) {
  const std::string& label = app.name;
  // Nothing is recorded for an application without a complete saved frame, so this call leaves its
  // verdict open.
  if (!app.savedWindowPosition || !app.savedWindowSize) {
    log::line("⚠️ restoreSavedPositionDirectly called but no saved position/size found for " + label);
    return;
  }
  log::line("🎯 DIRECT POSITION RESTORE: App '" + label + "' (Any Monitor) to saved position");
  log::line("   Saved Position: " + pointText(*app.savedWindowPosition));
  log::line("   Saved Size: " + sizeText(*app.savedWindowSize));
  auto identity = deps_.appIdentityAtPath ? deps_.appIdentityAtPath(app.path) : std::nullopt;
  if (!identity) {
    log::line("❌ Could not get bundle identifier for app " + label);
    recordUnplaced(app, run);
    return;
  }
  // A saved point on no connected display, for example after a monitor was unplugged, ends in an
  // unplaced verdict without a retry.
  auto screen = screenContainingPoint(*app.savedWindowPosition);
  if (!screen) {
    log::line("❌ Could not determine target screen for saved position");
    recordUnplaced(app, run);
    return;
  }
  log::line("🖥️ Target screen: " + screen->second);
  PlacementRequest request{.appIdentity = *identity,
                           .entryKey = launchItem(app).key,
                           .targetScreen = screen->first.frame,
                           .savedPosition = app.savedWindowPosition,
                           .savedSize = app.savedWindowSize,
                           .run = run.self()};
  if (deps_.placer.placeWindowsByMove(request)) {
    placedUnlessArranged(app, run);
    return;
  }
  retryOrGiveUp(app, attempt, run, true);
}

void MonitorPlacement::retryOrGiveUp(const ApplicationInfo& app, int attempt, LaunchRun& run, bool direct) {
  const int attempts = launch_timings::monitorAttempts;
  // With 3 attempts, attempts 0 and 1 schedule another try and attempt 2 gives up.
  if (attempt < attempts - 1) {
    Seconds delay = launch_timings::monitorRetryDelay(attempt);
    log::line("⏳ App windows not ready yet, retrying in " + decimal(delay.count()) + " seconds... (attempt " +
              std::to_string(attempt + 1) + "/" + std::to_string(attempts) + ")");
    // The retry holds its own copy of the entry and resolves the monitor and screen afresh.
    deps_.queues.placement().postAfter(
        delay, [this, alive = std::weak_ptr<int>(alive_), app, attempt, run = run.self(), direct] {
          if (!alive.lock()) return;
          if (direct)
            restoreSavedPositionDirectly(app, attempt + 1, *run);
          else
            moveAppToMonitor(app, attempt + 1, *run);
        });
    return;
  }
  if (direct) {
    log::line("❌ Failed to restore saved position for " + app.name + " after " + std::to_string(attempt + 1) +
              " attempts");
  } else {
    log::line("❌ Failed to position app " + app.name + " after " + std::to_string(attempt + 1) + " attempts");
    log::line("   This usually means:");
    log::line("   - The app doesn't expose windows via Accessibility API");
    log::line("   - The app takes very long to create its main window");
    log::line("   - Try increasing the initial app launch delay (currently 0.5s)");
  }
  // Never read back in place: the card must not show the application as placed.
  recordUnplaced(app, run);
}

void MonitorPlacement::applyArrangementIfCurrent(LaunchRun& run, const ApplicationInfo& app) {
  if (run.isStopped()) {
    log::event("⏭️", "ARRANGE", "dropping arrangement from superseded restore " + std::to_string(run.number()));
    return;
  }
  // Tried again while the window is not up yet; its result is the application's verdict.
  deps_.queues.runPlacement(
      [this, app, run = run.self()] { return run->isStopped() || deps_.frames.arrange(app, *run); }, [](bool) {});
}

// ---- Browsers ----

std::optional<pid_t> MonitorPlacement::firefoxInstanceOrRefuse(const BrowserGroup& group) const {
  // Firefox profiles run under one application identity, so the process id is what separates them.
  // Without a unique process the move is refused, since by identity alone another profile's
  // windows could be moved.
  auto pid = deps_.runningFirefoxInstance ? deps_.runningFirefoxInstance(group.profileDirectory) : std::nullopt;
  if (!pid)
    log::event("⚠️", "FIREFOX/PLACE",
               "No unique running process for profile '" + group.profileDirectory +
                   "' — refusing to move another Firefox profile");
  return pid;
}

// True also covers a browser set to any monitor without a complete saved frame, where nothing has
// to move. No verdict is recorded here, so the caller must act on false.
bool MonitorPlacement::moveBrowserToMonitor(const BrowserGroup& group, LaunchRun& run) {
  const std::string label = browserLabel(group);
  if (group.preferredMonitor == kAnyMonitor) {
    if (group.savedWindowPosition && group.savedWindowSize) {
      log::line("🌐 Browser set to 'Any Monitor' but has saved position - restoring to saved position");
      return restoreBrowserSavedPositionDirectly(group, run);
    }
    log::line("🌐 Browser " + label + " set to 'Any Monitor', skipping monitor placement");
    return true;
  }
  log::line("🖥️ MONITOR PLACEMENT: Browser '" + label + "' needs to be moved to '" + group.preferredMonitor + "'");
  log::line("🖥️ MONITOR PLACEMENT: Window arrangement is '" + std::string(displayName(group.windowArrangement)) +
            "'");

  // Each of these leaves the window where it is, so the browser is not placed: false lets the
  // retries end in a reported failure instead of a success on the card.
  auto monitor = targetMonitor(group.preferredMonitor, "browser " + label);
  if (!monitor) return false;
  log::line("🌐 Moving browser " + label + " to " + group.preferredMonitor + " (Display: " + monitor->displayName + ")");
  // The identity follows from the browser type, unlike an application's, which is looked up by its
  // path.
  auto identity = appIdentity(group.browserType);
  if (!identity) {
    log::line("❌ Could not get bundle identifier for browser " + label);
    return false;
  }
  PlacementRequest request{
      .appIdentity = std::string(*identity), .targetScreen = monitor->screen->frame, .run = run.self()};
  // The process id is settled before any placement values, so a refused Firefox group returns
  // before the placer is called.
  if (group.browserType == BrowserType::firefox) {
    auto pid = firefoxInstanceOrRefuse(group);
    if (!pid) return false;
    log::event("🦊", "FIREFOX/PLACE", "profile '" + group.profileDirectory + "' → PID " + std::to_string(*pid));
    request.processIdentifier = pid;
  }
  // The same precedence as for applications: arrangement first, then a complete saved frame, then
  // the relative position on the new monitor.
  if (group.windowArrangement != WindowArrangement::none) {
    log::line("🎯 Browser has window arrangement (" + std::string(displayName(group.windowArrangement)) +
              ") - using Tilvane arrangement");
  } else if (group.savedWindowPosition && group.savedWindowSize) {
    log::line("🎯 Browser has saved position/size - restoring to exact position: " +
              pointText(*group.savedWindowPosition) + ", size: " + sizeText(*group.savedWindowSize));
    request.savedPosition = group.savedWindowPosition;
    request.savedSize = group.savedWindowSize;
  } else {
    log::line("🎯 Browser has NO window arrangement or saved position - preserving relative position on target monitor");
    request.preserveRelativePosition = true;
  }
  return deps_.placer.placeWindowsByMove(request);
}

// moveBrowserToMonitor calls this for a browser on any monitor, after the same test for both saved
// values; the test here covers direct callers.
bool MonitorPlacement::restoreBrowserSavedPositionDirectly(const BrowserGroup& group, LaunchRun& run) {
  const std::string label = browserLabel(group);
  if (!group.savedWindowPosition || !group.savedWindowSize) {
    log::line("⚠️ restoreBrowserSavedPositionDirectly called but no saved position/size found for browser");
    return false;
  }
  log::line("🎯 DIRECT POSITION RESTORE: Browser '" + label + "' (Any Monitor) to saved position");
  log::line("   Saved Position: " + pointText(*group.savedWindowPosition));
  log::line("   Saved Size: " + sizeText(*group.savedWindowSize));
  auto identity = appIdentity(group.browserType);
  if (!identity) {
    log::line("❌ Could not get bundle identifier for browser " + label);
    return false;
  }
  PlacementRequest request{.appIdentity = std::string(*identity),
                           .savedPosition = group.savedWindowPosition,
                           .savedSize = group.savedWindowSize,
                           .run = run.self()};
  if (group.browserType == BrowserType::firefox) {
    auto pid = firefoxInstanceOrRefuse(group);
    if (!pid) return false;
    request.processIdentifier = pid;
  }
  // targetScreen is left out of the request above and set once the saved point is matched to a
  // screen; with no match the placer is not called, and false reaches the caller.
  auto screen = screenContainingPoint(*group.savedWindowPosition);
  if (!screen) {
    log::line("❌ Could not determine target screen for saved position");
    return false;
  }
  log::line("🖥️ Target screen: " + screen->second);
  request.targetScreen = screen->first.frame;
  return deps_.placer.placeWindowsByMove(request);
}

}  // namespace lw
