/*
 * Restores a workspace Desktop by Desktop and then ends the restore. launchOnSpace chains
 * browsers, a Firefox sweep, planning, launching and waiting for windows; frameSweep, which reads
 * the launchList left by it, arranges what was running already; returnToPrimaryAndFinish goes
 * back, nudges the compositor, retries unplaced applications, opens the primary Desktop's folders
 * and browsers and hands over the card. Steps start one another from callbacks, with their state
 * in a shared Visit or Ending. Window work goes to the placement executor and its result comes
 * back on main, where many steps test whether the run was stopped meanwhile.
 */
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
#include "launch/configured_app_launcher.h"
#include "launch/launch_items.h"
#include "launch/launch_run.h"
#include "launch/launch_timings.h"
#include "launch/log_numbers.h"
#include "model/browser_type.h"
#include "spaces/dock_swipe_refresher.h"
#include "spaces/space_conflict_resolver.h"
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
  // A shared empty list lets a Desktop without applications return a reference too; otherwise the
  // reference points into the restore's map and holds as long as that entry does.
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
  std::shared_ptr<LaunchRun> run;
  Next next;

  AcrossSpacesRestore& restore() const { return *run->acrossSpaces; }
  std::int64_t space() const { return restore().currentSpaceIndex(); }
  bool stopped() const { return run->isStopped(); }
  // Answers once.
  void answer(bool goOn) {
    // `next` is moved out and cleared before the call, so a second answer, even one made from
    // inside the callback, finds it empty and does nothing. The explicit nullptr is needed because
    // the content of a moved-from std::function is unspecified.
    auto callback = std::move(next);
    next = nullptr;
    if (callback) callback(goOn);
  }
};

// The end of the restore, carried from step to step.
struct DesktopRestoreVisit::Ending {
  std::shared_ptr<LaunchRun> run;
  Finished finished;
  // Left once the folders were opened (or found missing).
  std::shared_ptr<DispatchGroup> folders = std::make_shared<DispatchGroup>();

  AcrossSpacesRestore& restore() const { return *run->acrossSpaces; }
  bool stopped() const { return run->isStopped(); }
  void answer(std::optional<HUDState> state) {
    auto callback = std::move(finished);
    finished = nullptr;
    if (callback) callback(std::move(state));
  }
};

// Runs `work` on the placement executor, then `then` on main with its result. `work` must return a
// value, since void cannot be stored in `result`; the lambdas are mutable so that what they hold
// can be moved on rather than copied.
template <class Work, class Then>
void DesktopRestoreVisit::onPlacement(Work work, Then then) {
  deps_.placement.post([this, work = std::move(work), then = std::move(then)]() mutable {
    auto result = work();
    deps_.main.post([then = std::move(then), result = std::move(result)]() mutable { then(std::move(result)); });
  });
}

// ---- pure rules ----

ApplicationInfo DesktopRestoreVisit::launchCopy(const ApplicationInfo& app) {
  // The launch itself gets no placement wishes: monitor, arrangement, Desktop, position and size
  // are dropped. The original stays in launchList, and waitForWindows applies the frames from it
  // after the wait.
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
  // A list without the preflight phase fails even when it holds no mutation. {preflight-read,
  // launch-apps} passes, {space-switch, preflight-read} fails, and preflight-read alone passes
  // because the search for a mutation runs to the end.
  auto preflight = std::find(phases.begin(), phases.end(), kPreflightPhase);
  if (preflight == phases.end()) return false;
  auto mutation =
      std::find_if(phases.begin(), phases.end(), [](const std::string& phase) { return kMutations.count(phase) > 0; });
  return mutation == phases.end() || preflight < mutation;
}

// All five conditions must hold; a single URL, a saved position, an arrangement or a monitor
// chosen by the user is enough to keep the group in the final placement.
bool DesktopRestoreVisit::firefoxGroupHasNoLayout(const BrowserGroup& group) {
  return group.browserType == BrowserType::firefox && group.urls().empty() && !group.savedWindowPosition &&
         group.windowArrangement == WindowArrangement::none && !group.monitorWasUserAssigned;
}

bool DesktopRestoreVisit::isSweptFirefoxCandidate(const BrowserGroup& group, const std::set<Uuid>& swept) {
  return group.browserType == BrowserType::firefox &&
         (group.savedWindowPosition || group.windowArrangement != WindowArrangement::none) && !swept.count(group.id);
}

// Leaves out what this visit has just launched, since waitForWindows has already applied its
// frames. launchList must therefore still be the one launchOnSpace stored for the same Desktop.
std::vector<ApplicationInfo> DesktopRestoreVisit::runningGroup(const AcrossSpacesRestore& restore) const {
  // A terminal given a command opens a new window in the running process: it counts as running.
  std::set<Uuid> launched;
  for (const auto& app : restore.launchList)
    if (!isTerminalWithCommand(app, deps_.appIdentityAtPath(app.path))) launched.insert(app.id);
  std::vector<ApplicationInfo> out;
  for (const auto& app : appsOf(restore, restore.currentSpaceIndex())) {
    if (launched.count(app.id)) continue;
    auto identity = deps_.appIdentityAtPath(app.path);
    // An application passes only with a known identity that the facts list as running and not
    // relaunched; a terminal let through by the exception above has to meet this as well.
    if (identity && restore.facts.nonRelaunchedRunning.count(*identity)) out.push_back(app);
  }
  return out;
}

DesktopRestoreVisit::SweepCandidates DesktopRestoreVisit::sweepCandidates(
    const BrowserProfile& workspace, const AcrossSpacesRestore& restore,
    const std::set<std::string>& placedKeys) const {
  std::set<std::string> groupNames;
  // The current Desktop's own applications are left out by name, not by id, so a second entry with
  // the same name meant for another Desktop is skipped here too.
  for (const auto& app : appsOf(restore, restore.currentSpaceIndex())) groupNames.insert(app.name);
  SweepCandidates out;
  for (const auto& app : workspace.applications) {
    if (!app.isEnabled || placedKeys.count(launchItem(app).key) || groupNames.count(app.name)) continue;
    auto identity = deps_.appIdentityAtPath(app.path);
    (identity && restore.facts.nonRelaunchedRunning.count(*identity) ? out.untouched : out.other).push_back(app);
  }
  return out;
}

// ---- one Desktop ----

void DesktopRestoreVisit::launchOnSpace(LaunchRun& run, Next next) {
  auto visit = std::make_shared<Visit>(Visit{run.self(), std::move(next)});
  AcrossSpacesRestore& restore = visit->restore();
  // Cleared first, so a visit that ends before planning does not leave the previous Desktop's
  // launches for runningGroup to leave out.
  restore.launchList.clear();
  // The primary Desktop's browsers open at the end of the restore, once it is back there.
  if (visit->space() == restore.primarySpaceIndex) {
    sweepFirefox(visit, 0);
    return;
  }
  launchBrowsers(visit, 0);
}

// Launches one group at a time: each completion calls back with the next index, and running past
// the last leads to the Firefox sweep. With groups 0 to 2 and the type of 1 not installed, the
// calls come with index 0, 1 (moved on to 2) and 3, where the sweep begins.
void DesktopRestoreVisit::launchBrowsers(const std::shared_ptr<Visit>& visit, std::size_t index) {
  const auto& groups = browsersOf(visit->restore(), visit->space());
  while (index < groups.size() && !deps_.isInstalled(groups[index].browserType)) ++index;
  if (index >= groups.size()) {
    sweepFirefox(visit, 0);
    return;
  }
  const BrowserGroup& group = groups[index];
  log::event("🌐", "RESTORE",
             "launching browser " + std::string(json::enumText(group.browserType)) + " on Space " +
                 std::to_string(visit->space()));
  deps_.steps.launchBrowserGroupOnCurrentSpace(group, *visit->run,
                                               [this, visit, index] { launchBrowsers(visit, index + 1); });
}

// Probes the Firefox groups that have a layout and have not been placed by a sweep yet. A group
// whose probe finds nothing, or finds the window elsewhere, is passed over without a mark and so
// stays a candidate on the next Desktop.
void DesktopRestoreVisit::sweepFirefox(const std::shared_ptr<Visit>& visit, std::size_t index) {
  const auto& browsers = visit->run->workspace().browsers;
  while (index < browsers.size() && !isSweptFirefoxCandidate(browsers[index], visit->restore().sweptFirefoxGroups))
    ++index;
  if (index >= browsers.size()) {
    launchApps(visit);
    return;
  }
  if (visit->stopped()) return visit->answer(false);
  const BrowserGroup group = browsers[index];
  const auto& screens = visit->restore().facts.screens;
  onPlacement([this, group, frames = screens.frames(),
               height = screens.primaryHeight] { return deps_.steps.probeFirefox(group, frames, height); },
              [this, visit, index, group](std::optional<std::pair<pid_t, WindowLocation>> probe) {
                if (visit->stopped()) return visit->answer(false);
                if (!probe) return sweepFirefox(visit, index + 1);
                log::event("🦊", "FIREFOX/SWEEP",
                           "profile '" + group.profileDirectory + "' PID " + std::to_string(probe->first) + " on S" +
                               std::to_string(visit->space()) + ": " + windowLocationName(probe->second));
                if (probe->second != WindowLocation::here) return sweepFirefox(visit, index + 1);
                // Only a placement that succeeded marks the group. The mark keeps later sweeps
                // away from it and makes placePrimaryBrowser skip it at the end.
                onPlacement([this, group, run = visit->run] { return deps_.steps.placeBrowserWindows(group, *run); },
                            [this, visit, index, id = group.id](bool placed) {
                              if (placed) visit->restore().sweptFirefoxGroups.insert(id);
                              sweepFirefox(visit, index + 1);
                            });
              });
}

void DesktopRestoreVisit::launchApps(const std::shared_ptr<Visit>& visit) {
  const auto& group = appsOf(visit->restore(), visit->space());
  // A Desktop without applications counts as done: the visit goes on with launchList still empty
  // and no launch phase recorded.
  if (group.empty()) return visit->answer(true);
  log::event(
      "📲", "LAUNCH",
      "Space " + std::to_string(visit->space()) + ": " + std::to_string(group.size()) + " app(s) in target group");
  onPlacement(
      [this, run = visit->run, group] {
        // Applications that planAppOnCurrentSpace declines stay out of launchList, so runningGroup
        // can still pick them up for frameSweep.
        std::vector<ApplicationInfo> chosen;
        for (const auto& app : group)
          if (deps_.steps.planAppOnCurrentSpace(app, *run, run->acrossSpaces->facts)) chosen.push_back(app);
        return chosen;
      },
      [this, visit](std::vector<ApplicationInfo> chosen) {
        // The run can be stopped while the plan is made; testing before the list is stored keeps a
        // superseded run from starting these applications.
        if (visit->stopped()) {
          restoreSkipLine("superseded while deciding what to launch on Space " + std::to_string(visit->space()) +
                          " — stopping");
          return visit->answer(false);
        }
        visit->restore().launchList = std::move(chosen);
        // The phase is recorded before the launch it names, and not for an empty list, so the
        // ordering check sees a launch phase only where there was something to launch.
        if (!visit->restore().launchList.empty()) visit->run->recordPhase("launch-apps");
        // The launches start together, on this Desktop's own reading of the desktop; the visit goes
        // on once every one of them has returned.
        std::vector<ApplicationInfo> copies;
        for (const auto& app : visit->restore().launchList) copies.push_back(launchCopy(app));
        // The extra post puts waitForWindows on main whichever thread the launcher's callback
        // comes from.
        deps_.steps.launchConfiguredApps(copies, *visit->run,
                                         [this, visit] { deps_.main.post([this, visit] { waitForWindows(visit); }); });
      });
}

void DesktopRestoreVisit::waitForWindows(const std::shared_ptr<Visit>& visit) {
  // launchList holds the originals here, with their saved frames. The names returned by
  // applyWindowFrames are dropped and the visit goes on regardless; what the verdicts list as
  // unplaced at the end gets another try in retryUnplaced.
  deps_.steps.waitForAppWindows(
      visit->restore().launchList, *visit->run, launch_timings::desktopWindowsBound, [this, visit] {
        onPlacement(
            [this, apps = visit->restore().launchList, run = visit->run] {
              return deps_.steps.applyWindowFrames(apps, launch_timings::frameReadAttempts, *run, true, false);
            },
            [visit](std::vector<std::string>) { visit->answer(true); });
      });
}

// ---- the frame sweeps of one Desktop ----

void DesktopRestoreVisit::frameSweep(LaunchRun& run, Next next) {
  auto visit = std::make_shared<Visit>(Visit{run.self(), std::move(next)});
  // First come the running applications that belong on this Desktop, then, in sweepElsewhere,
  // those meant for others whose windows may be here.
  auto running = runningGroup(visit->restore());
  if (running.empty()) return sweepElsewhere(visit);
  log::event("🪟", "ARRANGE-RUNNING",
             "space=" + std::to_string(visit->space()) + ": " + std::to_string(running.size()) +
                 " non-relaunched running app(s) — applying frames/arrangement");
  onPlacement(
      [this, running, run = visit->run] {
        return deps_.steps.applyWindowFrames(running, launch_timings::frameReadAttempts, *run, true, true);
      },
      [this, visit](std::vector<std::string>) { sweepElsewhere(visit); });
}

void DesktopRestoreVisit::sweepElsewhere(const std::shared_ptr<Visit>& visit) {
  const std::set<std::string> placed = visit->run->verdicts.placedKeys();
  // Computed once: the second call does not look again at what the first one placed.
  auto candidates = sweepCandidates(visit->run->workspace(), visit->restore(), placed);
  const std::size_t count = candidates.other.size() + candidates.untouched.size();
  if (count == 0) return visit->answer(true);
  frameLine("sweep on space " + std::to_string(visit->space()) + ": trying " + std::to_string(count) +
            " app(s) placed elsewhere in the capture (" + std::to_string(candidates.untouched.size()) + " untouched)");
  onPlacement(
      [this, candidates, run = visit->run] {
        // Applications of other Desktops get a single attempt, against frameReadAttempts for the
        // Desktop's own, which keeps a visit from lingering over windows that may not be on it.
        if (!candidates.other.empty()) deps_.steps.applyWindowFrames(candidates.other, 1, *run, false, false);
        if (!candidates.untouched.empty()) deps_.steps.applyWindowFrames(candidates.untouched, 1, *run, false, true);
        // onPlacement needs a result to pass on; the value itself is not read.
        return true;
      },
      [visit](bool) { visit->answer(true); });
}

// ---- the end of the restore ----

void DesktopRestoreVisit::returnToPrimaryAndFinish(LaunchRun& run, Finished finished) {
  auto ending = std::make_shared<Ending>(Ending{run.self(), std::move(finished)});
  AcrossSpacesRestore& restore = ending->restore();
  const int visited = static_cast<int>(restore.visitOrder.size());
  deps_.hud.updateState(HUDState::Loading{run.workspace().name, firstBrowserName(run.workspace()), visited, visited});
  // Tested before the switch, so a stopped run does not change Desktops under a newer one.
  if (ending->stopped()) {
    restoreSkipLine("superseded — not returning to the primary Space");
    return ending->answer(std::nullopt);
  }
  // deviceMap must be set by now, as it is dereferenced here. The later steps hang on the
  // restorer's callback, so the retry and the primary browsers wait for the return.
  deps_.steps.restoreSpaces(
      static_cast<int>(restore.primarySpaceIndex), restore.effectiveLayouts, *restore.deviceMap, [this, ending] {
        // With the restorer's own pause, the nudge comes at least 0.5 s after the switch.
        deps_.main.postAfter(launch_timings::settleAfterReturn, [this, ending] { settle(ending); });
      });
}

void DesktopRestoreVisit::settle(const std::shared_ptr<Ending>& ending) {
  if (ending->stopped()) {
    restoreSkipLine("superseded during the settle — not nudging the compositor");
    return ending->answer(std::nullopt);
  }
  ending->run->recordPhase(kNudgePhase);
  deps_.log.logLaunchLine("compositor nudge: " + DockSwipeRefresher::nudgeCompositor(true, deps_.settings));
  retryUnplaced(ending);
}

void DesktopRestoreVisit::retryUnplaced(const std::shared_ptr<Ending>& ending) {
  if (ending->stopped()) {
    restoreSkipLine("superseded by a newer restore — stopping before the final placement pass");
    return ending->answer(std::nullopt);
  }
  const auto unplaced = ending->run->verdicts.unplacedKeys();
  // Only the workspace's enabled applications are retried: browsers and what names no
  // application keep their issues.
  std::vector<ApplicationInfo> retry;
  for (const auto& app : ending->run->workspace().applications)
    if (app.isEnabled && std::find(unplaced.begin(), unplaced.end(), launchItem(app).key) != unplaced.end())
      retry.push_back(app);
  if (retry.empty()) {
    checkOrdering(*ending->run);
    return primaryBrowsers(ending);
  }
  frameLine("retrying " + std::to_string(retry.size()) + " unplaced app(s) from the primary Space");
  onPlacement([this, retry, run = ending->run] { return deps_.steps.applyWindowFrames(retry, 1, *run, false, false); },
              [this, ending, retry](std::vector<std::string> notPlaced) {
                if (ending->stopped()) {
                  frameLine("restore " + std::to_string(ending->run->number()) +
                            " was superseded during the retry — not touching the newer one's results");
                  return ending->answer(std::nullopt);
                }
                std::vector<std::string> placed;
                for (const auto& app : retry) {
                  // applyWindowFrames reports failures by name. If A and B are retried and B comes
                  // back, A alone gets the verdict placed. Two retried applications of one name
                  // share the outcome.
                  if (std::find(notPlaced.begin(), notPlaced.end(), app.name) != notPlaced.end()) continue;
                  placed.push_back(app.name);
                  ending->run->verdicts.placed(launchItem(app));
                }
                if (!placed.empty()) frameLine("✅ placed on retry: " + joined(placed, ", "));
                checkOrdering(*ending->run);
                primaryBrowsers(ending);
              });
}

void DesktopRestoreVisit::checkOrdering(const LaunchRun& run) {
  const auto phases = run.phases();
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
  // The folders open beside the browsers; the final card waits for them.
  ending->folders->enter();
  deps_.global.post([this, run = ending->run, folders = ending->folders] {
    deps_.steps.openFileManagerFolders(*run);
    folders->leave();
  });
  const auto& groups = browsersOf(ending->restore(), ending->restore().primarySpaceIndex);
  if (groups.empty()) return handOver(ending);
  // Launched together but not placed here, as the last flag is false. Placement follows after the
  // pause, one group at a time, in placePrimaryBrowser.
  deps_.steps.launchBrowserGroups(groups, *ending->run, true, false, [this, ending] {
    if (ending->stopped()) return ending->answer(std::nullopt);
    deps_.notifications.post(kBrowserProfilesMayHaveChanged,
                             json::Json{{"browserType", firstBrowserName(ending->run->workspace())}});
    deps_.main.postAfter(launch_timings::afterPrimaryBrowsers, [this, ending] {
      if (ending->stopped()) return ending->answer(std::nullopt);
      placePrimaryBrowser(ending, 0);
    });
  });
}

// The loop passes over groups with nothing to do and returns after starting one placement, whose
// callback resumes at the next index. With three groups and the second already swept, the calls
// come with 0, 1 (which skips to 2) and 3, where handOver follows.
void DesktopRestoreVisit::placePrimaryBrowser(const std::shared_ptr<Ending>& ending, std::size_t index) {
  const auto& groups = browsersOf(ending->restore(), ending->restore().primarySpaceIndex);
  for (; index < groups.size(); ++index) {
    const BrowserGroup& group = groups[index];
    // Same rule as for a launch on the current Desktop: a browser that takes a profile directory,
    // with none given, is not placed.
    if (takesProfileDirectory(group.browserType) && group.profileDirectory.empty()) continue;
    if (group.browserType == BrowserType::firefox) {
      if (ending->restore().sweptFirefoxGroups.count(group.id)) {
        firefoxPlaceLine("'" + group.profileDirectory + "' already placed during Desktop sweep");
        continue;
      }
      if (firefoxGroupHasNoLayout(group)) {
        firefoxPlaceLine("'" + group.profileDirectory +
                         "' has no captured window or requested layout — skipping placement");
        continue;
      }
    }
    // The outcome is ignored, so one group's failed placement does not keep the next from its
    // turn.
    deps_.steps.placeLaunchedBrowserGroup(group, *ending->run,
                                          [this, ending, index](bool) { placePrimaryBrowser(ending, index + 1); });
    return;
  }
  handOver(ending);
}

void DesktopRestoreVisit::handOver(const std::shared_ptr<Ending>& ending) {
  if (ending->stopped()) return ending->answer(std::nullopt);
  // The card turns final once the folders were opened and every item started has its verdict.
  ending->folders->notify(deps_.main, [ending] {
    ending->run->verdicts.whenDecided([ending] {
      // The waits for folders and verdicts leave time for a stop, so it is tested again before the
      // run is finished.
      if (ending->stopped()) return ending->answer(std::nullopt);
      LaunchRun& run = *ending->run;
      // Applications the conflict step moved that came back on another Desktop.
      if (const auto& resolver = ending->restore().resolver)
        for (const auto& app : resolver->checkPendingRelaunches())
          run.verdicts.unplaced(namedItem(app.appName), UnplacedApp::Reason::onWrongDesktop);
      // Comes after the conflict issues are recorded, so that the run holds them when it finishes.
      // The links are fired after that, and the state shown goes to the caller last.
      auto shown = run.finish(static_cast<int>(ending->restore().visitOrder.size()));
      run.fireAutoRunLinks();
      ending->answer(std::move(shown));
    });
  });
}

}  // namespace lw
