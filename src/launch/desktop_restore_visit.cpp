#include "launch/desktop_restore_visit.h"

#include <algorithm>

#include "base/dispatch_group.h"
#include "base/executor.h"
#include "base/json.h"
#include "base/log.h"
#include "base/notification_center.h"
#include "base/text.h"
#include "hud/launch_hud.h"
#include "launch/app_plan.h"
#include "launch/app_window_wait.h"
#include "launch/browser_launcher.h"
#include "launch/browser_placement.h"
#include "launch/configured_app_launcher.h"
#include "launch/current_space_launch.h"
#include "launch/log_numbers.h"
#include "launch/placement_steps.h"
#include "model/browser_type.h"
#include "spaces/dock_swipe_refresher.h"
#include "spaces/space_restorer.h"
#include "telemetry/telemetry_seams.h"

namespace lw {

namespace {

constexpr const char* kPreflightPhase = "preflight-read";
constexpr const char* kNudgePhase = "compositor-nudge";

void restoreSkipLine(const std::string& text) { log::event("⏭️", "RESTORE", text); }
void firefoxPlaceLine(const std::string& text) { log::event("🦊", "FIREFOX/PLACE", text); }

std::string firstBrowserName(const BrowserProfile& profile) {
  if (profile.browsers.empty()) return "No Browser Selected";
  return std::string(json::enumText(profile.browsers.front().browserType));
}

const std::vector<ApplicationInfo>& appsOf(const AcrossSpacesRestore& restore, std::int64_t index) {
  static const std::vector<ApplicationInfo> kNone;
  auto it = restore.appsBySpace.find(index);
  return it == restore.appsBySpace.end() ? kNone : it->second;
}

const std::vector<BrowserGroup>& browsersOf(const AcrossSpacesRestore& restore, std::int64_t index) {
  static const std::vector<BrowserGroup> kNone;
  auto it = restore.browsersBySpace.find(index);
  return it == restore.browsersBySpace.end() ? kNone : it->second;
}

bool isTerminalWithCommand(const ApplicationInfo& app, const std::optional<std::string>& identity) {
  return ConfiguredAppLauncher::isTerminalApp(app, identity.value_or("")) &&
         ConfiguredAppLauncher::hasTerminalCommand(app);
}

}  // namespace

// One visit of one Desktop, carried from step to step.
struct DesktopRestoreVisit::Visit {
  std::shared_ptr<AcrossSpacesRestore> restore;
  Next next;

  std::int64_t space() const { return restore->currentSpaceIndex(); }
  std::int64_t generation() const { return restore->generation; }
  // Answers once.
  void answer(bool goOn) {
    auto callback = std::move(next);
    next = nullptr;
    if (callback) callback(goOn);
  }
};

// The end of the restore, carried from step to step.
struct DesktopRestoreVisit::Ending {
  std::shared_ptr<AcrossSpacesRestore> restore;
  Finished finished;
  // Left once the folders were opened (or found missing).
  std::shared_ptr<DispatchGroup> folders = std::make_shared<DispatchGroup>();

  std::int64_t generation() const { return restore->generation; }
  void answer(std::optional<HUDState> state) {
    auto callback = std::move(finished);
    finished = nullptr;
    if (callback) callback(std::move(state));
  }
};

template <class Work, class Then>
void DesktopRestoreVisit::onPlacement(Work work, Then then) {
  deps_.placement.post([this, work = std::move(work), then = std::move(then)]() mutable {
    auto result = work();
    deps_.main.post([then = std::move(then), result = std::move(result)]() mutable { then(std::move(result)); });
  });
}

// ---- pure rules ----

ApplicationInfo DesktopRestoreVisit::launchCopy(const ApplicationInfo& app) {
  ApplicationInfo copy = app;
  copy.preferredMonitor = std::string(kAnyMonitor);
  copy.windowArrangement = WindowArrangement::none;
  copy.preferredDesktop.reset();
  copy.savedWindowPosition.reset();
  copy.savedWindowSize.reset();
  return copy;
}

bool DesktopRestoreVisit::preflightPrecedesMutations(const std::vector<std::string>& phases) {
  static const std::set<std::string> kMutations{"miniaturize-self", "space-switch", kNudgePhase, "launch-apps"};
  auto preflight = std::find(phases.begin(), phases.end(), kPreflightPhase);
  if (preflight == phases.end()) return false;
  auto mutation =
      std::find_if(phases.begin(), phases.end(), [](const std::string& phase) { return kMutations.count(phase) > 0; });
  return mutation == phases.end() || preflight < mutation;
}

bool DesktopRestoreVisit::firefoxGroupHasNoLayout(const BrowserGroup& group) {
  return group.browserType == BrowserType::firefox && group.urls().empty() && !group.savedWindowPosition &&
         group.windowArrangement == WindowArrangement::none && !group.monitorWasUserAssigned;
}

bool DesktopRestoreVisit::isSweptFirefoxCandidate(const BrowserGroup& group, const std::set<Uuid>& swept) {
  return group.browserType == BrowserType::firefox &&
         (group.savedWindowPosition || group.windowArrangement != WindowArrangement::none) && !swept.count(group.id);
}

std::vector<ApplicationInfo> DesktopRestoreVisit::runningGroup(const AcrossSpacesRestore& restore) const {
  // A terminal given a command opens a new window in the running process: it counts as running.
  std::set<Uuid> launched;
  for (const auto& app : restore.launchList)
    if (!isTerminalWithCommand(app, deps_.bundleIdentifierAtPath(app.path))) launched.insert(app.id);
  std::vector<ApplicationInfo> out;
  for (const auto& app : appsOf(restore, restore.currentSpaceIndex())) {
    if (launched.count(app.id)) continue;
    auto identity = deps_.bundleIdentifierAtPath(app.path);
    if (identity && restore.facts.nonRelaunchedRunning.count(*identity)) out.push_back(app);
  }
  return out;
}

DesktopRestoreVisit::SweepCandidates DesktopRestoreVisit::sweepCandidates(
    const AcrossSpacesRestore& restore, const std::set<std::string>& placedNames) const {
  std::set<std::string> groupNames;
  for (const auto& app : appsOf(restore, restore.currentSpaceIndex())) groupNames.insert(app.name);
  SweepCandidates out;
  for (const auto& app : restore.profile.applications) {
    if (!app.isEnabled || placedNames.count(app.name) || groupNames.count(app.name)) continue;
    auto identity = deps_.bundleIdentifierAtPath(app.path);
    (identity && restore.facts.nonRelaunchedRunning.count(*identity) ? out.untouched : out.other).push_back(app);
  }
  return out;
}

// ---- one Desktop ----

void DesktopRestoreVisit::launchOnSpace(const std::shared_ptr<AcrossSpacesRestore>& restore, Next next) {
  auto visit = std::make_shared<Visit>(Visit{restore, std::move(next)});
  restore->launchList.clear();
  // The primary Desktop's browsers open at the end of the restore, once it is back there.
  if (visit->space() == restore->primarySpaceIndex) {
    sweepFirefox(visit, 0);
    return;
  }
  launchBrowsers(visit, 0);
}

void DesktopRestoreVisit::launchBrowsers(const std::shared_ptr<Visit>& visit, std::size_t index) {
  const auto& groups = browsersOf(*visit->restore, visit->space());
  while (index < groups.size() && !deps_.isInstalled(groups[index].browserType)) ++index;
  if (index >= groups.size()) {
    sweepFirefox(visit, 0);
    return;
  }
  const BrowserGroup& group = groups[index];
  log::event("🌐", "RESTORE",
             "launching browser " + std::string(json::enumText(group.browserType)) + " on Space " +
                 std::to_string(visit->space()));
  deps_.steps.launchBrowserGroupOnCurrentSpace(group, visit->restore->profile, visit->generation(),
                                               [this, visit, index] { launchBrowsers(visit, index + 1); });
}

void DesktopRestoreVisit::sweepFirefox(const std::shared_ptr<Visit>& visit, std::size_t index) {
  const auto& browsers = visit->restore->profile.browsers;
  while (index < browsers.size() && !isSweptFirefoxCandidate(browsers[index], visit->restore->sweptFirefoxGroups))
    ++index;
  if (index >= browsers.size()) {
    launchApps(visit);
    return;
  }
  if (deps_.launcher.isSuperseded(visit->generation())) return visit->answer(false);
  const BrowserGroup group = browsers[index];
  const auto& screens = visit->restore->facts.screens;
  onPlacement([this, group, frames = screens.frames(),
               height = screens.primaryHeight] { return deps_.steps.probeFirefox(group, frames, height); },
              [this, visit, index, group](std::optional<std::pair<pid_t, WindowLocation>> probe) {
                if (deps_.launcher.isSuperseded(visit->generation())) return visit->answer(false);
                if (!probe) return sweepFirefox(visit, index + 1);
                log::event("🦊", "FIREFOX/SWEEP",
                           "profile '" + group.profileDirectory + "' PID " + std::to_string(probe->first) + " on S" +
                               std::to_string(visit->space()) + ": " + windowLocationName(probe->second));
                if (probe->second != WindowLocation::here) return sweepFirefox(visit, index + 1);
                onPlacement(
                    [this, group, generation = visit->generation()] {
                      return deps_.steps.placeBrowserWindows(group, generation);
                    },
                    [this, visit, index, id = group.id](bool placed) {
                      if (placed) visit->restore->sweptFirefoxGroups.insert(id);
                      sweepFirefox(visit, index + 1);
                    });
              });
}

void DesktopRestoreVisit::launchApps(const std::shared_ptr<Visit>& visit) {
  const auto& group = appsOf(*visit->restore, visit->space());
  if (group.empty()) return visit->answer(true);
  log::event(
      "📲", "LAUNCH",
      "Space " + std::to_string(visit->space()) + ": " + std::to_string(group.size()) + " app(s) in target group");
  onPlacement(
      [this, restore = visit->restore, group] {
        std::vector<ApplicationInfo> chosen;
        for (const auto& app : group)
          if (deps_.steps.planAppOnCurrentSpace(app, restore->generation, restore->facts)) chosen.push_back(app);
        return chosen;
      },
      [this, visit](std::vector<ApplicationInfo> chosen) {
        if (deps_.launcher.isSuperseded(visit->generation())) {
          restoreSkipLine("superseded while deciding what to launch on Space " + std::to_string(visit->space()) +
                          " — stopping");
          return visit->answer(false);
        }
        visit->restore->launchList = std::move(chosen);
        if (!visit->restore->launchList.empty()) deps_.launcher.recordLaunchPhase("launch-apps");
        // The launches start together; the visit goes on once every one of them has returned.
        auto started = std::make_shared<DispatchGroup>();
        for (const auto& app : visit->restore->launchList) {
          started->enter();
          deps_.global.post([this, started, copy = launchCopy(app), generation = visit->generation()] {
            deps_.steps.launchConfiguredApp(copy, generation);
            started->leave();
          });
        }
        started->notify(deps_.main, [this, visit] {
          deps_.steps.waitForAppWindows(visit->restore->launchList, appWindowTimeout, [this, visit] {
            onPlacement(
                [this, apps = visit->restore->launchList, generation = visit->generation()] {
                  return deps_.steps.applyWindowFrames(apps, 4, generation, true, false);
                },
                [visit](std::vector<std::string>) { visit->answer(true); });
          });
        });
      });
}

// ---- the frame sweeps of one Desktop ----

void DesktopRestoreVisit::frameSweep(const std::shared_ptr<AcrossSpacesRestore>& restore, Next next) {
  auto visit = std::make_shared<Visit>(Visit{restore, std::move(next)});
  auto running = runningGroup(*restore);
  if (running.empty()) return sweepElsewhere(visit);
  log::event("🪟", "ARRANGE-RUNNING",
             "space=" + std::to_string(visit->space()) + ": " + std::to_string(running.size()) +
                 " non-relaunched running app(s) — applying frames/arrangement");
  onPlacement(
      [this, running, generation = visit->generation()] {
        return deps_.steps.applyWindowFrames(running, 4, generation, true, true);
      },
      [this, visit](std::vector<std::string>) { sweepElsewhere(visit); });
}

void DesktopRestoreVisit::sweepElsewhere(const std::shared_ptr<Visit>& visit) {
  const std::set<std::string> placed = deps_.launcher.verdicts.placedNames();
  // Computed once: the second call does not look again at what the first one placed.
  auto candidates = sweepCandidates(*visit->restore, placed);
  const std::size_t count = candidates.other.size() + candidates.untouched.size();
  if (count == 0) return visit->answer(true);
  frameLine("sweep on space " + std::to_string(visit->space()) + ": trying " + std::to_string(count) +
            " app(s) placed elsewhere in the capture (" + std::to_string(candidates.untouched.size()) + " untouched)");
  onPlacement(
      [this, candidates, generation = visit->generation()] {
        if (!candidates.other.empty()) deps_.steps.applyWindowFrames(candidates.other, 1, generation, false, false);
        if (!candidates.untouched.empty())
          deps_.steps.applyWindowFrames(candidates.untouched, 1, generation, false, true);
        return true;
      },
      [visit](bool) { visit->answer(true); });
}

// ---- the end of the restore ----

void DesktopRestoreVisit::returnToPrimaryAndFinish(const std::shared_ptr<AcrossSpacesRestore>& restore,
                                                   Finished finished) {
  auto ending = std::make_shared<Ending>(Ending{restore, std::move(finished)});
  const int visited = static_cast<int>(restore->visitOrder.size());
  deps_.hud.updateState(HUDState::Loading{restore->profile.name, firstBrowserName(restore->profile), visited, visited});
  if (deps_.launcher.isSuperseded(ending->generation())) {
    restoreSkipLine("superseded — not returning to the primary Space");
    return ending->answer(std::nullopt);
  }
  deps_.steps.restoreSpaces(static_cast<int>(restore->primarySpaceIndex), restore->effectiveLayouts,
                            *restore->deviceMap, [this, ending] {
                              // With the restorer's own pause, the nudge comes at least 0.5 s after the switch.
                              deps_.main.postAfter(settleAfterReturn, [this, ending] { settle(ending); });
                            });
}

void DesktopRestoreVisit::settle(const std::shared_ptr<Ending>& ending) {
  if (deps_.launcher.isSuperseded(ending->generation())) {
    restoreSkipLine("superseded during the settle — not nudging the compositor");
    return ending->answer(std::nullopt);
  }
  deps_.launcher.recordLaunchPhase(kNudgePhase);
  deps_.log.logLaunchLine("compositor nudge: " + DockSwipeRefresher::nudgeCompositor(true, deps_.settings));
  retryUnplaced(ending);
}

void DesktopRestoreVisit::retryUnplaced(const std::shared_ptr<Ending>& ending) {
  if (deps_.launcher.isSuperseded(ending->generation())) {
    restoreSkipLine("superseded by a newer restore — stopping before the final placement pass");
    return ending->answer(std::nullopt);
  }
  std::vector<std::string> snapshot;
  for (const auto& issue : deps_.launcher.unplacedApps()) snapshot.push_back(issue.name);
  std::vector<ApplicationInfo> retry;
  if (!snapshot.empty())
    for (const auto& app : ending->restore->profile.applications)
      if (app.isEnabled && std::find(snapshot.begin(), snapshot.end(), app.name) != snapshot.end())
        retry.push_back(app);
  if (retry.empty()) {
    checkOrdering();
    return primaryBrowsers(ending);
  }
  frameLine("retrying " + std::to_string(retry.size()) + " unplaced app(s) from the primary Space");
  onPlacement(
      [this, retry, generation = ending->generation()] {
        return deps_.steps.applyWindowFrames(retry, 1, generation, false, false);
      },
      [this, ending, snapshot, retry](std::vector<std::string> notPlaced) {
        if (deps_.launcher.isSuperseded(ending->generation())) {
          frameLine("restore " + std::to_string(ending->generation()) +
                    " was superseded during the retry — not touching the newer one's results");
          return ending->answer(std::nullopt);
        }
        // Only what was retried can have been placed by the retry: browsers and names without an
        // enabled application keep their issues.
        std::set<std::string> retried;
        for (const auto& app : retry) retried.insert(app.name);
        std::vector<std::string> placed;
        for (const auto& name : snapshot)
          if (retried.count(name) && std::find(notPlaced.begin(), notPlaced.end(), name) == notPlaced.end() &&
              std::find(placed.begin(), placed.end(), name) == placed.end())
            placed.push_back(name);
        if (!placed.empty()) {
          frameLine("✅ placed on retry: " + joined(placed, ", "));
          for (const auto& name : placed) deps_.launcher.withdrawIssuesOfPlacedApp(name);
        }
        checkOrdering();
        primaryBrowsers(ending);
      });
}

void DesktopRestoreVisit::checkOrdering() {
  const auto phases = deps_.launcher.launchPhaseLog();
  if (preflightPrecedesMutations(phases)) {
    log::event("🧩", "PHASE", "✅ invariant holds: preflight ran before every mutation");
    return;
  }
  log::event("🧩", "PHASE",
             "⛔️ INVARIANT VIOLATED — preflight did not precede every mutation: " + quotedList(phases));
  deps_.telemetry.captureMessage("restore_ordering_violation", [phases](CrashScope& scope) {
    crash_scope::setRestoreOrderingContext(scope, phases);
  });
}

void DesktopRestoreVisit::primaryBrowsers(const std::shared_ptr<Ending>& ending) {
  const BrowserProfile profile = ending->restore->profile;
  // The folders open beside the browsers; the final card waits for them.
  ending->folders->enter();
  deps_.global.post([this, profile, folders = ending->folders] {
    deps_.steps.openFinderFolders(profile);
    folders->leave();
  });
  const auto& groups = browsersOf(*ending->restore, ending->restore->primarySpaceIndex);
  if (groups.empty()) return handOver(ending);
  deps_.steps.launchBrowserGroups(groups, profile, true, false, ending->generation(), [this, ending] {
    if (deps_.launcher.isSuperseded(ending->generation())) return ending->answer(std::nullopt);
    deps_.notifications.post(BrowserLauncher::browserProfilesMayHaveChanged,
                             json::Json{{"browserType", firstBrowserName(ending->restore->profile)}});
    deps_.main.postAfter(afterPrimaryBrowsers, [this, ending] {
      if (deps_.launcher.isSuperseded(ending->generation())) return ending->answer(std::nullopt);
      placePrimaryBrowser(ending, 0);
    });
  });
}

void DesktopRestoreVisit::placePrimaryBrowser(const std::shared_ptr<Ending>& ending, std::size_t index) {
  const auto& groups = browsersOf(*ending->restore, ending->restore->primarySpaceIndex);
  for (; index < groups.size(); ++index) {
    const BrowserGroup& group = groups[index];
    if (takesProfileDirectory(group.browserType) && group.profileDirectory.empty()) continue;
    if (group.browserType == BrowserType::firefox) {
      if (ending->restore->sweptFirefoxGroups.count(group.id)) {
        firefoxPlaceLine("'" + group.profileDirectory + "' already placed during Desktop sweep");
        continue;
      }
      if (firefoxGroupHasNoLayout(group)) {
        firefoxPlaceLine("'" + group.profileDirectory +
                         "' has no captured window or requested layout — skipping placement");
        continue;
      }
    }
    onPlacement(
        [this, group, generation = ending->generation()] {
          return deps_.steps.placeLaunchedBrowserGroup(group, generation);
        },
        [this, ending, index](bool) { placePrimaryBrowser(ending, index + 1); });
    return;
  }
  handOver(ending);
}

void DesktopRestoreVisit::handOver(const std::shared_ptr<Ending>& ending) {
  if (deps_.launcher.isSuperseded(ending->generation())) return ending->answer(std::nullopt);
  // The card turns final once the folders were opened and every item started has its verdict.
  ending->folders->notify(deps_.main, [this, ending] {
    deps_.launcher.verdicts.whenDecided(ending->generation(), [this, ending] {
      if (deps_.launcher.isSuperseded(ending->generation())) return ending->answer(std::nullopt);
      ending->answer(deps_.launcher.finishRestore(ending->restore->profile, ending->generation(),
                                                  static_cast<int>(ending->restore->visitOrder.size())));
    });
  });
}

// ---- the steps over the launch's objects ----

void WiredDesktopRestoreSteps::launchBrowserGroupOnCurrentSpace(const BrowserGroup& group,
                                                                const BrowserProfile& profile, std::int64_t generation,
                                                                std::function<void()> done) {
  deps_.currentSpace.launchBrowserGroupOnCurrentSpace(
      group, profile, generation, [&main = deps_.main, done = std::move(done)] { main.post(done); });
}

void WiredDesktopRestoreSteps::launchBrowserGroups(const std::vector<BrowserGroup>& groups,
                                                   const BrowserProfile& profile, bool openURLs, bool place,
                                                   std::int64_t generation, std::function<void()> done) {
  deps_.currentSpace.launchBrowserGroups(groups, profile, openURLs, place, generation, std::move(done));
}

void WiredDesktopRestoreSteps::waitForAppWindows(const std::vector<ApplicationInfo>& apps, Seconds timeout,
                                                 std::function<void()> done) {
  deps_.windowWait.waitForAppWindows(apps, timeout, std::move(done));
}

void WiredDesktopRestoreSteps::restoreSpaces(int spaceIndex, const std::vector<SpaceLayout>& layouts,
                                             std::map<std::string, DeviceSpaceMap>& maps, std::function<void()> done) {
  deps_.restorer.restoreSpaces(spaceIndex, layouts, maps, std::move(done));
}

std::optional<std::pair<pid_t, WindowLocation>> WiredDesktopRestoreSteps::probeFirefox(
    const BrowserGroup& group, const std::vector<Rect>& screenFrames, double primaryHeight) {
  auto pid = deps_.runningFirefox(group.profileDirectory);
  if (!pid) return std::nullopt;
  return std::make_pair(*pid, windowLocationOfProcess(deps_.windows, deps_.spaces, *pid, currentSpaceIDs(deps_.spaces),
                                                      screenFrames, primaryHeight));
}

bool WiredDesktopRestoreSteps::placeBrowserWindows(const BrowserGroup& group, std::int64_t generation) {
  return deps_.browserPlacement.placeBrowserWindows(group, generation);
}

bool WiredDesktopRestoreSteps::placeLaunchedBrowserGroup(const BrowserGroup& group, std::int64_t generation) {
  return deps_.currentSpace.placeLaunchedBrowserGroup(group, generation);
}

bool WiredDesktopRestoreSteps::planAppOnCurrentSpace(const ApplicationInfo& app, std::int64_t generation,
                                                     const AppPlanFacts& facts) {
  return deps_.plan.planAppOnCurrentSpace(app, generation, facts);
}

std::vector<std::string> WiredDesktopRestoreSteps::applyWindowFrames(const std::vector<ApplicationInfo>& apps,
                                                                     int maxAttempts, std::int64_t generation,
                                                                     bool onOwnDesktop, bool skipWindowless) {
  return deps_.placement.applyWindowFrames(apps, maxAttempts, generation, onOwnDesktop, skipWindowless);
}

void WiredDesktopRestoreSteps::launchConfiguredApp(const ApplicationInfo& app, std::int64_t generation) {
  deps_.apps.launchConfiguredApp(app, generation);
}

void WiredDesktopRestoreSteps::openFinderFolders(const BrowserProfile& profile) {
  if (deps_.openFolders) deps_.openFolders(profile);
}

}  // namespace lw
