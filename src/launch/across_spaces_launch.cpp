/*
 * Restores a workspace one Desktop at a time, as a chain of callbacks. The entry point adds
 * analytics and stores the Desktop maps around the chain. The chain resolves Space conflicts,
 * compares process snapshots taken before and after, spreads applications and browsers over
 * Desktops, then alternates between switching and advancing until the last visit. The steps share
 * their state through run.acrossSpaces, which has to be set before the conflict step can answer.
 * Every way of stopping or finishing goes through one shared Ending, which passes the result on at
 * most once.
 */
#include "launch/across_spaces_launch.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "base/clock.h"
#include "base/json.h"
#include "base/log.h"
#include "hud/launch_hud.h"
#include "launch/app_plan.h"
#include "launch/launch_run.h"
#include "launch/space_conflict_step.h"
#include "model/browser_type.h"
#include "platform/apps/running_applications.h"
#include "platform/system/os_release.h"
#include "platform/windows/window_system.h"
#include "spaces/space_conflict_resolver.h"
#include "spaces/space_restorer.h"
#include "store/profile_manager.h"
#include "store/store_services.h"
#include "telemetry/telemetry_seams.h"

namespace lw {

namespace {

constexpr std::int64_t kHighestDesktop = 64;

// A number outside the range counts as no choice at all: 0 and 65 are treated like an unset
// preference, so the captured windows or the fallback decide instead.
bool isChosenDesktop(const std::optional<std::int64_t>& desktop) {
  return desktop && *desktop >= 1 && *desktop <= kHighestDesktop;
}

void restoreLine(const std::string& text) { log::event("🚀", "RESTORE", text); }
void pidLine(const std::string& text) { log::event("🔍", "PID-SNAP", text); }

template <class Range, class Text>
std::string listText(const Range& items, Text text) {
  std::string out = "[";
  bool first = true;
  for (const auto& item : items) {
    // The text function has to return a std::string, because this sum starts from a plain
    // character pointer. Two items give "[a, b]" and an empty range gives "[]".
    out += (first ? "" : ", ") + text(item);
    first = false;
  }
  return out + "]";
}

std::string numberList(const std::vector<std::int64_t>& numbers) {
  return listText(numbers, [](std::int64_t n) { return std::to_string(n); });
}

// The keys come out ascending, as the map orders them. assign() relies on getting a plain list it
// can compare with a single chosen Desktop.
std::vector<std::int64_t> keysOf(const std::map<std::int64_t, int>& counts) {
  std::vector<std::int64_t> out;
  for (const auto& [index, count] : counts) out.push_back(index);
  return out;
}

std::string fileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }
std::string stemName(const std::string& path) { return std::filesystem::path(path).stem().string(); }

std::int64_t millisecondsSince(const Clock& clock, Date start) {
  // The cast drops the fraction: 1.2345 seconds becomes 1234.
  return static_cast<std::int64_t>(clock.now().secondsSince(start) * 1000);
}

}  // namespace

// Ends the restore once, whichever step stops or finishes it.
struct AcrossSpacesLaunch::Ending {
  DesktopVisit::Finished finished;
  void operator()(std::optional<HUDState> state) {
    // The callback is taken out and the member cleared before the call, so a second ending finds
    // nothing to run, even one triggered from inside the callback. The explicit clearing matters
    // because a moved-from std::function is left in an unspecified state.
    auto callback = std::move(finished);
    finished = nullptr;
    if (callback) callback(std::move(state));
  }
};

// ---- pure rules ----

std::int64_t AcrossSpacesLaunch::chooseDesktopIndex(std::optional<std::int64_t> preferred,
                                                    const std::map<std::int64_t, int>& counts, std::int64_t fallback) {
  // A valid choice wins even when every captured window was on another Desktop.
  if (isChosenDesktop(preferred)) return *preferred;
  if (counts.empty()) return fallback;
  // Ascending keys: the first of the largest counts is the lowest Desktop among them.
  auto best = counts.begin();
  // The comparison is strict so that a tie keeps the earlier key. With counts {2:1, 3:4, 5:4} the
  // best moves from 2 to 3 and stays there, since 5 only equals it.
  for (auto it = counts.begin(); it != counts.end(); ++it)
    if (it->second > best->second) best = it;
  return best->first;
}

std::vector<SpaceLayout> AcrossSpacesLaunch::synthesizeLayoutForOverride(const std::vector<SpaceLayout>& layouts,
                                                                         const std::vector<Override>& overrides) {
  // A layout is identified by display and index together, so Desktop 2 on two monitors makes two
  // different keys.
  auto key = [](const std::string& display, std::int64_t index) { return display + "#" + std::to_string(index); };
  std::set<std::string> keys;
  for (const auto& l : layouts) keys.insert(key(l.displayIdentity, l.spaceIndex));
  std::vector<SpaceLayout> out = layouts;
  for (const auto& [index, display] : overrides) {
    // The insert both tests and records the key. An override that a saved layout covers adds
    // nothing, and two applications sent to the same Desktop of the same display add one layout
    // between them.
    if (!keys.insert(key(display, index)).second) continue;
    out.push_back(SpaceLayout{display, index, SpaceType::user, {}});
    // Shortened for the log line only; the layout above keeps the full identity.
    std::string tail = display.size() > 8 ? display.substr(display.size() - 8) : display;
    restoreLine("  synthesized layout for user override: display=" + tail + " spaceIndex=" + std::to_string(index));
  }
  return out;
}

std::string AcrossSpacesLaunch::pidSnapshotStatus(std::optional<pid_t> before, std::optional<pid_t> after) {
  if (!before && !after) return "not running (will launch fresh)";
  if (!after) return "terminated, no relaunch (PID was " + std::to_string(*before) + ")";
  if (!before) return "newly launched by resolver (PID=" + std::to_string(*after) + ") → eligible";
  // The three tests above have returned for every case with a missing value, so both can be
  // dereferenced from here on. 410 and 410 means the process survived the conflict step; 410 and
  // 522 means it was replaced.
  if (*before == *after) return "SAME PID " + std::to_string(*before) + " → NOT relaunched, will skip activation";
  return "PID changed " + std::to_string(*before) + "→" + std::to_string(*after) + " → was relaunched, eligible";
}

std::vector<std::int64_t> AcrossSpacesLaunch::visitOrder(const std::vector<std::int64_t>& assigned,
                                                         std::int64_t primary) {
  // The set sorts and removes repeats in one go: assigned [3, 1, 3] with primary 2 gives [1, 2,
  // 3].
  std::set<std::int64_t> order(assigned.begin(), assigned.end());
  order.insert(primary);
  return {order.begin(), order.end()};
}

// ---- the tracked restore ----

void AcrossSpacesLaunch::launch(LaunchRun& run, const std::string& source) {
  const BrowserProfile& profile = run.workspace();
  const std::vector<SpaceLayout> layouts = profile.spaceLayouts.value_or(std::vector<SpaceLayout>{});
  const auto layoutCount = static_cast<std::int64_t>(layouts.size());
  const auto enabledApps = static_cast<std::int64_t>(std::count_if(
      profile.applications.begin(), profile.applications.end(), [](const ApplicationInfo& a) { return a.isEnabled; }));
  deps_.analytics.track("spaces_launch_started", {{"space_count", layoutCount}, {"app_count", enabledApps}});
  Date started = deps_.clock.now();
  // A shared copy of the stored maps. The conflict step and the Desktop switches are handed this
  // same object, and the closing callback stores whatever it holds by then.
  auto maps = std::make_shared<std::map<std::string, DeviceSpaceMap>>(
      profile.spaceMapsByDisplay.value_or(std::map<std::string, DeviceSpaceMap>{}));

  // The callback holds run.self() rather than the reference, because the restore can end long
  // after this method has returned. The counts are captured too, so the closing event reports the
  // same numbers as the starting one.
  launchAcrossSpaces(
      run, layouts, maps,
      [this, run = run.self(), maps, started, layoutCount, enabledApps, source](std::optional<HUDState> finalCard) {
        // Stored after every return: the switches may have learnt where the Desktops are now.
        deps_.store.updateSpaceMaps(*maps, run->workspace().id);
        const std::int64_t duration = millisecondsSince(deps_.clock, started);
        const LaunchPhaseMetrics metrics = run->acrossSpaces ? run->acrossSpaces->metrics : LaunchPhaseMetrics{};
        // Active time is the duration less the user's waiting: 9000 ms with a wait of 2500 ms
        // reports 6500. It is held at zero should the wait come out longer than the duration.
        deps_.analytics.track("spaces_launch_completed",
                              {{"space_count", layoutCount},
                               {"app_count", enabledApps},
                               {"duration_ms", duration},
                               {"active_ms", std::max<std::int64_t>(0, duration - metrics.userWaitMs)},
                               {"user_wait_ms", metrics.userWaitMs},
                               {"conflict_ms", metrics.conflictMs},
                               {"outcome", metrics.outcome},
                               {"launch_method", source},
                               {"ax_trusted", deps_.windows.isTrusted()}});
        // Only a restore that ended on its own success card counts as a successful launch.
        bool succeeded =
            metrics.outcome != "cancelled" && finalCard && finalCard->as<HUDState::Success>() && !run->isStopped();
        // A restore marked "skipped" can still count here, since that only says no application was
        // relaunched.
        if (succeeded) deps_.telemetry.trackWorkspaceLaunchSucceeded(source);
      });
}

AcrossSpacesLaunch::PidSnapshot AcrossSpacesLaunch::pidSnapshot() const {
  PidSnapshot out;
  // Processes without an identity cannot be matched between snapshots and are left out. There is
  // one pid per identity: when several processes share one, the last in the list stays.
  for (const auto& app : deps_.apps.runningApplications())
    if (app.appIdentity && !app.appIdentity->empty()) out[*app.appIdentity] = app.pid;
  return out;
}

std::string AcrossSpacesLaunch::systemName() const {
  std::string name = platform::readOsRelease(deps_.osReleasePath).value("PRETTY_NAME");
  return name.empty() ? "Linux" : name;
}

void AcrossSpacesLaunch::launchAcrossSpaces(LaunchRun& run, const std::vector<SpaceLayout>& layouts,
                                            std::shared_ptr<std::map<std::string, DeviceSpaceMap>> deviceMap,
                                            DesktopVisit::Finished ended) {
  auto restore = std::make_shared<AcrossSpacesRestore>();
  // Later steps dereference the map without checking it, so a null argument becomes an empty map
  // here.
  restore->deviceMap = deviceMap ? std::move(deviceMap) : std::make_shared<std::map<std::string, DeviceSpaceMap>>();
  restore->facts.screens = LaunchScreens::capture(deps_.displays);
  // Has to be read before the conflict step, which may quit or relaunch applications;
  // afterConflicts() compares a second reading with this one.
  restore->facts.preResolution = pidSnapshot();
  // Set before the conflict step starts, because its answer goes to afterConflicts(), which
  // dereferences this at once.
  run.acrossSpaces = restore;
  pidLine("pre-resolution: " + std::to_string(restore->facts.preResolution.size()) + " running app(s)");

  // Shared by every callback that follows, so whichever of them ends the restore uses up the same
  // single callback.
  auto ending = std::make_shared<Ending>(Ending{std::move(ended)});
  Date conflictStart = deps_.clock.now();
  // The layouts are copied into the callback: the reference belongs to the caller, whose own copy
  // may be gone when the user answers the dialog.
  deps_.conflicts.resolveSpaceConflicts(
      run, layouts, restore->deviceMap,
      [this, run = run.self(), layouts, ending, conflictStart](ConflictStepOutcome outcome) {
        afterConflicts(*run, std::move(outcome), layouts, ending, conflictStart);
      });
}

void AcrossSpacesLaunch::afterConflicts(LaunchRun& run, ConflictStepOutcome outcome, std::vector<SpaceLayout> layouts,
                                        const std::shared_ptr<Ending>& ending, Date conflictStartedAt) {
  AcrossSpacesRestore& restore = *run.acrossSpaces;
  // These results are stored before the check for a stopped run, so the closing analytics have the
  // waiting time even then. The resolver is kept because assign() uses it to turn monitor labels
  // into displays.
  restore.resolver = std::move(outcome.resolver);
  restore.conflictStats = outcome.stats;
  restore.metrics.userWaitMs = outcome.userWaitMs;
  if (run.isStopped()) {
    log::event("⏭️", "RESTORE",
               "superseded while the conflict dialog was open — not quitting or relaunching anything");
    (*ending)(std::nullopt);
    return;
  }
  // Measured from just before the conflict step to its answer. A run that was stopped meanwhile
  // has already left above and keeps the initial value.
  restore.metrics.conflictMs = millisecondsSince(deps_.clock, conflictStartedAt);
  if (const auto& stats = restore.conflictStats) {
    if (stats->userCancelled) {
      // The user stopped the opening in the dialog: nothing is switched, launched or placed.
      restore.metrics.outcome = "cancelled";
      // The outcome is set and the run cancelled before the ending runs, because launch()'s
      // callback reads both inside that call.
      run.cancel();
      (*ending)(std::nullopt);
      return;
    }
    // This only labels the restore, which carries on. Three applications considered and none
    // relaunched gives "skipped"; with none considered the outcome keeps its initial value.
    if (stats->considered >= 1 && stats->relaunched == 0) restore.metrics.outcome = "skipped";
  }

  AppPlanFacts& facts = restore.facts;
  facts.postResolution = pidSnapshot();
  // Collects the applications whose process came through the conflict step unchanged. From {a:10,
  // b:20} before and {a:10, b:35, c:40} after, only a is collected: b was replaced and c is new.
  // The application plan examines the windows of this group before deciding whether to activate
  // them.
  for (const auto& [id, pid] : facts.postResolution)
    if (auto it = facts.preResolution.find(id); it != facts.preResolution.end() && it->second == pid)
      facts.nonRelaunchedRunning.insert(id);
  pidLine("post-resolution: " + std::to_string(facts.postResolution.size()) + " running app(s)");
  auto pidIn = [](const PidSnapshot& snapshot, const std::string& id) -> std::optional<pid_t> {
    auto it = snapshot.find(id);
    return it == snapshot.end() ? std::nullopt : std::optional<pid_t>(it->second);
  };
  for (const auto& app : run.workspace().applications) {
    if (!app.isEnabled) continue;
    auto id = deps_.appIdentityAtPath(app.path);
    if (!id) continue;
    pidLine("  '" + app.name + "' (" + *id +
            "): " + pidSnapshotStatus(pidIn(facts.preResolution, *id), pidIn(facts.postResolution, *id)));
  }
  pidLine("nonRelaunchedRunning: " + listText(facts.nonRelaunchedRunning, [](const std::string& s) { return s; }));

  // Must come before the first switch, which reads the visit order and the groups filled in here.
  assign(run, layouts);
  restore.visitPosition = 0;
  switchToDesktop(run, ending);
}

void AcrossSpacesLaunch::assign(LaunchRun& run, const std::vector<SpaceLayout>& layouts) {
  AcrossSpacesRestore& restore = *run.acrossSpaces;
  const BrowserProfile& profile = run.workspace();
  // Counts saved windows per application and Desktop. Two windows on Desktop 2 and one on Desktop
  // 3 give {2:2, 3:1}. Layouts with the same index on different displays add to the same count.
  for (const auto& layout : layouts)
    for (const auto& placement : layout.windowPlacements)
      ++restore.identityToSpaceIndices[placement.appIdentity][layout.spaceIndex];

  restoreLine("profile='" + profile.name + "' spaceLayouts=" + std::to_string(layouts.size()));
  deps_.log.logLaunchLine("restore '" + profile.name + "' on " + systemName() + ", " + std::to_string(layouts.size()) +
                          " Space layout(s), AX trusted: " + (deps_.windows.isTrusted() ? "true" : "false"));
  // Sorted as a copy for the log; the layouts handed to the restorer keep their saved order.
  std::vector<SpaceLayout> sorted = layouts;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const SpaceLayout& a, const SpaceLayout& b) { return a.spaceIndex < b.spaceIndex; });
  for (const auto& layout : sorted)
    restoreLine("  saved layout spaceIndex=" + std::to_string(layout.spaceIndex) + " apps=" +
                listText(layout.windowPlacements, [](const WindowPlacementRef& r) { return r.appIdentity; }));
  std::string entries;
  for (const auto& [id, counts] : restore.identityToSpaceIndices)
    entries += (entries.empty() ? "" : ", ") + id + "→" + numberList(keysOf(counts));
  restoreLine("bundleToSpaceIndices: " + entries);

  // The primary Desktop is the lowest index among the saved layouts, or 1 without any. The
  // emptiness check is needed because min_element on an empty range returns the end, which must
  // not be dereferenced.
  restore.primarySpaceIndex = 1;
  if (!layouts.empty())
    restore.primarySpaceIndex = std::min_element(layouts.begin(), layouts.end(), [](const auto& a, const auto& b) {
                                  return a.spaceIndex < b.spaceIndex;
                                })->spaceIndex;
  const std::int64_t primary = restore.primarySpaceIndex;

  // Stands in for applications and browsers with no captured windows, so the pointers below are
  // never null. It is static and so outlives every use.
  static const std::map<std::int64_t, int> kNoCounts;
  for (const auto& app : profile.applications) {
    if (!app.isEnabled) continue;
    auto id = deps_.appIdentityAtPath(app.path);
    const std::map<std::int64_t, int>* counts = &kNoCounts;
    if (id)
      if (auto it = restore.identityToSpaceIndices.find(*id); it != restore.identityToSpaceIndices.end())
        counts = &it->second;
    // Each enabled application goes to exactly one Desktop, even if its windows were captured on
    // several.
    std::int64_t d = chooseDesktopIndex(app.preferredDesktop, *counts, primary);
    const std::string who = "'" + fileName(app.path) + "' (" + id.value_or("(no bundle ID)") + ")";
    auto captured = keysOf(*counts);
    if (isChosenDesktop(app.preferredDesktop)) {
      std::string line = "  " + who + " placement S" + std::to_string(d);
      if (!captured.empty() && captured != std::vector<std::int64_t>{d})
        line += " (captured on " + numberList(captured) + ")";
      restoreLine(line);
    } else if (captured.empty()) {
      // Only applications with neither a chosen Desktop nor a captured window are recorded. For
      // these the application plan does not restore minimized windows, and does not report them as
      // being on the wrong Desktop.
      if (id) restore.facts.notInMap.insert(*id);
      restoreLine("  " + who + " not in map → fallback to primary spaceIndex=" + std::to_string(primary));
    } else if (captured.size() >= 2) {
      // Names the Desktops that lost out: captured on [1, 3] and assigned to 3 leaves [1].
      std::vector<std::int64_t> others;
      for (auto index : captured)
        if (index != d) others.push_back(index);
      restoreLine("  " + who + " captured on " + numberList(captured) + " → S" + std::to_string(d) + "; windows on " +
                  numberList(others) + " are not restored");
    }
    restore.appsBySpace[d].push_back(app);
  }
  restoreLine("appsBySpace groups:");
  for (const auto& [index, apps] : restore.appsBySpace)
    restoreLine("  spaceIndex=" + std::to_string(index) + ": " +
                listText(apps, [](const ApplicationInfo& a) { return stemName(a.path); }));

  // Browser groups follow the same rule as applications: choice, then captured windows, then
  // primary. They have no enabled check here and are not recorded in notInMap.
  for (const auto& group : profile.browsers) {
    const std::map<std::int64_t, int>* counts = &kNoCounts;
    if (auto id = appIdentity(group.browserType))
      if (auto it = restore.identityToSpaceIndices.find(std::string(*id)); it != restore.identityToSpaceIndices.end())
        counts = &it->second;
    restore.browsersBySpace[chooseDesktopIndex(group.preferredDesktop, *counts, primary)].push_back(group);
  }
  for (const auto& [index, groups] : restore.browsersBySpace)
    restoreLine("  browsers spaceIndex=" + std::to_string(index) + ": " +
                listText(groups, [](const BrowserGroup& g) { return std::string(json::enumText(g.browserType)); }));

  // A Desktop chosen on a specific monitor switches that monitor too.
  auto addOverride = [&](const std::optional<std::int64_t>& desktop, const std::string& monitor) {
    // Without a valid Desktop, a resolver or a display matching the label there is no override.
    // The application or group still keeps the Desktop it was assigned above.
    if (!isChosenDesktop(desktop) || !restore.resolver) return;
    if (auto display = restore.resolver->displayUUIDForMonitorLabel(monitor))
      restore.overrides.emplace_back(*desktop, *display);
  };
  for (const auto& app : profile.applications)
    if (app.isEnabled) addOverride(app.preferredDesktop, app.preferredMonitor);
  for (const auto& group : profile.browsers) addOverride(group.preferredDesktop, group.preferredMonitor);
  // Built after the assignment, so the added layouts affect only the switching. They change
  // neither the window counts nor the primary Desktop.
  restore.effectiveLayouts = synthesizeLayoutForOverride(layouts, restore.overrides);

  std::vector<std::int64_t> assigned;
  for (const auto& entry : restore.appsBySpace) assigned.push_back(entry.first);
  for (const auto& entry : restore.browsersBySpace) assigned.push_back(entry.first);
  // The primary Desktop is added even when nothing was assigned to it, so the order is never empty
  // and a first visit always exists.
  restore.visitOrder = visitOrder(assigned, primary);
}

void AcrossSpacesLaunch::switchToDesktop(LaunchRun& run, const std::shared_ptr<Ending>& ending) {
  AcrossSpacesRestore& restore = *run.acrossSpaces;
  const std::int64_t k = restore.currentSpaceIndex();
  std::string label = "spaces";
  int alsoOpening = 0;
  // The card names the first application and counts the rest: three applications show one name and
  // 2 more. A Desktop with only browsers, or with nothing, keeps the general label.
  if (auto it = restore.appsBySpace.find(k); it != restore.appsBySpace.end() && !it->second.empty()) {
    label = stemName(it->second.front().path);
    alsoOpening = static_cast<int>(it->second.size()) - 1;
  }
  deps_.hud.updateState(HUDState::Loading{run.workspace().name, label, static_cast<int>(restore.visitPosition) + 1,
                                          static_cast<int>(restore.visitOrder.size()), alsoOpening});
  run.recordPhase("space-switch");
  // Checked again at each visit, because a newer restore may have started while the previous
  // Desktop was being worked on.
  if (run.isStopped()) {
    log::event("⏭️", "RESTORE", "superseded by a newer restore — stopping before Space " + std::to_string(k));
    (*ending)(std::nullopt);
    return;
  }
  // Switching, launching and the frame sweep each start in the callback of the one before. Nothing
  // is therefore launched for this Desktop until the restorer has answered, and no frames are
  // swept until the launching is done.
  deps_.restorer.restoreSpaces(static_cast<int>(k), restore.effectiveLayouts, *restore.deviceMap,
                               [this, run = run.self(), ending, k] {
                                 deps_.visit.launchOnSpace(*run, [this, run, ending, k](bool goOn) {
                                   if (!goOn) {
                                     (*ending)(std::nullopt);
                                     return;
                                   }
                                   const auto& bySpace = run->acrossSpaces->appsBySpace;
                                   auto apps = bySpace.find(k);
                                   // Without applications here the frame sweep is skipped.
                                   // launchOnSpace() has already run, so a Desktop with only
                                   // browsers still gets its visit.
                                   if (apps == bySpace.end() || apps->second.empty()) {
                                     advance(*run, ending);
                                     return;
                                   }
                                   deps_.visit.frameSweep(*run, [this, run, ending](bool sweptOn) {
                                     if (!sweptOn) {
                                       (*ending)(std::nullopt);
                                       return;
                                     }
                                     advance(*run, ending);
                                   });
                                 });
                               });
}

void AcrossSpacesLaunch::advance(LaunchRun& run, const std::shared_ptr<Ending>& ending) {
  if (run.acrossSpaces->isLastVisit()) {
    // The only path that can carry a final card; every earlier stop ends with none.
    deps_.visit.returnToPrimaryAndFinish(run, [ending](std::optional<HUDState> state) { (*ending)(state); });
    return;
  }
  // Moved on before the switch, which takes both the Desktop and the progress number from this
  // position.
  ++run.acrossSpaces->visitPosition;
  switchToDesktop(run, ending);
}

}  // namespace lw
