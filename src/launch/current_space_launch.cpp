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
#include "model/browser_profile.h"
#include "model/browser_type.h"
#include "telemetry/telemetry_seams.h"

namespace lw {

void CurrentSpaceLaunch::launchOnCurrentSpace(const BrowserProfile& profile, const std::string& source,
                                              std::int64_t generation) {
  int n = static_cast<int>(std::count_if(profile.applications.begin(), profile.applications.end(),
                                         [](const ApplicationInfo& a) { return a.isEnabled; }));
  deps_.main.post([hud = &deps_.hud, name = profile.name, n] {
    hud->updateState(HUDState::Loading{name, "apps", 0, n});
  });

  // `group`: the applications and folders, for the links; `started`: every item, for the end.
  auto group = std::make_shared<DispatchGroup>();
  auto started = std::make_shared<DispatchGroup>();
  group->enter();
  started->enter();
  // Applications may still be starting when the browsers' end closes the restore.
  deps_.launcher.keepLaunchEnvironment(generation);
  deps_.apps.launchEnabledApps(profile, generation, [this, group, started, generation] {
    deps_.launcher.releaseLaunchEnvironment(generation);
    group->leave();
    started->leave();
  });
  group->enter();
  started->enter();
  deps_.global.post([this, group, started, profile] {
    if (deps_.openFolders) deps_.openFolders(profile);
    group->leave();
    started->leave();
  });

  BrowserType first = profile.browserType();
  std::string firstName(json::enumText(first));
  if (!deps_.browsers.isInstalled(first)) {
    finish(profile, source, generation, BrowserNotInstalledError{firstName}.description());
    return;
  }
  deps_.main.post([hud = &deps_.hud, name = profile.name, firstName, n] {
    hud->updateState(HUDState::Loading{name, firstName, n, n});
  });
  started->enter();
  launchProfileBrowsersThenApps(profile, true, generation, [this, profile, started] {
    browsersDone(profile);
    started->leave();
  });
  // The card turns final once every item started has its verdict.
  started->notify(deps_.main, [this, profile, source, generation] {
    deps_.launcher.verdicts.whenDecided(
        generation, [this, profile, source, generation] { finish(profile, source, generation, {}); });
  });
  // The links wait for the applications and folders; the main thread does not.
  group->notify(deps_.main, [this, profile, generation] { deps_.launcher.fireAutoRunDeeplinks(profile, generation); });
}

void CurrentSpaceLaunch::launchProfileBrowsersThenApps(const BrowserProfile& profile, bool openURLs,
                                                       std::int64_t generation, std::function<void()> completion) {
  if (profile.browsers.empty()) {
    log::line("ℹ️ No browser selected for profile '" + profile.name + "'. Launching other apps and folders only.");
    if (completion) completion();
    return;
  }
  launchBrowserGroups(profile.browsers, profile, openURLs, true, generation, std::move(completion));
}

void CurrentSpaceLaunch::launchBrowserGroups(const std::vector<BrowserGroup>& groups, const BrowserProfile& profile,
                                             bool openURLs, bool place, std::int64_t generation,
                                             std::function<void()> completion) {
  if (groups.empty()) {
    if (completion) completion();
    return;
  }
  log::line("🚀 Launching " + std::to_string(groups.size()) + " browser group(s) for profile '" + profile.name + "'");
  auto all = std::make_shared<DispatchGroup>();
  for (const auto& group : groups) {
    all->enter();
    const std::string name = BrowserLauncher::browserGroupDisplayName(group);
    // A browser opened outside a workspace launch has no place in its verdicts.
    const bool tracked = generation != BrowserLauncher::untrackedGeneration;
    if (tracked) deps_.launcher.verdicts.expect(generation, name, LaunchVerdicts::Kind::browser);
    // Arrivals heard from here on may be the group's window.
    const auto heard = deps_.launcher.arrivals().heard();
    auto afterLaunch = [this, all, group, name, tracked, place, generation, heard] {
      bool nothingToPlace = !place || group.browserType == BrowserType::none ||
                            (takesProfileDirectory(group.browserType) && group.profileDirectory.empty());
      if (nothingToPlace) {
        if (tracked) deps_.launcher.verdicts.settled(name);
        all->leave();
        return;
      }
      placeWhenBrowserWindowArrives(group, generation, heard, firstPlacementBound,
                                    [this, all, name, tracked](bool placed) {
                                      // A failed placement has recorded its issue, which is the group's verdict.
                                      if (tracked && placed)
                                        deps_.launcher.verdicts.placed(name);
                                      else if (tracked)
                                        deps_.launcher.verdicts.settled(name);
                                      all->leave();
                                    });
    };
    deps_.launcher.browserLaunchQueue().post([this, group, profile, openURLs, generation, afterLaunch] {
      deps_.browserProcesses.launchBrowserProcess(group, profile, openURLs, false, generation, afterLaunch);
    });
  }
  if (completion) all->notify(deps_.main, std::move(completion));
}

void CurrentSpaceLaunch::launchBrowserGroupOnCurrentSpace(const BrowserGroup& group, const BrowserProfile& profile,
                                                          std::int64_t generation, std::function<void()> completion) {
  const auto heard = deps_.launcher.arrivals().heard();
  auto placed = [this, group, generation, completion, heard] {
    placeWhenBrowserWindowArrives(group, generation, heard, onCurrentSpacePlacementBound, [completion](bool) {
      if (completion) completion();
    });
  };
  deps_.launcher.browserLaunchQueue().post([this, group, profile, generation, placed] {
    deps_.browserProcesses.launchBrowserProcess(group, profile, true, false, generation, placed);
  });
}

void CurrentSpaceLaunch::placeWhenBrowserWindowArrives(const BrowserGroup& group, std::int64_t generation,
                                                       std::uint64_t heard, Seconds bound,
                                                       std::function<void(bool placed)> then) {
  // A browser that opens a window opens it after the launch began; one that only takes the links
  // into a window it has opens none, and is placed at the bound.
  auto place = [this, group, generation, then] { then(placeLaunchedBrowserGroup(group, generation)); };
  auto& arrivals = deps_.launcher.arrivals();
  arrivals.whenArrived(
      std::nullopt, bound, [&arrivals, heard] { return arrivals.heard() != heard; }, place, place);
}

bool CurrentSpaceLaunch::placeLaunchedBrowserGroup(const BrowserGroup& group, std::int64_t generation) {
  auto& arrivals = deps_.launcher.arrivals();
  for (int attempt = 1; attempt <= 3; ++attempt) {
    const auto heard = arrivals.heard();
    if (attempt > 1) arrivals.awaitArrivalAfter(heard, deps_.clock.monotonicNow() + toSteady(retryPause), deps_.clock);
    if (deps_.launcher.isSuperseded(generation)) return false;
    if (deps_.placement.placeBrowserWindows(group, generation)) return true;
  }
  if (deps_.launcher.isSuperseded(generation)) return false;
  deps_.placement.reportBrowserPlacementFailure(group, 3);
  return false;
}

void CurrentSpaceLaunch::browsersDone(const BrowserProfile& profile) {
  deps_.notifications.post(BrowserLauncher::browserProfilesMayHaveChanged,
                           json::Json{{"browserType", std::string(json::enumText(profile.browserType()))}});
}

void CurrentSpaceLaunch::finish(const BrowserProfile& profile, const std::string& source, std::int64_t generation,
                                const std::optional<std::string>& loadError) {
  deps_.launcher.reportMainThreadStall();
  {
    std::lock_guard lock(deps_.launcher.cacheLock);
    deps_.launcher.releaseRestoreSlot(generation);
  }
  deps_.main.post([this, profile, source, generation, loadError] {
    // Items that failed to start or to be placed count against the launch.
    auto result = deps_.launcher.openResult(profile, std::nullopt, loadError);
    BrowserLauncher::logHUDOutcome(result);
    if (deps_.launcher.isSuperseded(generation)) {
      log::event("⏭️", "RESTORE", "superseded — restore " + std::to_string(generation) + " ends without its card");
      return;
    }
    auto state = HUDState::fromOpenResult(result);
    deps_.launcher.showFinalCard(profile, generation, state, std::nullopt);
    // Only a launch that ended well counts as a successful one.
    if (!loadError && state.as<HUDState::Success>()) deps_.telemetry.trackWorkspaceLaunchSucceeded(source);
  });
}

}  // namespace lw
