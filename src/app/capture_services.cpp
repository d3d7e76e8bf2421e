/*
 * Joins the platform layers into one capture of the running setup and builds the window that
 * drives it. Parts holds the detector, the geometry helpers, the capture itself, the result toast
 * and the queue the capture runs on. makeView hands the window three sets of callbacks: the
 * controller's, the Firefox sheet's and a function that makes the Chromium sheet's. Those
 * callbacks refer to this object and its parts, so the widget must not be used after
 * CaptureServices is gone.
 */
#include "app/capture_services.h"

#include "base/clock.h"
#include "base/serial_queue.h"
#include "base/settings.h"
#include "capture/browser_capture.h"
#include "capture/browser_profile_detector.h"
#include "capture/capture_attempt.h"
#include "capture/capture_setup_controller.h"
#include "capture/current_setup_capture.h"
#include "capture/file_manager_capture.h"
#include "capture/firefox_capture_bridge.h"
#include "capture/firefox_setup_sheet_model.h"
#include "geometry/accessibility_element.h"
#include "geometry/defaults.h"
#include "geometry/window_util.h"
#include "launch/terminal_launcher.h"
#include "launch/terminal_table.h"
#include "platform/apps/app_identity_at_path.h"
#include "platform/apps/process_table.h"
#include "platform/apps/running_applications.h"
#include "platform/apps/url_opener.h"
#include "spaces/desktop_snapshot_service.h"
#include "spaces/real_spaces_service.h"
#include "ui/capture/capture_notice_toast.h"
#include "ui/capture/capture_setup_view.h"

namespace lw {

namespace {
// The command a terminal's process was started to run, told by the terminal's program: the file
// it runs (x-terminal-emulator resolved), else the name it was started under.
std::function<std::optional<std::string>(const platform::RunningApplication&)> terminalCommandOf(
    const platform::ProcessTable& processes) {
  // The process table is held by reference, so the returned function must not outlive it.
  return [&processes](const platform::RunningApplication& app) -> std::optional<std::string> {
    const auto argv = processes.commandLine(app.pid);
    // An empty command line gives no command, and the front() below needs at least one element.
    if (argv.empty()) return std::nullopt;
    std::string program = std::filesystem::path(argv.front()).filename().string();
    if (app.executablePath) {
      const std::string executable = std::filesystem::path(*app.executablePath).filename().string();
      // The executable's name wins only if the terminal table has a prefix for it. A process
      // started as x-terminal-emulator whose executable is /usr/bin/xterm becomes "xterm" when the
      // table knows that name; otherwise the program stays "x-terminal-emulator".
      if (launch::terminalCommandPrefix(executable)) program = executable;
    }
    return TerminalLauncher::startedCommand(argv, program);
  };
}
}  // namespace

// Members are initialised in the order they are declared, not in the order of the constructor's
// list. The accessibility context takes defaults and windowUtil, and the capture copies
// foldersNoteGiven, so those must stay declared above their users. A callback inside the capture
// keeps this pointer, so a Parts object must not be moved.
struct CaptureServices::Parts {
  explicit Parts(const Dependencies& d)
      : bridge(d.companionBridge),
        detector(d.settings, d.dirs, d.processTable),
        defaults(d.settings),
        windowUtil(d.windows, d.clock),
        accessibility{d.windows, d.apps, defaults, windowUtil, &d.displays},
        spaces(d.desktops, d.displays, d.windows),
        capture({d.clock,
                 d.mainExecutor,
                 d.analytics,
                 d.monitors,
                 d.displays,
                 d.apps,
                 d.windows,
                 accessibility,
                 spaces,
                 detector,
                 d.processTable,
                 [this](std::int32_t pid, Seconds limit) { return bridge.captureTabsOfEachCompanion(pid, limit); },
                 makeDesktopSnapshotFactory(d.desktops, d.displays, d.windows, d.apps),
                 [](const std::string& path) { return apps::appIdentityAtPath(path); },
                 [fileManager = d.fileManager, &windows = d.windows, &apps = d.apps,
                  noteGiven = foldersNoteGiven]() -> std::unique_ptr<FolderWindowSource> {
                   if (!fileManager) return std::make_unique<UnavailableFolderWindowSource>();
                   return std::make_unique<FileManagerFolderWindowSource>(*fileManager, windows, &apps, noteGiven);
                 },
                 {},
                 {},
                 terminalCommandOf(d.processTable)}),
        toast(d.mainExecutor),
        queue(kCaptureQueueLabel, d.clock) {}

  FirefoxCaptureBridge& bridge;
  // The note that this desktop's file manager tells no folders comes once a run.
  std::shared_ptr<std::atomic<bool>> foldersNoteGiven = std::make_shared<std::atomic<bool>>(false);
  BrowserProfileDetector detector;
  Defaults defaults;
  WindowUtil windowUtil;
  AccessibilityContext accessibility;
  RealSpacesService spaces;
  CurrentSetupCapture capture;
  CaptureNoticeToast toast;
  // Last, so that it is destroyed first: a running capture finishes before what it reads goes.
  SerialQueue queue;
};

// Parts is built from deps_, not from the argument, which has been moved from by then. That works
// because deps_ is declared before parts_.
CaptureServices::CaptureServices(Dependencies deps) : deps_(std::move(deps)), parts_(std::make_unique<Parts>(deps_)) {}

// Defined here because Parts is complete only in this file.
CaptureServices::~CaptureServices() = default;

CapturedSetup CaptureServices::captureCurrentSetup(const std::string& name, bool includeFirefoxTabs) {
  return parts_->capture.captureCurrentSetup(name, includeFirefoxTabs);
}

std::vector<ApplicationInfo> CaptureServices::collectOpenDocumentsOfRunningApps() {
  return parts_->capture.collectOpenDocumentsOfRunningApps();
}

FirefoxCaptureBridge& CaptureServices::firefoxBridge() { return parts_->bridge; }

Executor& CaptureServices::captureQueue() { return parts_->queue; }

std::unique_ptr<QWidget> CaptureServices::makeView(std::function<bool()> isShown, std::function<void()> requestClose) {
  Parts& p = *parts_;
  CaptureSetupController::Dependencies controller{
      deps_.store,
      deps_.settings,
      deps_.mainExecutor,
      p.queue,
      [this](const std::string& name, bool tabs) { return captureCurrentSetup(name, tabs); },
      [&bridge = p.bridge] { return bridge.needsCompanionSetup(); },
      [&toast = p.toast](const std::string& message) { toast.showSaved(message); },
      [&toast = p.toast](const std::string& message) { toast.showReplaced(message); },
      std::move(isShown),
      std::move(requestClose),
      [&bridge = p.bridge] { return bridge.needsChromiumCompanionSetup(); }};
  // Takes copies of the two folders, so this function, unlike the other callbacks, depends on
  // nothing in this object.
  auto installManifests = [home = deps_.dirs.home, config = deps_.dirs.configHome]() -> Result<std::filesystem::path> {
    auto locations = FirefoxCaptureBridge::ManifestLocations::forThisApplication(home, config);
    auto written = FirefoxCaptureBridge::installNativeMessagingManifest(locations);
    // Without the shipped companion the manifests are still written: the sheet then offers no file.
    if (!written && !locations.resourcesFolder && files::isExecutableFile(locations.hostProgram))
      return std::filesystem::path();
    return written;
  };
  FirefoxSetupSheetModel::Dependencies sheet{
      deps_.settings,
      deps_.mainExecutor,
      [&table = deps_.processTable] { return static_cast<int>(table.firefoxMainProcesses().size()); },
      [&bridge = p.bridge] { return bridge.needsCompanionSetup(); },
      installManifests,
      [&worker = deps_.worker, &opener = deps_.urlOpener](const std::string& url) {
        // Handed to the desktop's opener as one argument; the address was checked first.
        worker.post([&opener, url] { (void)opener.open(url); });
      },
      firefoxCompanionURL(),
      {},
      deps_.openInFirefox,
      firefoxCompanionIsSigned()};
  // Run when the sheet is wanted rather than now, so the browser it names is picked from those
  // running at that moment.
  auto chromiumSheet = [this, installManifests]() {
    Parts& p = *parts_;
    const auto running = runningChromiumCompanionBrowsers(deps_.apps);
    // With several browsers running the first one found is shown; with none, plain Chromium.
    const BrowserType shown = running.empty() ? BrowserType::chromium : running.front().first;
    auto locations =
        FirefoxCaptureBridge::ManifestLocations::forThisApplication(deps_.dirs.home, deps_.dirs.configHome);
    FirefoxSetupSheetModel::Dependencies chromium{
        deps_.settings,
        deps_.mainExecutor,
        [&apps = deps_.apps] { return static_cast<int>(runningChromiumCompanionBrowsers(apps).size()); },
        [&bridge = p.bridge] { return bridge.needsChromiumCompanionSetup(); },
        installManifests,
        {},
        {},
        {}};
    chromium.browser = CompanionBrowser::chromium;
    chromium.browserName = displayName(shown);
    chromium.extensionsPage = chromiumExtensionsPage(shown);
    // A known resources folder is used as it is. Otherwise the folder is derived from the host
    // program: /opt/app/bin/host goes up two levels to /opt/app and gives
    // /opt/app/share/larchwise/ChromiumCompanion.
    chromium.chromiumCompanionFolder =
        locations.resourcesFolder.value_or(locations.hostProgram.parent_path().parent_path() / "share" / "larchwise") /
        "ChromiumCompanion";
    return chromium;
  };
  return std::make_unique<CaptureSetupView>(
      CaptureSetupView::Dependencies{std::move(controller), std::move(sheet), std::move(chromiumSheet)});
}

}  // namespace lw
