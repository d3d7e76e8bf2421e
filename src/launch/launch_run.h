#pragma once
// One launch of a workspace, shared by every step of it: the workspace, the cancel token, the
// verdicts and launched windows of its items, the credentials it holds, its phase log, its issues,
// the windows read before it changed anything, and its one ending (the stall report, the slot
// given back, the result in the log, the final card, the auto-run links). A step takes the run it
// works for and drops its work once the run is stopped: cancelled by the user, or replaced by a
// newer launch. Any thread unless said otherwise.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/clock.h"
#include "hud/launch_outcome.h"
#include "launch/launch_environment.h"
#include "launch/launch_verdicts.h"
#include "launch/launched_windows.h"
#include "model/browser_profile.h"
#include "platform/process_id.h"
#include "platform/windows/window_system.h"

namespace lw {

class DeeplinkLauncher;
class ErrorAlerts;
class Executor;
class LaunchHUD;
class LaunchTelemetry;
class MainThreadStallMonitor;
struct AcrossSpacesRestore;

// What every run reports to. Made once by the launcher (or a test); work a run posts after these
// are gone does nothing.
struct LaunchRunServices {
  Clock& clock;
  Executor& main;
  LaunchHUD& hud;
  LaunchTelemetry& telemetry;
  MainThreadStallMonitor& stallMonitor;
  DeeplinkLauncher& deeplinks;
  ErrorAlerts& alerts;
  std::shared_ptr<int> alive = std::make_shared<int>(0);
};

// The windows of a running application read at the launch's start.
struct PreflightEntry {
  pid_t pid = 0;
  std::vector<platform::WindowNumber> windows;
};

class LaunchRun : public std::enable_shared_from_this<LaunchRun> {
 public:
  // The run's end reaches its launcher (the slot goes back); `cancelled` when the user cancelled.
  using Ended = std::function<void(const LaunchRun& run, bool cancelled)>;

  // Crash reports get a message of their own from a stall this long.
  static constexpr std::int64_t stallMessageThresholdMs = 1000;

  // A tracked launch: numbered ("restore N" in the log), holding its credentials until it ends.
  static std::shared_ptr<LaunchRun> begin(LaunchRunServices& services, BrowserProfile workspace, std::int64_t number,
                                          Ended ended);
  // Starts outside a workspace launch (an editor's single URL, the links of a repeated press):
  // nothing is expected, no card, no credentials, never stopped.
  static std::shared_ptr<LaunchRun> untracked(LaunchRunServices& services, BrowserProfile workspace);

  LaunchRun(const LaunchRun&) = delete;
  LaunchRun& operator=(const LaunchRun&) = delete;
  ~LaunchRun();

  std::shared_ptr<LaunchRun> self() { return shared_from_this(); }
  const BrowserProfile& workspace() const { return workspace_; }
  std::int64_t number() const { return number_; }
  bool isTracked() const { return tracked_; }
  // The workspace leaves minimised windows as they are.
  bool leavesMinimized() const { return tracked_ && workspace_.leaveMinimizedApps; }

  // ---- the cancel token ----
  // Cancelled, or replaced by a newer launch: every later step drops its work.
  bool isStopped() const { return stopped_; }
  // A newer launch began: the run stops quietly and its card belongs to the newer one.
  void supersede();
  // Main thread. The user cancelled (the card's question, the conflict dialog): the run ends now,
  // cancelled in the log and on the card, its slot is free at once, and what it was waiting on the
  // user for is taken back.
  void cancel();
  // Main thread. `takeBack` runs once if the run is cancelled while it is registered (a question
  // on screen goes); at once when the run is already cancelled. Answers the registration, to drop
  // once the wait is over.
  std::uint64_t whenCancelled(std::function<void()> takeBack);
  void dropWhenCancelled(std::uint64_t registration);
  bool wasCancelled() const { return cancelled_; }

  // How each item ended, and which windows each start opened.
  LaunchVerdicts verdicts;
  LaunchedWindows launchedWindows;

  // ---- credentials ----
  // Filled by the preparation; each start of the run gets them in its envp. The run holds them
  // until it ends; a step that still starts processes after that holds them too. The last hold,
  // or a cancel, empties them.
  LaunchEnvironment& credentials() { return environment_; }
  LaunchEnvironment::Overlay environment() const { return environment_.overlay(); }
  void holdEnvironment();
  void releaseEnvironment();

  // ---- phase log ----
  void recordPhase(const std::string& phase);
  std::vector<std::string> phases() const;
  // The latest phase ("start" before any), for the stall monitor.
  std::function<std::string()> phaseProvider();

  // ---- issues beyond the verdicts ----
  // A browser whose group was skipped for want of a profile; each name once.
  void noteBrowserNeedingProfile(const std::string& browserName);
  std::vector<std::string> browsersNeedingProfile() const;
  // True the first time a missing Firefox profile is reported in this run.
  bool firstReportOfMissingProfile(const std::string& profile);
  // Applications the conflict step relaunched: they may still be opening windows.
  void noteRelaunched(const std::string& identity);
  bool wasRelaunched(const std::string& identity) const;
  // The group's URLs could not be delivered: its verdict and an alert.
  void reportFirefoxURLDeliveryFailure(const BrowserGroup& group);

  // ---- windows read before the launch changed anything, by application identity ----
  void keepPreflight(const std::string& identity, PreflightEntry entry);
  std::optional<PreflightEntry> preflight(const std::string& identity) const;
  void dropPreflight(const std::string& identity);
  std::size_t preflightCount() const;

  // The state of a restore across Desktops (main thread); none for a launch on the current Desktop.
  std::shared_ptr<AcrossSpacesRestore> acrossSpaces;

  // A window a start of the run opened has mapped: the card is raised above it.
  void launchedWindowMapped();

  // ---- the one ending (main thread) ----
  // The outcome so far, as the verdicts tell it.
  ProfileOpenResult result(std::optional<int> spaceCount, std::optional<std::string> loadError) const;
  // Ends the run once: the stall report, the slot back, the outcome in the log and, unless the run
  // was stopped, the final card, which a later verdict still updates until the run is stopped.
  // Answers the card shown; none when stopped or already ended.
  std::optional<HUDState> finish(std::optional<int> spaceCount, std::optional<std::string> loadError = std::nullopt);
  bool hasEnded() const { return ended_; }
  // The workspace's auto-run links, once per run, one after another once each has finished; none
  // when the run is stopped by then. Returns at once.
  void fireAutoRunLinks();

  // "terminal=<state> severity=… unplaced=[…] failed=[…]"
  static void logOutcome(const ProfileOpenResult& result);
  static void logOutcome(const HUDState& state, const ProfileOpenResult& result);

 private:
  LaunchRun(LaunchRunServices& services, BrowserProfile workspace, std::int64_t number, bool tracked, Ended ended);
  void reportStall();
  void showFinalCard(const HUDState& state, std::optional<int> spaceCount, std::optional<std::string> loadError);
  // Runs on the main executor while the services live.
  void onMain(std::function<void()> fn);

  LaunchRunServices& services_;
  const BrowserProfile workspace_;
  const std::int64_t number_;
  const bool tracked_;
  Ended ended_hook_;
  std::atomic<bool> stopped_ = false;
  std::atomic<bool> ended_ = false;
  std::atomic<bool> linksFired_ = false;
  std::atomic<bool> cancelled_ = false;
  std::uint64_t nextTakeBack_ = 0;                            // main thread
  std::map<std::uint64_t, std::function<void()>> takeBacks_;  // main thread
  LaunchEnvironment environment_;

  mutable std::mutex mutex_;
  int environmentHolds_ = 0;                         // mutex_
  std::vector<std::string> phases_;                  // mutex_
  std::vector<std::string> browsersNeedingProfile_;  // mutex_
  std::set<std::string> reportedMissingProfiles_;    // mutex_
  std::set<std::string> relaunched_;                 // mutex_
  std::map<std::string, PreflightEntry> preflight_;  // mutex_
};

}  // namespace lw
