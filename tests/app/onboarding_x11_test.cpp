// The onboarding over the real capture on the private display: with two xterms open and a window
// manager running, Start saves, selects and launches a workspace holding xterm. Against a display
// without a window manager, the permissions step keeps Continue disabled and says why.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "app/capture_services.h"
#include "app/onboarding_shell.h"
#include "app/qt_main_executor.h"
#include "base/files.h"
#include "base/serial_queue.h"
#include "base/string_table.h"
#include "capture/current_setup_capture.h"
#include "capture/firefox_capture_bridge.h"
#include "onboarding/onboarding_navigation.h"
#include "onboarding/onboarding_window.h"
#include "onboarding/permissions_step.h"
#include "platform/apps/application_index.h"
#include "platform/apps/linux/linux_running_applications.h"
#include "platform/apps/url_opener.h"
#include "platform/desktops/x11/ewmh_desktop_system.h"
#include "platform/displays/x11/randr_display_source.h"
#include "platform/windows/x11/x11_window_system.h"
#include "platform/windows/x11/xcb_connection.h"
#include "spaces/monitor_manager.h"
#include "support/firefox.h"
#include "support/onboarding_rig.h"
#include "support/own_processes.h"
#include "support/process.h"
#include "support/qt_application.h"

namespace lw::testing {
namespace {

// The real capture and windows over the session's display; the store and the launcher recorded.
struct OnboardingOnX11 : StoreFixture {
  static void SetUpTestSuite() { ensureApplication(); }

  // Shared by the window, display and desktop objects below. Members are initialised in
  // declaration order, so it has to stay above them.
  std::shared_ptr<platform::x11::XcbConnection> connection = std::make_shared<platform::x11::XcbConnection>();
  platform::x11::X11WindowSystem windows{connection};
  platform::x11::RandrDisplaySource displays{connection};
  platform::x11::EwmhDesktopSystem desktops{connection, SystemClock::shared()};
  // Has to precede `apps`, whose initialiser scans these folders and takes their search path.
  apps::ApplicationFolders folders = apps::ApplicationFolders::fromEnvironment();
  platform::LinuxRunningApplications apps{
      windows, std::make_shared<apps::ApplicationIndex>(apps::ApplicationIndex::scan(folders)),
      folders.executableSearchPath};
  QtMainExecutor main;
  SerialQueue worker{"onboarding-test.worker", SystemClock::shared()};
  platform::FakeUrlOpener opener;
  testing::OwnProcessTable processTable;
  RecordingOnboardingAnalytics funnel;
  StringTable strings;
  std::unique_ptr<ProfileManager> store;
  std::unique_ptr<MonitorManager> monitors;
  FirefoxCaptureBridge bridge{testing::systemBridgeDependencies(SystemClock::shared(), tmp.path())};
  // Declared after what it is built from, and before the shell, whose flow calls back into it.
  // Destruction runs in reverse, so the shell would go first even without TearDown.
  std::unique_ptr<CaptureServices> capture;
  std::unique_ptr<OnboardingShell> shell;
  int mainWindowShown = 0;

  void SetUp() override {
    // A fatal failure here ends SetUp and keeps the test body from running. TearDown still runs,
    // and resetting a null shell does nothing.
    ASSERT_TRUE(connection->ok());
    store = makeStore();
    // The monitors and the store must exist before the capture services, whose dependencies
    // dereference both pointers.
    monitors = std::make_unique<MonitorManager>(*settings, displays, windows, main, SystemClock::shared(), apps);
    capture = std::make_unique<CaptureServices>(CaptureServices::Dependencies{
        *settings, SystemClock::shared(), main, worker, files::XdgDirs::underRoot(tmp.path()), analytics, *monitors,
        displays, windows, desktops, apps, processTable, opener, *store, bridge});
  }
  void TearDown() override { shell.reset(); }

  // The probe is the only part a test chooses: it decides which display's window manager the
  // permissions step hears about. Everything else stays on the session's display.
  void openShell(std::function<platform::WindowControlStatus()> probe) {
    OnboardingFlow::Dependencies flow{
        *settings,
        SystemClock::shared(),
        main,
        capture->captureQueue(),
        worker,
        *store,
        launcher,
        funnel,
        [this](const std::string& name, bool tabs) { return capture->captureCurrentSetup(name, tabs); },
        [this] { return capture->collectOpenDocumentsOfRunningApps(); },
        [](BrowserType type) { return type == BrowserType::none; },
        [](BrowserType type) {
          return AppIcon{AppIcon::Kind::symbol, std::string(symbolName(type))};
        },
        [](const std::string&) -> std::optional<AppIcon> { return std::nullopt; },
        std::move(probe),
        {},
        [](std::function<void()>) { return Subscription(); },
        {},
        [this] { ++mainWindowShown; }};
    shell = std::make_unique<OnboardingShell>(OnboardingShell::Dependencies{std::move(flow), strings, {}});
    shell->open();
  }

  // Runs both main threads (Qt's and the store's) until the condition holds.
  bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    // Each poll first delivers Qt's events, which carry what is posted to `main`, then drains the
    // fixture's own `mainThread`, and only then tests the condition. Draining just one of them
    // could leave a step waiting for the other. The result is false when the limit passes.
    return waitFor(
        [&] {
          QApplication::processEvents();
          mainThread.runUntilIdle();
          return condition();
        },
        limit);
  }
  // Valid only while the window is open, because the shell has no flow once it has closed. Waits
  // that span the closing must ask the shell instead.
  OnboardingFlow& flow() { return *shell->flow(); }
  QPushButton* primary() { return shell->window()->navigationBar()->primaryButton(); }
  // Clicks the primary button once it is enabled, then waits for the step to change.
  bool advance() {
    // Read before the click, so that success means exactly one step forward. A disabled button
    // ignores clicks, which is why the wait for it comes first; a button that stays disabled gives
    // false.
    const int step = flow().currentStep();
    if (!waitUntil([&] { return primary()->isEnabled(); })) return false;
    QTest::mouseClick(primary(), Qt::LeftButton);
    return waitUntil([&] { return flow().currentStep() == step + 1; });
  }
};

TEST_F(OnboardingOnX11, StartSavesSelectsAndLaunchesAWorkspaceHoldingTheOpenTerminals) {
  ChildProcess left({"xterm", "-T", "larchwise-onboarding-left"});
  ChildProcess right({"xterm", "-T", "larchwise-onboarding-right"});
  // On screen, not only created: the scan preselects applications by their visible windows.
  for (pid_t pid : {left.pid(), right.pid()})
    ASSERT_TRUE(waitFor([&] {
      const auto shown = windows.windowList(true);
      return std::any_of(shown.begin(), shown.end(), [&](const auto& w) { return w.ownerPid == pid; });
    }));

  openShell([this] { return windows.windowControlStatus(); });
  ASSERT_TRUE(advance());  // concepts
  ASSERT_TRUE(advance());  // permissions: the manager is there
  ASSERT_TRUE(advance());  // create workspace
  // Both halves matter: "not scanning" is also true before the scan has begun. The list is read
  // only afterwards, so that the iterator into it is not held across the scan.
  ASSERT_TRUE(waitUntil([&] { return flow().didScanApps() && !flow().isScanningApps(); }, std::chrono::seconds(20)));
  // Matches on part of the path, so /usr/bin/xterm counts wherever the system keeps it. The same
  // test serves the running list and the saved workspace.
  const auto isTerminal = [](const ApplicationInfo& app) { return app.path.find("xterm") != std::string::npos; };
  const auto& listed = flow().runningApplications();
  const auto terminal = std::find_if(listed.begin(), listed.end(), isTerminal);
  ASSERT_NE(terminal, listed.end());
  EXPECT_TRUE(flow().isApplicationSelected(terminal->path)) << "an application with windows is preselected";
  ASSERT_TRUE(advance());                        // shortcuts
  ASSERT_TRUE(advance());                        // ready
  // A plain click rather than advance(), since the last step has no following one to wait for. The
  // recorded launch is the sign that it worked.
  QTest::mouseClick(primary(), Qt::LeftButton);  // Start
  ASSERT_TRUE(waitUntil([&] { return !launcher.launches.empty(); }, std::chrono::seconds(40)));

  // Fatal on purpose, as the next line indexes the first profile.
  ASSERT_EQ(store->profiles().size(), 1u);
  const BrowserProfile& saved = store->profiles()[0];
  EXPECT_EQ(saved.name, "My First Workspace");
  EXPECT_EQ(store->selectedProfileId(), saved.id);
  EXPECT_NE(std::find_if(saved.applications.begin(), saved.applications.end(), isTerminal), saved.applications.end());
  EXPECT_TRUE(saved.browsers.empty()) << "no browser was chosen";
  // The launcher only records. One entry with the saved id and name shows that the stored
  // workspace was launched, and launched once.
  EXPECT_EQ(launcher.launches, (std::vector<RecordingLauncher::Launch>{{saved.id, saved.name, "onboarding"}}));
  EXPECT_TRUE(settings->boolValue("hasCompletedOnboarding"));
  EXPECT_EQ(funnel.outcomes, std::vector<std::string>{"completed"});
  // Waited for, not checked at once, because the window may still be closing when the launch is
  // recorded.
  EXPECT_TRUE(waitUntil([&] { return !shell->isOpen() && mainWindowShown == 1; }));
}

// A display of our own with no window manager on it. Xvfb picks a free number itself and writes it
// to the file: test runs on other displays at the same time never collide.
struct BareDisplay {
  files::TemporaryDirectory dir;
  std::unique_ptr<ChildProcess> server;
  std::string number;

  BareDisplay() {
    const auto file = dir.path() / "display";
    // Opened without O_CLOEXEC, because the server inherits this descriptor and is told its number
    // on the command line. The copy here can be closed once the child has started.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT, 0600);
    server = std::make_unique<ChildProcess>(std::vector<std::string>{
        "Xvfb", "-displayfd", std::to_string(fd), "-nolisten", "tcp", "-screen", "0", "1024x768x24"});
    ::close(fd);
  }
  // Meaningful only after ready() has returned true: a number of 99 then gives ":99".
  std::string name() const { return ":" + number; }
  bool ready() {
    // Each poll opens the file afresh and reads from its start. While the file is empty getline
    // fails and the wait goes on; on success `number` is left filled in for name().
    return waitFor([&] {
      std::ifstream in(dir.path() / "display");
      return static_cast<bool>(std::getline(in, number)) && !number.empty();
    });
  }
};

TEST_F(OnboardingOnX11, WithoutAWindowManagerContinueStaysDisabledAndTheRowSaysWhy) {
  // Declared first so that the server outlives the connection and the window system made on it
  // below.
  BareDisplay bare;
  ASSERT_TRUE(bare.ready());
  auto bareConnection = std::make_shared<platform::x11::XcbConnection>(bare.name().c_str());
  ASSERT_TRUE(bareConnection->ok());
  platform::x11::X11WindowSystem bareWindows(bareConnection);

  openShell([&] { return bareWindows.windowControlStatus(); });
  ASSERT_TRUE(advance());  // concepts
  ASSERT_TRUE(advance());  // permissions
  auto* row = shell->window()->findChild<PermissionRow*>();
  ASSERT_NE(row, nullptr);
  // The reason is empty until a probe has answered, so the checks below would mean little without
  // this wait.
  ASSERT_TRUE(waitUntil([&] { return !row->reason().isEmpty(); }));
  EXPECT_EQ(row->reason(), "No EWMH window manager is running.");
  EXPECT_FALSE(row->isGranted());
  EXPECT_FALSE(primary()->isEnabled());
  // The keyboard is a second way forward and must be held back like the disabled button.
  QTest::keyClick(shell->window(), Qt::Key_Return);
  // The condition is never true, so this simply keeps both threads' work flowing for 1.5 seconds.
  // Its false result is expected and ignored.
  waitUntil([] { return false; }, std::chrono::milliseconds(1500));  // a probe or two later
  EXPECT_EQ(flow().currentStep(), onboarding::permissions);
  EXPECT_FALSE(primary()->isEnabled());
  // The probe refers to `bareWindows`, a local that is gone before TearDown runs, so the shell has
  // to be destroyed here.
  shell.reset();
}

}  // namespace
}  // namespace lw::testing
