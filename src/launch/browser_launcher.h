#pragma once
// The one object that launches workspaces. It owns the state of the launch in progress (a
// "restore" in the logs): the launch generation, the restore slot, the issues gathered on the way
// and the phase log, guarded by three locks. Every piece of work of a launch carries its
// generation and drops itself once a newer launch (or a cancel) has raised the current one.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "base/concurrent_queue.h"
#include "base/date.h"
#include "base/executor.h"
#include "base/geometry.h"
#include "base/serial_queue.h"
#include "base/uuid.h"
#include "hud/launch_outcome.h"
#include "launch/launch_environment.h"
#include "launch/launch_verdicts.h"
#include "launch/launched_windows.h"
#include "platform/windows/window_system.h"
#include "store/store_services.h"

namespace lw {

struct BrowserProfile;
class BrowserGroup;
class Settings;
class LaunchHUD;
class LaunchStages;
class DeeplinkLauncher;
class LaunchTelemetry;
class MainThreadStallMonitor;
class OwnWindow;
class ErrorAlerts;

namespace platform {
class RunningApplications;
struct RunningApplication;
class DisplaySource;
}  // namespace platform

struct ConflictResolutionStats {
  std::int64_t considered = 0;
  std::int64_t relaunched = 0;
  std::int64_t skipped = 0;
  bool userCancelled = false;
  bool operator==(const ConflictResolutionStats&) const = default;
};

// The browser a workspace names has no build or install here.
struct BrowserNotInstalledError {
  std::string browserName;
  // "<browser> is not installed on this computer"
  std::string description() const;
};

class BrowserLauncher final : public WorkspaceLaunchService {
 public:
  struct Dependencies {
    Settings& settings;
    Clock& clock;
    Executor& main;
    // The global worker queue (monitor preferences, credentials, application launches).
    Executor& global;
    LaunchHUD& hud;
    platform::RunningApplications& apps;
    platform::WindowSystem& windows;
    platform::DisplaySource& displays;
    LaunchTelemetry& telemetry;
    MainThreadStallMonitor& stallMonitor;
    LaunchStages& stages;
    DeeplinkLauncher& deeplinks;
    OwnWindow& ownWindow;
    ErrorAlerts& alerts;
    // Moves running applications to their preferred monitors (the monitor manager's).
    std::function<void()> applyMonitorPreferences;
    // The identity of the application at a stored path (the apps layer's by default).
    std::function<std::optional<std::string>(const std::string& path)> bundleIdentifierAtPath;
  };

  struct PreflightEntry {
    pid_t pid = 0;
    std::int64_t generation = 0;
    std::vector<platform::WindowNumber> windows;
  };

  struct LaunchPhaseMetrics {
    std::int64_t conflictMs = 0;
    std::int64_t userWaitMs = 0;
    std::string outcome = "complete";
  };

  // The connected screens as one launch step sees them. Frames have the bottom-left origin.
  struct ScreenSnapshot {
    struct Display {
      Rect frame;
      Rect visibleFrame;
      std::string name;
    };
    std::vector<Display> displays;
    double primaryHeight = 0;

    // Main thread only (see performOnMainSync).
    static ScreenSnapshot capture(const platform::DisplaySource& source);
    std::vector<Rect> frames() const;
    std::optional<Display> displayIntersecting(const Rect& frame) const;
    // "'<name>' frame={{x, y}, {w, h}} | …"
    std::string logDescription() const;
  };

  static constexpr Seconds redundantLaunchWindow{5.0};
  static constexpr Seconds restoreTakeOverAge{90.0};
  static constexpr Seconds deminiaturizeSettleDelay{0.15};
  static constexpr Seconds launchAfterQuitDelay{0.2};
  static constexpr std::int64_t stallMessageThresholdMs = 1000;
  static constexpr std::int64_t untrackedGeneration = -1;
  static constexpr const char* lastLaunchedWorkspaceKey = "lastLaunchedWorkspaceID";
  // Posted after browsers were launched, with "browserType" naming the workspace's first browser.
  static constexpr const char* browserProfilesMayHaveChanged = "BrowserProfilesMayHaveChanged";

  explicit BrowserLauncher(Dependencies deps);
  ~BrowserLauncher() override;
  BrowserLauncher(const BrowserLauncher&) = delete;
  BrowserLauncher& operator=(const BrowserLauncher&) = delete;

  // WorkspaceLaunchService. Main thread; returns once the preparation is under way.
  void launchWorkspace(const BrowserProfile& profile, const std::string& source) override;
  std::optional<Uuid> lastLaunchedProfileID() const override;

  // Stops the launch of `generation` when it is still the running one: later steps find it
  // superseded, the slot is free at once, and the card shows that opening was cancelled.
  void cancelLaunch(std::int64_t generation);

  // Restore slot; the caller holds cacheLock. Releasing it also ends the restore's hold on the
  // credentials.
  bool claimRestoreSlot();
  void releaseRestoreSlot(std::int64_t generation);
  // The credentials overlay lives while the restore or any step that still starts processes for
  // it holds it; it is cleared when the last hold goes, or at once on cancel.
  void keepLaunchEnvironment(std::int64_t generation);
  void releaseLaunchEnvironment(std::int64_t generation);
  void showRestoreBusy(const BrowserProfile& profile);
  // Restores the minimised windows of the first running application with this identity.
  bool deminiaturizeWindowsPrePass(const std::string& bundleIdentifier);
  // The same over a list of the running applications just read.
  bool deminiaturizeWindowsPrePass(const std::string& bundleIdentifier,
                                   const std::vector<platform::RunningApplication>& running);
  void minimizeOwnWindow();
  void recordEngagement(const BrowserProfile& profile, const std::string& source);
  void continueLaunch(const BrowserProfile& profile, bool appsWereQuit, const std::string& source,
                      std::int64_t generation);

  // Phase log and stall report.
  void recordLaunchPhase(const std::string& phase);
  std::function<std::string()> phaseProvider();
  std::vector<std::string> launchPhaseLog() const;
  void reportMainThreadStall();

  // Launch issues and the end of a restore, recorded in `verdicts`. Any thread unless said otherwise.
  void recordUnplacedApps(const std::vector<std::string>& names, UnplacedApp::Reason reason, bool isBrowser);
  // A placed application's earlier placement issues go (not those of a wrong Desktop or a failed URL).
  void withdrawIssuesOfPlacedApp(const std::string& name);
  // An item that was refused or failed to start: the card cannot show success. `sentence` names
  // it and says why ("Foo is not installed").
  void recordFailedApp(const std::string& name, const std::string& sentence);
  // A browser whose group was skipped for want of a profile; each name once.
  void noteBrowserNeedingProfile(const std::string& browserName);
  void reportFirefoxURLDeliveryFailure(const BrowserGroup& group);
  static void logHUDOutcome(const ProfileOpenResult& result);
  // The outcome so far of the launch of `profile`, as the verdicts tell it.
  ProfileOpenResult openResult(const BrowserProfile& profile, std::optional<int> spaceCount,
                               std::optional<std::string> loadError) const;
  // Main thread; the final card of `generation` now. A verdict that comes later puts the card
  // it changes on the screen, while no newer launch has begun.
  void showFinalCard(const BrowserProfile& profile, std::int64_t generation, const HUDState& state,
                     std::optional<int> spaceCount);
  // Main thread; ends a launch across Desktops. Answers the final card it showed, none when the
  // restore was superseded (the card belongs to whoever replaced it).
  std::optional<HUDState> finishRestore(const BrowserProfile& profile, std::int64_t generation, int spaceCount);

  // Main thread; returns at once and fires the links one after another.
  void fireAutoRunDeeplinks(const BrowserProfile& profile, std::int64_t generation);

  // Whether a newer launch (or a cancel) has replaced `generation`; -1 never is.
  bool isSuperseded(std::int64_t generation) const;
  std::int64_t currentGeneration() const;
  bool isRestoreInFlight() const;
  std::vector<UnplacedApp> unplacedApps() const;
  std::vector<FailedApp> failedApps() const;
  std::vector<std::string> browsersNeedingProfile() const;
  bool leaveMinimizedThisRestore() const { return leaveMinimizedThisRestore_; }

  // "Firefox (<profile>)" when a profile is set, else the browser's name.
  static std::string browserGroupDisplayName(const BrowserGroup& group);

  // Runs `work` on the placement queue and hands its result to `continuation` on the main
  // executor: the launch waits without blocking the main thread.
  template <class Work, class Continuation>
  void runPlacement(Work work, Continuation continuation) {
    using Result = std::invoke_result_t<Work>;
    placementQueue().post([this, work = std::move(work), continuation = std::move(continuation)]() mutable {
      if constexpr (std::is_void_v<Result>) {
        work();
        deps_.main.post([continuation = std::move(continuation)]() mutable { continuation(); });
      } else {
        auto result = work();
        deps_.main.post([continuation = std::move(continuation), result = std::move(result)]() mutable {
          continuation(std::move(result));
        });
      }
    });
  }
  // Runs fn on the main thread and returns when it has run (inline when already there).
  template <class F>
  auto performOnMainSync(F&& fn) {
    return runAndWait(deps_.main, std::forward<F>(fn));
  }

  SerialQueue& placementQueue();
  ConcurrentQueue& browserLaunchQueue();
  platform::WindowSystem& windowSystem() { return deps_.windows; }
  platform::RunningApplications& runningApplications() { return deps_.apps; }
  // The launch's windows as they arrive, checked on the placement queue.
  LaunchArrivals& arrivals();
  // Any thread: a window a start of the launch opened has mapped; the card is raised above it.
  void launchedWindowMapped();

  // State the later launch steps share (see the header comment for the locks).
  std::optional<ConflictResolutionStats> lastConflictResolutionStats;
  LaunchPhaseMetrics launchPhaseMetrics;
  // The pending relaunch checks of the current launch's conflict resolution: the names of the
  // applications that came back on another Desktop.
  std::function<std::vector<std::string>()> activeConflictResolver;
  std::set<std::string> relaunchedThisRestore;             // unplacedLock
  std::set<std::string> reportedMissingFirefoxProfiles;    // unplacedLock
  std::map<std::string, PreflightEntry> preflightWindows;  // cacheLock
  // The credentials of the launch in progress, for the processes it starts.
  LaunchEnvironment launchEnvironment;
  // What each application start of the launch did, for telling its windows from older ones.
  LaunchedWindows launchedWindows;
  // How each item of the launch in progress ended.
  LaunchVerdicts verdicts;

  mutable std::mutex unplacedLock;
  mutable std::mutex cacheLock;
  mutable std::mutex phaseLock;

 private:
  void prepareAfterDeminiaturize(const BrowserProfile& profile, const std::string& source, std::int64_t generation);
  std::set<std::string> bundleIdentifiers(const BrowserProfile& profile) const;
  std::function<void()> guarded(std::function<void()> fn);
  void releaseEnvironmentHoldLocked(std::int64_t generation);  // cacheLock

  Dependencies deps_;
  std::optional<Uuid> lastLaunchedProfileID_;
  std::optional<Date> lastLaunchAt_;
  std::vector<std::string> browsersNeedingProfile_;  // unplacedLock
  std::atomic<bool> leaveMinimizedThisRestore_ = false;
  std::int64_t launchGeneration_ = 0;        // cacheLock
  bool isRestoreInFlight_ = false;           // cacheLock
  int environmentHolds_ = 0;                 // cacheLock
  Date restoreStartedAt_;                    // cacheLock
  std::string restoreProfileName_;           // cacheLock: the workspace the slot belongs to
  std::vector<std::string> launchPhaseLog_;  // phaseLock
  std::once_flag placementOnce_, browserLaunchOnce_;
  std::unique_ptr<SerialQueue> placementQueue_;
  std::unique_ptr<ConcurrentQueue> browserLaunchQueue_;
  std::once_flag arrivalsOnce_;
  std::unique_ptr<LaunchArrivals> arrivals_;  // after the placement queue: goes before it
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace lw
