#include "launch/browser_launcher.h"

#include <algorithm>
#include <cstdio>

#include "base/dispatch_group.h"
#include "base/log.h"
#include "base/main_thread_stall_monitor.h"
#include "base/settings.h"
#include "hud/launch_hud.h"
#include "integrations/deeplink_launcher.h"
#include "launch/launch_services.h"
#include "launch/launch_stages.h"
#include "model/browser_profile.h"
#include "platform/apps/bundle_at_path.h"
#include "platform/apps/running_applications.h"
#include "platform/displays/display_source.h"
#include "telemetry/telemetry_seams.h"

namespace lw {

namespace {

using R = UnplacedApp::Reason;

// Long before any launch: the slot reads as never claimed.
const Date kDistantPast = Date::fromReferenceSeconds(-63113904000.0);

std::string number(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", v);
  return buffer;
}

std::string rectText(const Rect& r) {
  return "{{" + number(r.origin.x) + ", " + number(r.origin.y) + "}, {" + number(r.size.width) + ", " +
         number(r.size.height) + "}}";
}

const char* stateName(const HUDState& state) {
  switch (state.value.index()) {
    case 0:
      return "loading";
    case 1:
      return "success";
    case 2:
      return "partialError";
    case 3:
      return "partialPlacement";
    case 4:
      return "needsBrowserProfile";
    default:
      return "totalError";
  }
}

int enabledApplicationCount(const BrowserProfile& profile) {
  return static_cast<int>(std::count_if(profile.applications.begin(), profile.applications.end(),
                                        [](const ApplicationInfo& a) { return a.isEnabled; }));
}

}  // namespace

std::string BrowserNotInstalledError::description() const { return browserName + " is not installed on this computer"; }

// ---- Screens ----

BrowserLauncher::ScreenSnapshot BrowserLauncher::ScreenSnapshot::capture(const platform::DisplaySource& source) {
  ScreenSnapshot snapshot;
  for (const auto& d : source.displays()) snapshot.displays.push_back({d.frame, d.visibleFrame, d.name});
  auto atOrigin = std::find_if(snapshot.displays.begin(), snapshot.displays.end(), [](const Display& d) {
    return d.frame.origin == Point{0, 0};
  });
  if (atOrigin != snapshot.displays.end())
    snapshot.primaryHeight = atOrigin->frame.height();
  else if (!snapshot.displays.empty())
    snapshot.primaryHeight = snapshot.displays.front().frame.height();
  return snapshot;
}

std::vector<Rect> BrowserLauncher::ScreenSnapshot::frames() const {
  std::vector<Rect> out;
  for (const auto& d : displays) out.push_back(d.frame);
  return out;
}

std::optional<BrowserLauncher::ScreenSnapshot::Display> BrowserLauncher::ScreenSnapshot::displayIntersecting(
    const Rect& frame) const {
  for (const auto& d : displays)
    if (d.frame.intersects(frame)) return d;
  return std::nullopt;
}

std::string BrowserLauncher::ScreenSnapshot::logDescription() const {
  std::string out;
  for (const auto& d : displays) out += (out.empty() ? "'" : " | '") + d.name + "' frame=" + rectText(d.frame);
  return out;
}

// ---- Life ----

BrowserLauncher::BrowserLauncher(Dependencies deps)
    : verdicts({deps.clock, deps.main}), deps_(std::move(deps)), restoreStartedAt_(kDistantPast) {
  if (!deps_.bundleIdentifierAtPath) deps_.bundleIdentifierAtPath = apps::bundleIdentifierAtPath;
  // The card's cancel question stops the launch it shows.
  deps_.hud.setOnCancelRequested([this] { cancelLaunch(currentGeneration()); });
}

BrowserLauncher::~BrowserLauncher() {
  deps_.hud.setOnCancelRequested(nullptr);
  alive_.reset();
}

std::function<void()> BrowserLauncher::guarded(std::function<void()> fn) {
  return [alive = std::weak_ptr<int>(alive_), fn = std::move(fn)] {
    if (alive.lock()) fn();
  };
}

SerialQueue& BrowserLauncher::placementQueue() {
  std::call_once(placementOnce_,
                 [this] { placementQueue_ = std::make_unique<SerialQueue>("app.larchwise.placement", deps_.clock); });
  return *placementQueue_;
}

LaunchArrivals& BrowserLauncher::arrivals() {
  std::call_once(arrivalsOnce_,
                 [this] { arrivals_ = std::make_unique<LaunchArrivals>(deps_.windows, placementQueue()); });
  return *arrivals_;
}

void BrowserLauncher::launchedWindowMapped() {
  deps_.main.post(guarded([this] { deps_.hud.launchedWindowMapped(); }));
}

ConcurrentQueue& BrowserLauncher::browserLaunchQueue() {
  std::call_once(browserLaunchOnce_, [this] {
    browserLaunchQueue_ = std::make_unique<ConcurrentQueue>("app.larchwise.browser-launch", deps_.clock);
  });
  return *browserLaunchQueue_;
}

std::optional<Uuid> BrowserLauncher::lastLaunchedProfileID() const { return lastLaunchedProfileID_; }

bool BrowserLauncher::isSuperseded(std::int64_t generation) const {
  if (generation == untrackedGeneration) return false;
  std::lock_guard lock(cacheLock);
  return generation != launchGeneration_;
}

std::int64_t BrowserLauncher::currentGeneration() const {
  std::lock_guard lock(cacheLock);
  return launchGeneration_;
}

bool BrowserLauncher::isRestoreInFlight() const {
  std::lock_guard lock(cacheLock);
  return isRestoreInFlight_;
}

// ---- Entry, guards and preparation ----

void BrowserLauncher::launchWorkspace(const BrowserProfile& profile, const std::string& source) {
  const std::string& name = profile.name;

  Date now = deps_.clock.now();
  if (lastLaunchedProfileID_ == profile.id && lastLaunchAt_) {
    double elapsed = now.secondsSince(*lastLaunchAt_);
    if (elapsed >= 0 && elapsed < redundantLaunchWindow.count()) {
      log::event("⏭️", "LAUNCH", "'" + name + "' already active — skipping redundant relaunch");
      if (!isRestoreInFlight()) {
        log::event("🔗", "DEEPLINK", "redundant relaunch — firing auto-run links only");
        fireAutoRunDeeplinks(profile, untrackedGeneration);
      }
      return;
    }
  }

  bool claimed;
  {
    std::lock_guard lock(cacheLock);
    claimed = claimRestoreSlot();
  }
  if (!claimed) {
    log::event("⏭️", "LAUNCH", "'" + name + "' ignored — a restore is already in flight");
    deps_.main.post(guarded([this, profile] { showRestoreBusy(profile); }));
    return;
  }

  lastLaunchedProfileID_ = profile.id;
  lastLaunchAt_ = deps_.clock.now();
  deps_.settings.setString(lastLaunchedWorkspaceKey, profile.id.str());
  deps_.telemetry.setRestoreInFlight(true);
  deps_.stallMonitor.start(phaseProvider());
  // Listening for windows before anything is started, so none of the launch's goes unheard.
  arrivals();
  log::line("🚀 Starting profile launch: " + name);

  std::set<std::string> bundleIDs = bundleIdentifiers(profile);

  leaveMinimizedThisRestore_ = profile.leaveMinimizedApps;
  {
    std::lock_guard lock(unplacedLock);
    browsersNeedingProfile_.clear();
  }
  {
    std::lock_guard lock(phaseLock);
    launchPhaseLog_.clear();
  }
  std::int64_t generation;
  {
    std::lock_guard lock(cacheLock);
    preflightWindows.clear();
    generation = ++launchGeneration_;
    verdicts.begin(generation);
    restoreProfileName_ = name;
    // The restore itself holds the credentials until it ends.
    launchEnvironment.open();
    environmentHolds_ = 1;
  }

  if (!deps_.windows.isTrusted())
    log::event("⚠️", "LAUNCH",
               "Larchwise cannot control windows in this session (it needs an X11 session with an EWMH window "
               "manager) — window placement and arrangement will be skipped for this launch.");

  deps_.main.post(guarded([this, name, bundleIDs, generation] {
    // A launch cancelled before its card came up keeps its final card.
    if (isSuperseded(generation)) return;
    deps_.hud.show(HUDState::Loading{name, "Preparing", 0, 0}, bundleIDs);
  }));

  recordEngagement(profile, source);

  bool restored = false;
  if (leaveMinimizedThisRestore_) {
    log::event("🪟", "LAUNCH",
               "'Leave minimized apps' is on for '" + name + "' — skipping the deminiaturize pre-pass");
  } else {
    for (const auto& app : profile.applications) {
      if (!app.isEnabled) continue;
      if (auto id = deps_.bundleIdentifierAtPath(app.path)) restored = deminiaturizeWindowsPrePass(*id) || restored;
    }
    if (!profile.browsers.empty())
      if (auto id = bundleIdentifier(profile.browsers.front().browserType))
        restored = deminiaturizeWindowsPrePass(std::string(*id)) || restored;
  }
  if (!restored) {
    prepareAfterDeminiaturize(profile, source, generation);
    return;
  }
  // Restored windows need a moment before they are read; the main thread does not wait for it.
  recordLaunchPhase("deminiaturize");
  deps_.main.postAfter(deminiaturizeSettleDelay, guarded([this, profile, source, generation] {
                         if (isSuperseded(generation)) {
                           log::event("⏭️", "RESTORE",
                                      "superseded before preparation — restore " + std::to_string(generation));
                           return;
                         }
                         prepareAfterDeminiaturize(profile, source, generation);
                       }));
}

void BrowserLauncher::prepareAfterDeminiaturize(const BrowserProfile& profile, const std::string& source,
                                                std::int64_t generation) {
  deps_.stages.capturePreflightSnapshot(profile, generation);

  if (deps_.main.isCurrent())
    minimizeOwnWindow();
  else
    performOnMainSync([this] { minimizeOwnWindow(); });

  auto group = std::make_shared<DispatchGroup>();
  bool needsMonitors = !profile.browsers.empty() && profile.browsers.front().preferredMonitor != kAnyMonitor;
  for (const auto& app : profile.applications)
    needsMonitors = needsMonitors || (app.isEnabled && app.preferredMonitor != kAnyMonitor);
  if (needsMonitors) {
    log::line("🔍 DEBUG: Profile needs monitor management, applying MonitorManager preferences");
    group->enter();
    deps_.global.post([this, group] {
      if (deps_.applyMonitorPreferences) deps_.applyMonitorPreferences();
      group->leave();
    });
  } else {
    log::line("✅ DEBUG: Profile doesn't need monitor management, SKIPPING MonitorManager preferences");
  }

  bool appsWereQuit = profile.quitAppsBeforeSwitching || profile.quitIrrelevantApps;
  if (appsWereQuit) {
    // Quitting waits for the applications to go, so it runs beside the main thread.
    group->enter();
    deps_.global.post([this, group, profile] {
      if (profile.quitAppsBeforeSwitching) deps_.stages.quitPreviousWorkspaceApps(profile);
      if (profile.quitIrrelevantApps) deps_.stages.quitIrrelevantApps(profile);
      group->leave();
    });
  }

  group->enter();
  deps_.global.post([this, group, profile] {
    deps_.stages.applyEnvironmentCredentials(profile);
    group->leave();
  });

  group->notify(deps_.main, guarded([this, profile, appsWereQuit, source, generation] {
                  if (isSuperseded(generation)) {
                    log::event("⏭️", "RESTORE",
                               "superseded after preparation — restore " + std::to_string(generation) + " stops");
                    return;
                  }
                  recordLaunchPhase("prepare-launch");
                  continueLaunch(profile, appsWereQuit, source, generation);
                }));
}

std::set<std::string> BrowserLauncher::bundleIdentifiers(const BrowserProfile& profile) const {
  std::set<std::string> ids;
  for (const auto& app : profile.applications)
    if (app.isEnabled)
      if (auto id = deps_.bundleIdentifierAtPath(app.path)) ids.insert(*id);
  for (const auto& group : profile.browsers)
    if (auto id = bundleIdentifier(group.browserType)) ids.insert(std::string(*id));
  return ids;
}

bool BrowserLauncher::claimRestoreSlot() {
  Date now = deps_.clock.now();
  if (isRestoreInFlight_) {
    if (now.secondsSince(restoreStartedAt_) <= restoreTakeOverAge.count()) return false;
    log::event("⚠️", "LAUNCH", "previous restore never signalled completion — taking over");
  }
  isRestoreInFlight_ = true;
  restoreStartedAt_ = deps_.clock.now();
  return true;
}

void BrowserLauncher::releaseRestoreSlot(std::int64_t generation) {
  if (generation != launchGeneration_) {
    log::event("⏭️", "LAUNCH",
               "restore " + std::to_string(generation) + " finished after being taken over by " +
                   std::to_string(launchGeneration_) + " — not releasing the slot");
    return;
  }
  isRestoreInFlight_ = false;
  // Crash reports sent after the restore must not read as sent during one.
  deps_.telemetry.setRestoreInFlight(false);
  releaseEnvironmentHoldLocked(generation);
}

void BrowserLauncher::keepLaunchEnvironment(std::int64_t generation) {
  std::lock_guard lock(cacheLock);
  if (generation == launchGeneration_ && environmentHolds_ > 0) ++environmentHolds_;
}

void BrowserLauncher::releaseLaunchEnvironment(std::int64_t generation) {
  std::lock_guard lock(cacheLock);
  releaseEnvironmentHoldLocked(generation);
}

void BrowserLauncher::releaseEnvironmentHoldLocked(std::int64_t generation) {
  // A launch that was cancelled or taken over no longer owns the overlay.
  if (generation != launchGeneration_ || environmentHolds_ == 0) return;
  if (--environmentHolds_ > 0) return;
  launchEnvironment.close();
  log::event("🔐", "LAUNCH", "launch credentials cleared at the end of restore " + std::to_string(generation));
}

void BrowserLauncher::showRestoreBusy(const BrowserProfile& profile) {
  deps_.hud.updateState(
      HUDState::TotalError{profile.name, "Another workspace is still opening — try again in a moment"});
}

bool BrowserLauncher::deminiaturizeWindowsPrePass(const std::string& bundleIdentifier) {
  return deminiaturizeWindowsPrePass(bundleIdentifier, deps_.apps.runningApplications());
}

bool BrowserLauncher::deminiaturizeWindowsPrePass(const std::string& bundleIdentifier,
                                                  const std::vector<platform::RunningApplication>& running) {
  auto app = std::find_if(running.begin(), running.end(), [&](const platform::RunningApplication& a) {
    return a.bundleIdentifier == bundleIdentifier;
  });
  if (app == running.end()) return false;
  bool restored = false;
  for (auto window : deps_.windows.windowsOfProcess(app->pid)) {
    auto minimized = deps_.windows.isMinimized(window);
    if (!minimized || !*minimized) continue;
    if (deps_.windows.setMinimized(window, false)) {
      log::event("🔓", "DEMIN", "'" + bundleIdentifier + "' window deminiaturized");
      restored = true;
    } else {
      log::event("🔓", "DEMIN", "'" + bundleIdentifier + "' failed to deminiaturize window: the window manager refused");
    }
  }
  return restored;
}

void BrowserLauncher::minimizeOwnWindow() {
  if (!deps_.ownWindow.exists()) return;
  recordLaunchPhase("miniaturize-self");
  deps_.ownWindow.minimize();
  log::line("✅ Larchwise app minimized");
}

void BrowserLauncher::recordEngagement(const BrowserProfile& profile, const std::string& source) {
  deps_.telemetry.recordProfileLaunch(source);
  if (!profile.savedMonitorContexts.empty()) deps_.telemetry.markFeatureUsed("multi_monitor");
  if (enabledApplicationCount(profile) > 0) deps_.telemetry.markFeatureUsed("apps");
  if (!profile.environmentCredentials.empty()) deps_.telemetry.markFeatureUsed("env_vars");
  if (!profile.quickLinks.empty()) deps_.telemetry.markFeatureUsed("quick_links");
}

void BrowserLauncher::continueLaunch(const BrowserProfile& profile, bool appsWereQuit, const std::string& source,
                                     std::int64_t generation) {
  if (profile.spaceLayouts && !profile.spaceLayouts->empty()) {
    int enabled = enabledApplicationCount(profile);
    deps_.main.post(guarded([this, profile, enabled, generation, source] {
      if (isSuperseded(generation)) return;
      const auto& layouts = *profile.spaceLayouts;
      deps_.stages.runTrackedAcrossSpacesLaunch(profile, layouts, static_cast<int>(layouts.size()), enabled, generation,
                                                source);
    }));
    return;
  }
  if (!appsWereQuit) {
    deps_.stages.launchOnCurrentSpace(profile, source, generation);
    return;
  }
  // Quitting applications need a moment to let go of their windows.
  deps_.main.postAfter(launchAfterQuitDelay, guarded([this, profile, source, generation] {
                         if (isSuperseded(generation)) return;
                         deps_.stages.launchOnCurrentSpace(profile, source, generation);
                       }));
}

void BrowserLauncher::cancelLaunch(std::int64_t generation) {
  std::string name;
  std::int64_t next;
  {
    std::lock_guard lock(cacheLock);
    if (generation != launchGeneration_ || !isRestoreInFlight_) return;
    next = ++launchGeneration_;  // every later step of the launch finds itself superseded
    isRestoreInFlight_ = false;
    name = restoreProfileName_;
    environmentHolds_ = 0;
    launchEnvironment.close();
  }
  // Nothing waits for the verdicts of a cancelled launch.
  verdicts.begin(next);
  deps_.telemetry.setRestoreInFlight(false);
  // Pressing the workspace again right after a cancel is a new launch, not a repeat of this one.
  lastLaunchedProfileID_.reset();
  lastLaunchAt_.reset();
  log::event("⏹️", "LAUNCH", "'" + name + "' cancelled — restore " + std::to_string(generation) + " stops");
  reportMainThreadStall();
  deps_.hud.updateState(HUDState::TotalError{name, "Opening cancelled"});
}

// ---- Phase log and stall report ----

void BrowserLauncher::recordLaunchPhase(const std::string& phase) {
  {
    std::lock_guard lock(phaseLock);
    launchPhaseLog_.push_back(phase);
  }
  deps_.telemetry.setRestorePhase(phase);
  log::event("🧩", "PHASE", phase);
}

std::function<std::string()> BrowserLauncher::phaseProvider() {
  return [this, alive = std::weak_ptr<int>(alive_)]() -> std::string {
    auto held = alive.lock();
    if (!held) return "unknown";
    std::lock_guard lock(phaseLock);
    return launchPhaseLog_.empty() ? "start" : launchPhaseLog_.back();
  };
}

std::vector<std::string> BrowserLauncher::launchPhaseLog() const {
  std::lock_guard lock(phaseLock);
  return launchPhaseLog_;
}

void BrowserLauncher::reportMainThreadStall() {
  auto report = deps_.stallMonitor.stop();
  if (!report) return;
  log::event("⏱️", "STALL", "main thread during restore: " + summary(*report));
  deps_.telemetry.setRestoreResponsivenessContext(*report, -1);
  if (report->maxStallMs >= stallMessageThresholdMs) {
    auto copy = *report;
    deps_.telemetry.captureMessage("restore_main_thread_stall",
                                   [copy](CrashScope& scope) { crash_scope::setRestoreStallContext(scope, copy); });
  }
}

// ---- Issues and the end of a restore ----

void BrowserLauncher::recordUnplacedApps(const std::vector<std::string>& names, UnplacedApp::Reason reason,
                                         bool isBrowser) {
  verdicts.unplaced(names, reason, isBrowser);
}

void BrowserLauncher::withdrawIssuesOfPlacedApp(const std::string& name) { verdicts.placed(name); }

void BrowserLauncher::recordFailedApp(const std::string& name, const std::string& sentence) {
  verdicts.failed(name, sentence);
}

void BrowserLauncher::noteBrowserNeedingProfile(const std::string& browserName) {
  std::lock_guard lock(unplacedLock);
  if (std::find(browsersNeedingProfile_.begin(), browsersNeedingProfile_.end(), browserName) ==
      browsersNeedingProfile_.end())
    browsersNeedingProfile_.push_back(browserName);
}

std::vector<UnplacedApp> BrowserLauncher::unplacedApps() const { return verdicts.unplacedApps(); }

std::vector<FailedApp> BrowserLauncher::failedApps() const { return verdicts.failedApps(); }

std::vector<std::string> BrowserLauncher::browsersNeedingProfile() const {
  std::lock_guard lock(unplacedLock);
  return browsersNeedingProfile_;
}

std::string BrowserLauncher::browserGroupDisplayName(const BrowserGroup& group) {
  std::string name(json::enumText(group.browserType));
  if (group.browserType == BrowserType::firefox && !group.profileDirectory.empty())
    return name + " (" + group.profileDirectory + ")";
  return name;
}

void BrowserLauncher::reportFirefoxURLDeliveryFailure(const BrowserGroup& group) {
  recordUnplacedApps({browserGroupDisplayName(group)}, R::browserURLFailed, true);
  deps_.main.post(guarded([this] {
    deps_.alerts.showErrorAlert("Firefox URLs could not be opened",
                                "Larchwise could not deliver URLs to the selected Firefox profile. Check that the "
                                "profile exists and Firefox is responsive. No other profile was used as a fallback.");
  }));
}

void BrowserLauncher::logHUDOutcome(const ProfileOpenResult& result) {
  HUDState state = HUDState::fromOpenResult(result);
  std::string severity = "-";
  if (auto placement = state.as<HUDState::PartialPlacement>())
    severity = containsWarning(placement->unplaced) ? "warning" : "information";
  std::string unplaced;
  for (const auto& a : result.unplacedApps)
    unplaced += (unplaced.empty() ? "" : ", ") + a.name + ":" + std::string(rawValue(a.reason));
  std::string failed;
  for (const auto& f : result.failedApps) failed += (failed.empty() ? "" : "; ") + f.error;
  log::event("🪟", "HUD",
             std::string("terminal=") + stateName(state) + " severity=" + severity + " unplaced=[" + unplaced +
                 "] failed=[" + failed + "]");
}

ProfileOpenResult BrowserLauncher::openResult(const BrowserProfile& profile, std::optional<int> spaceCount,
                                              std::optional<std::string> loadError) const {
  ProfileOpenResult result;
  result.profileName = profile.name;
  result.totalApps = enabledApplicationCount(profile);
  result.spaceCount = spaceCount;
  result.profileLoadError = std::move(loadError);
  result.unplacedApps = verdicts.unplacedApps();
  result.failedApps = verdicts.failedApps();
  result.browsersNeedingProfile = browsersNeedingProfile();
  return result;
}

void BrowserLauncher::showFinalCard(const BrowserProfile& profile, std::int64_t generation, const HUDState& state,
                                    std::optional<int> spaceCount) {
  deps_.hud.updateState(state);
  auto shown = std::make_shared<HUDState>(state);
  std::optional<std::string> loadError;
  if (auto total = state.as<HUDState::TotalError>()) loadError = total->reason;
  verdicts.announceLateVerdicts(guarded([this, profile, generation, spaceCount, shown, loadError] {
    if (isSuperseded(generation) || isRestoreInFlight()) return;
    auto result = openResult(profile, spaceCount, loadError);
    HUDState now = HUDState::fromOpenResult(result);
    if (now == *shown) return;
    log::event("🪟", "HUD", "a verdict came after the final card — updating it");
    logHUDOutcome(result);
    *shown = now;
    deps_.hud.updateState(now);
  }));
}

std::optional<HUDState> BrowserLauncher::finishRestore(const BrowserProfile& profile, std::int64_t generation,
                                                       int spaceCount) {
  if (activeConflictResolver)
    for (const auto& name : activeConflictResolver()) recordUnplacedApps({name}, R::onWrongDesktop, false);
  reportMainThreadStall();
  {
    std::lock_guard lock(cacheLock);
    releaseRestoreSlot(generation);
  }
  ProfileOpenResult result = openResult(profile, spaceCount, std::nullopt);
  logHUDOutcome(result);
  // A launch that was cancelled or taken over leaves the card to whoever replaced it.
  std::optional<HUDState> shown;
  if (isSuperseded(generation)) {
    log::event("⏭️", "RESTORE", "superseded — restore " + std::to_string(generation) + " ends without its card");
  } else {
    shown = HUDState::fromOpenResult(result);
    showFinalCard(profile, generation, *shown, spaceCount);
  }
  fireAutoRunDeeplinks(profile, generation);
  return shown;
}

// ---- Auto-run links ----

void BrowserLauncher::fireAutoRunDeeplinks(const BrowserProfile& profile, std::int64_t generation) {
  std::vector<QuickLink> links;
  for (const auto& link : profile.quickLinks)
    if (link.isEnabled && link.autoOpenOnProfileSwitch) links.push_back(link);
  if (links.empty()) return;

  struct Firing {
    std::vector<ApplicationInfo> apps;
    std::vector<QuickLink> links;
    std::size_t next = 0;
  };
  auto firing = std::make_shared<Firing>(Firing{profile.applications, std::move(links)});
  auto step = std::make_shared<std::function<void()>>();
  std::weak_ptr<std::function<void()>> weakStep = step;
  *step = [this, firing, weakStep] {
    if (firing->next >= firing->links.size()) return;
    const QuickLink& link = firing->links[firing->next++];
    auto self = weakStep.lock();
    deps_.deeplinks.fire(link, firing->apps, DeeplinkTrigger::workspaceLaunch,
                         [this, name = link.name, self](std::optional<std::string> error) {
                           if (error)
                             log::event("🔗", "DEEPLINK", "'" + name + "' failed on workspace launch: " + *error);
                           else
                             log::event("🔗", "DEEPLINK", "fired '" + name + "' on workspace launch");
                           // The next link starts only after this one finished.
                           deps_.main.post(guarded([self] { (*self)(); }));
                         });
  };
  deps_.main.post(guarded([this, generation, step] {
    if (isSuperseded(generation)) {
      log::event("🔗", "DEEPLINK", "restore " + std::to_string(generation) + " superseded — not firing auto-run links");
      return;
    }
    (*step)();
  }));
}

}  // namespace lw
