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
#include "base/geometry.h"
#include "launch/desktop_visit.h"
#include "launch/window_location.h"
#include "model/space_layout.h"
#include "platform/process_id.h"

namespace lw {

class Executor;
class LaunchHUD;
class LaunchLineLog;
class LaunchTelemetry;
class NotificationCenter;
class Settings;

class DesktopRestoreVisit final : public DesktopVisit {
 public:
  // The launch steps a visit calls, each where it must run (wired onto the launch's own objects).
  struct Steps {
    // Main thread; `done` runs on the main thread.
    std::function<void(const BrowserGroup& group, LaunchRun& run, std::function<void()> done)>
        launchBrowserGroupOnCurrentSpace;
    std::function<void(const std::vector<BrowserGroup>& groups, LaunchRun& run, bool openURLs, bool place,
                       std::function<void()> done)>
        launchBrowserGroups;
    std::function<void(const std::vector<ApplicationInfo>& apps, LaunchRun& run, Seconds timeout,
                       std::function<void()> done)>
        waitForAppWindows;
    std::function<void(int spaceIndex, const std::vector<SpaceLayout>& layouts,
                       std::map<std::string, DeviceSpaceMap>& maps, std::function<void()> done)>
        restoreSpaces;

    // On the placement queue.
    // The process of the running Firefox that holds the group's profile and where its windows are.
    std::function<std::optional<std::pair<pid_t, WindowLocation>>(
        const BrowserGroup& group, const std::vector<Rect>& screenFrames, double primaryHeight)>
        probeFirefox;
    std::function<bool(const BrowserGroup& group, LaunchRun& run)> placeBrowserWindows;
    // Called on the main thread, unlike its neighbours: the attempts run on the placement queue and
    // `done` runs on the main thread.
    std::function<void(const BrowserGroup& group, LaunchRun& run, std::function<void(bool placed)> done)>
        placeLaunchedBrowserGroup;
    std::function<bool(const ApplicationInfo& app, LaunchRun& run, const AppPlanFacts& facts)> planAppOnCurrentSpace;
    // The names of the applications it could not place.
    std::function<std::vector<std::string>(const std::vector<ApplicationInfo>& apps, int maxAttempts, LaunchRun& run,
                                           bool onOwnDesktop, bool skipWindowless)>
        applyWindowFrames;

    // Starts the applications together, sharing one reading of the desktop; `done` (on any thread)
    // once each start returned.
    std::function<void(const std::vector<ApplicationInfo>& apps, LaunchRun& run, std::function<void()> done)>
        launchConfiguredApps;
    // On a worker thread; it may block it.
    // Opens the folders and records a folder that could not be opened.
    std::function<void(LaunchRun& run)> openFileManagerFolders;
  };

  struct Dependencies {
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
    Steps steps;
    std::function<bool(BrowserType)> isInstalled;
    std::function<std::optional<std::string>(const std::string& path)> appIdentityAtPath;
  };

  explicit DesktopRestoreVisit(Dependencies deps) : deps_(std::move(deps)) {}

  void launchOnSpace(LaunchRun& run, Next next) override;
  void frameSweep(LaunchRun& run, Next next) override;
  void returnToPrimaryAndFinish(LaunchRun& run, Finished finished) override;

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
  // Enabled applications of the workspace not yet placed (`placedKeys`: by item key) whose name no
  // application of this Desktop has.
  SweepCandidates sweepCandidates(const BrowserProfile& workspace, const AcrossSpacesRestore& restore,
                                  const std::set<std::string>& placedKeys) const;

 private:
  struct Visit;
  void launchBrowsers(const std::shared_ptr<Visit>& visit, std::size_t index);
  void sweepFirefox(const std::shared_ptr<Visit>& visit, std::size_t index);
  void launchApps(const std::shared_ptr<Visit>& visit);
  // Once the starts returned: waits for their windows, then frames them.
  void waitForWindows(const std::shared_ptr<Visit>& visit);
  void sweepElsewhere(const std::shared_ptr<Visit>& visit);
  struct Ending;
  void settle(const std::shared_ptr<Ending>& ending);
  void retryUnplaced(const std::shared_ptr<Ending>& ending);
  void checkOrdering(const LaunchRun& run);
  void primaryBrowsers(const std::shared_ptr<Ending>& ending);
  void placePrimaryBrowser(const std::shared_ptr<Ending>& ending, std::size_t index);
  void handOver(const std::shared_ptr<Ending>& ending);
  // Runs `work` on the placement queue and `then` with its answer on the main thread.
  template <class Work, class Then>
  void onPlacement(Work work, Then then);

  Dependencies deps_;
};

}  // namespace lw
