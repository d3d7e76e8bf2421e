/*
 * Builds the object graph behind a workspace launch and connects its steps. Parts owns the pieces:
 * its constructor makes the ones that need only the platform services or each other, build() lays
 * the launch steps and the launcher over them, and attachAcrossSpaces later adds the restore
 * across Desktops and hands it to the launcher. Most lambdas only turn one step's callback into a
 * call on another step, and a few also move the work or its completion to another queue. Since the
 * steps refer to each other by reference, the order of making, declaring and destroying them
 * matters throughout.
 */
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
#include "launch/file_manager_folders.h"
#include "launch/launch_preparation.h"
#include "launch/launch_queues.h"
#include "launch/launch_run.h"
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
#include "model/browser_type.h"
#include "platform/apps/app_identity_at_path.h"
#include "platform/apps/process_table.h"
#include "platform/apps/running_applications.h"
#include "platform/displays/display_source.h"
#include "spaces/screen_geometry.h"
#include "spaces/space_conflict_resolver.h"
#include "spaces/space_restorer.h"
#include "store/profile_manager.h"

namespace lw {

namespace {

// Forwards to the platform lookup under one plain name, so the steps below can all be given the
// same function. An empty result passes through unchanged.
std::optional<std::string> appIdentityAtPath(const std::string& path) { return apps::appIdentityAtPath(path); }

// Opens a workspace's folders, each with its verdict in the run.
std::function<void(LaunchRun&)> folderOpener(FileManagerFolders& folders) {
  // The returned function keeps a reference to the folders, so it must not outlive them. Its
  // holders, currentSpace and visit, are declared after folders in Parts and therefore go first.
  return [&folders](LaunchRun& run) {
    using Kind = FileManagerFolders::FolderVerdict::Kind;
    for (const auto& verdict : folders.openFileManagerFolders(run.workspace())) {
      const LaunchItem item = folderItem(verdict.name);
      // The run hears of the item before its outcome, and each case below then records one outcome
      // for it.
      run.verdicts.expect(item);
      // The switch has no default, so a compiler with switch warnings can point out a new Kind.
      // Without a case of its own such a folder would stay expected in the run with no outcome.
      // Opened and already open count the same for the run and differ only in the log line.
      switch (verdict.kind) {
        case Kind::opened:
          log::event("📁", "VERDICT", "'" + verdict.name + "' opened in the file manager");
          run.verdicts.settled(item);
          break;
        case Kind::alreadyOpen:
          log::event("📁", "VERDICT", "'" + verdict.name + "' was open in the file manager already");
          run.verdicts.settled(item);
          break;
        case Kind::placed:
          run.verdicts.placed(item);
          break;
        case Kind::noWindow:
          run.verdicts.unplaced(item, UnplacedApp::Reason::noWindowFound);
          break;
        case Kind::offTarget:
          run.verdicts.unplaced(item, UnplacedApp::Reason::landedOffTarget);
          break;
        case Kind::failed:
          run.verdicts.failed(item, verdict.sentence);
          break;
      }
    }
  };
}

}  // namespace

// Members are initialised in the order they are declared and destroyed in reverse. Each one may
// therefore refer to those above it: openTabs takes profiles, and accessibility takes defaults and
// windowUtil. Moving a declaration can leave a reference to something not yet made or already
// gone.
struct LaunchWiring::Parts {
  // d is moved into deps first, so everything after that reads deps and not the emptied parameter.
  // The screen height is passed as a function and worked out at each call, so a change of displays
  // is picked up.
  explicit Parts(Dependencies d)
      : deps(std::move(d)),
        queues({deps.clock, deps.main, deps.global, deps.windows}),
        browsers(BrowserLocator::Places::fromEnvironment(), deps.clock),
        urls(deps.processes, deps.urlOpener, browsers),
        terminals(deps.processes, {deps.executableSearchPath, deps.shell}),
        profiles(deps.settings, deps.dirs, deps.processTable),
        openTabs(profiles, deps.companionBridge, deps.apps),
        quitter({deps.apps, deps.windows, deps.processTable, deps.clock, deps.ownPid, deps.ownAppIdentity, {}}),
        folders({deps.fileManager, deps.windows, deps.apps, deps.clock,
                 [&displays = deps.displays] { return primaryScreenHeight(displays.displays()); }, deps.dirs.home}),
        activator({deps.main, deps.global, browsers, deps.applications, deps.ownWindow, deps.alerts}),
        defaults(deps.settings),
        windowUtil(deps.windows, deps.clock),
        accessibility{deps.windows, deps.apps, defaults, windowUtil, &deps.displays},
        calculations(defaults),
        credentials({deps.credentialCommands, deps.shell}),
        preflight({deps.windows, deps.apps, deps.displays, appIdentityAtPath}) {}

  // The queues stop before the steps their work reaches go, and the launcher forgets the restore
  // across Desktops, which goes first.
  ~Parts() {
    // The launcher holds a plain pointer to acrossSpaces, the last member and so the first
    // destroyed. It is null here if build() threw before making it, because Parts is complete by
    // then and this destructor still runs.
    if (launcher) launcher->setAcrossSpaces(nullptr);
    // A destructor's body runs before any member is destroyed, so work that is still finishing
    // finds every step in place. After stopQueues() this is a second stop of the same queues.
    queues.stop();
  }

  // Declared first because the other members and the steps made later take their services from it.
  // It must stay at this address, which holds because Parts lives on the heap and is not moved.
  Dependencies deps;
  LaunchQueues queues;
  BrowserLocator browsers;
  BrowserUrlDelivery urls;
  TerminalLauncher terminals;
  BrowserProfileDetector profiles;
  OpenTabReader openTabs;
  AppQuitter quitter;
  FileManagerFolders folders;
  BrowserActivator activator;
  Defaults defaults;
  WindowUtil windowUtil;
  AccessibilityContext accessibility;
  WindowCalculationFactory calculations;
  EnvironmentCredentials credentials;
  PreflightSnapshots preflight;

  // Empty until build() fills them, in this same order. Each step is thus destroyed before the
  // ones it refers to, for instance placementSteps before frames and placer.
  std::unique_ptr<BrowserWindowManager> arrangements;
  std::unique_ptr<VerifiedWindowPlacer> placer;
  std::unique_ptr<WindowFrameRestore> frames;
  std::unique_ptr<MonitorPlacement> placementSteps;
  std::unique_ptr<RetryingBrowserPlacement> browserPlacement;
  std::unique_ptr<ConfiguredAppLauncher> appLauncher;
  std::unique_ptr<BrowserProcessLauncher> browserProcesses;
  std::unique_ptr<CurrentSpaceLaunch> currentSpace;
  std::unique_ptr<WorkspacePreparation> preparation;
  std::unique_ptr<BrowserLauncher> launcher;
  std::unique_ptr<SingleUrlOpener> singleUrls;

  // The restore across Desktops, made with the store.
  ProfileManager* store = nullptr;
  // From here on the members stay empty until attachAcrossSpaces. The queue stands before
  // conflicts because the resolvers that step creates post to it.
  std::unique_ptr<SerialQueue> evidenceQueue;
  std::unique_ptr<SpaceRestorer> restorer;
  std::unique_ptr<SpaceConflictStep> conflicts;
  std::unique_ptr<LaunchLineLog> launchLog;
  std::unique_ptr<AppPlan> plan;
  std::unique_ptr<AppWindowWait> windowWait;
  std::unique_ptr<DesktopVisit> visit;
  std::unique_ptr<AcrossSpacesLaunch> acrossSpaces;

  void build();
};

// Each step is given the earlier ones by dereferencing their pointers, so the order of these
// statements is fixed: placementSteps takes *frames, and currentSpace takes *browserProcesses.
// Moving a step above one it uses would dereference a null pointer. Lambdas that capture this look
// a pointer up only when they are called.
void LaunchWiring::Parts::build() {
  const Dependencies& d = deps;
  // One lookup from a profile directory to the process running it, or none. Four steps get a copy,
  // so starting, placing and restoring a browser agree on which process is meant. It refers to the
  // profiles member, which outlives them.
  auto runningFirefox = [&detector = profiles](const std::string& directory) -> std::optional<pid_t> {
    return detector.runningFirefoxProfilesByPID(directory);
  };
  arrangements = std::make_unique<BrowserWindowManager>(accessibility, d.displays, defaults, calculations, d.main,
                                                        queues.placement(), d.clock, appIdentityAtPath);
  placer = std::make_unique<VerifiedWindowPlacer>(
      VerifiedWindowPlacer::Dependencies{d.clock, d.windows, d.apps, d.displays,
                                         [this](LaunchRun& run, const std::string& appIdentity, pid_t pid) {
                                           return preflight.validatePreflightEntry(run, appIdentity, pid);
                                         },
                                         [&spaces = d.spaces](platform::WindowNumber window) {
                                           // The current Desktops are read at each check and not
                                           // stored, so a Desktop switch between two checks
                                           // counts.
                                           return windowIsOnDesktops(spaces, window, currentSpaceIDs(spaces));
                                         }});
  frames = std::make_unique<WindowFrameRestore>(WindowFrameRestore::Dependencies{
      queues, d.clock, d.windows, d.apps, d.displays, d.spaces, preflight, appIdentityAtPath,
      [this](const ApplicationInfo& app, int attempts, WindowFrameRestore::LaunchedWindowChooser chooser) {
        return arrangements->applyArrangementWithRetries(app, attempts, std::move(chooser));
      },
      runningFirefox, [&table = d.processTable](pid_t pid) { return table.isRunning(pid); }, d.environment});
  // Takes both the display source and the numbered list, because "Monitor N" counts positions in
  // the latter.
  placementSteps = std::make_unique<MonitorPlacement>(MonitorPlacement::Dependencies{
      queues, *placer, d.displays, d.connectedDisplays, appIdentityAtPath, runningFirefox, *frames});
  browserPlacement = std::make_unique<RetryingBrowserPlacement>(RetryingBrowserPlacement::Dependencies{
      queues, d.windows, d.apps, *placementSteps, runningFirefox,
      [this](const BrowserGroup& group, std::optional<pid_t> pid) {
        return arrangements->arrangeBrowserWindow(group, pid);
      },
      [this](const BrowserGroup& group, LaunchRun& run) { return frames->isBrowserLeftMinimized(group, run); }});
  // The fields are filled by position. The two empty braces leave their fields value-initialised
  // and keep the monitor preference and the Desktop lookup in their own places.
  appLauncher = std::make_unique<ConfiguredAppLauncher>(
      ConfiguredAppLauncher::Dependencies{queues,
                                          d.applications,
                                          d.apps,
                                          terminals,
                                          urls,
                                          *placementSteps,
                                          {},
                                          {},
                                          d.monitorPreference,
                                          [&spaces = d.spaces] { return currentSpaceIDs(spaces); }});
  BrowserProcessLauncher::Profiles browserProfiles{
      runningFirefox,
      [&detector = profiles](const std::string& directory) {
        // The profiles are loaded anew for each search, so nothing is cached here that could go
        // stale.
        return BrowserProfileDetector::findFirefoxProfile(directory, detector.loadFirefoxProfiles());
      },
      [&detector = profiles](const std::string& directory, BrowserType type) {
        return detector.nestedUserDataPath(directory, type);
      },
      [&tabs = openTabs](const BrowserGroup& group) { return tabs.openTabURLsForGroup(group); },
      [&tabs = openTabs](BrowserType type) { return tabs.isBrowserRunning(type); },
      [&detector = profiles]() -> std::optional<std::string> {
        auto loaded = detector.loadFirefoxProfiles();
        // A failed load and a list without a default give the same empty answer, so the caller
        // cannot tell them apart.
        if (!loaded) return std::nullopt;
        // The first profile marked default wins: with "work" unmarked and "home" and "old" both
        // marked, the result is "home".
        for (const auto& profile : loaded->profiles)
          if (profile.isDefault) return profile.name;
        return std::nullopt;
      },
      [this](const BrowserProfile& workspace, const BrowserGroup& group, const std::string& profile) {
        // The store is the main thread's; a group that got a profile meanwhile keeps it.
        deps.main.post([this, id = workspace.id, groupId = group.id, profile] {
          // This runs later on the main thread, so only the ids and the name were copied and the
          // workspace is looked up again. Before attachAcrossSpaces there is no store, and a
          // workspace deleted meanwhile is not found; either way nothing is written.
          const BrowserProfile* stored = store ? store->profile(id) : nullptr;
          if (!stored) return;
          // The edit starts from the stored workspace and not from the launch's copy, so changes
          // saved since the launch began are kept.
          BrowserProfile edited = *stored;
          for (auto& g : edited.browsers)
            if (g.id == groupId && g.profileDirectory.empty()) {
              // If the group's directory is still empty, it becomes, say, "work" and is saved. If
              // the user chose "home" meanwhile, the condition fails, the loop runs out and the
              // store is not touched.
              g.profileDirectory = profile;
              store->updateProfile(edited);
              return;
            }
        });
      }};
  browserProcesses = std::make_unique<BrowserProcessLauncher>(
      BrowserProcessLauncher::Dependencies{queues, d.applications, d.windows, d.processes, browsers, urls,
                                           *browserPlacement, d.alerts, d.telemetry, std::move(browserProfiles)});
  currentSpace = std::make_unique<CurrentSpaceLaunch>(
      CurrentSpaceLaunch::Dependencies{queues, d.hud, d.telemetry, d.notifications, browsers, *appLauncher,
                                       *browserProcesses, *browserPlacement, folderOpener(folders)});
  // The snapshot and the credentials work on the run itself, while the two quitting steps need
  // only its workspace.
  preparation = std::make_unique<WorkspacePreparation>(WorkspacePreparation::Dependencies{
      queues, d.apps, d.ownWindow,
      [this](LaunchRun& run, DesktopReading* desktop) { preflight.capturePreflightSnapshot(run, desktop); },
      [this](const BrowserProfile& workspace) { quitter.quitPreviousWorkspaceApps(workspace); },
      [this](const BrowserProfile& workspace) { quitter.quitIrrelevantApps(workspace); },
      [this](LaunchRun& run) { credentials.applyEnvironmentCredentials(run.workspace(), run.credentials()); },
      appIdentityAtPath});
  // Made without the restore across Desktops, which does not exist yet; attachAcrossSpaces sets it
  // afterwards.
  launcher = std::make_unique<BrowserLauncher>(
      BrowserLauncher::Dependencies{d.settings, queues, d.hud, d.telemetry, d.stallMonitor, d.deeplinks, d.alerts,
                                    *preparation, *currentSpace, appIdentityAtPath});
  singleUrls = std::make_unique<SingleUrlOpener>(SingleUrlOpener::Dependencies{
      d.main, queues.browserLaunch(), d.ownWindow, d.alerts, browsers,
      [this](const BrowserGroup& group, const BrowserProfile& workspace) {
        // The pointer from untrackedRun is a temporary that lasts to the end of this statement, so
        // work that goes on longer has to hold the run itself. The empty function at the end means
        // that nobody waits for the start to finish.
        browserProcesses->launchBrowserProcess(group, *launcher->untrackedRun(workspace), true, false, [] {});
      },
      [this](const BrowserProfile& workspace, std::function<void()> done) {
        currentSpace->launchProfileBrowsersThenApps(*launcher->untrackedRun(workspace), true, std::move(done));
      },
      [this](const std::vector<std::string>& list, const BrowserProfile& workspace) {
        urls.openURLsWithWorkspaceBrowser(list, workspace);
      }});
}

// p_ is complete before build() runs, so if build() throws, ~Parts still cleans up whatever was
// made.
LaunchWiring::LaunchWiring(Dependencies deps) : p_(std::make_unique<Parts>(std::move(deps))) { p_->build(); }

// Defined here because unique_ptr needs the full Parts type to destroy it, and the header only
// declares it.
LaunchWiring::~LaunchWiring() = default;

BrowserLauncher& LaunchWiring::launcher() { return *p_->launcher; }

BrowserActivation& LaunchWiring::browserActivation() { return p_->activator; }

const BrowserLocator& LaunchWiring::browsers() const { return p_->browsers; }

void LaunchWiring::openSingleURL(const std::string& url, const BrowserProfile& workspace) {
  p_->singleUrls->openSingleURL(url, workspace);
}

// Only the queues stop. The steps stay alive until the destructor, so references handed out
// earlier remain valid.
void LaunchWiring::stopQueues() { p_->queues.stop(); }

// Call it once, on the main thread, after the store is made. A second call would replace the
// queue, the restorer and the other pieces while the launcher still points at the restore built
// over the old ones. Everything referred to in the argument has to outlive this object.
void LaunchWiring::attachAcrossSpaces(AcrossSpacesDependencies a) {
  Parts& p = *p_;
  const Dependencies& d = p.deps;
  // Also switches on the saving of detected browser profiles set up in build(). That task reads
  // this pointer on the main thread.
  p.store = &a.store;
  p.evidenceQueue = std::make_unique<SerialQueue>(std::string(SpaceConflictResolver::kEvidenceQueueLabel), d.clock);
  p.restorer = std::make_unique<SpaceRestorer>(d.spaces, a.log, d.clock, d.main);
  // Makes a new resolver at each call, long after this function has returned. That works because p
  // and d are references to objects owned by this wiring, so capturing them by reference reaches
  // those objects and not the locals, and a is copied along with the references it holds.
  auto makeResolver = [&p, &d, a] {
    // Moving an application to a Desktop here moves its windows; nothing is quit.
    SpaceConflictResolver::Environment environment{d.apps,           d.windows,        d.displays, a.monitors,
                                                   d.processTable,   d.settings,       d.clock,    d.main,
                                                   *p.evidenceQueue, appIdentityAtPath};
    environment.movesNeedNoQuit = true;
    return std::make_shared<SpaceConflictResolver>(d.spaces, d.ownAppIdentity, std::move(environment));
  };
  p.conflicts = std::make_unique<SpaceConflictStep>(SpaceConflictStep::Dependencies{
      d.clock, d.hud, a.analytics, a.store, a.presenter, d.displays, std::move(makeResolver)});
  // Has to exist before the plan, the visit and the restore below, which all keep a reference to
  // it.
  p.launchLog = std::make_unique<LaunchLineLog>(&a.log, d.main);
  p.plan = std::make_unique<AppPlan>(AppPlan::Dependencies{d.clock, d.windows, d.apps, d.spaces, *p.placementSteps,
                                                           p.preflight, *p.launchLog, appIdentityAtPath});
  p.windowWait =
      std::make_unique<AppWindowWait>(AppWindowWait::Dependencies{p.queues, d.windows, d.apps, appIdentityAtPath});
  // One function for each thing the visit asks of the launch, filled in by position. They all
  // reach the steps through p, so the visit does not depend on how the launch is put together.
  DesktopRestoreVisit::Steps steps{
      [&p](const BrowserGroup& group, LaunchRun& run, std::function<void()> done) {
        // The completion may arrive on another thread, so it is posted and the visit carries on
        // from the main one. The completions of the steps that follow are handed on as they are,
        // apart from the placement of a launched group.
        p.currentSpace->launchBrowserGroupOnCurrentSpace(
            group, run, [&main = p.deps.main, done = std::move(done)] { main.post(done); });
      },
      [&p](const std::vector<BrowserGroup>& groups, LaunchRun& run, bool openURLs, bool place,
           std::function<void()> done) {
        p.currentSpace->launchBrowserGroups(groups, run, openURLs, place, std::move(done));
      },
      [&p](const std::vector<ApplicationInfo>& apps, LaunchRun& run, Seconds timeout, std::function<void()> done) {
        p.windowWait->waitForAppWindows(apps, run, timeout, std::move(done));
      },
      [&p](int spaceIndex, const std::vector<SpaceLayout>& layouts, std::map<std::string, DeviceSpaceMap>& maps,
           std::function<void()> done) { p.restorer->restoreSpaces(spaceIndex, layouts, maps, std::move(done)); },
      [&p](const BrowserGroup& group, const std::vector<Rect>& screenFrames,
           double primaryHeight) -> std::optional<std::pair<pid_t, WindowLocation>> {
        auto pid = p.profiles.runningFirefoxProfilesByPID(group.profileDirectory);
        // Without a running process for the profile there is no window to locate. Otherwise the
        // pid goes back with the location, so the caller knows which process was looked at.
        if (!pid) return std::nullopt;
        auto& spaces = p.deps.spaces;
        return std::make_pair(*pid, windowLocationOfProcess(p.deps.windows, spaces, *pid, currentSpaceIDs(spaces),
                                                            screenFrames, primaryHeight));
      },
      [&p](const BrowserGroup& group, LaunchRun& run) { return p.browserPlacement->placeBrowserWindows(group, run); },
      [&p](const BrowserGroup& group, LaunchRun& run, std::function<void(bool)> done) {
        // Placement runs on its own queue after this call has returned, so the group is copied and
        // run.self() keeps the run alive. The result then goes back by another post: a failed
        // placement calls done(false) on the main thread, not on the placement queue.
        p.queues.placement().post([&p, group, run = run.self(), done = std::move(done)] {
          p.currentSpace->placeLaunchedBrowserGroup(
              group, *run, [&main = p.deps.main, done](bool placed) { main.post([done, placed] { done(placed); }); });
        });
      },
      [&p](const ApplicationInfo& app, LaunchRun& run, const AppPlanFacts& facts) {
        return p.plan->planAppOnCurrentSpace(app, run, facts);
      },
      [&p](const std::vector<ApplicationInfo>& apps, int maxAttempts, LaunchRun& run, bool onOwnDesktop,
           bool skipWindowless) {
        return p.placementSteps->applyWindowFrames(apps, maxAttempts, run, onOwnDesktop, skipWindowless);
      },
      [&p](const std::vector<ApplicationInfo>& apps, LaunchRun& run, std::function<void()> done) {
        p.appLauncher->launchTogether(apps, run, std::move(done));
      },
      folderOpener(p.folders)};
  p.visit = std::make_unique<DesktopRestoreVisit>(DesktopRestoreVisit::Dependencies{
      d.main, p.queues.placement(), d.global, d.hud, d.telemetry, d.notifications, d.settings, *p.launchLog,
      std::move(steps), [&browsers = p.browsers](BrowserType type) { return browsers.isInstalled(type); },
      appIdentityAtPath});
  p.acrossSpaces = std::make_unique<AcrossSpacesLaunch>(AcrossSpacesLaunch::Dependencies{d.clock,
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
                                                                                         appIdentityAtPath,
                                                                                         {}});
  // Comes last, when all the pieces are in place, since from here the launcher can use the
  // restore. Parts keeps the ownership and takes the pointer back in its destructor.
  p.launcher->setAcrossSpaces(p.acrossSpaces.get());
}

}  // namespace lw
