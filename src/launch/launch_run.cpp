/*
 * Carries one workspace launch from its start to its single ending. Steps on different threads add
 * phases, issues and preflight windows under mutex_, while verdicts collects how the items ended;
 * finish or cancel then turns all this into a ProfileOpenResult for the log and a card for the
 * HUD. Whichever of the two flips ended_ first does the ending, and the other returns. supersede
 * sets only stopped_, so a replaced run still needs finish to call the end hook.
 */
#include "launch/launch_run.h"

#include <algorithm>

#include "base/executor.h"
#include "base/log.h"
#include "base/main_thread_stall_monitor.h"
#include "hud/launch_hud.h"
#include "integrations/deeplink_launcher.h"
#include "launch/launch_services.h"
#include "telemetry/telemetry_seams.h"

namespace lw {

namespace {

// The case numbers follow the order of the alternatives in HUDState's value, so reordering them
// there changes the names logged here without a compile error. Every index from 6 up reads as
// cancelled.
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
    case 5:
      return "totalError";
    default:
      return "cancelled";
  }
}

int enabledApplicationCount(const BrowserProfile& profile) {
  return static_cast<int>(std::count_if(profile.applications.begin(), profile.applications.end(),
                                        [](const ApplicationInfo& a) { return a.isEnabled; }));
}

}  // namespace

LaunchRun::LaunchRun(LaunchRunServices& services, BrowserProfile workspace, std::int64_t number, bool tracked,
                     Ended ended)
    : verdicts({services.clock, services.main}),
      launchedWindows(number),
      services_(services),
      workspace_(std::move(workspace)),
      number_(number),
      tracked_(tracked),
      ended_hook_(std::move(ended)) {
  // An untracked run leaves here with zero holds and its credentials unopened, so holdEnvironment
  // and releaseEnvironment do nothing for it later.
  if (!tracked_) return;
  // The run itself holds the credentials until it ends.
  environment_.open();
  // Needs no lock, because no other thread can reach the run while it is being constructed.
  environmentHolds_ = 1;
}

LaunchRun::~LaunchRun() = default;

std::shared_ptr<LaunchRun> LaunchRun::begin(LaunchRunServices& services, BrowserProfile workspace, std::int64_t number,
                                            Ended ended) {
  // The constructor is private, so make_shared cannot call it. self() and weak_from_this() work
  // only because a shared_ptr owns the run.
  return std::shared_ptr<LaunchRun>(new LaunchRun(services, std::move(workspace), number, true, std::move(ended)));
}

std::shared_ptr<LaunchRun> LaunchRun::untracked(LaunchRunServices& services, BrowserProfile workspace) {
  auto run = std::shared_ptr<LaunchRun>(new LaunchRun(services, std::move(workspace), -1, false, nullptr));
  // Nothing is expected of a start outside a launch.
  run->verdicts.close();
  return run;
}

void LaunchRun::onMain(std::function<void()> fn) {
  // The posted work holds the alive token weakly: once the services are gone it is skipped, so raw
  // pointers captured in fn, such as the HUD's, are not followed.
  services_.main.post([alive = std::weak_ptr<int>(services_.alive), fn = std::move(fn)] {
    if (alive.lock()) fn();
  });
}

// ---- the cancel token ----

void LaunchRun::supersede() {
  // The exchange lets one call through, and a cancelled run is already stopped. ended_ stays
  // false, so finish can still end the run, without a card.
  if (!tracked_ || stopped_.exchange(true)) return;
  // Nothing waits for the verdicts of a replaced launch, and its starts get no credentials.
  verdicts.close();
  environment_.close();
}

void LaunchRun::cancel() {
  if (!tracked_ || ended_.exchange(true)) return;
  // Both flags are set before the hook and the take-backs run, so code reached from there sees a
  // stopped run, and whenCancelled runs its callback at once instead of registering it.
  stopped_ = true;
  cancelled_ = true;
  verdicts.close();
  {
    // With the count at zero, a step that gives back its hold later returns early in
    // releaseEnvironment instead of closing the credentials again.
    std::lock_guard lock(mutex_);
    environmentHolds_ = 0;
  }
  environment_.close();
  if (ended_hook_) ended_hook_(*this, true);
  log::event("⏹️", "LAUNCH", "'" + workspace_.name + "' cancelled — restore " + std::to_string(number_) + " stops");
  reportStall();
  const HUDState state{HUDState::Cancelled{workspace_.name}};
  logOutcome(state, result(std::nullopt, std::nullopt));
  services_.hud.updateState(state);
  // The map is emptied before the callbacks run, because one that calls dropWhenCancelled would
  // otherwise erase an entry from the map being walked. They run in the order they were
  // registered.
  auto takeBacks = std::move(takeBacks_);
  takeBacks_.clear();
  for (auto& [registration, takeBack] : takeBacks) takeBack();
}

std::uint64_t LaunchRun::whenCancelled(std::function<void()> takeBack) {
  // Registrations count up from 1, so the 0 answered here matches no entry and dropping it later
  // erases nothing.
  if (cancelled_) {
    takeBack();
    return 0;
  }
  takeBacks_.emplace(++nextTakeBack_, std::move(takeBack));
  return nextTakeBack_;
}

void LaunchRun::dropWhenCancelled(std::uint64_t registration) { takeBacks_.erase(registration); }

// ---- credentials ----

void LaunchRun::holdEnvironment() {
  std::lock_guard lock(mutex_);
  // A hold can only join an existing one; after zero the credentials are not taken up again. With
  // the run's own hold, one step makes the count 2, finish brings it to 1, and the step's release
  // to 0, which closes them.
  if (environmentHolds_ > 0 && !stopped_) ++environmentHolds_;
}

void LaunchRun::releaseEnvironment() {
  {
    std::lock_guard lock(mutex_);
    // A run that was cancelled or replaced no longer holds anything.
    if (environmentHolds_ == 0) return;
    if (--environmentHolds_ > 0) return;
  }
  environment_.close();
  log::event("🔐", "LAUNCH", "launch credentials cleared at the end of restore " + std::to_string(number_));
}

// ---- phase log ----

void LaunchRun::recordPhase(const std::string& phase) {
  {
    std::lock_guard lock(mutex_);
    phases_.push_back(phase);
  }
  // Called after the lock is released, so a slow log or telemetry call does not block other users
  // of mutex_. Two phases recorded at once may reach them in a different order than phases_ has.
  services_.telemetry.setRestorePhase(phase);
  log::event("🧩", "PHASE", phase);
}

std::vector<std::string> LaunchRun::phases() const {
  std::lock_guard lock(mutex_);
  return phases_;
}

std::function<std::string()> LaunchRun::phaseProvider() {
  // The weak reference lets whoever keeps the provider do so without keeping the run alive. The
  // lock is taken at each call, so it may be asked from another thread while phases are added.
  return [weak = weak_from_this()]() -> std::string {
    auto run = weak.lock();
    if (!run) return "unknown";
    std::lock_guard lock(run->mutex_);
    return run->phases_.empty() ? "start" : run->phases_.back();
  };
}

// ---- issues ----

void LaunchRun::noteBrowserNeedingProfile(const std::string& browserName) {
  std::lock_guard lock(mutex_);
  // Search and insertion share one lock, so two threads naming the same browser leave one entry.
  // The vector keeps the order of first mention.
  if (std::find(browsersNeedingProfile_.begin(), browsersNeedingProfile_.end(), browserName) ==
      browsersNeedingProfile_.end())
    browsersNeedingProfile_.push_back(browserName);
}

std::vector<std::string> LaunchRun::browsersNeedingProfile() const {
  std::lock_guard lock(mutex_);
  return browsersNeedingProfile_;
}

bool LaunchRun::firstReportOfMissingProfile(const std::string& profile) {
  std::lock_guard lock(mutex_);
  // insert reports whether the name was new, so asking and marking are one step and only one of
  // several threads gets true.
  return reportedMissingProfiles_.insert(profile).second;
}

void LaunchRun::noteRelaunched(const std::string& identity) {
  std::lock_guard lock(mutex_);
  relaunched_.insert(identity);
}

bool LaunchRun::wasRelaunched(const std::string& identity) const {
  std::lock_guard lock(mutex_);
  return relaunched_.count(identity) > 0;
}

void LaunchRun::reportFirefoxURLDeliveryFailure(const BrowserGroup& group) {
  // The verdict is recorded at once on the calling thread; only the alert waits for the main
  // thread, and it does not need the run to exist by then.
  verdicts.unplaced(launchItem(group), UnplacedApp::Reason::browserURLFailed);
  onMain([alerts = &services_.alerts] {
    alerts->showErrorAlert("Firefox URLs could not be opened",
                           "Larchwise could not deliver URLs to the selected Firefox profile. Check that the "
                           "profile exists and Firefox is responsive. No other profile was used as a fallback.");
  });
}

// ---- preflight windows ----

void LaunchRun::keepPreflight(const std::string& identity, PreflightEntry entry) {
  std::lock_guard lock(mutex_);
  preflight_[identity] = std::move(entry);
}

std::optional<PreflightEntry> LaunchRun::preflight(const std::string& identity) const {
  std::lock_guard lock(mutex_);
  auto it = preflight_.find(identity);
  if (it == preflight_.end()) return std::nullopt;
  // Answers a copy, which stays usable after the lock is released and the entry is dropped or
  // replaced.
  return it->second;
}

void LaunchRun::dropPreflight(const std::string& identity) {
  std::lock_guard lock(mutex_);
  preflight_.erase(identity);
}

std::size_t LaunchRun::preflightCount() const {
  std::lock_guard lock(mutex_);
  return preflight_.size();
}

void LaunchRun::launchedWindowMapped() {
  onMain([hud = &services_.hud] { hud->launchedWindowMapped(); });
}

// ---- the ending ----

void LaunchRun::reportStall() {
  auto report = services_.stallMonitor.stop();
  if (!report) return;
  log::event("⏱️", "STALL", "main thread during restore: " + summary(*report));
  services_.telemetry.setRestoreResponsivenessContext(*report, -1);
  // Every report reaches the log and the telemetry context, but only a long stall gets its own
  // message: 999 ms does not, 1000 ms does. The callback carries its own copy of the report.
  if (report->maxStallMs >= stallMessageThresholdMs) {
    auto copy = *report;
    services_.telemetry.captureMessage("restore_main_thread_stall",
                                       [copy](CrashScope& scope) { crash_scope::setRestoreStallContext(scope, copy); });
  }
}

void LaunchRun::logOutcome(const ProfileOpenResult& result) { logOutcome(HUDState::fromOpenResult(result), result); }

void LaunchRun::logOutcome(const HUDState& state, const ProfileOpenResult& result) {
  // The dash stays for every outcome other than a partial placement, which alone is given a
  // severity.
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

ProfileOpenResult LaunchRun::result(std::optional<int> spaceCount, std::optional<std::string> loadError) const {
  ProfileOpenResult result;
  result.profileName = workspace_.name;
  result.totalApps = enabledApplicationCount(workspace_);
  result.spaceCount = spaceCount;
  result.profileLoadError = std::move(loadError);
  // The verdicts are read afresh on each call, so a later call can answer differently. Must not be
  // called with mutex_ held, since browsersNeedingProfile locks it again.
  result.unplacedApps = verdicts.unplacedApps();
  result.failedApps = verdicts.failedApps();
  result.browsersNeedingProfile = browsersNeedingProfile();
  return result;
}

std::optional<HUDState> LaunchRun::finish(std::optional<int> spaceCount, std::optional<std::string> loadError) {
  // After this exchange a cancel returns early, so stopped_ found true further down can only come
  // from supersede.
  if (!tracked_ || ended_.exchange(true)) return std::nullopt;
  reportStall();
  if (ended_hook_) ended_hook_(*this, false);
  // Gives back only the hold the constructor took; a step with its own hold keeps the credentials
  // open.
  releaseEnvironment();
  ProfileOpenResult outcome = result(spaceCount, loadError);
  logOutcome(outcome);
  // A launch that was replaced leaves the card to the one that replaced it.
  if (stopped_) {
    log::event("⏭️", "RESTORE", "superseded — restore " + std::to_string(number_) + " ends without its card");
    return std::nullopt;
  }
  HUDState state = HUDState::fromOpenResult(outcome);
  showFinalCard(state, spaceCount, std::move(loadError));
  return state;
}

void LaunchRun::showFinalCard(const HUDState& state, std::optional<int> spaceCount,
                              std::optional<std::string> loadError) {
  services_.hud.updateState(state);
  // Shared because the callback outlives this call and compares each new outcome with the card
  // last shown, not with the first one.
  auto shown = std::make_shared<HUDState>(state);
  // The callback goes to a member of the run, so it refers to the run weakly; a strong reference
  // could make the run keep itself alive.
  verdicts.announceLateVerdicts(
      [weak = weak_from_this(), alive = std::weak_ptr<int>(services_.alive), spaceCount, shown, loadError] {
        auto run = weak.lock();
        if (!run || !alive.lock() || run->isStopped()) return;
        auto outcome = run->result(spaceCount, loadError);
        HUDState now = HUDState::fromOpenResult(outcome);
        if (now == *shown) return;
        log::event("🪟", "HUD", "a verdict came after the final card — updating it");
        logOutcome(outcome);
        *shown = now;
        run->services_.hud.updateState(now);
      });
}

void LaunchRun::fireAutoRunLinks() {
  std::vector<QuickLink> links;
  for (const auto& link : workspace_.quickLinks)
    if (link.isEnabled && link.autoOpenOnProfileSwitch) links.push_back(link);
  // The flag is touched only when there are links to fire; of several such calls, the first goes
  // on.
  if (links.empty() || linksFired_.exchange(true)) return;

  struct Firing {
    std::vector<ApplicationInfo> apps;
    std::vector<QuickLink> links;
    std::size_t next = 0;
  };
  auto firing = std::make_shared<Firing>(Firing{workspace_.applications, std::move(links)});
  auto step = std::make_shared<std::function<void()>>();
  // The step captures itself weakly, since a strong capture would never be freed. The strong
  // reference travels from the posted work to the link's callback and on to the next post, and
  // goes away after the last link.
  std::weak_ptr<std::function<void()>> weakStep = step;
  *step = [run = self(), firing, weakStep] {
    // With two links, the first two steps fire indexes 0 and 1, and the third finds next at 2 and
    // ends the chain.
    if (firing->next >= firing->links.size()) return;
    const QuickLink& link = firing->links[firing->next++];
    auto self = weakStep.lock();
    // The callback posts the next step whether or not there was an error, so a failed link does
    // not hold back the rest.
    run->services_.deeplinks.fire(link, firing->apps, DeeplinkTrigger::workspaceLaunch,
                                  [run, name = link.name, self](std::optional<std::string> error) {
                                    if (error)
                                      log::event("🔗", "DEEPLINK",
                                                 "'" + name + "' failed on workspace launch: " + *error);
                                    else
                                      log::event("🔗", "DEEPLINK", "fired '" + name + "' on workspace launch");
                                    // The next link starts only after this one finished.
                                    run->onMain([self] { (*self)(); });
                                  });
  };
  onMain([run = self(), step] {
    // Checked when the posted work runs, so a run replaced after the call but before this point
    // fires nothing.
    if (run->isStopped()) {
      log::event("🔗", "DEEPLINK",
                 "restore " + std::to_string(run->number()) + " superseded — not firing auto-run links");
      return;
    }
    (*step)();
  });
}

}  // namespace lw
