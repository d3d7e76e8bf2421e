#pragma once
// The work of a restore across Desktops on each Desktop it visits: the Desktop's browsers one after
// another, the Firefox windows that show here now, the applications the plan opens (started
// together, then their windows awaited and framed), the frame sweeps, and at the end the return to
// the primary Desktop, a last try for what is still unplaced, the ordering check, the folders and
// the primary Desktop's browsers. Main thread; each step continues from the answer of the one
// before, and checks first that no newer restore took over.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/clock.h"
#include "launch/desktop_visit.h"
#include "launch/window_location.h"
#include "model/space_layout.h"

namespace lw {

class AppPlan;
class AppWindowWait;
class BrowserLauncher;
class BrowserPlacement;
class ConfiguredAppLauncher;
class CurrentSpaceLaunch;
class Executor;
class LaunchHUD;
class LaunchLineLog;
class LaunchTelemetry;
class NotificationCenter;
class PlacementSteps;
class Settings;
class SpaceRestorer;

// The launch steps a Desktop visit calls, each where it must run.
class DesktopRestoreSteps {
 public:
  virtual ~DesktopRestoreSteps() = default;

  // Main thread; `done` runs on the main thread.
  virtual void launchBrowserGroupOnCurrentSpace(const BrowserGroup& group, const BrowserProfile& profile,
                                                std::int64_t generation, std::function<void()> done) = 0;
  virtual void launchBrowserGroups(const std::vector<BrowserGroup>& groups, const BrowserProfile& profile,
                                   bool openURLs, bool place, std::int64_t generation, std::function<void()> done) = 0;
  virtual void waitForAppWindows(const std::vector<ApplicationInfo>& apps, Seconds timeout,
                                 std::function<void()> done) = 0;
  virtual void restoreSpaces(int spaceIndex, const std::vector<SpaceLayout>& layouts,
                             std::map<std::string, DeviceSpaceMap>& maps, std::function<void()> done) = 0;

  // On the placement queue.
  // The process of the running Firefox that holds the group's profile and where its windows are.
  virtual std::optional<std::pair<pid_t, WindowLocation>> probeFirefox(const BrowserGroup& group,
                                                                       const std::vector<Rect>& screenFrames,
                                                                       double primaryHeight) = 0;
  virtual bool placeBrowserWindows(const BrowserGroup& group, std::int64_t generation) = 0;
  virtual bool placeLaunchedBrowserGroup(const BrowserGroup& group, std::int64_t generation) = 0;
  virtual bool planAppOnCurrentSpace(const ApplicationInfo& app, std::int64_t generation,
                                     const AppPlanFacts& facts) = 0;
  // The names of the applications it could not place.
  virtual std::vector<std::string> applyWindowFrames(const std::vector<ApplicationInfo>& apps, int maxAttempts,
                                                     std::int64_t generation, bool onOwnDesktop,
                                                     bool skipWindowless) = 0;

  // On a worker thread; they may block it.
  virtual void launchConfiguredApp(const ApplicationInfo& app, std::int64_t generation) = 0;
  virtual void openFinderFolders(const BrowserProfile& profile) = 0;
};

class DesktopRestoreVisit final : public DesktopVisit {
 public:
  struct Dependencies {
    BrowserLauncher& launcher;
    Executor& main;
    // The launcher's placement queue: one placement call at a time.
    Executor& placement;
    // Concurrent workers: the launches of one Desktop start together there.
    Executor& global;
    LaunchHUD& hud;
    LaunchTelemetry& telemetry;
    NotificationCenter& notifications;
    const Settings& settings;
    const LaunchLineLog& log;
    DesktopRestoreSteps& steps;
    std::function<bool(BrowserType)> isInstalled;
    std::function<std::optional<std::string>(const std::string& path)> bundleIdentifierAtPath;
  };

  static constexpr Seconds appWindowTimeout{4.0};
  static constexpr Seconds settleAfterReturn{0.2};
  static constexpr Seconds afterPrimaryBrowsers{0.4};

  explicit DesktopRestoreVisit(Dependencies deps) : deps_(std::move(deps)) {}

  void launchOnSpace(const std::shared_ptr<AcrossSpacesRestore>& restore, Next next) override;
  void frameSweep(const std::shared_ptr<AcrossSpacesRestore>& restore, Next next) override;
  void returnToPrimaryAndFinish(const std::shared_ptr<AcrossSpacesRestore>& restore, Finished finished) override;

  // The application with nothing of its own to place: its windows get their frames afterwards.
  static ApplicationInfo launchCopy(const ApplicationInfo& app);
  // Whether the preflight snapshot was taken before the first phase that changed the desktop.
  static bool preflightPrecedesMutations(const std::vector<std::string>& phases);
  // A Firefox group with nothing that asks for its window to be placed.
  static bool firefoxGroupHasNoLayout(const BrowserGroup& group);
  // Firefox groups that a visit places when their window shows on the Desktop in front.
  static bool isSweptFirefoxCandidate(const BrowserGroup& group, const std::set<Uuid>& swept);

  // The Desktop's applications that kept their process and were not launched by this visit.
  std::vector<ApplicationInfo> runningGroup(const AcrossSpacesRestore& restore) const;
  struct SweepCandidates {
    std::vector<ApplicationInfo> other;      // launched or relaunched now, not running, or unknown
    std::vector<ApplicationInfo> untouched;  // running all along
  };
  // Enabled applications not yet placed whose name no application of this Desktop has.
  SweepCandidates sweepCandidates(const AcrossSpacesRestore& restore, const std::set<std::string>& placedNames) const;

 private:
  struct Visit;
  void launchBrowsers(const std::shared_ptr<Visit>& visit, std::size_t index);
  void sweepFirefox(const std::shared_ptr<Visit>& visit, std::size_t index);
  void launchApps(const std::shared_ptr<Visit>& visit);
  void sweepElsewhere(const std::shared_ptr<Visit>& visit);
  struct Ending;
  void settle(const std::shared_ptr<Ending>& ending);
  void retryUnplaced(const std::shared_ptr<Ending>& ending);
  void checkOrdering();
  void primaryBrowsers(const std::shared_ptr<Ending>& ending);
  void placePrimaryBrowser(const std::shared_ptr<Ending>& ending, std::size_t index);
  void handOver(const std::shared_ptr<Ending>& ending);
  // Runs `work` on the placement queue and `then` with its answer on the main thread.
  template <class Work, class Then>
  void onPlacement(Work work, Then then);

  Dependencies deps_;
};

// The steps over the launch's own objects.
class WiredDesktopRestoreSteps final : public DesktopRestoreSteps {
 public:
  struct Dependencies {
    Executor& main;
    CurrentSpaceLaunch& currentSpace;
    BrowserPlacement& browserPlacement;
    AppPlan& plan;
    ConfiguredAppLauncher& apps;
    AppWindowWait& windowWait;
    PlacementSteps& placement;
    SpaceRestorer& restorer;
    SpacesService& spaces;
    const platform::WindowSystem& windows;
    std::function<std::optional<pid_t>(const std::string& profileDirectory)> runningFirefox;
    std::function<void(const BrowserProfile&)> openFolders;
  };

  explicit WiredDesktopRestoreSteps(Dependencies deps) : deps_(std::move(deps)) {}

  void launchBrowserGroupOnCurrentSpace(const BrowserGroup& group, const BrowserProfile& profile,
                                        std::int64_t generation, std::function<void()> done) override;
  void launchBrowserGroups(const std::vector<BrowserGroup>& groups, const BrowserProfile& profile, bool openURLs,
                           bool place, std::int64_t generation, std::function<void()> done) override;
  void waitForAppWindows(const std::vector<ApplicationInfo>& apps, Seconds timeout,
                         std::function<void()> done) override;
  void restoreSpaces(int spaceIndex, const std::vector<SpaceLayout>& layouts,
                     std::map<std::string, DeviceSpaceMap>& maps, std::function<void()> done) override;
  std::optional<std::pair<pid_t, WindowLocation>> probeFirefox(const BrowserGroup& group,
                                                               const std::vector<Rect>& screenFrames,
                                                               double primaryHeight) override;
  bool placeBrowserWindows(const BrowserGroup& group, std::int64_t generation) override;
  bool placeLaunchedBrowserGroup(const BrowserGroup& group, std::int64_t generation) override;
  bool planAppOnCurrentSpace(const ApplicationInfo& app, std::int64_t generation, const AppPlanFacts& facts) override;
  std::vector<std::string> applyWindowFrames(const std::vector<ApplicationInfo>& apps, int maxAttempts,
                                             std::int64_t generation, bool onOwnDesktop, bool skipWindowless) override;
  void launchConfiguredApp(const ApplicationInfo& app, std::int64_t generation) override;
  void openFinderFolders(const BrowserProfile& profile) override;

 private:
  Dependencies deps_;
};

}  // namespace lw
