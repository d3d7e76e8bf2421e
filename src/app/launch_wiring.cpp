#include "app/launch_wiring.h"

#include "base/files.h"
#include "base/log.h"
#include "capture/firefox_capture_bridge.h"
#include "launch/app_quitter.h"
#include "launch/browser_activator.h"
#include "launch/browser_launcher.h"
#include "launch/browser_placement.h"
#include "launch/browser_process_launcher.h"
#include "launch/browser_profile_detector.h"
#include "launch/browser_url_delivery.h"
#include "launch/configured_app_launcher.h"
#include "launch/current_space_launch.h"
#include "launch/environment_credentials.h"
#include "launch/finder_folders.h"
#include "launch/launch_stages.h"
#include "launch/open_tab_filter.h"
#include "launch/placement_steps.h"
#include "launch/terminal_launcher.h"
#include "launch/workspace_launch_stages.h"
#include "model/browser_type.h"
#include "platform/apps/process_table.h"
#include "platform/displays/display_source.h"
#include "spaces/screen_geometry.h"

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

}  // namespace

struct LaunchWiring::Parts {
  explicit Parts(Dependencies d)
      : deps(std::move(d)),
        browsers(BrowserLocator::Places::fromEnvironment(), deps.clock),
        urls(deps.processes, deps.urlOpener, browsers),
        terminals(deps.processes, {deps.executableSearchPath, deps.shell}),
        profiles(deps.settings, deps.dirs, deps.processTable),
        firefoxTabs({deps.clock, FirefoxCaptureBridge::defaultCacheRoot(deps.dirs.home),
                     [&table = deps.processTable] { return table.firefoxMainProcesses(); },
                     [&table = deps.processTable](std::int32_t pid) { return table.isRunning(pid); }}),
        openTabs(profiles, firefoxTabs, deps.apps),
        quitter({deps.apps, deps.windows, deps.processTable, deps.clock, deps.ownPid, deps.ownBundleIdentifier, {}}),
        folders({deps.fileManager, deps.windows, deps.apps, deps.clock,
                 [&displays = deps.displays] { return primaryScreenHeight(displays.displays()); }}),
        activator({deps.main, deps.global, browsers, deps.applications, deps.ownWindow, deps.alerts}) {}

  Dependencies deps;
  LateLaunchStages stages;
  BrowserLocator browsers;
  BrowserUrlDelivery urls;
  TerminalLauncher terminals;
  BrowserProfileDetector profiles;
  FirefoxCaptureBridge firefoxTabs;
  OpenTabReader openTabs;
  AppQuitter quitter;
  FinderFolders folders;
  BrowserActivator activator;

  // Made with the launcher.
  std::unique_ptr<EnvironmentCredentials> credentials;
  std::unique_ptr<UnbuiltPlacementSteps> placementSteps;
  std::unique_ptr<UnbuiltBrowserPlacement> browserPlacement;
  std::unique_ptr<ConfiguredAppLauncher> appLauncher;
  std::unique_ptr<BrowserProcessLauncher> browserProcesses;
  std::unique_ptr<CurrentSpaceLaunch> currentSpace;
  UnbuiltLaunchStages unbuilt;
  std::unique_ptr<WorkspaceLaunchStages> workspaceStages;
};

LaunchWiring::LaunchWiring(Dependencies deps) : p_(std::make_unique<Parts>(std::move(deps))) {}

LaunchWiring::~LaunchWiring() = default;

LaunchStages& LaunchWiring::stages() { return p_->stages; }

BrowserActivation& LaunchWiring::browserActivation() { return p_->activator; }

void LaunchWiring::attach(BrowserLauncher& launcher) {
  Parts& p = *p_;
  const Dependencies& d = p.deps;
  p.credentials = std::make_unique<EnvironmentCredentials>(EnvironmentCredentials::Dependencies{
      d.credentialCommands, d.shell,
      [&launcher](const std::string& name, const std::string& reason) { launcher.recordFailedApp(name, reason); }});
  p.placementSteps = std::make_unique<UnbuiltPlacementSteps>(
      [&launcher](const std::string& name, UnplacedApp::Reason reason) {
        launcher.recordUnplacedApps({name}, reason, false);
      },
      UnbuiltPlacementSteps::LeftMinimized{});
  p.browserPlacement = std::make_unique<UnbuiltBrowserPlacement>([&launcher](const BrowserGroup& group) {
    launcher.recordUnplacedApps({BrowserLauncher::browserGroupDisplayName(group)},
                                UnplacedApp::Reason::browserPlacementFailed, true);
  });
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
      [&tabs = p.openTabs](BrowserType type) { return tabs.isBrowserRunning(type); }};
  p.browserProcesses = std::make_unique<BrowserProcessLauncher>(BrowserProcessLauncher::Dependencies{
      launcher, d.clock, d.main, d.global, d.applications, d.windows, d.processes, p.browsers, p.urls,
      *p.browserPlacement, d.alerts, d.telemetry, std::move(profiles)});
  p.currentSpace = std::make_unique<CurrentSpaceLaunch>(CurrentSpaceLaunch::Dependencies{
      launcher, d.clock, d.main, d.global, d.hud, d.telemetry, d.notifications, p.browsers, *p.appLauncher,
      *p.browserProcesses, *p.browserPlacement,
      [&folders = p.folders](const BrowserProfile& profile) { folders.openFinderFolders(profile); }});
  p.workspaceStages = std::make_unique<WorkspaceLaunchStages>(
      WorkspaceLaunchStages::Dependencies{p.quitter, *p.credentials, *p.currentSpace, p.unbuilt});
  p.workspaceStages->attach(launcher);
  p.stages.setTarget(p.workspaceStages.get());
}

}  // namespace lw
