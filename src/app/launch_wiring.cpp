#include "app/launch_wiring.h"

#include "base/files.h"
#include "base/log.h"
#include "base/serial_queue.h"
#include "capture/browser_profile_detector.h"
#include "capture/firefox_capture_bridge.h"
#include "geometry/accessibility_element.h"
#include "geometry/browser_window_manager.h"
#include "geometry/defaults.h"
#include "geometry/window_calculation.h"
#include "geometry/window_util.h"
#include "launch/across_spaces_launch.h"
#include "launch/app_plan.h"
#include "launch/app_quitter.h"
#include "launch/app_window_wait.h"
#include "launch/browser_activator.h"
#include "launch/browser_launcher.h"
#include "launch/browser_process_launcher.h"
#include "launch/browser_url_delivery.h"
#include "launch/configured_app_launcher.h"
#include "launch/current_space_launch.h"
#include "launch/desktop_restore_visit.h"
#include "launch/environment_credentials.h"
#include "launch/finder_folders.h"
#include "launch/launch_stages.h"
#include "launch/launched_windows.h"
#include "launch/monitor_placement.h"
#include "launch/open_tab_filter.h"
#include "launch/preflight_snapshots.h"
#include "launch/retrying_browser_placement.h"
#include "launch/single_url_opener.h"
#include "launch/space_conflict_step.h"
#include "launch/terminal_launcher.h"
#include "launch/verified_placement.h"
#include "launch/window_frame_restore.h"
#include "launch/window_location.h"
#include "launch/workspace_launch_stages.h"
#include "model/browser_type.h"
#include "platform/apps/bundle_at_path.h"
#include "platform/apps/process_table.h"
#include "platform/apps/running_applications.h"
#include "platform/displays/display_source.h"
#include "spaces/screen_geometry.h"
#include "spaces/space_conflict_resolver.h"
#include "spaces/space_restorer.h"
#include "store/profile_manager.h"

namespace lw {

namespace {

// What the launcher is made with: the wired steps once they exist, until then the stand-ins.
class LateLaunchStages final : public LaunchStages {
 public:
  void setTarget(LaunchStages* target) { target_ = target; }

  void capturePreflightSnapshot(const BrowserProfile& profile, std::int64_t generation) override {
    target().capturePreflightSnapshot(profile, generation);
  }
  void quitPreviousWorkspaceApps(const BrowserProfile& profile) override {
    target().quitPreviousWorkspaceApps(profile);
  }
  void quitIrrelevantApps(const BrowserProfile& profile) override { target().quitIrrelevantApps(profile); }
  void applyEnvironmentCredentials(const BrowserProfile& profile) override {
    target().applyEnvironmentCredentials(profile);
  }
  void launchOnCurrentSpace(const BrowserProfile& profile, const std::string& source,
                            std::int64_t generation) override {
    target().launchOnCurrentSpace(profile, source, generation);
  }
  void runTrackedAcrossSpacesLaunch(const BrowserProfile& profile, const std::vector<SpaceLayout>& layouts,
                                    int layoutCount, int enabledApps, std::int64_t generation,
                                    const std::string& source) override {
    target().runTrackedAcrossSpacesLaunch(profile, layouts, layoutCount, enabledApps, generation, source);
  }

 private:
  LaunchStages& target() { return target_ ? *target_ : unbuilt_; }

  LaunchStages* target_ = nullptr;
  UnbuiltLaunchStages unbuilt_;
};

std::optional<std::string> bundleAtPath(const std::string& path) { return apps::bundleIdentifierAtPath(path); }

// Opens a workspace's folders; one that could not be opened is the launch's failure.
std::function<void(const BrowserProfile&)> folderOpener(FinderFolders& folders, BrowserLauncher& launcher) {
  return [&folders, &launcher](const BrowserProfile& profile) {
    for (const auto& failure : folders.openFinderFolders(profile))
      launcher.recordFailedApp(failure.name, failure.sentence);
  };
}

}  // namespace

struct LaunchWiring::Parts {
  explicit Parts(Dependencies d)
      : deps(std::move(d)),
        browsers(BrowserLocator::Places::fromEnvironment(), deps.clock),
        urls(deps.processes, deps.urlOpener, browsers),
        terminals(deps.processes, {deps.executableSearchPath, deps.shell}),
        profiles(deps.settings, deps.dirs, deps.processTable),
        openTabs(profiles, deps.companionBridge, deps.apps),
        quitter({deps.apps, deps.windows, deps.processTable, deps.clock, deps.ownPid, deps.ownBundleIdentifier, {}}),
        folders({deps.fileManager, deps.windows, deps.apps, deps.clock,
                 [&displays = deps.displays] { return primaryScreenHeight(displays.displays()); }, deps.dirs.home}),
        activator({deps.main, deps.global, browsers, deps.applications, deps.ownWindow, deps.alerts}),
        defaults(deps.settings),
        windowUtil(deps.windows, deps.clock),
        accessibility{deps.windows, deps.apps, defaults, windowUtil, &deps.displays},
        calculations(defaults) {}

  Dependencies deps;
  LateLaunchStages stages;
  BrowserLocator browsers;
  BrowserUrlDelivery urls;
  TerminalLauncher terminals;
  BrowserProfileDetector profiles;
  OpenTabReader openTabs;
  AppQuitter quitter;
  FinderFolders folders;
  BrowserActivator activator;
  Defaults defaults;
  WindowUtil windowUtil;
  AccessibilityContext accessibility;
  WindowCalculationFactory calculations;

  // Made with the launcher.
  BrowserLauncher* launcher = nullptr;
  std::unique_ptr<EnvironmentCredentials> credentials;
  std::unique_ptr<BrowserWindowManager> arrangements;
  std::unique_ptr<PreflightSnapshots> preflight;
  std::unique_ptr<VerifiedWindowPlacer> placer;
  std::unique_ptr<WindowFrameRestore> frames;
  std::unique_ptr<MonitorPlacement> placementSteps;
  std::unique_ptr<RetryingBrowserPlacement> browserPlacement;
  std::unique_ptr<ConfiguredAppLauncher> appLauncher;
  std::unique_ptr<BrowserProcessLauncher> browserProcesses;
  std::unique_ptr<CurrentSpaceLaunch> currentSpace;
  UnbuiltLaunchStages unbuilt;
  std::unique_ptr<WorkspaceLaunchStages> workspaceStages;
  std::unique_ptr<SingleUrlOpener> singleUrls;

  // The restore across Desktops, made with the store.
  ProfileManager* store = nullptr;
  std::unique_ptr<SerialQueue> evidenceQueue;
  std::unique_ptr<SpaceRestorer> restorer;
  std::unique_ptr<SpaceConflictStep> conflicts;
  std::unique_ptr<LaunchLineLog> launchLog;
  std::unique_ptr<AppPlan> plan;
  std::unique_ptr<AppWindowWait> windowWait;
  std::unique_ptr<WiredDesktopRestoreSteps> visitSteps;
  std::unique_ptr<DesktopVisit> visit;
  std::unique_ptr<AcrossSpacesLaunch> acrossSpaces;
};

LaunchWiring::LaunchWiring(Dependencies deps) : p_(std::make_unique<Parts>(std::move(deps))) {}

LaunchWiring::~LaunchWiring() = default;

LaunchStages& LaunchWiring::stages() { return p_->stages; }

BrowserActivation& LaunchWiring::browserActivation() { return p_->activator; }

const BrowserLocator& LaunchWiring::browsers() const { return p_->browsers; }

void LaunchWiring::openSingleURL(const std::string& url, const BrowserProfile& workspace) {
  if (p_->singleUrls) p_->singleUrls->openSingleURL(url, workspace);
}

void LaunchWiring::attach(BrowserLauncher& launcher) {
  Parts& p = *p_;
  const Dependencies& d = p.deps;
  p.launcher = &launcher;
  p.credentials = std::make_unique<EnvironmentCredentials>(EnvironmentCredentials::Dependencies{
      d.credentialCommands, d.shell, [&launcher](const std::string& name, const std::string& reason) {
        launcher.recordFailedApp(name, "the credential " + name + " was not set: " + reason);
      }});
  auto runningFirefox = [&detector = p.profiles](const std::string& directory) -> std::optional<pid_t> {
    return detector.runningFirefoxProfilesByPID(directory);
  };
  p.arrangements = std::make_unique<BrowserWindowManager>(p.accessibility, d.displays, p.defaults, p.calculations,
                                                          d.main, launcher.placementQueue(), d.clock, bundleAtPath);
  // Arrangements take the window the launch opened, never an older one of the same application.
  p.arrangements->setLaunchedWindowChooser([&launcher, &d](const std::string& identity) {
    std::vector<pid_t> pids;
    for (const auto& app : d.apps.runningApplications())
      if (app.bundleIdentifier == identity) pids.push_back(app.pid);
    return launchedWindowToArrange(d.windows, launcher.launchedWindows, identity, launcher.currentGeneration(), pids,
                                   [&spaces = d.spaces](platform::WindowNumber w) {
                                     return windowIsOnDesktops(spaces, w, currentSpaceIDs(spaces));
                                   });
  });
  p.preflight = std::make_unique<PreflightSnapshots>(
      PreflightSnapshots::Dependencies{launcher, d.windows, d.apps, d.displays, bundleAtPath});
  p.placer = std::make_unique<VerifiedWindowPlacer>(VerifiedWindowPlacer::Dependencies{
      launcher, d.clock, d.windows, d.apps, d.displays,
      [&preflight = *p.preflight](const std::string& bundleIdentifier, pid_t pid, std::int64_t generation) {
        return preflight.validatePreflightEntry(bundleIdentifier, pid, generation);
      },
      [&spaces = d.spaces](platform::WindowNumber window) {
        return windowIsOnDesktops(spaces, window, currentSpaceIDs(spaces));
      }});
  p.frames = std::make_unique<WindowFrameRestore>(WindowFrameRestore::Dependencies{
      launcher, d.clock, d.windows, d.apps, d.displays, d.spaces, *p.preflight, bundleAtPath,
      [&arrangements = *p.arrangements](const ApplicationInfo& app, int attempts) {
        return arrangements.applyArrangementWithRetries(app, attempts);
      },
      runningFirefox, [&table = d.processTable](pid_t pid) { return table.isRunning(pid); }, d.environment});
  p.placementSteps = std::make_unique<MonitorPlacement>(MonitorPlacement::Dependencies{
      launcher, *p.placer, d.displays, d.connectedDisplays, bundleAtPath, runningFirefox, *p.frames});
  p.browserPlacement = std::make_unique<RetryingBrowserPlacement>(RetryingBrowserPlacement::Dependencies{
      launcher, d.main, d.windows, d.apps, *p.placementSteps, runningFirefox,
      [&arrangements = *p.arrangements](const BrowserGroup& group, std::optional<pid_t> pid) {
        return arrangements.arrangeBrowserWindow(group, pid);
      },
      [&frames = *p.frames](const BrowserGroup& group, std::int64_t generation, bool leaveMinimized) {
        return frames.isBrowserLeftMinimized(group, generation, leaveMinimized);
      }});
  p.appLauncher = std::make_unique<ConfiguredAppLauncher>(ConfiguredAppLauncher::Dependencies{
      launcher, d.clock, d.main, d.global, d.applications, p.terminals, p.urls, *p.placementSteps, {}, {}});
  BrowserProcessLauncher::Profiles profiles{
      [&detector = p.profiles](const std::string& directory) -> std::optional<pid_t> {
        return detector.runningFirefoxProfilesByPID(directory);
      },
      [&detector = p.profiles](const std::string& directory) {
        return BrowserProfileDetector::findFirefoxProfile(directory, detector.loadFirefoxProfiles());
      },
      [&detector = p.profiles](const std::string& directory, BrowserType type) {
        return detector.nestedUserDataPath(directory, type);
      },
      [&tabs = p.openTabs](const BrowserGroup& group) { return tabs.openTabURLsForGroup(group); },
      [&tabs = p.openTabs](BrowserType type) { return tabs.isBrowserRunning(type); },
      [&detector = p.profiles]() -> std::optional<std::string> {
        auto loaded = detector.loadFirefoxProfiles();
        if (!loaded) return std::nullopt;
        for (const auto& profile : loaded->profiles)
          if (profile.isDefault) return profile.name;
        return std::nullopt;
      },
      [&p](const BrowserProfile& workspace, const BrowserGroup& group, const std::string& profile) {
        // The store is the main thread's; a group that got a profile meanwhile keeps it.
        p.deps.main.post([&p, id = workspace.id, groupId = group.id, profile] {
          const BrowserProfile* stored = p.store ? p.store->profile(id) : nullptr;
          if (!stored) return;
          BrowserProfile edited = *stored;
          for (auto& g : edited.browsers)
            if (g.id == groupId && g.profileDirectory.empty()) {
              g.profileDirectory = profile;
              p.store->updateProfile(edited);
              return;
            }
        });
      }};
  p.browserProcesses = std::make_unique<BrowserProcessLauncher>(BrowserProcessLauncher::Dependencies{
      launcher, d.clock, d.main, d.global, d.applications, d.windows, d.processes, p.browsers, p.urls,
      *p.browserPlacement, d.alerts, d.telemetry, std::move(profiles)});
  p.currentSpace = std::make_unique<CurrentSpaceLaunch>(CurrentSpaceLaunch::Dependencies{
      launcher, d.clock, d.main, d.global, d.hud, d.telemetry, d.notifications, p.browsers, *p.appLauncher,
      *p.browserProcesses, *p.browserPlacement, folderOpener(p.folders, launcher)});
  p.workspaceStages = std::make_unique<WorkspaceLaunchStages>(
      WorkspaceLaunchStages::Dependencies{p.quitter, *p.credentials, *p.currentSpace, p.unbuilt, p.preflight.get()});
  p.workspaceStages->attach(launcher);
  p.stages.setTarget(p.workspaceStages.get());
  p.singleUrls = std::make_unique<SingleUrlOpener>(SingleUrlOpener::Dependencies{
      d.main, launcher.browserLaunchQueue(), d.ownWindow, d.alerts, p.browsers,
      [&processes = *p.browserProcesses](const BrowserGroup& group, const BrowserProfile& workspace) {
        processes.launchBrowserProcess(group, workspace, true, false, -1, [] {});
      },
      [&currentSpace = *p.currentSpace](const BrowserProfile& workspace, std::function<void()> done) {
        currentSpace.launchProfileBrowsersThenApps(workspace, true, -1, std::move(done));
      },
      [&urls = p.urls](const std::vector<std::string>& list, const BrowserProfile& workspace) {
        urls.openURLsWithWorkspaceBrowser(list, workspace);
      }});
}

void LaunchWiring::attachAcrossSpaces(AcrossSpacesDependencies a) {
  Parts& p = *p_;
  const Dependencies& d = p.deps;
  if (!p.launcher) return;
  BrowserLauncher& launcher = *p.launcher;
  p.store = &a.store;
  p.evidenceQueue = std::make_unique<SerialQueue>(std::string(SpaceConflictResolver::kEvidenceQueueLabel), d.clock);
  p.restorer = std::make_unique<SpaceRestorer>(d.spaces, a.log, d.clock, d.main);
  auto makeResolver = [&p, &d, a] {
    // Moving an application to a Desktop here moves its windows; nothing is quit.
    SpaceConflictResolver::Environment environment{d.apps,     d.windows, d.displays, a.monitors,       d.processTable,
                                                   d.settings, d.clock,   d.main,     *p.evidenceQueue, bundleAtPath};
    environment.movesNeedNoQuit = true;
    return std::make_shared<SpaceConflictResolver>(d.spaces, d.ownBundleIdentifier, std::move(environment));
  };
  p.conflicts = std::make_unique<SpaceConflictStep>(SpaceConflictStep::Dependencies{
      launcher, d.clock, d.hud, a.analytics, a.store, a.presenter, d.displays, std::move(makeResolver)});
  p.launchLog = std::make_unique<LaunchLineLog>(&a.log, d.main);
  p.plan = std::make_unique<AppPlan>(AppPlan::Dependencies{launcher, d.clock, d.windows, d.spaces, *p.placementSteps,
                                                           *p.preflight, *p.launchLog, bundleAtPath});
  p.windowWait =
      std::make_unique<AppWindowWait>(AppWindowWait::Dependencies{launcher, d.main, d.windows, d.apps, bundleAtPath});
  p.visitSteps = std::make_unique<WiredDesktopRestoreSteps>(WiredDesktopRestoreSteps::Dependencies{
      d.main, *p.currentSpace, *p.browserPlacement, *p.plan, *p.appLauncher, *p.windowWait, *p.placementSteps,
      *p.restorer, d.spaces, d.windows,
      [&detector = p.profiles](const std::string& directory) -> std::optional<pid_t> {
        return detector.runningFirefoxProfilesByPID(directory);
      },
      folderOpener(p.folders, launcher)});
  p.visit = std::make_unique<DesktopRestoreVisit>(DesktopRestoreVisit::Dependencies{
      launcher, d.main, launcher.placementQueue(), d.global, d.hud, d.telemetry, d.notifications, d.settings,
      *p.launchLog, *p.visitSteps, [&browsers = p.browsers](BrowserType type) { return browsers.isInstalled(type); },
      bundleAtPath});
  p.acrossSpaces = std::make_unique<AcrossSpacesLaunch>(AcrossSpacesLaunch::Dependencies{launcher,
                                                                                         d.clock,
                                                                                         d.hud,
                                                                                         a.analytics,
                                                                                         d.telemetry,
                                                                                         a.store,
                                                                                         d.apps,
                                                                                         d.windows,
                                                                                         d.displays,
                                                                                         *p.conflicts,
                                                                                         *p.restorer,
                                                                                         *p.visit,
                                                                                         *p.launchLog,
                                                                                         bundleAtPath,
                                                                                         {}});
  p.workspaceStages->setAcrossSpaces(p.acrossSpaces.get());
}

}  // namespace lw
