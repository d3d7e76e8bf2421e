#pragma once
// The one object that launches workspaces: the entry with its guards (a repeated press, one launch
// at a time), the run it makes for each launch (`LaunchRun`, which holds the launch's state), the
// preparation, and the two ways of launching. A newer launch replaces the run of the last one;
// cancelling stops the run in progress.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "base/date.h"
#include "base/uuid.h"
#include "launch/launch_items.h"
#include "launch/launch_run.h"
#include "store/store_services.h"

namespace lw {

struct BrowserProfile;
class Settings;
class LaunchHUD;
class LaunchPreparation;
class LaunchQueues;
class LaunchStrategy;
class DeeplinkLauncher;
class LaunchTelemetry;
class MainThreadStallMonitor;
class ErrorAlerts;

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
    LaunchQueues& queues;
    LaunchHUD& hud;
    LaunchTelemetry& telemetry;
    MainThreadStallMonitor& stallMonitor;
    DeeplinkLauncher& deeplinks;
    ErrorAlerts& alerts;
    LaunchPreparation& preparation;
    // The launch on the current Desktop.
    LaunchStrategy& currentSpace;
    // The identity of the application at a stored path (the apps layer's by default).
    std::function<std::optional<std::string>(const std::string& path)> appIdentityAtPath;
  };

  static constexpr const char* lastLaunchedWorkspaceKey = "lastLaunchedWorkspaceID";
  static constexpr const char* browserProfilesMayHaveChanged = kBrowserProfilesMayHaveChanged;

  explicit BrowserLauncher(Dependencies deps);
  ~BrowserLauncher() override;
  BrowserLauncher(const BrowserLauncher&) = delete;
  BrowserLauncher& operator=(const BrowserLauncher&) = delete;

  // The restore across Desktops, made with the store after the launcher; until it is set a
  // workspace with Desktop layouts says in one line that it cannot launch.
  void setAcrossSpaces(LaunchStrategy* acrossSpaces);

  // WorkspaceLaunchService. Main thread; returns once the preparation is under way.
  void launchWorkspace(const BrowserProfile& profile, const std::string& source) override;
  std::optional<Uuid> lastLaunchedProfileID() const override;

  // Main thread. Stops the launch in progress, if any: its later steps drop their work, the slot
  // is free at once, and the card shows that opening was cancelled.
  void cancelLaunch();

  bool isRestoreInFlight() const;
  // The run of the latest launch (none before the first).
  std::shared_ptr<LaunchRun> currentRun() const;
  // A run for starts outside a workspace launch (the editor's single URL): nothing expected, no
  // card, no credentials.
  std::shared_ptr<LaunchRun> untrackedRun(const BrowserProfile& workspace);

 private:
  bool claimSlot();
  void ended(const LaunchRun& run, bool cancelled);
  void continueLaunch(const std::shared_ptr<LaunchRun>& run, bool appsWereQuit, const std::string& source);
  std::set<std::string> appIdentities(const BrowserProfile& profile) const;

  Dependencies deps_;
  LaunchRunServices services_;
  LaunchStrategy* acrossSpaces_ = nullptr;
  std::optional<Uuid> lastLaunchedProfileID_;
  std::optional<Date> lastLaunchAt_;

  mutable std::mutex slotLock_;
  std::shared_ptr<LaunchRun> current_;  // slotLock_
  std::int64_t launchCount_ = 0;        // slotLock_
  bool isRestoreInFlight_ = false;      // slotLock_
  Date restoreStartedAt_;               // slotLock_
};

}  // namespace lw
