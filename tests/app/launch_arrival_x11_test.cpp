// A workspace launch through the application's own wiring on the private display with openbox: the
// terminal it starts is placed at its saved frame as soon as its window arrives, and the card, up
// since the launch began, is raised above that window when it maps. The terminal keeps itself above
// other windows as the card does (the test openbox's rule for its class), so it maps on top of the
// card and only the raise on its arrival brings the card back over it.

#include <gtest/gtest.h>
#include <signal.h>

#include <cmath>

#include "app/launch_wiring.h"
#include "app/qt_main_executor.h"
#include "base/concurrent_queue.h"
#include "base/files.h"
#include "base/log.h"
#include "base/notification_center.h"
#include "base/settings.h"
#include "capture/firefox_capture_bridge.h"
#include "hud/launch_hud.h"
#include "launch/browser_launcher.h"
#include "platform/apps/app_identity_at_path.h"
#include "platform/apps/application_index.h"
#include "platform/apps/linux/desktop_application_launcher.h"
#include "platform/apps/linux/linux_running_applications.h"
#include "platform/apps/xdg_url_opener.h"
#include "platform/desktops/x11/ewmh_desktop_system.h"
#include "platform/displays/x11/randr_display_source.h"
#include "platform/filemanager/file_manager.h"
#include "platform/process/linux/posix_process_runner.h"
#include "platform/windows/x11/compositing.h"
#include "platform/windows/x11/x11_window_system.h"
#include "platform/windows/x11/xcb_connection.h"
#include "spaces/real_spaces_service.h"
#include "support/firefox.h"
#include "support/launch_fakes.h"
#include "support/own_processes.h"
#include "support/qt_application.h"
#include "support/telemetry_fakes.h"
#include "ui/hud/qt_hud_surface.h"

namespace lw::testing {
namespace {

namespace fs = std::filesystem;
using platform::WindowNumber;

// Stands in for the desktop's file manager, which the launch wiring needs by reference. Requests
// to show files or folders do nothing, and the query for open folder windows answers nullopt, so
// no folder window takes part in this launch.
class NoFolders final : public FileManager {
 public:
  void revealFile(const fs::path&) override {}
  void showFolders(const std::vector<fs::path>&) override {}
  std::optional<OpenFolderWindows> openFolderWindows() override { return std::nullopt; }
};

// Takes the first window whose title equals the given one exactly, or nullopt when there is none.
// The test polls it both ways: until the terminal appears, and at the end until it is gone.
std::optional<WindowNumber> windowTitled(const platform::WindowSystem& windows, const std::string& title) {
  for (const auto& w : windows.windowList(false))
    if (w.title == title) return w.windowNumber;
  return std::nullopt;
}

// The locals are built in the order they depend on each other, since later ones are handed
// references to earlier ones. They are destroyed in reverse, so the wiring goes before the card,
// the window system and the queues it was given.
TEST(LaunchArrivalOnOpenbox, TheLaunchedTerminalIsPlacedWhenItArrivesAndTheCardIsRaisedAboveIt) {
  ensureApplication();
  files::TemporaryDirectory tmp("larchwise-arrival");
  const fs::path applications = tmp.path() / "share/applications";
  Clock& clock = SystemClock::shared();
  QtMainExecutor main;
  ConcurrentQueue global("test.global", clock);
  auto settings = Settings::inMemory();
  // One connection is shared by the window, display and desktop objects and by the compositing
  // check, so the test stops here if it could not be opened.
  auto x11 = std::make_shared<platform::x11::XcbConnection>();
  ASSERT_TRUE(x11->ok());
  platform::x11::X11WindowSystem windows(x11);
  platform::x11::RandrDisplaySource displays(x11);
  platform::x11::EwmhDesktopSystem desktops(x11, clock);
  RealSpacesService spaces(desktops, displays, windows);
  const double primaryHeight = displays.displays().front().frame.height();

  // The terminal takes a moment before it opens its window: the card's last step is past by then.
  const std::string title = "lw-arrival-terminal";
  (void)files::writeAtomically(applications / "lw-arrival.desktop",
                               "[Desktop Entry]\nType=Application\nName=lw-arrival\nExec=sh -c \"sleep 0.5; exec "
                               "xterm -class LwKeepAbove -T " +
                                   title + " -geometry 40x10+0+0\"\nStartupWMClass=LwKeepAbove\n");
  const Point target{310, 170};  // the saved frame's top-left on the display
  const Size size{260, 170};     // the terminal keeps whole cells; the position is what is asked
  BrowserProfile work;
  work.id = Uuid::random();
  work.name = "Arrival";
  ApplicationInfo& app = work.applications.emplace_back();
  app.name = "lw-arrival";
  app.path = (applications / "lw-arrival.desktop").string();
  // The rectangle still has its y measured from the top here; the next statement replaces it.
  app.savedWindowFrames = std::vector<Rect>{Rect(target, size)};
  // Saved frames count y upwards from the bottom of the primary display to the window's lower
  // edge. On a display 1080 high this gives 1080 - 170 - 170 = 740. The frames read back from the
  // window system below count from the top, so they are compared with target.y directly.
  app.savedWindowFrames->front().origin.y = primaryHeight - target.y - size.height;  // screen coordinates
  apps::ApplicationFolders folders{{applications}, {"/usr/bin", "/bin"}};
  // The scan reads the folder at this point, so the desktop entry has to be written before it.
  auto index = std::make_shared<const apps::ApplicationIndex>(apps::ApplicationIndex::scan(folders));
  platform::LinuxRunningApplications running(windows, index, folders.executableSearchPath);

  platform::PosixProcessRunner processes(clock);
  platform::PosixProcessRunner credentialCommands(clock);
  OwnProcessTable processTable;
  platform::XdgUrlOpener urlOpener(processes, clock);
  platform::DesktopApplicationLauncher launcherBackend(processes, running, folders.executableSearchPath);
  NoFolders fileManager;
  QtHudSurface::Options options;
  // The lambda holds its own share of the connection, which therefore lives as long as any copy of
  // these options.
  options.compositingManagerRunning = [x11] { return platform::x11::compositingManagerRunning(*x11); };
  QtHudSurface surface(options);
  RecordingLaunchTelemetry telemetry;
  RecordingStallMonitor stall;
  RecordingDeeplinkLauncher deeplinks;
  FakeOwnWindow ownWindow;
  RecordingErrorAlerts alerts;
  NotificationCenter notifications;
  LaunchHUD hud({surface, main, clock, running, {}, {}, {}});
  files::XdgDirs dirs = files::XdgDirs::underRoot(tmp.path());
  FirefoxCaptureBridge companionBridge(systemBridgeDependencies(clock, dirs.home));
  // Processes, windows, displays and desktops are the real ones, while telemetry, alerts, deep
  // links and the stall monitor are test doubles. Designated initializers must follow the order in
  // which the fields are declared.
  LaunchWiring wiring({.settings = *settings,
                       .clock = clock,
                       .main = main,
                       .global = global,
                       .dirs = dirs,
                       .processes = processes,
                       .credentialCommands = credentialCommands,
                       .urlOpener = urlOpener,
                       .applications = launcherBackend,
                       .processTable = processTable,
                       .windows = windows,
                       .displays = displays,
                       .apps = running,
                       .spaces = spaces,
                       .connectedDisplays = [] { return std::vector<DisplayInfo>{}; },
                       .fileManager = fileManager,
                       .companionBridge = companionBridge,
                       .ownWindow = ownWindow,
                       .alerts = alerts,
                       .telemetry = telemetry,
                       .hud = hud,
                       .stallMonitor = stall,
                       .deeplinks = deeplinks,
                       .notifications = notifications,
                       .executableSearchPath = folders.executableSearchPath,
                       .ownPid = ::getpid(),
                       .ownAppIdentity = "larchwise"});
  BrowserLauncher& launcher = wiring.launcher();

  // Capturing starts before the launch so that the log checks further down cover all of it.
  log::Capture capture;
  launcher.launchWorkspace(work, "test");
  std::optional<WindowNumber> terminal;
  // Each poll stores its result in terminal, so success leaves the window's number there. The
  // assertion ends the test otherwise, because everything below dereferences it.
  ASSERT_TRUE(
      waitWithEvents([&] { return (terminal = windowTitled(windows, title)).has_value(); }, std::chrono::seconds(20)));
  // The terminal asks for +0+0 itself, so finding it near (310, 170) shows that the launch moved
  // it. Each coordinate may be off by 2, so x from 308 to 312 passes. The size is left unchecked,
  // and a frame that cannot be read just means another poll.
  const bool placed = waitWithEvents([&] {
    auto frame = windows.frame(*terminal);
    return frame && std::fabs(frame->origin.x - target.x) <= 2 && std::fabs(frame->origin.y - target.y) <= 2;
  });
  EXPECT_TRUE(placed);
  // The position alone would not tell how the window got there. These log checks pin the route:
  // placement began on the window's arrival, not after a retry or a timeout.
  EXPECT_TRUE(capture.contains("⏰ Starting position restoration for lw-arrival after its window arrived"));
  EXPECT_FALSE(capture.contains("no AX windows yet")) << "the window was there when the placement read";
  EXPECT_FALSE(capture.contains("No window of lw-arrival appeared within"));

  ASSERT_TRUE(surface.window());
  const auto card = static_cast<WindowNumber>(surface.window()->winId());
  // A smaller index is nearer the front, so the card at 0 and the terminal at 1 passes. Both must
  // be found: a missing terminal would give end(), which lies after the card and would satisfy the
  // comparison.
  EXPECT_TRUE(waitWithEvents([&] {
    const auto order = windows.stackingOrder();  // front to back
    const auto cardAt = std::find(order.begin(), order.end(), card);
    const auto terminalAt = std::find(order.begin(), order.end(), *terminal);
    return cardAt != order.end() && terminalAt != order.end() && cardAt < terminalAt;
  })) << "the card stays above the window the launch opened";

  // The test has no child handle for the terminal, so it finds the process through its window. The
  // shell in the desktop entry uses exec, so xterm has taken the shell's place and no shell is
  // left waiting. If no pid is found, nothing is signalled and the next wait reports the window
  // still open.
  if (auto pid = windows.pidOfWindow(*terminal)) ::kill(*pid, SIGTERM);
  EXPECT_TRUE(waitWithEvents([&] { return !windowTitled(windows, title); }));
  hud.dismiss();
  main.post([] {});
}

}  // namespace
}  // namespace lw::testing
