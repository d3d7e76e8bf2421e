/*
 * Decides whether an application should be opened or activated on the Desktop being visited, or
 * left as it is. The decision starts from the process snapshots around the conflict step.
 * Applications that kept their process are then judged by live readings of their windows: presence
 * on this Desktop, and location across Desktops. Some readings are repeated after short pauses, so
 * a decision can take a while. An application found on another Desktop is recorded in the run's
 * verdicts instead of being activated.
 */
#include "launch/app_plan.h"

#include <algorithm>

#include "base/clock.h"
#include "base/executor.h"
#include "base/log.h"
#include "launch/configured_app_launcher.h"
#include "launch/launch_preparation.h"
#include "launch/launch_run.h"
#include "launch/launch_timings.h"
#include "launch/placement_steps.h"
#include "launch/preflight_snapshots.h"
#include "launch/retrying_browser_placement.h"
#include "launch/window_location.h"
#include "model/arrangement.h"
#include "platform/apps/app_identity.h"
#include "platform/apps/running_applications.h"
#include "platform/windows/window_system.h"
#include "sync/sync_log_buffer.h"

namespace lw {

namespace {

void planLine(const std::string& text) { log::event("📲", "LAUNCH", "  " + text); }

std::optional<pid_t> pidIn(const std::map<std::string, pid_t>& snapshot, const std::string& identity) {
  auto it = snapshot.find(identity);
  if (it == snapshot.end()) return std::nullopt;
  return it->second;
}

}  // namespace

const char* axWindowPresenceName(WindowPresence presence) {
  switch (presence) {
    case WindowPresence::onThisDesktop:
      return "onThisDesktop";
    case WindowPresence::allMinimized:
      return "allMinimized";
    case WindowPresence::none:
      return "none";
  }
  return "none";
}

WindowPresence axWindowPresence(const platform::WindowSystem& windows, pid_t pid) {
  auto numbers = windows.windowsOfProcess(pid);
  if (numbers.empty()) return WindowPresence::none;
  bool minimizedSeen = false;
  // One visible window settles the answer at once. Minimized ones are only remembered, so
  // allMinimized means that no suitable window was visible.
  for (const auto& entry : windows.describeWindows(numbers)) {
    if (windows.kind(entry.windowNumber) != platform::WindowKind::standard) continue;
    // Small windows do not count as the application's real window: one of 180 by 400 is passed
    // over for its width alone.
    if (entry.bounds.width() < 200 || entry.bounds.height() < 100) continue;
    if (entry.isMinimized) {
      minimizedSeen = true;
      continue;
    }
    if (entry.isOnscreen) return WindowPresence::onThisDesktop;
  }
  // A suitable window that is neither minimized nor onscreen also ends as none, so none does not
  // prove that there is no window. The plan below therefore checks the location as well.
  return minimizedSeen ? WindowPresence::allMinimized : WindowPresence::none;
}

void LaunchLineLog::logLaunchLine(const std::string& text) const {
  planLine(text);
  if (!buffer_) return;
  // The in-app log lives on the main thread; its entries keep the order of these calls.
  main_.post([buffer = buffer_, text] { buffer->append("Launch: " + text, SyncLogEntry::Level::info); });
}

bool AppPlan::planAppOnCurrentSpace(const ApplicationInfo& app, LaunchRun& run, const AppPlanFacts& facts) {
  if (deps_.placement.isAppLeftMinimized(app, run)) return false;

  auto identity = deps_.appIdentityAtPath(app.path);
  // Without an identity neither the snapshots nor the windows can be matched, so the application
  // is included rather than dropped.
  if (!identity) {
    planLine("⚠ '" + app.name + "': bundle ID unresolvable from path → including (best-effort)");
    return true;
  }
  const std::string& id = *identity;
  const std::string who = "'" + app.name + "' (" + id + ")";

  // Outside this set no process is known to have kept its pid, so the application is included
  // without looking at its windows.
  if (!facts.nonRelaunchedRunning.count(id)) {
    auto before = pidIn(facts.preResolution, id);
    auto after = pidIn(facts.postResolution, id);
    std::string reason = "running, will activate";
    if (!before)
      reason = "fresh";
    else if (after && *after != *before)
      reason = "relaunched";
    std::size_t frames = app.savedWindowFrames ? app.savedWindowFrames->size() : 0;
    deps_.log.logLaunchLine(who + " eligible — " + reason + "; arrangement=" +
                            std::string(displayName(app.windowArrangement)) + " frames=" + std::to_string(frames));
    return true;
  }

  // Placed before the window checks, which would otherwise skip a terminal that already has a
  // window here and leave its commands unrun.
  if (ConfiguredAppLauncher::isTerminalApp(app, id) && ConfiguredAppLauncher::hasTerminalCommand(app)) {
    planLine("✅ " + who + " terminal app with commands — open new tab (override skip)");
    return true;
  }

  auto pid = pidIn(facts.postResolution, id);
  WindowPresence presence = WindowPresence::none;
  const std::vector<Rect> screenFrames = facts.screens.frames();
  const double primaryHeight = facts.screens.primaryHeight;
  // Reads the current Desktop and the windows afresh on every call, so a call after a pause sees
  // what has changed. It dereferences pid, so it may only be called once pid is known to be set.
  auto locate = [&] {
    return windowLocationOfProcess(deps_.windows, deps_.spaces, *pid, currentSpaceIDs(deps_.spaces), screenFrames,
                                   primaryHeight);
  };

  if (pid) {
    auto list = deps_.windows.windowList(false);
    bool placeable = std::any_of(list.begin(), list.end(),
                                 [&](const platform::WindowListEntry& e) { return isPlaceableWindowInfo(e, *pid); });
    if (!placeable) {
      planLine("✅ " + who + " running headless (0 windows) — activate to spawn new window on current Space");
      return true;
    }

    presence = axWindowPresence(deps_.windows, *pid);
    // Windows are brought back only if the run does not leave them minimized and the application
    // has a chosen or captured Desktop. The second reading comes after a pause, to give the
    // windows time to change state.
    if (!run.leavesMinimized() && presence == WindowPresence::allMinimized && !facts.notInMap.count(id)) {
      if (unminimizeWindowsOf(deps_.windows, deps_.apps.runningApplications(), id)) {
        deps_.clock.sleepFor(launch_timings::planRereadPause);
        presence = axWindowPresence(deps_.windows, *pid);
        planLine("↕ " + who + " was minimized — un-minimized on its own Desktop, now " +
                 axWindowPresenceName(presence));
      }
    }

    if (presence == WindowPresence::none) {
      if (locate() == WindowLocation::noWindow) {
        planLine("· " + who + " is running with no window — not waiting for one");
      } else {
        bool appeared = false;
        // Stops at the first reading that finds a window, so the full number of pauses is spent
        // only when none appears.
        for (int reading = 0; reading < launch_timings::planRereads && !appeared; ++reading) {
          deps_.clock.sleepFor(launch_timings::planRereadPause);
          presence = axWindowPresence(deps_.windows, *pid);
          appeared = presence != WindowPresence::none;
        }
        // The last resort for a process not located on another Desktop: any entry from the
        // preflight check counts as a window here.
        if (!appeared && locate() != WindowLocation::anotherSpace)
          presence = deps_.preflight.validatePreflightEntry(run, id, *pid).empty() ? WindowPresence::none
                                                                                   : WindowPresence::onThisDesktop;
      }
    }
  }

  std::optional<WindowLocation> location;
  // Located again because the pauses and the un-minimizing above may have changed the answer.
  if (pid) location = locate();
  const bool notInMap = facts.notInMap.count(id) > 0;
  const std::string where = location ? windowLocationName(*location) : "no pid";
  if (location && !notInMap && presence == WindowPresence::none) {
    // No usable window here and none on another Desktop means that reopening cannot pull the user
    // away, so the application is included.
    if (*location != WindowLocation::anotherSpace) {
      deps_.log.logLaunchLine(who + " running with no usable window (" + where +
                              ", AX none) — reopen it on this Desktop");
      return true;
    }
    deps_.log.logLaunchLine(who + " is on another Desktop — skip activation (avoid display jump), and report it");
    run.verdicts.unplaced(launchItem(app), UnplacedApp::Reason::onWrongDesktop);
    return false;
  }
  std::string state = presence == WindowPresence::allMinimized ? "minimized" : "already on this Desktop";
  deps_.log.logLaunchLine(who + " " + state + " (" + where + ", AX " + axWindowPresenceName(presence) +
                          ") — skip activation (avoid display jump)");
  return false;
}

}  // namespace lw
