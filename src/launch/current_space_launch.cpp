/*
 * Starts a workspace on the current Desktop. launch hands over applications, folders and browser
 * groups and returns, while two dispatch groups count the ends: one lets the auto-run links go,
 * the other starts the wait for the verdicts and then the final card. A browser group is started
 * on the browser-launch queue, waits until a window arrives or its bound passes, and is then
 * placed with a limited number of retries. Callbacks hold the run through run.self(), so it
 * outlives the call that began it.
 */
#include "launch/current_space_launch.h"

#include <algorithm>
#include <memory>

#include "base/dispatch_group.h"
#include "base/json.h"
#include "base/log.h"
#include "base/notification_center.h"
#include "hud/launch_hud.h"
#include "launch/browser_launcher.h"
#include "launch/browser_placement.h"
#include "launch/browser_process_launcher.h"
#include "launch/configured_app_launcher.h"
#include "launch/launch_queues.h"
#include "launch/launch_run.h"
#include "launch/launch_timings.h"
#include "model/browser_profile.h"
#include "model/browser_type.h"
#include "telemetry/telemetry_seams.h"

namespace lw {

void CurrentSpaceLaunch::launch(LaunchRun& run, const std::string& source) {
  const BrowserProfile& profile = run.workspace();
  Executor& main = deps_.queues.main();
  // The total counts enabled applications alone. With 5 applications of which 3 are enabled, the
  // card starts at 0 of 3 and is set to 3 of 3 when the browser stage begins, however far the
  // applications are.
  int n = static_cast<int>(std::count_if(profile.applications.begin(), profile.applications.end(),
                                         [](const ApplicationInfo& a) { return a.isEnabled; }));
  deps_.hud.updateState(HUDState::Loading{profile.name, "apps", 0, n});

  // `group`: the applications and folders, for the links; `started`: every item, for the end.
  auto group = std::make_shared<DispatchGroup>();
  auto started = std::make_shared<DispatchGroup>();
  // Each enter comes before its work is handed over and notify is registered last, so an early end
  // cannot fire a notification too soon. In all, group is entered twice (applications, folders)
  // and started three times (those and the browsers).
  group->enter();
  started->enter();
  // Applications may still be starting when the browsers' end closes the restore.
  run.holdEnvironment();
  deps_.apps.launchEnabledApps(run, [run = run.self(), group, started] {
    run->releaseEnvironment();
    group->leave();
    started->leave();
  });
  group->enter();
  started->enter();
  deps_.queues.global().post([this, group, started, run = run.self()] {
    // A run stopped before this task gets its turn opens no folders, yet both groups are left all
    // the same; a missed leave would hold back the links and the final card for good.
    if (deps_.openFolders && !run->isStopped()) deps_.openFolders(*run);
    group->leave();
    started->leave();
  });

  BrowserType first = profile.browserType();
  std::string firstName(json::enumText(first));
  // With the first browser not installed the run ends here with a load error. Neither notification
  // below is registered, so this path fires no auto-run links, while the applications and folders
  // already handed over go on.
  if (!deps_.browsers.isInstalled(first)) {
    finish(run, source, BrowserNotInstalledError{firstName}.description());
    return;
  }
  deps_.hud.updateState(HUDState::Loading{profile.name, firstName, n, n});
  started->enter();
  launchProfileBrowsersThenApps(run, true, [this, profile, started] {
    browsersDone(profile);
    started->leave();
  });
  // The card turns final once every item started has its verdict.
  started->notify(main, [this, run = run.self(), source] {
    run->verdicts.whenDecided([this, run, source] { finish(*run, source, {}); });
  });
  // The links wait for the applications and folders; the main thread does not.
  group->notify(main, [run = run.self()] { run->fireAutoRunLinks(); });
}

void CurrentSpaceLaunch::launchProfileBrowsersThenApps(LaunchRun& run, bool openURLs,
                                                       std::function<void()> completion) {
  const BrowserProfile& profile = run.workspace();
  if (profile.browsers.empty()) {
    log::line("ℹ️ No browser selected for profile '" + profile.name + "'. Launching other apps and folders only.");
    if (completion) completion();
    return;
  }
  launchBrowserGroups(profile.browsers, run, openURLs, true, std::move(completion));
}

// Each group enters `all` before its launch is posted and leaves it either because there is
// nothing to place or because its placement ended, well or not. `completion` therefore runs after
// failed placements too.
void CurrentSpaceLaunch::launchBrowserGroups(const std::vector<BrowserGroup>& groups, LaunchRun& run, bool openURLs,
                                             bool place, std::function<void()> completion) {
  if (groups.empty()) {
    if (completion) completion();
    return;
  }
  log::line("🚀 Launching " + std::to_string(groups.size()) + " browser group(s) for profile '" + run.workspace().name +
            "'");
  auto all = std::make_shared<DispatchGroup>();
  for (const auto& group : groups) {
    all->enter();
    const LaunchItem item = launchItem(group);
    // Announced before the launch is posted, so the group already counts as undecided when its
    // outcome comes in.
    run.verdicts.expect(item);
    // Arrivals heard from here on may be the group's window.
    const auto heard = deps_.queues.arrivals().heard();
    auto afterLaunch = [this, all, group, item, place, run = run.self(), heard] {
      // Without placement the verdict is settled rather than placed. That covers `place` being
      // false, a group of type none, and a browser that takes a profile directory when the group
      // names none.
      bool nothingToPlace = !place || group.browserType == BrowserType::none ||
                            (takesProfileDirectory(group.browserType) && group.profileDirectory.empty());
      if (nothingToPlace) {
        run->verdicts.settled(item);
        all->leave();
        return;
      }
      placeWhenBrowserWindowArrives(group, *run, heard, launch_timings::browserPlacementBound,
                                    [all, item, run](bool placed) {
                                      // A failed placement has recorded its issue, which is the group's verdict.
                                      if (placed)
                                        run->verdicts.placed(item);
                                      else
                                        run->verdicts.settled(item);
                                      all->leave();
                                    });
    };
    deps_.queues.browserLaunch().post([this, group, run = run.self(), openURLs, afterLaunch] {
      deps_.browserProcesses.launchBrowserProcess(group, *run, openURLs, false, afterLaunch);
    });
  }
  if (completion) all->notify(deps_.queues.main(), std::move(completion));
}

void CurrentSpaceLaunch::launchBrowserGroupOnCurrentSpace(const BrowserGroup& group, LaunchRun& run,
                                                          std::function<void()> completion) {
  // Read before posting, so a window that arrives while the browser is still starting counts and
  // the wait need not last to its bound.
  const auto heard = deps_.queues.arrivals().heard();
  auto placed = [this, group, run = run.self(), completion, heard] {
    placeWhenBrowserWindowArrives(group, *run, heard, launch_timings::browserOnDesktopBound, [completion](bool) {
      if (completion) completion();
    });
  };
  deps_.queues.browserLaunch().post([this, group, run = run.self(), placed] {
    deps_.browserProcesses.launchBrowserProcess(group, *run, true, false, placed);
  });
}

void CurrentSpaceLaunch::placeWhenBrowserWindowArrives(const BrowserGroup& group, LaunchRun& run, std::uint64_t heard,
                                                       Seconds bound, std::function<void(bool placed)> then) {
  // A browser that opens a window opens it after the launch began; one that only takes the links
  // into a window it has opens none, and is placed at the bound.
  auto place = [this, group, run = run.self(), then] { placeLaunchedBrowserGroup(group, *run, then); };
  auto& arrivals = deps_.queues.arrivals();
  // The same callback serves an arrival and the passed bound. The count is compared, not the
  // window's owner: with `heard` at 7, an arrival that makes it 8 lets the placement begin, even
  // if the window is not this browser's.
  arrivals.whenArrived(
      std::nullopt, bound, [&arrivals, heard] { return arrivals.heard() != heard; }, place, place);
}

void CurrentSpaceLaunch::placeLaunchedBrowserGroup(const BrowserGroup& group, LaunchRun& run,
                                                   std::function<void(bool placed)> then, int attempt) {
  if (run.isStopped()) return then(false);
  if (deps_.placement.placeBrowserWindows(group, run)) return then(true);
  // Placement can fail because the run was stopped meanwhile; this second check keeps such a stop
  // from being reported as a placement failure.
  if (run.isStopped()) return then(false);
  // With a limit of 3, failed attempts 1 and 2 each schedule the next and return, and a failed
  // attempt 3 reports and answers false.
  if (attempt >= launch_timings::browserPlacementAttempts) {
    deps_.placement.reportBrowserPlacementFailure(group, run, launch_timings::browserPlacementAttempts);
    return then(false);
  }
  // The next attempt follows the next window that arrives, or the pause.
  auto& arrivals = deps_.queues.arrivals();
  auto next = [this, group, run = run.self(), then, attempt] {
    placeLaunchedBrowserGroup(group, *run, then, attempt + 1);
  };
  arrivals.whenArrived(
      std::nullopt, launch_timings::browserRetryPause,
      [&arrivals, heard = arrivals.heard()] { return arrivals.heard() != heard; }, next, next);
}

void CurrentSpaceLaunch::browsersDone(const BrowserProfile& profile) {
  deps_.notifications.post(kBrowserProfilesMayHaveChanged,
                           json::Json{{"browserType", std::string(json::enumText(profile.browserType()))}});
}

void CurrentSpaceLaunch::finish(LaunchRun& run, const std::string& source,
                                const std::optional<std::string>& loadError) {
  // Items that failed to start or to be placed count against the launch.
  auto shown = run.finish(std::nullopt, loadError);
  // Only a launch that ended well counts as a successful one.
  if (!loadError && shown && shown->as<HUDState::Success>()) deps_.telemetry.trackWorkspaceLaunchSucceeded(source);
}

}  // namespace lw
