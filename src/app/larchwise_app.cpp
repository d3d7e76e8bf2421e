/*
 * Assembles the application and runs its start. The constructor fills one Services struct from the
 * bottom up: settings and crash reporting, the X11 layer, launching, the workspace store, sync,
 * then settings pages and windows. Objects that need one another are joined by callbacks that look
 * the partner up at call time, or by a later attach step. finishLaunching then chooses between
 * recovery, onboarding and the main window, and passes on the addresses it was given. Slow desktop
 * calls go to the worker queue, while interface requests travel through AppState on the main
 * thread.
 */
#include "app/larchwise_app.h"
#include "app/settings_wiring.h"

#include <unistd.h>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QStandardPaths>
#include <QWidget>
#include <atomic>

#include "app/app_icon.h"
#include "app/app_seams.h"
#include "app/app_state.h"
#include "app/capture_services.h"
#include "app/launch_wiring.h"
#include "app/main_window.h"
#include "app/onboarding_shell.h"
#include "app/qt_main_executor.h"
#include "app/resources_folder.h"
#include "app/settings_pages.h"
#include "app/startup_sequence.h"
#include "app/status_bar_manager.h"
#include "app/sticky_window.h"
#include "app/url_router.h"
#include "base/build_info.h"
#include "base/clock.h"
#include "base/concurrent_queue.h"
#include "base/files.h"
#include "base/log.h"
#include "base/main_thread_stall_monitor.h"
#include "base/notification_center.h"
#include "base/serial_queue.h"
#include "base/settings.h"
#include "base/string_table.h"
#include "capture/browser_capture.h"
#include "capture/current_setup_capture.h"
#include "capture/firefox_capture_bridge.h"
#include "hotkeys/global_hotkey_manager.h"
#include "hotkeys/hotkey_manager.h"
#include "hud/launch_hud.h"
#include "integrations/deeplink_launcher.h"
#include "integrations/installed_applications.h"
#include "integrations/installed_apps_cache.h"
#include "integrations/launcher_index_writer.h"
#include "integrations/workspace_desktop_entries.h"
#include "launch/browser_launcher.h"
#include "launch/launch_services.h"
#include "model/app_icon_at_path.h"
#include "model/browser_profile.h"
#include "model/launch_rules.h"
#include "onboarding/onboarding_flow.h"
#include "onboarding/whatsnew/qt_video_backend.h"
#include "onboarding/whatsnew/whats_new_menu_command.h"
#include "onboarding/whatsnew/whats_new_view.h"
#include "platform/apps/app_identity_at_path.h"
#include "platform/apps/application_index.h"
#include "platform/apps/linux/desktop_application_launcher.h"
#include "platform/apps/linux/linux_running_applications.h"
#include "platform/apps/linux/proc_process_table.h"
#include "platform/apps/xdg_url_opener.h"
#include "platform/cloud/postgres/postgres_sync_container.h"
#include "platform/cloud/sync_passphrase.h"
#include "platform/crash/crash_capture.h"
#include "platform/desktops/x11/ewmh_desktop_system.h"
#include "platform/displays/x11/randr_display_source.h"
#include "platform/filemanager/file_manager.h"
#include "platform/hotkeys/x11/xcb_hotkey_backend.h"
#include "platform/power/linux/logind_wake_notifier.h"
#include "platform/process/linux/posix_process_runner.h"
#include "platform/system/desktop_motion.h"
#include "platform/system/os_release.h"
#include "platform/windows/x11/compositing.h"
#include "platform/windows/x11/x11_window_system.h"
#include "platform/windows/x11/xcb_connection.h"
#include "spaces/desktop_snapshot_service.h"
#include "spaces/monitor_labels.h"
#include "spaces/monitor_manager.h"
#include "spaces/real_spaces_service.h"
#include "spaces/space_count_snapshot.h"
#include "store/aws_profile_support.h"
#include "store/profile_manager.h"
#include "sync/sync_engine.h"
#include "sync/sync_log_buffer.h"
#include "telemetry/analytics_manager.h"
#include "telemetry/crash_report_tracker.h"
#include "telemetry/engagement_metrics_manager.h"
#include "telemetry/http_analytics_client.h"
#include "telemetry/http_crash_reporter.h"
#include "telemetry/internal_device.h"
#include "telemetry/onboarding_funnel_buffer.h"
#include "telemetry/telemetry_build_settings.h"
#include "telemetry/telemetry_launch_reporter.h"
#include "ui/common/qt_key_screen.h"
#include "ui/common/save_failure_alert.h"
#include "ui/common/symbol_catalogue.h"
#include "ui/editor/workspace_editors.h"
#include "ui/hud/qt_hud_surface.h"
#include "ui/launch/space_conflict_dialog.h"
#include "ui/main/qt_preferences_windows.h"
#include "ui/main/whats_new_manager.h"
#include "ui/pickers/app_list_picker_view.h"
#include "ui/pickers/deeplink_picker_presenter.h"
#include "ui/settings/privacy_views.h"
#include "ui/settings/sync_settings_view.h"
#include "ui/settings/update_manager.h"
#include "ui/settings/update_offer_window.h"
#include "ui/shortcuts/application_shortcuts.h"

namespace lw {

namespace {

// A build without an analytics server never asks the usage-data question.
bool asksAboutUsageData() { return AnalyticsManager::computeIsConfigured(analyticsBuildSettings(), false, false); }

// "larchwise" when that name finds this very program, else the program's own path: a build run
// from its folder still answers its launcher entries.
std::string launcherCommandName() {
  // Both paths are made canonical, so symbolic links compare equal. A /usr/bin/larchwise that
  // links to the running /opt/larchwise/bin/larchwise gives the short name. A program run from
  // /tmp/build while another copy is installed in /usr/bin gives its own full path.
  const QString running = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
  const QString found = QStandardPaths::findExecutable(QStringLiteral("larchwise"));
  if (!found.isEmpty() && QFileInfo(found).canonicalFilePath() == running) return "larchwise";
  return running.toStdString();
}

// A workspace symbol as an icon file a launcher can read, copied once out of the bundled symbols.
std::optional<std::filesystem::path> launcherIconFile(const std::filesystem::path& folder, const std::string& symbol) {
  // Asking the catalogue first means that an unknown symbol, or one without bundled artwork, ends
  // here and no file name is built from it.
  const SymbolEntry* entry = findSymbol(symbol);
  if (!entry || entry->resource.empty()) return std::nullopt;
  const auto path = folder / (symbol + ".svg");
  std::error_code ec;
  // A file already there is returned without comparing its bytes, so the copy is made again only
  // after the file has gone. An error from the check counts as no file.
  if (std::filesystem::is_regular_file(path, ec)) return path;
  QFile source(QString::fromUtf8(entry->resource.data(), static_cast<qsizetype>(entry->resource.size())));
  if (!source.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = source.readAll();
  // The size goes along with the bytes, so the content is not cut at a null byte. If the write
  // fails the caller gets no path rather than one that may lead nowhere.
  if (!files::writeAtomically(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))))
    return std::nullopt;
  return path;
}

constexpr const char* kTag = "App";
// The desktop-file id this application is installed under.
constexpr const char* kOwnAppIdentity = "larchwise";

// Lets the launch code act on the main window without holding it. The window is created after the
// launch wiring and destroyed before it, so a stored pointer would be null at first and dangling
// at the end. Asking the callback at each use avoids both, and without a window minimize() does
// nothing.
class MainWindowOwnWindow final : public OwnWindow {
 public:
  explicit MainWindowOwnWindow(std::function<QWidget*()> window) : window_(std::move(window)) {}
  bool exists() const override { return window_() != nullptr; }
  void minimize() override {
    if (QWidget* w = window_()) w->showMinimized();
  }

 private:
  std::function<QWidget*()> window_;
};

class QtErrorAlerts final : public ErrorAlerts {
 public:
  explicit QtErrorAlerts(Executor& main) : main_(main) {}
  void showErrorAlert(const std::string& title, const std::string& message) override {
    // The strings are captured by value because the box is built later on the main executor,
    // possibly after the caller has returned.
    main_.post([title, message] {
      auto* box = new QMessageBox(QMessageBox::Warning, QString::fromStdString(title), QString::fromStdString(message),
                                  QMessageBox::Ok);
      // The box has no parent and no owner, so this attribute is what gets it deleted when it
      // closes. show() does not wait for the user, so other work on the main thread goes on.
      box->setAttribute(Qt::WA_DeleteOnClose);
      box->show();
    });
  }

 private:
  Executor& main_;
};

}  // namespace

// Owns the application's long-lived objects. Members are destroyed in the reverse of the order
// below, so a member that uses another while it is being destroyed must stand below it. Many are
// empty pointers at first, filled by the LarchwiseApp constructor and the build methods; a
// callback that may run in between has to allow for null.
struct LarchwiseApp::Services {
  explicit Services(std::map<std::string, std::string> env)
      : environment(std::move(env)), dirs(files::XdgDirs::fromVariables(environment)) {}

  // Comes first because dirs and the process table's display are both worked out from it during
  // construction.
  std::map<std::string, std::string> environment;
  files::XdgDirs dirs;
  Clock& clock = SystemClock::shared();
  QtMainExecutor main;
  std::unique_ptr<Settings> settings;
  // Stands near the top so that it outlives the launch wiring and the deeplink launcher, which are
  // given it by reference.
  ConcurrentQueue global{"app.larchwise.browser-launch", clock};
  // Takes slow calls the interface must not wait for, such as opening an address, starting Firefox
  // or asking for the desktop's motion setting. They run one after another, so a job that blocks
  // holds up those behind it.
  SerialQueue worker{"app.larchwise.shell", clock};
  platform::PosixProcessRunner processes{clock};
  // A second runner that differs from the one above in its termination grace, which is the time
  // the launch wiring sets for credential commands.
  platform::PosixProcessRunner credentialCommands{
      clock, platform::PosixProcessRunner::Timings{.terminationGrace = LaunchWiring::credentialCommandGrace}};
  // Firefox counts only when it runs on this display: another session's is not this desktop's.
  platform::ProcProcessTable processTable{"/proc", [this]() -> std::optional<std::string> {
                                            // This function is run at once, during construction.
                                            // Without DISPLAY the table gets no value rather than
                                            // an empty name.
                                            auto display = environment.find("DISPLAY");
                                            if (display == environment.end()) return std::nullopt;
                                            return display->second;
                                          }()};
  platform::XdgUrlOpener urlOpener{processes, clock};
  // The desktop's own reduce-motion setting, read once at start off the main thread.
  std::atomic<bool> desktopReducesMotion{false};
  std::unique_ptr<FileManager> fileManager;
  // One bridge to the browser companions: the capture and the launch's open-tab check share its
  // one-capture-at-a-time lock, so neither overwrites the other's request.
  std::unique_ptr<FirefoxCaptureBridge> companionBridge;

  // Telemetry.
  bool internalDevice = false;
  std::unique_ptr<platform::CrashCapture> crashCapture;
  std::unique_ptr<HttpCrashReporter> crashReporter;
  std::unique_ptr<CrashReportTracker> crashTracker;
  std::unique_ptr<AnalyticsManager> analytics;
  std::unique_ptr<EngagementMetricsManager> engagement;
  std::unique_ptr<TelemetryLaunchReporter> launchTelemetry;

  // The X11 backends.
  std::shared_ptr<platform::x11::XcbConnection> x11;
  std::unique_ptr<platform::x11::X11WindowSystem> windows;
  std::unique_ptr<platform::x11::RandrDisplaySource> displays;
  std::unique_ptr<platform::x11::EwmhDesktopSystem> desktops;
  std::unique_ptr<platform::LinuxRunningApplications> apps;
  std::unique_ptr<platform::DesktopApplicationLauncher> applications;
  std::shared_ptr<const apps::ApplicationIndex> appIndex;  // read once at start-up
  std::unique_ptr<XcbHotkeyBackend> hotkeyBackend;

  // Launching.
  std::unique_ptr<QtHudSurface> hudSurface;
  std::unique_ptr<LaunchHUD> hud;
  std::unique_ptr<ProbingStallMonitor> stallMonitor;
  NotificationCenter notifications;
  std::unique_ptr<LaunchWiring> launchWiring;
  std::unique_ptr<AppDeeplinkLauncher> deeplinks;
  std::unique_ptr<LauncherIndexWriter> launcherIndexWriter;
  std::unique_ptr<StoreIndexExporter> indexExporter;
  std::unique_ptr<MainWindowOwnWindow> ownWindow;
  std::unique_ptr<QtErrorAlerts> alerts;
  std::unique_ptr<MonitorManager> monitors;
  // The editor's monitor and Desktop lookups over the process's one Spaces service.
  std::unique_ptr<RealSpacesService> defaultSpacesService;
  std::unique_ptr<QtKeyScreenSource> keyScreen;
  std::unique_ptr<MonitorLabels> monitorLabels;
  std::unique_ptr<SpaceCountSnapshot> spaceCounts;
  // Not owned. It is null until the launch wiring is built, which is why the launch card's cancel
  // callback tests it.
  BrowserLauncher* launcher = nullptr;  // the launch wiring's
  std::unique_ptr<HotkeyManager> hotkeys;
  std::unique_ptr<QtSpaceConflictPresenter> conflictPresenter;

  // The store and sync.
  ForwardingSyncEngineService syncForwarder;
  std::unique_ptr<ProfileManager> store;
  std::unique_ptr<SyncLogBuffer> syncLog;
  std::unique_ptr<platform::linux_power::LogindWakeNotifier> wake;
  SyncPassphrase syncPassphrase;  // typed in the sync settings; in memory only
  std::unique_ptr<PostgresSyncContainerFactory> containerFactory;
  std::unique_ptr<SyncEngine> engine;
  std::unique_ptr<SyncAppDelegate> delegate;
  ObserverList<> activations;

  // The shell.
  std::unique_ptr<CrashReportUserContext> crashUserContext;
  std::unique_ptr<AppState> appState;
  std::unique_ptr<GlobalHotKeyManager> globalHotkeys;
  std::unique_ptr<UrlRouter> router;
  std::unique_ptr<CaptureServices> capture;
  std::unique_ptr<StatusBarManager> statusBar;
  StringTable strings;
  std::unique_ptr<WhatsNewManager> whatsNew;
  std::unique_ptr<WhatsNewEnvironment> whatsNewMedia;
  std::unique_ptr<WorkspaceEditors> editors;
  std::unique_ptr<MainWindow> mainWindow;
  std::unique_ptr<SettingsWiring> settingsWiring;
  Subscription checkForUpdatesCommand;  // before the wiring goes: it watches the update controller
  std::unique_ptr<QtPreferences> preferences;
  std::unique_ptr<ApplicationShortcuts> applicationShortcuts;
  // Becomes null by itself when the closed sheet is deleted, so scheduleAnalyticsOptInPrompt can
  // use it to tell whether one is still up.
  QPointer<QWidget> analyticsOptInSheet;

  // The onboarding goes before the windows it brings back.
  std::unique_ptr<OnboardingAnalytics> onboardingAnalytics;
  std::unique_ptr<OnboardingShell> onboarding;
  Subscription onboardingRequests;
  Subscription recoveredLoad;  // the start's own windows wait while the recovery screen is up
};

LarchwiseApp::LarchwiseApp(Options options) : s_(std::make_unique<Services>(std::move(options.environment))) {
  Services& s = *s_;
  // The settings come first: crash reporting, analytics and many objects after them are given this
  // one instance.
  s.settings =
      std::make_unique<Settings>(std::make_unique<JsonFileSettingsBackend>(Settings::defaultFile(s.dirs.configHome)));
  s.companionBridge = std::make_unique<FirefoxCaptureBridge>(
      FirefoxCaptureBridge::Dependencies{s.clock, FirefoxCaptureBridge::defaultCacheRoot(s.dirs.home),
                                         [&table = s.processTable] { return table.firefoxMainProcesses(); },
                                         [&table = s.processTable](std::int32_t pid) { return table.isRunning(pid); },
                                         [&s] {
                                           std::vector<std::int32_t> pids;
                                           // The bridge is built before the list of running
                                           // applications. Until that list exists this callback
                                           // reports no Chromium browsers instead of following a
                                           // null pointer.
                                           if (s.apps)
                                             for (const auto& [type, pid] : runningChromiumCompanionBrowsers(*s.apps))
                                               pids.push_back(pid);
                                           return pids;
                                         }});

  // Crash reporting starts first, before anything could be reported.
  s.internalDevice = isInternalDevice(*s.settings, std::nullopt, s.dirs.home, s.environment);
  s.crashCapture = platform::makeSignalCrashCapture();
  // The reporter is given a plain pointer to the crash capture, so the capture is created first
  // and, standing above the reporter in Services, destroyed after it.
  s.crashReporter = std::make_unique<HttpCrashReporter>(
      s.clock, s.crashCapture.get(),
      HttpCrashReporter::Options{crashReportsDirectory(s.dirs.stateHome), build::appVersion()});
  s.crashTracker = std::make_unique<CrashReportTracker>(
      CrashReportTracker::Dependencies{*s.settings, *s.crashReporter, crashReportingDsn(), s.internalDevice});
  s.crashTracker->start();

  AnalyticsManager::Dependencies analytics{*s.settings, s.clock};
  // A factory rather than a client: no HTTP client is made here until the manager asks for one.
  analytics.sdkFactory = [&clock = s.clock] {
    return std::make_shared<HttpAnalyticsClient>(clock, HttpAnalyticsClient::Options{});
  };
  analytics.build = analyticsBuildSettings();
  analytics.isInternalDevice = s.internalDevice;
  analytics.funnelBufferFile = OnboardingFunnelBuffer::defaultFile(s.dirs.dataHome);
  analytics.appVersion = build::appVersion();
  analytics.osMajor = platform::readOsRelease().majorVersion();
  s.analytics = std::make_unique<AnalyticsManager>(std::move(analytics));
  s.engagement = std::make_unique<EngagementMetricsManager>(*s.settings, s.clock);
  s.launchTelemetry = std::make_unique<TelemetryLaunchReporter>(*s.analytics, *s.engagement, *s.crashReporter);
  s.whatsNew = std::make_unique<WhatsNewManager>(WhatsNewManager::Dependencies{
      *s.settings,
      [&analytics = *s.analytics](AnalyticsEvent event, const AnalyticsProperties& properties) {
        analytics.track(event, properties);
      },
      build::appVersion(), makeWhatsNewRegistry(s.strings, WhatsNewAddresses::fromBuild())});

  // The platform's windows, displays, Desktops, applications and key grabs.
  s.x11 = std::make_shared<platform::x11::XcbConnection>();
  // The window, display and desktop layers are given the same X connection through a shared
  // pointer, so it stays open as long as one holder is left.
  s.windows = std::make_unique<platform::x11::X11WindowSystem>(s.x11);
  // The open folders it tells are checked against the windows on screen.
  s.fileManager = makeDesktopFileManager(s.processes, s.worker, s.windows.get());
  s.displays = std::make_unique<platform::x11::RandrDisplaySource>(s.x11);
  s.desktops = std::make_unique<platform::x11::EwmhDesktopSystem>(s.x11, s.clock);
  auto folders = apps::ApplicationFolders::fromEnvironment();
  // The scan happens once, and the constant result is shared with the running-application list,
  // the launch card, the launcher index and the editors. An application installed later is missing
  // from this index until the next start, whereas the application sheets scan again.
  auto appIndex = std::make_shared<const apps::ApplicationIndex>(apps::ApplicationIndex::scan(folders));
  s.appIndex = appIndex;
  s.apps = std::make_unique<platform::LinuxRunningApplications>(*s.windows, appIndex, folders.executableSearchPath);
  s.applications =
      std::make_unique<platform::DesktopApplicationLauncher>(s.processes, *s.apps, folders.executableSearchPath);
  s.hotkeyBackend = std::make_unique<XcbHotkeyBackend>(s.main, XcbHotkeyBackend::Options::fromEnvironment());

  // The launch card and the launcher.
  QtHudSurface::Options hudOptions;
  hudOptions.settings = s.settings.get();
  // Read at the time of asking, since the worker job posted below may set the flag after the
  // surface has been built.
  hudOptions.desktopReducesMotion = [this] { return s_->desktopReducesMotion.load(); };
  hudOptions.compositingManagerRunning = [x11 = s.x11] { return platform::x11::compositingManagerRunning(*x11); };
  hudOptions.makeSticky = stickyOnAllDesktops(*s.desktops, s.worker, s.clock);
  hudOptions.itemName = [appIndex](const std::string& label) {
    // The pointer leads into the index, which the captured shared pointer keeps alive. A label
    // that is not found, or whose entry has an empty name, is shown as it came.
    const auto* entry = appIndex->find(label);
    return entry && !entry->name.empty() ? entry->name : label;
  };
  s.hudSurface = std::make_unique<QtHudSurface>(std::move(hudOptions));
  s.worker.post([this] {
    // No value means that no preference was learned, and the flag then keeps its initial false.
    // The flag is atomic because this job writes it on the worker while the interface reads it.
    if (auto reduce = platform::desktopReducesMotion(s_->processes, s_->environment)) {
      s_->desktopReducesMotion = *reduce;
      if (*reduce) log::event("\u2139\uFE0F", "App", "the desktop asks for reduced motion: animations follow it");
    }
  });
  // The card and the launcher need each other: the launch wiring takes the card by reference,
  // while cancelling must reach a launcher that does not exist yet. The callback therefore reads
  // the launcher field when it is called, and does nothing while that is null.
  s.hud = std::make_unique<LaunchHUD>(LaunchHUD::Dependencies{*s.hudSurface,
                                                              s.main,
                                                              s.clock,
                                                              *s.apps,
                                                              [this] { showMainWindow(); },
                                                              [this] {
                                                                if (s_->launcher) s_->launcher->cancelLaunch();
                                                              },
                                                              {}});
  LaunchHUD& hud = *s.hud;
  // Attached in a second step because the surface has to exist before the card that is built on
  // it. From here on input flows from the surface to the card. A pointer entering the card pauses
  // its automatic dismissal, and leaving resumes it.
  s.hudSurface->setHandlers({.keyDown = [&hud](HudKey key) { return hud.handleKeyDown(key); },
                             .control = [&hud](HudControl control) { hud.handleControl(control); },
                             .click = [&hud] { hud.handleClick(); },
                             .pointerEntered = [&hud] { hud.pauseAutoDismiss(); },
                             .pointerLeft = [&hud] { hud.resumeAutoDismiss(); }});
  s.stallMonitor = std::make_unique<ProbingStallMonitor>(s.main, s.clock);
  s.ownWindow = std::make_unique<MainWindowOwnWindow>([this]() -> QWidget* { return s_->mainWindow.get(); });
  s.alerts = std::make_unique<QtErrorAlerts>(s.main);
  s.monitors = std::make_unique<MonitorManager>(*s.settings, *s.displays, *s.windows, s.main, s.clock, *s.apps);
  s.defaultSpacesService = std::make_unique<RealSpacesService>(*s.desktops, *s.displays, *s.windows);
  s.keyScreen = std::make_unique<QtKeyScreenSource>(*s.displays);
  s.monitorLabels = std::make_unique<MonitorLabels>(*s.monitors, *s.defaultSpacesService, *s.keyScreen);
  s.spaceCounts = std::make_unique<SpaceCountSnapshot>(
      [this]() -> SpacesService& { return *s_->defaultSpacesService; },
      SpaceCountSnapshot::Triggers{s.main, s.desktops.get(), s.monitors.get(),
                                   [this](std::function<void()> f) { return s_->activations.add(std::move(f)); }});
  s.deeplinks = std::make_unique<AppDeeplinkLauncher>(AppDeeplinkLauncher::Dependencies{
      s.main,
      s.global,
      *s.apps,
      s.urlOpener,
      [this](const ApplicationInfo& app, std::function<void(std::optional<std::string>)> done) {
        // The path is copied because the job runs later on the launch queue, when the caller's
        // ApplicationInfo may be gone. The completion is called from that job too, so it must not
        // assume the main thread.
        s_->global.post([this, path = app.path, done = std::move(done)] {
          const auto opened = s_->applications->open(path, {});
          // No value reports success; a failed start passes on its error message.
          done(opened ? std::nullopt : std::optional<std::string>(opened.error().message));
        });
      },
      {}});
  const auto shell = s.environment.find("SHELL");
  // Takes references to services built above, so it must come after them. The store is not among
  // them because it needs the launcher in turn; attachAcrossSpaces hands it over once it exists.
  // An unset SHELL is passed as no value, not as an empty string.
  s.launchWiring = std::make_unique<LaunchWiring>(LaunchWiring::Dependencies{
      *s.settings,
      s.clock,
      s.main,
      s.global,
      s.dirs,
      s.processes,
      s.credentialCommands,
      s.urlOpener,
      *s.applications,
      s.processTable,
      *s.windows,
      *s.displays,
      *s.apps,
      *s.defaultSpacesService,
      [this] { return s_->monitors->connectedDisplays(); },
      *s.fileManager,
      *s.companionBridge,
      *s.ownWindow,
      *s.alerts,
      *s.launchTelemetry,
      *s.hud,
      *s.stallMonitor,
      *s.deeplinks,
      s.notifications,
      [this](const std::string& identity) { return s_->monitors->displayConfiguration().preferredMonitorOf(identity); },
      folders.executableSearchPath,
      shell == s.environment.end() ? std::nullopt : std::optional<std::string>(shell->second),
      ::getpid(),
      kOwnAppIdentity,
      s.environment});
  // The application sheets scan the desktop files afresh each time one is shown.
  AppListSheet::setServices(std::make_shared<const AppListServices>(
      AppListServices{[] { return loadInstalledApplications(apps::ApplicationFolders::fromEnvironment()); }, s.global,
                      s.main, *s.monitorLabels}));
  // The picker looks installed applications up in an index it reads once, when first asked.
  DeeplinkPickerPresenter::setServices(std::make_shared<const DeeplinkPickerPresenter::Services>(
      DeeplinkPickerPresenter::Services{*s.deeplinks, s.clock, [] {
                                          // The optional sits behind a shared pointer so that
                                          // copies of the returned function use one index. The
                                          // first lookup pays for the scan and later ones reuse
                                          // it. An application installed after that scan is not
                                          // found until the outer function is called again.
                                          auto index = std::make_shared<std::optional<apps::ApplicationIndex>>();
                                          return [index](const std::string& appIdentity) {
                                            if (!*index)
                                              *index = apps::ApplicationIndex::scan(
                                                  apps::ApplicationFolders::fromEnvironment());
                                            return installedApplicationPath(**index, appIdentity);
                                          };
                                        }}));
  s.launcher = &s.launchWiring->launcher();
  // Needs the launcher and is itself needed by the store, which fixes its place between the two.
  s.hotkeys =
      std::make_unique<HotkeyManager>(*s.hotkeyBackend, *s.launcher, s.launchWiring->browserActivation(), s.main);

  // The store: creating it loads and migrates the workspace files.
  s.store = std::make_unique<ProfileManager>(ProfileManager::Dependencies{
      ProfileStorePaths::fromXdg(s.dirs), *s.settings, s.clock, s.main, *s.hotkeys, s.syncForwarder, *s.launcher,
      *s.analytics, makeDesktopSnapshotFactory(*s.desktops, *s.displays, *s.windows, *s.apps),
      [home = s.dirs.home, env = s.environment] { return AWSProfileSupport::listProfileNames(home, env); },
      s.environment});
  // The workspace count is passed as a callback, so it can be read afresh instead of being fixed
  // at its value during start.
  s.crashUserContext = std::make_unique<CrashReportUserContext>(*s.settings, s.clock, *s.crashReporter,
                                                                [this] { return s_->store->profiles().size(); });
  s.crashUserContext->configure();

  s.engagement->recordSession();
  s.analytics->track(AnalyticsEvent::appLaunched);
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    // Other states, such as the application becoming inactive, are ignored.
    if (state != Qt::ApplicationActive) return;
    // The connection is made before the sync delegate and the settings wiring exist, hence the two
    // null tests. The delegate hears of the activation first, then the update controller, then the
    // observers in activations; the analytics event is posted to the main executor.
    if (s_->delegate) s_->delegate->applicationWillBecomeActive();
    if (s_->settingsWiring) s_->settingsWiring->updates().applicationDidBecomeActive();
    s_->activations.notify();
    s_->main.post([this] { s_->analytics->track(AnalyticsEvent::appBecameActive); });
  });

  s.appState = std::make_unique<AppState>(*s.settings);
  // Runs before the manager is created and before the three shortcuts are registered, so the
  // defaults are already in the settings the manager is given.
  GlobalHotKeyManager::storeDefaultsWhereUnset(*s.settings);
  s.globalHotkeys = std::make_unique<GlobalHotKeyManager>(*s.hotkeyBackend, *s.settings, s.main);
  s.globalHotkeys->registerQuickSwitchHotkey([this] { s_->store->quickSwitch(); });
  s.globalHotkeys->registerWorkspaceSwitcherHotkey([this] { s_->store->switchToNextWorkspace(); });
  s.globalHotkeys->registerCaptureSetupHotkey([this] { handleCaptureSetupHotkey(); });
  log::line("\U0001F525 Global hotkeys registered successfully!");

  // Sync: the engine reads the store, the store reaches the engine through the forwarder.
  s.syncLog = std::make_unique<SyncLogBuffer>(s.clock);

  // The restore across Desktops asks its question over the launch card's screen.
  s.conflictPresenter = std::make_unique<QtSpaceConflictPresenter>(
      SpaceConflictDialog::Options{[this]() -> QScreen* {
                                     // A card that does not exist or is hidden gives null, so the
                                     // dialog is not tied to the screen of a card that is no
                                     // longer shown.
                                     QWidget* card = s_->hudSurface->window();
                                     return card && card->isVisible() ? card->screen() : nullptr;
                                   },
                                   stickyOnAllDesktops(*s.desktops, s.worker, s.clock)});
  // The second half of the launch wiring. The store could be created only with the launcher in
  // hand, so the parts that need the store are attached here, before the constructor ends.
  s.launchWiring->attachAcrossSpaces({*s.store, *s.analytics, *s.monitors, *s.conflictPresenter, *s.syncLog});
  // Receives the address of the passphrase object, the same one the sync settings page is given.
  // The two share it in memory, so a passphrase does not have to pass through the settings file.
  s.containerFactory = std::make_unique<PostgresSyncContainerFactory>(PostgresSyncDependencies{
      *s.settings, s.clock, s.main, s.dirs.configHome / "larchwise", s.store->paths().appDataDirectory(),
      std::chrono::seconds(30), &s.syncPassphrase, SyncKeyWrap::kCost, syncServerSetupScript()});
  s.wake = std::make_unique<platform::linux_power::LogindWakeNotifier>();
  // Wakes and activations reach the engine through functions that take a callback, so it is handed
  // neither the logind notifier nor Qt's application signal.
  s.engine = std::make_unique<SyncEngine>(SyncEngine::Dependencies{
      *s.settings, s.clock, s.main, *s.store, *s.containerFactory, *s.syncLog, *s.analytics,
      [this](const std::string& name) { return s_->analytics->rememberDeviceName(name); }, *s.crashReporter,
      s.store->paths().appDataDirectory(), build::appVersion(),
      [this](std::function<void()> callback) { return s_->wake->observeWake(std::move(callback)); },
      [this](std::function<void()> callback) { return s_->activations.add(std::move(callback)); }});
  // The store was built with the forwarder because the engine takes the store by reference and
  // could not exist before it. From this line on the forwarder has a target for the store's sync
  // calls.
  s.syncForwarder.setTarget(s.engine.get());
  s.delegate = std::make_unique<SyncAppDelegate>(SyncAppDelegate::Dependencies{
      *s.settings, s.main, *this, *s.syncLog, [this] { s_->store->scheduleStartupWorkspace(); }, *s.engine});
  // Paths of applications come from the index scanned at start. The last callback is false while
  // the latest load of the workspaces has failed, so the writer can tell a failed load from an
  // empty list.
  s.launcherIndexWriter = std::make_unique<LauncherIndexWriter>(LauncherIndexWriter::Dependencies{
      *s.settings, s.clock, s.main, *s.analytics, s.store->paths().appDataDirectory(),
      [appIndex](const std::string& appIdentity) { return installedApplicationPath(*appIndex, appIdentity); },
      build::appVersion(),
      WorkspaceDesktopEntries{s.dirs.dataHome / "applications", launcherCommandName(),
                              [icons = s.dirs.dataHome / "larchwise" / "launcher-icons"](const std::string& symbol) {
                                return launcherIconFile(icons, symbol);
                              }},
      [this] { return !s_->store->lastLoadStatus().isFailed(); }});
  s.indexExporter = std::make_unique<StoreIndexExporter>(*s.launcherIndexWriter, *s.store);
  s.router = std::make_unique<UrlRouter>(UrlRouter::Dependencies{*s.store, *s.settings, s.main, *s.launcher,
                                                                 *s.deeplinks, *s.indexExporter, *s.analytics,
                                                                 [this] { focusApplication(); }});
  // The order matters: the windows use the settings wiring for the preferences view and for the
  // update action. buildSettings in turn needs the store, the sync log, the index writer and the
  // global hotkeys made above.
  buildSettings();
  buildWindows();
  s.indexExporter->startObserving();
  // Posted, so it is left to the main executor and is not part of the construction.
  s.main.post([this] { applyDockIconPreference(*s_->settings); });
}

// Runs before the Services members are destroyed. The sheet and picker services are held outside
// this object but refer to its members, so they are cleared while those members still exist.
LarchwiseApp::~LarchwiseApp() {
  // The launch's queues stop before the services their work reaches go.
  if (s_->launchWiring) s_->launchWiring->stopQueues();
  // No sheet may reach the launcher once it is gone.
  DeeplinkPickerPresenter::setServices(nullptr);
  AppListSheet::setServices(nullptr);
}

// Waits for the worker queue, which carries addresses still to be opened and a companion file on
// its way to Firefox. Work on the launch queue is not waited for.
void LarchwiseApp::finishPendingWork() { s_->worker.drain(); }

void LarchwiseApp::buildSettings() {
  Services& s = *s_;
  s.settingsWiring = std::make_unique<SettingsWiring>(SettingsWiring::Dependencies{
      *s.settings, s.clock, s.main, s.notifications, *s.analytics,
      [this]() -> std::optional<SettingsTab> {
        // This is a copy, and it has to be: the getter returns a reference to the field that is
        // cleared below. Clearing makes the request count once, so a later opening without a tab
        // leaves the choice to the settings window. It also notifies the tab's observers, with no
        // value.
        auto pending = s_->appState->settingsInitialTab();
        if (!pending) return std::nullopt;
        s_->appState->setSettingsInitialTab(std::nullopt);
        return settingsTabFromRawValue(*pending);
      },
      build::appVersion(), kOwnAppIdentity, platform::readOsRelease().value("VERSION_ID"), s.dirs.configHome,
      QCoreApplication::applicationFilePath().toStdString(),
      [this] {
        std::vector<StartupWorkspace> workspaces;
        // Reads the store at each call and passes on the id and name alone, not references to the
        // store's own profiles.
        for (const auto& profile : s_->store->profiles()) workspaces.push_back({profile.id, profile.name});
        return workspaces;
      },
      [this](std::function<void()> changed) {
        // The store tells which property changed. That argument is dropped, so the callback runs
        // for a change of another property as well, not just of the workspace list.
        return s_->store->observeDidChange([changed = std::move(changed)](auto) { changed(); });
      },
      [this](const std::string& url) { s_->worker.post([this, url] { (void)s_->urlOpener.open(url); }); }});
  SettingsPages& pages = s.settingsWiring->pages();
  // A factory that builds a new view at each call. The view gets the same settings folder and
  // passphrase object as the container factory, so page and connection work from the same data.
  pages.sync = [this] {
    return new SyncSettingsView({*s_->settings, *s_->engine, *s_->syncLog, *s_->containerFactory, *s_->analytics,
                                 s_->clock, s_->dirs.configHome / "larchwise", &s_->syncPassphrase});
  };
  // The callback for showing the onboarding goes through AppState. The flag may already be true,
  // but setting it publishes again, so the onboarding can be opened more than once in a run.
  addSettingsPages(pages,
                   {*s.settings, s.main, s.worker, s.urlOpener, *s.fileManager, *s.launcherIndexWriter, *s.analytics,
                    *s.store, *s.whatsNew, &s.settingsWiring->updates(), s.settingsWiring->updateFeedURL(),
                    [this] { s_->appState->setShowOnboarding(true); }, s.globalHotkeys.get()});
}

void LarchwiseApp::buildWindows() {
  Services& s = *s_;
  // Queued, so the menu action or shortcut that asked for it can return before the event loop is
  // told to end.
  const auto quit = [] { QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection); };
  s.preferences = std::make_unique<QtPreferences>(QtPreferences::Dependencies{
      s.notifications, s.main,
      [this](SettingsTab tab) { s_->appState->setSettingsInitialTab(std::string(rawValue(tab))); },
      [this] { QtApplicationWindows::bringToFront(*s_->mainWindow); },
      [this](std::function<void()> closeWindow) { return s_->settingsWiring->makeView(std::move(closeWindow)); }});
  // Motion counts as reduced when either the application's own setting or the desktop's flag says
  // so. The callback checks both at each call, so a change during the run is noticed.
  s.whatsNewMedia = std::make_unique<WhatsNewEnvironment>(WhatsNewEnvironment{
      s.main, s.strings, applicationResourcesFolder(), build::appVersion(),
      [this] { return s_->settings->boolValue("reduceMotion") || s_->desktopReducesMotion.load(); },
      [](QWidget& host) { return makeQtVideoBackend(host); },
      GetStartedActions{
          [this](SettingsTab tab) { s_->preferences->controller().showPreferences(tab); },
          // The opener waits for the desktop's handler: never on the main thread.
          [this](const std::string& url) { s_->worker.post([this, url] { (void)s_->urlOpener.open(url); }); }},
      releaseNotesPage(WhatsNewAddresses::fromBuild())});
  // Uses the companion bridge that the launch wiring also has, and the monitors created above. The
  // onboarding borrows its capture queue and capture functions, so it has to exist before
  // buildOnboarding runs.
  s.capture = std::make_unique<CaptureServices>(CaptureServices::Dependencies{
      *s.settings, s.clock, s.main, s.worker, s.dirs, *s.analytics, *s.monitors, *s.displays, *s.windows, *s.desktops,
      *s.apps, s.processTable, s.urlOpener, *s.store, *s.companionBridge,
      [this](const std::filesystem::path& file) {
        // The running Firefox takes the file from a second start and asks the user to add it.
        s_->worker.post([this, file] {
          // The path comes from the launch wiring's own browser lookup. The file is a separate
          // argument, so spaces in its name need no quoting.
          const std::string firefox = s_->launchWiring->browsers().executablePath(BrowserType::firefox);
          if (!s_->processes.spawn({firefox, file.string()}, {}, {}))
            log::event("\u26A0\uFE0F", kTag, "could not start Firefox with the companion");
          else
            log::event("\U0001F98A", kTag, "companion handed to Firefox: " + file.string());
        });
      },
      s.fileManager.get()});
  StatusBarManager::Dependencies tray{*s.store, *s.appState};
  tray.makeCaptureView = [this] {
    // AppState remains the one place that says whether the capture window is wanted: the view asks
    // it, and a request to close sets the flag to false, which is published to the flag's
    // subscribers.
    return s_->capture->makeView([this] { return s_->appState->showCaptureDialog(); },
                                 [this] { s_->appState->setShowCaptureDialog(false); });
  };
  tray.activateWorkspace = [this](const BrowserProfile& profile) {
    // Selecting comes first, so the store already names this workspace as the selected one when
    // the launch begins.
    s_->store->setSelectedProfileId(profile.id);
    s_->launcher->launchWorkspace(profile, "status_bar");
  };
  tray.showPreferences = [this] { s_->preferences->controller().showPreferences(); };
  tray.showMainWindow = [this] { showMainWindow(); };
  tray.sendFeedback = [this] {
    // Read at each use, so a changed setting takes effect without a restart. feedbackAvailable
    // below applies the same test to the same value, so the menu and this action agree.
    const auto url = feedbackAddress(*s_->settings);
    if (!launch::isAbsoluteUrlWithScheme(url)) {
      log::event("\u26A0\uFE0F", kTag, "no feedback address is set (\"feedbackURL\" or the build's)");
      return;
    }
    s_->worker.post([this, url] { (void)s_->urlOpener.open(url); });
  };
  tray.feedbackAvailable = [this] { return launch::isAbsoluteUrlWithScheme(feedbackAddress(*s_->settings)); };
  tray.quit = quit;
  s.statusBar = std::make_unique<StatusBarManager>(std::move(tray));

  MainWindow::Commands commands;
  commands.newProfile = [this] {
    // A false result leads to an alert over the main window; after a success nothing is shown
    // here.
    const SaveResult saved = s_->store->createNewProfile();
    if (!saved)
      showSaveFailureAlert(s_->mainWindow.get(),
                           QCoreApplication::translate("MainWindow", "The new workspace was not saved."), saved);
  };
  commands.captureSetup = [this] { s_->appState->setShowCaptureDialog(true); };
  commands.showSettings = [this] { s_->preferences->controller().showPreferences(); };
  commands.quit = quit;
  // The group of hotkey callbacks lets an editor start and stop recording, refresh the hotkeys
  // from the stored workspaces, ask what is wrong with a typed one and hear of registrations,
  // without being handed the hotkey manager. The onboarding gets the same group.
  s.editors = std::make_unique<WorkspaceEditors>(WorkspaceEditors::Dependencies{
      *s.store,
      *s.launcher,
      s.main,
      s.clock,
      s.notifications,
      *s.settings,
      s.dirs,
      s.processTable,
      {[this] { s_->hotkeys->startRecordingMode(); }, [this] { s_->hotkeys->stopRecordingMode(true); },
       [this] { s_->hotkeys->refreshHotkeys(s_->store->profiles()); }, nullptr,
       [this](const std::string& text) { return s_->hotkeys->hotkeyProblem(text); },
       [this](std::function<void()> told) { return s_->hotkeys->observeRegistrations(std::move(told)); }},
      *s.monitors,
      *s.monitorLabels,
      *s.spaceCounts,
      [this](const std::string& url, const BrowserProfile& workspace) {
        s_->launchWiring->openSingleURL(url, workspace);
      },
      *s.deeplinks,
      *s.analytics,
      s.urlOpener,
      s.global,
      s.appIndex,
      s.environment});
  // commands is copied here, not moved, because the application shortcuts below still use two of
  // its functions. The editors are passed as a plain pointer and stay owned by Services, where
  // they stand above the window and so are destroyed after it.
  s.mainWindow = std::make_unique<MainWindow>(
      MainWindowServices{*s.store, *s.fileManager, *s.monitors, *s.settings, s.main, *s.launcher, *s.whatsNew, quit,
                         [this] { s_->appState->setShowCaptureDialog(true); }, commands.showSettings,
                         // Opens the window itself: showMainWindow falls back to this handler.
                         [this](const std::string& scene) {
                           // A scene with another name is ignored.
                           if (scene == "main") QtApplicationWindows::bringToFront(*s_->mainWindow);
                         },
                         *s.deeplinks, s.editors.get(),
                         [this](const WhatsNewVersion& entry, QWidget* parent) -> QDialog* {
                           return new WhatsNewView(*s_->whatsNew, entry, *s_->whatsNewMedia, parent);
                         },
                         asksAboutUsageData()},
      commands);
  installWhatsNewMenuCommand(*s.mainWindow->menuBar(), *s.whatsNew, s.strings);
  s.mainWindow->setWindowIcon(applicationIcon());
  s.mainWindow->setBanner(new SyncNoticeBanner(*s.engine));
  followTaskbarSetting(*s.mainWindow, *s.settings, *s.windows, s.x11, s.worker, s.main, s.clock);
  s.checkForUpdatesCommand =
      bindCheckForUpdatesAction(*s.mainWindow->checkForUpdatesAction(), s.settingsWiring->updates());
  // Passed as a question rather than a fixed answer, because the tray and the hotkeys can change
  // while the window is open.
  s.mainWindow->setQuitOnClose([this] { return quitsWithTheMainWindow(); });
  s.applicationShortcuts = std::make_unique<ApplicationShortcuts>(
      *s.settings, s.main, *s.mainWindow,
      ApplicationShortcuts::Actions{commands.newProfile, commands.showSettings, [this] { hideAllWindows(); }, quit});
  // Comes last because the onboarding takes the capture services made above, and its end brings up
  // the main window.
  buildOnboarding();
}

void LarchwiseApp::buildOnboarding() {
  Services& s = *s_;
  s.onboardingAnalytics = makeOnboardingAnalytics(*s.analytics);
  // A reference into the launch wiring, captured by the two browser callbacks below. It stays
  // valid because Services destroys the onboarding before the launch wiring.
  const BrowserLocator& browsers = s.launchWiring->browsers();
  OnboardingFlow::Dependencies flow{
      *s.settings,
      s.clock,
      s.main,
      s.capture->captureQueue(),
      s.worker,
      *s.store,
      *s.launcher,
      *s.onboardingAnalytics,
      [this](const std::string& name, bool includeFirefoxTabs) {
        return s_->capture->captureCurrentSetup(name, includeFirefoxTabs);
      },
      [this] { return s_->capture->collectOpenDocumentsOfRunningApps(); },
      [&browsers](BrowserType type) { return browsers.isInstalled(type); },
      [&browsers](BrowserType type) { return browsers.appIcon(type); },
      [locale = apps::ApplicationFolders::fromEnvironment().locale](const std::string& path) {
        return appIconAtPath(path, locale);
      },
      [&windows = *s.windows] { return windows.windowControlStatus(); },
      {},  // the shell gives the termination source
      [this](std::function<void()> callback) { return s_->activations.add(std::move(callback)); },
      {},  // and the dismiss
      [this] {
        // A first run leaves out both steps in showStartWindows, so they are made up for here. If
        // the onboarding was reopened later, the prompt's own checks stop a question that was
        // already put.
        showMainWindow();
        scheduleAnalyticsOptInPrompt();
      }};
  s.onboarding = std::make_unique<OnboardingShell>(OnboardingShell::Dependencies{
      std::move(flow),
      s.strings,
      {[this] { s_->hotkeys->startRecordingMode(); }, [this] { s_->hotkeys->stopRecordingMode(true); },
       [this] { s_->hotkeys->refreshHotkeys(s_->store->profiles()); }, nullptr,
       [this](const std::string& text) { return s_->hotkeys->hotkeyProblem(text); },
       [this](std::function<void()> told) { return s_->hotkeys->observeRegistrations(std::move(told)); }}});
  // observeShowOnboarding does not deliver the current value, so a flag that is true from the
  // start opens nothing here; showStartWindows decides that case. Setting the flag to false does
  // not close the onboarding either.
  s.onboardingRequests = s.appState->observeShowOnboarding([this](bool show) {
    if (show) s_->onboarding->open();
  });
}

// Answers whether closing the main window should end the program. It runs on when there is a tray
// icon, or when a hotkey is still held. For example, no tray and just the capture hotkey
// registered gives false, with a notice the first time; no tray and no hotkey gives true.
bool LarchwiseApp::quitsWithTheMainWindow() {
  if (s_->statusBar->trayAvailable()) return false;
  // Asks the managers what is held or registered now, not what the settings name, so a shortcut
  // that is merely configured does not keep the program running.
  bool hotkeys = !s_->hotkeys->heldProfileHotkeyIds().empty() || !s_->hotkeys->heldBrowserHotkeyIds().empty();
  for (auto id : {GlobalHotKeyManager::quickSwitch, GlobalHotKeyManager::workspaceSwitcher,
                  GlobalHotKeyManager::captureCurrentSetup})
    hotkeys = hotkeys || s_->globalHotkeys->isRegistered(id);
  if (!hotkeys) return true;
  // Said once: afterwards the window simply closes, and starting the application again opens it.
  if (!s_->settings->boolValue(kNoTrayNoticeKey)) {
    // Stored before the box is shown and kept in the settings, so the notice does not come back at
    // the next start.
    s_->settings->setBool(kNoTrayNoticeKey, true);
    log::event("\u2139\uFE0F", "App", "no system tray: running on with the main window closed for the hotkeys");
    // The box has no parent, so it does not depend on the window that is closing, and show()
    // returns without holding up that close.
    auto* notice = new QMessageBox(QMessageBox::Information, tr("Larchwise keeps running"),
                                   tr("No system tray was found on this desktop. Larchwise keeps running with its "
                                      "window closed so that your hotkeys keep working. Start Larchwise again to "
                                      "show this window; quit it from the window's File menu."),
                                   QMessageBox::Ok);
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->setObjectName("noTrayNotice");
    notice->show();
  }
  return false;
}

void LarchwiseApp::hideAllWindows() {
  // Without a tray icon a hidden window could not be brought back: minimise instead.
  const bool tray = s_->statusBar->trayAvailable();
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible() || (w->windowFlags() & Qt::Popup)) continue;
    if (tray)
      w->hide();
    else
      w->showMinimized();
  }
}

void LarchwiseApp::finishLaunching(const std::vector<std::string>& urls) {
  s_->settingsWiring->updates().applicationWillFinishLaunching();
  if (s_->store->lastLoadStatus().isFailed()) {
    // The recovery screen comes first: onboarding or the usage-data question follow once the
    // workspaces are loaded or started afresh.
    s_->mainWindow->show();
    // The store reports changes of other properties here too. The test lets through a load status
    // that is no longer failed, so a second failed attempt leaves the recovery screen alone. The
    // subscription is kept in Services because it has to last beyond this call.
    s_->recoveredLoad = s_->store->observeDidChange([this](ProfileManager::Property property) {
      if (property != ProfileManager::Property::lastLoadStatus || s_->store->lastLoadStatus().isFailed()) return;
      // Posted instead of run in place, so the subscription is not cancelled from within its own
      // notification. Two good status changes before the job runs would queue two jobs; the second
      // finds the subscription inactive and stops, so the start windows come up once.
      s_->main.post([this] {
        if (!s_->recoveredLoad.active()) return;  // shown already
        s_->recoveredLoad.cancel();
        showStartWindows();
      });
    });
  } else {
    showStartWindows();
  }
  // Comes after the choice of the first window. The delegate holds the callback that schedules the
  // startup workspace, and it is told of the launch even when the workspaces failed to load.
  s_->delegate->applicationDidFinishLaunching();
  FirefoxCaptureBridge::ManifestLocations locations =
      FirefoxCaptureBridge::ManifestLocations::forThisApplication(s_->dirs.home, s_->dirs.configHome);
  const auto written = FirefoxCaptureBridge::installNativeMessagingManifest(locations);
  // The same test as in the capture window's installer: an error with no resources folder but a
  // runnable host program means that just the companion is absent. Another error is logged as a
  // failure, and the start goes on in both cases.
  if (!written && !locations.resourcesFolder && files::isExecutableFile(locations.hostProgram)) {
    // The manifest is in place; only the companion is not installed beside this build.
    log::event("\u2139\uFE0F", kTag,
               "browser native-messaging manifests written; the companion extension is not installed");
  } else if (!written) {
    log::event("\u26A0\uFE0F", kTag, "browser native-messaging manifests not written: " + written.error().message);
  }
  // An empty list is held back, since openURLs takes it for a later start and would bring a window
  // forward.
  if (!urls.empty()) openURLs(urls);
}

// A first run opens the onboarding alone; the main window comes up when it ends.
void LarchwiseApp::showStartWindows() {
  // The usage-data question is not scheduled on this path; the callback at the end of the
  // onboarding does that after showing the main window.
  if (OnboardingShell::shouldShowAtLaunch(*s_->settings)) {
    s_->onboarding->open();
  } else {
    s_->mainWindow->show();
    scheduleAnalyticsOptInPrompt();
  }
}

void LarchwiseApp::scheduleAnalyticsOptInPrompt() {
  // These two tests spare the timer when the question was already put or this build has no use for
  // it.
  if (s_->settings->boolValue("analytics_prompt_shown")) return;
  if (!asksAboutUsageData()) return;
  // The state is tested again after the 0.8 seconds, because by then the question may have been
  // put or a load may have failed. Two calls within that time queue two jobs; while the first
  // one's sheet is open, the pointer to it stops the second.
  s_->main.postAfter(Seconds(0.8), [this] {
    if (AnalyticsConsent::promptShown(*s_->settings) || s_->analyticsOptInSheet) return;
    if (s_->store->lastLoadStatus().isFailed()) return;  // never over the recovery screen
    auto consent = analyticsConsent(*s_->settings, s_->main, *s_->analytics, [this](const std::string& url) {
      s_->worker.post([this, url] { (void)s_->urlOpener.open(url); });
    });
    auto* sheet = new AnalyticsOptInView(std::move(consent), s_->mainWindow.get());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // Blocks the main window while leaving unrelated windows usable. open() returns at once, so
    // the timer's job does not wait for the answer.
    sheet->setWindowModality(Qt::WindowModal);
    // Set before open(), so the test above already finds the sheet when it appears.
    s_->analyticsOptInSheet = sheet;
    sheet->open();
  });
}

// Serves both the first start, through finishLaunching, and later ones. An empty list is a request
// to come forward; addresses go to the delegate.
void LarchwiseApp::openURLs(const std::vector<std::string>& urls) {
  if (urls.empty()) {
    // A later start brings forward what this one shows: the onboarding while it is open.
    if (s_->onboarding->isOpen())
      s_->onboarding->open();
    else
      showMainWindow();
    return;
  }
  s_->delegate->openURLs(urls);
}

// The window exists once the constructor has returned, because buildWindows is part of it. The
// reference is valid as long as this object is.
MainWindow& LarchwiseApp::mainWindow() { return *s_->mainWindow; }

void LarchwiseApp::showMainWindow() { s_->preferences->controller().showMainWindow(); }

void LarchwiseApp::focusApplication() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible() && !w->isMinimized() && w->isWindow() && !(w->windowFlags() & Qt::Popup)) {
      w->raise();
      w->activateWindow();
      return;
    }
  }
}

void LarchwiseApp::handleCaptureSetupHotkey() {
  log::line("\U0001F3AC Capture Setup hotkey triggered!");
  // AppState belongs to the main thread, so the flag is set in a job on the main executor and not
  // inside the hotkey handler. Pressing the key while the flag is already true publishes it again.
  s_->main.post([this] {
    log::line("\U0001F3AC Setting showCaptureDialog to true");
    s_->appState->setShowCaptureDialog(true);
    log::line(std::string("\U0001F3AC showCaptureDialog is now: ") +
              (s_->appState->showCaptureDialog() ? "true" : "false"));
  });
}

// Qt counts a minimised window as visible, so this can be true with nothing to be seen on the
// screen.
bool LarchwiseApp::anyWindowVisible() const {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) return true;
  return false;
}

void LarchwiseApp::orderOutWindows(const std::string& title) {
  // Converted once, before the loop. The whole title has to match, letter case included, and
  // several windows with that title are all hidden. Hiding does not close them, so they can be
  // shown again.
  const QString wanted = QString::fromStdString(title);
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->windowTitle() == wanted) w->hide();
}

void LarchwiseApp::routeURL(const std::string& url) { s_->router->handleIncomingURL(url); }

}  // namespace lw
