/*
 * Lets one workspace launch run at a time and steers it from the request to its end.
 * launchWorkspace turns away quick repeats, claims the slot, begins a run and hands it to the
 * preparation step, whose callback, continueLaunch, picks the strategy that opens the workspace.
 * The run reports back through ended, which frees the slot. The slot flag and the current run are
 * shared between threads under slotLock_. Tasks posted to the main executor hold a weak handle on
 * services_.alive and do nothing once the launcher is gone.
 */
#include "launch/browser_launcher.h"

#include <algorithm>

#include "base/executor.h"
#include "base/log.h"
#include "base/main_thread_stall_monitor.h"
#include "base/settings.h"
#include "hud/launch_hud.h"
#include "launch/launch_queues.h"
#include "launch/launch_stages.h"
#include "launch/launch_timings.h"
#include "model/browser_profile.h"
#include "platform/apps/app_identity_at_path.h"
#include "platform/windows/window_system.h"
#include "telemetry/telemetry_seams.h"

namespace lw {

namespace {

// Long before any launch: the slot reads as never claimed.
const Date kDistantPast = Date::fromReferenceSeconds(-63113904000.0);

int enabledApplicationCount(const BrowserProfile& profile) {
  return static_cast<int>(std::count_if(profile.applications.begin(), profile.applications.end(),
                                        [](const ApplicationInfo& a) { return a.isEnabled; }));
}

}  // namespace

std::string BrowserNotInstalledError::description() const { return browserName + " is not installed on this computer"; }

// Members are initialised in the order they are declared, so deps_ must be declared before
// services_, which is built from it.
BrowserLauncher::BrowserLauncher(Dependencies deps)
    : deps_(std::move(deps)),
      services_{deps_.queues.clock(), deps_.queues.main(), deps_.hud,   deps_.telemetry,
                deps_.stallMonitor,   deps_.deeplinks,     deps_.alerts},
      restoreStartedAt_(kDistantPast) {
  if (!deps_.appIdentityAtPath) deps_.appIdentityAtPath = apps::appIdentityAtPath;
  // The card's cancel question stops the launch it shows.
  deps_.hud.setOnCancelRequested([this] { cancelLaunch(); });
}

BrowserLauncher::~BrowserLauncher() {
  // The handler captures `this`, so it is taken off the card before the members go.
  deps_.hud.setOnCancelRequested(nullptr);
  // Work a run posts from here on does nothing.
  services_.alive.reset();
}

// Kept as a plain pointer, so the strategy has to outlive its use here. It may be null, which
// continueLaunch checks.
void BrowserLauncher::setAcrossSpaces(LaunchStrategy* acrossSpaces) { acrossSpaces_ = acrossSpaces; }

std::optional<Uuid> BrowserLauncher::lastLaunchedProfileID() const { return lastLaunchedProfileID_; }

bool BrowserLauncher::isRestoreInFlight() const {
  std::lock_guard lock(slotLock_);
  return isRestoreInFlight_;
}

// May return a run that has already ended: ended clears the flag but leaves current_ in place
// until the next launch replaces it.
std::shared_ptr<LaunchRun> BrowserLauncher::currentRun() const {
  std::lock_guard lock(slotLock_);
  return current_;
}

std::shared_ptr<LaunchRun> BrowserLauncher::untrackedRun(const BrowserProfile& workspace) {
  return LaunchRun::untracked(services_, workspace);
}

// ---- Entry and guards ----

void BrowserLauncher::launchWorkspace(const BrowserProfile& profile, const std::string& source) {
  const std::string& name = profile.name;

  Date now = deps_.queues.clock().now();
  if (lastLaunchedProfileID_ == profile.id && lastLaunchAt_) {
    double elapsed = now.secondsSince(*lastLaunchAt_);
    // A negative value means the system clock was set back, and the press then counts as a new
    // launch. The time is stored only when a launch claims the slot, so repeated presses do not
    // extend the window.
    if (elapsed >= 0 && elapsed < launch_timings::repeatPressWindow.count()) {
      log::event("⏭️", "LAUNCH", "'" + name + "' already active — skipping redundant relaunch");
      // A repeat during the restore does nothing more; after it, a run that never takes the slot
      // opens just the auto-run links.
      if (!isRestoreInFlight()) {
        log::event("🔗", "DEEPLINK", "redundant relaunch — firing auto-run links only");
        untrackedRun(profile)->fireAutoRunLinks();
      }
      return;
    }
  }

  std::shared_ptr<LaunchRun> previous, run;
  {
    // The claim and the change of current_ share one lock, so no other thread can see the slot
    // taken while the old run still counts as current.
    std::lock_guard lock(slotLock_);
    if (!claimSlot()) {
      log::event("⏭️", "LAUNCH", "'" + name + "' ignored — a restore is already in flight");
      // The name and the card's pointer are captured by value because the message is shown after
      // this call has returned.
      deps_.queues.main().post([hud = &deps_.hud, name, alive = std::weak_ptr<int>(services_.alive)] {
        if (alive.lock())
          hud->updateState(HUDState::TotalError{name, "Another workspace is still opening — try again in a moment"});
      });
      return;
    }
    // Moved out here but superseded only after the lock is released, since ended takes the same
    // lock. It is null on the first launch.
    previous = std::move(current_);
    run = LaunchRun::begin(services_, profile, ++launchCount_,
                           [this, alive = std::weak_ptr<int>(services_.alive)](const LaunchRun& done, bool cancelled) {
                             if (alive.lock()) ended(done, cancelled);
                           });
    current_ = run;
  }
  // Every later step of the last launch finds it stopped.
  if (previous) previous->supersede();

  // Recorded only once the slot is claimed, so a refused press does not make its workspace the
  // last launched one.
  lastLaunchedProfileID_ = profile.id;
  lastLaunchAt_ = deps_.queues.clock().now();
  deps_.settings.setString(lastLaunchedWorkspaceKey, profile.id.str());
  deps_.telemetry.setRestoreInFlight(true);
  deps_.stallMonitor.start(run->phaseProvider());
  // Listening for windows before anything is started, so none of the launch's goes unheard.
  deps_.queues.arrivals();
  log::line("🚀 Starting profile launch: " + name);

  if (!deps_.queues.windows().isTrusted())
    log::event("⚠️", "LAUNCH",
               "Larchwise cannot control windows in this session (it needs an X11 session with an EWMH window "
               "manager) — window placement and arrangement will be skipped for this launch.");

  deps_.queues.main().post(
      [hud = &deps_.hud, run, name, ids = appIdentities(profile), alive = std::weak_ptr<int>(services_.alive)] {
        // A launch cancelled before its card came up keeps its final card.
        if (!alive.lock() || run->isStopped()) return;
        hud->show(HUDState::Loading{name, "Preparing", 0, 0}, ids);
      });

  deps_.telemetry.recordProfileLaunch(source);
  if (!profile.savedMonitorContexts.empty()) deps_.telemetry.markFeatureUsed("multi_monitor");
  if (enabledApplicationCount(profile) > 0) deps_.telemetry.markFeatureUsed("apps");
  if (!profile.environmentCredentials.empty()) deps_.telemetry.markFeatureUsed("env_vars");
  if (!profile.quickLinks.empty()) deps_.telemetry.markFeatureUsed("quick_links");

  // The callback holds the shared pointer, which keeps the run alive until preparation reports
  // back.
  deps_.preparation.prepare(*run,
                            [this, run, source](bool appsWereQuit) { continueLaunch(run, appsWereQuit, source); });
}

// Covers enabled applications and every browser group. The set merges duplicates, so a browser
// also listed as an application appears once.
std::set<std::string> BrowserLauncher::appIdentities(const BrowserProfile& profile) const {
  std::set<std::string> ids;
  for (const auto& app : profile.applications)
    if (app.isEnabled)
      if (auto id = deps_.appIdentityAtPath(app.path)) ids.insert(*id);
  for (const auto& group : profile.browsers)
    if (auto id = appIdentity(group.browserType)) ids.insert(std::string(*id));
  return ids;
}

void BrowserLauncher::continueLaunch(const std::shared_ptr<LaunchRun>& run, bool appsWereQuit,
                                     const std::string& source) {
  const BrowserProfile& profile = run->workspace();
  // A layout list that is present but empty counts as none, and the workspace opens on the current
  // Desktop.
  if (profile.spaceLayouts && !profile.spaceLayouts->empty()) {
    deps_.queues.main().post([this, run, source, alive = std::weak_ptr<int>(services_.alive)] {
      if (!alive.lock() || run->isStopped()) return;
      if (!acrossSpaces_) {
        log::event("⚠️", "LAUNCH", "launching across Desktops is not available in this build");
        return;
      }
      acrossSpaces_->launch(*run, source);
    });
    return;
  }
  if (!appsWereQuit) {
    // Nothing was quit, so the strategy starts at once on the calling thread instead of going
    // through the main executor.
    deps_.currentSpace.launch(*run, source);
    return;
  }
  // Quitting applications need a moment to let go of their windows.
  deps_.queues.main().postAfter(launch_timings::afterQuit,
                                [this, run, source, alive = std::weak_ptr<int>(services_.alive)] {
                                  // Checked again because the run may have been cancelled or
                                  // superseded during the delay.
                                  if (!alive.lock() || run->isStopped()) return;
                                  deps_.currentSpace.launch(*run, source);
                                });
}

// ---- The slot ----

bool BrowserLauncher::claimSlot() {
  // The caller must hold slotLock_, since the flag and the start time are read and written here
  // without locking.
  Date now = deps_.queues.clock().now();
  if (isRestoreInFlight_) {
    // An age of exactly slotTakeOverAge still refuses; only an older restore is taken over. The
    // caller then replaces current_, which makes ended ignore a late finish of the old run.
    if (now.secondsSince(restoreStartedAt_) <= launch_timings::slotTakeOverAge.count()) return false;
    log::event("⚠️", "LAUNCH", "previous restore never signalled completion — taking over");
  }
  isRestoreInFlight_ = true;
  restoreStartedAt_ = now;
  return true;
}

void BrowserLauncher::ended(const LaunchRun& run, bool cancelled) {
  {
    std::lock_guard lock(slotLock_);
    // Compared by address. If run 1 was taken over by run 2, the late end of run 1 finds run 2 in
    // current_ and returns, so the slot stays with run 2.
    if (current_.get() != &run) {
      log::event("⏭️", "LAUNCH",
                 "restore " + std::to_string(run.number()) + " finished after being taken over by " +
                     std::to_string(launchCount_) + " — not releasing the slot");
      return;
    }
    isRestoreInFlight_ = false;
  }
  // Crash reports sent after the restore must not read as sent during one.
  deps_.telemetry.setRestoreInFlight(false);
  // After a normal end the workspace and time are kept, which is what lets launchWorkspace
  // recognise a repeat.
  if (!cancelled) return;
  // Pressing the workspace again right after a cancel is a new launch, not a repeat of this one.
  lastLaunchedProfileID_.reset();
  lastLaunchAt_.reset();
}

void BrowserLauncher::cancelLaunch() {
  std::shared_ptr<LaunchRun> run;
  {
    std::lock_guard lock(slotLock_);
    // current_ may still point to a finished run, so the flag decides whether there is anything to
    // cancel.
    if (!isRestoreInFlight_) return;
    run = current_;
  }
  // Called after the lock is released, because a cancelled run reports to ended, which takes
  // slotLock_ itself. The copied pointer keeps the run alive meanwhile.
  if (run) run->cancel();
}

}  // namespace lw
