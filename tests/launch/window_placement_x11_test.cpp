// Verified placement against the test display: real openbox, real xterms, two RandR monitors
// side by side. A window counts as placed only on the frame read back from the window manager.

#include <gtest/gtest.h>

#include <cmath>

#include "base/log.h"
#include "base/serial_queue.h"
#include "base/settings.h"
#include "launch/monitor_placement.h"
#include "launch/preflight_snapshots.h"
#include "launch/verified_placement.h"
#include "launch/window_frame_restore.h"
#include "platform/apps/fake_running_applications.h"
#include "platform/displays/x11/randr_display_source.h"
#include "platform/windows/x11/x11_window_system.h"
#include "spaces/mock_spaces_service.h"
#include "support/process.h"
#include "support/randr_monitors.h"
#include "support/run_rig.h"

namespace lw {
namespace {

using testing::ChildProcess;
using testing::waitFor;

constexpr const char* kPlacedTerminal = "com.apple.Terminal";
// Window coordinates (top-left origin) of the two monitors; the left one is primary.
const Rect kLeft{0, 0, 1200, 1080};
const Rect kRight{1200, 0, 720, 900};

struct PlacementX11 : ::testing::Test {
  void SetUp() override {
    monitors.clearUserMonitors();  // earlier tests that died halfway may have left some
    ASSERT_TRUE(monitors.add("larchwise-left", kLeft, true, true) && monitors.add("larchwise-right", kRight));
    ASSERT_TRUE(waitFor([&] { return displays.displays().size() == 2; }));
    monitorManager = std::make_unique<MonitorManager>(*settings, displays, windows, rig.main, rig.clock, apps);
  }

  // An xterm inside the given monitor, managed and known to the running applications.
  std::unique_ptr<ChildProcess> xtermOn(const Rect& monitor, Point offset) {
    auto geometry = "40x10+" + std::to_string(static_cast<int>(monitor.origin.x + offset.x)) + "+" +
                    std::to_string(static_cast<int>(monitor.origin.y + offset.y));
    auto child = std::make_unique<ChildProcess>(std::vector<std::string>{"xterm", "-geometry", geometry});
    apps.add({.pid = child->pid(), .appIdentity = kPlacedTerminal, .localizedName = "XTerm"});
    EXPECT_TRUE(waitFor([&] {
      window = windowOf(child->pid());
      return window && windows.frame(*window);
    }));
    return child;
  }
  std::optional<platform::WindowNumber> windowOf(pid_t pid) {
    auto list = windows.windowsOfProcess(pid);
    return list.empty() ? std::nullopt : std::optional(list.front());
  }
  // The workspace's one terminal entry, whatever its monitor.
  static ApplicationInfo xtermApp(std::string monitor) {
    static const Uuid id = Uuid::random();
    ApplicationInfo app;
    app.id = id;
    app.name = "XTerm";
    app.path = "/usr/share/applications/debian-xterm.desktop";
    app.preferredMonitor = std::move(monitor);
    return app;
  }
  // Placement work runs on the placement queue, as in a launch.
  template <class F>
  auto onPlacementQueue(F&& f) {
    return rig.queues.placement().sync(std::forward<F>(f));
  }

  testing::RandrMonitors monitors;
  platform::x11::X11WindowSystem windows;
  platform::x11::RandrDisplaySource displays;
  platform::FakeRunningApplications apps;
  std::unique_ptr<Settings> settings = Settings::inMemory();
  testing::RunServices rig{windows, apps};
  std::shared_ptr<LaunchRun> run = rig.run();
  std::unique_ptr<MonitorManager> monitorManager;
  VerifiedWindowPlacer placer{{rig.clock, windows, apps, displays, {}}};
  MockSpacesService spaces;
  PreflightSnapshots preflight{{windows, apps, displays, {}}};
  WindowFrameRestore frames{{rig.queues, rig.clock, windows, apps, displays, spaces, preflight, {}, {}, {}, {}, {}}};
  MonitorPlacement placement{{rig.queues, placer, displays, [this] { return monitorManager->connectedDisplays(); },
                              [](const std::string&) -> std::optional<std::string> { return kPlacedTerminal; },
                              [](const std::string&) { return std::nullopt; }, frames}};
  std::optional<platform::WindowNumber> window;
};

// Screen coordinates (bottom-left origin) flip about the primary's height, 1080 here.
constexpr double kPrimaryHeight = 1080;

TEST_F(PlacementX11, XtermMovesToMonitorTwoAtItsSavedFrameAndReadsBack) {
  auto xterm = xtermOn(kLeft, {30, 40});
  ASSERT_TRUE(window);
  auto hints = windows.sizeHints(*window);
  ASSERT_TRUE(hints);
  // A size the terminal can take exactly: whole cells, so the read-back can match it.
  Size size = hints->fit({430, 250});
  Point topLeft{kRight.origin.x + 60, kRight.origin.y + 120};
  auto app = xtermApp("Monitor 2");
  app.savedWindowPosition = Point{topLeft.x, kPrimaryHeight - topLeft.y - size.height};
  app.savedWindowSize = size;

  log::Capture capture;
  onPlacementQueue([&] { placement.moveAppToMonitor(app, 0, *run); });
  Rect landed = *windows.frame(*window);
  EXPECT_NEAR(landed.origin.x, topLeft.x, 2);
  EXPECT_NEAR(landed.origin.y, topLeft.y, 2);
  EXPECT_NEAR(landed.size.width, size.width, 2);
  EXPECT_NEAR(landed.size.height, size.height, 2);
  EXPECT_TRUE(capture.contains("📱 Moving app XTerm to Monitor 2 (Display: Display 2)"));
  EXPECT_TRUE(capture.contains("✅ Position verified - ACCURATE (within 5px tolerance)"));
  EXPECT_TRUE(capture.contains("✅ SUCCESSFULLY RESTORED TO SAVED POSITION!"));
  EXPECT_FALSE(capture.contains("retrying"));
  EXPECT_TRUE(run->verdicts.unplacedApps().empty());
}

TEST_F(PlacementX11, LaunchedXtermGoesToMonitorTwoWhileTheOneOpenBeforeStays) {
  auto old = xtermOn(kLeft, {30, 40});
  const auto oldWindow = *window;
  const Rect oldFrame = *windows.frame(oldWindow);
  const std::string key = launchItem(xtermApp("Monitor 2")).key;
  run->launchedWindows.beginStart(key, windows);
  auto launched = xtermOn(kLeft, {300, 400});
  run->launchedWindows.recordSpawned(key, launched->pid());
  const auto newWindow = *window;
  Size size = windows.sizeHints(newWindow)->fit({430, 250});
  Point topLeft{kRight.origin.x + 60, kRight.origin.y + 120};
  auto app = xtermApp("Monitor 2");
  app.savedWindowPosition = Point{topLeft.x, kPrimaryHeight - topLeft.y - size.height};
  app.savedWindowSize = size;

  onPlacementQueue([&] { placement.moveAppToMonitor(app, 0, *run); });
  Rect landed = *windows.frame(newWindow);
  EXPECT_NEAR(landed.origin.x, topLeft.x, 2);
  EXPECT_NEAR(landed.origin.y, topLeft.y, 2);
  EXPECT_EQ(*windows.frame(oldWindow), oldFrame);
  EXPECT_TRUE(run->verdicts.unplacedApps().empty());
}

TEST_F(PlacementX11, RelativePlacementKeepsTheWindowsFractionOfItsMonitor) {
  auto xterm = xtermOn(kLeft, {120, 216});
  ASSERT_TRUE(window);
  Rect before = *windows.frame(*window);
  double fx = (before.origin.x - kLeft.origin.x) / kLeft.width();
  double fy = (kLeft.maxY() - before.maxY()) / kLeft.height();  // from the bottom, as screens count

  log::Capture capture;
  onPlacementQueue([&] { placement.moveAppToMonitor(xtermApp("Monitor 2"), 0, *run); });
  Rect after = *windows.frame(*window);
  EXPECT_TRUE(capture.contains("🔄 Preserving relative position (Priority 2)"));
  EXPECT_NEAR((after.origin.x - kRight.origin.x) / kRight.width(), fx, 3 / kRight.width());
  EXPECT_NEAR((kRight.maxY() - after.maxY()) / kRight.height(), fy, 3 / kRight.height());
  EXPECT_EQ(after.size, before.size);
  EXPECT_TRUE(run->verdicts.unplacedApps().empty());
}

TEST_F(PlacementX11, SizeBetweenTheTerminalsCellsIsExplainedOrReportedNeverClaimed) {
  auto xterm = xtermOn(kLeft, {30, 40});
  ASSERT_TRUE(window);
  auto hints = windows.sizeHints(*window);
  ASSERT_TRUE(hints);
  ASSERT_GT(hints->increment.width, 4) << "xterm sizes itself in character cells";
  // Half a cell past a whole number of cells on each axis.
  Size cells = hints->fit({430, 250});
  Size asked{cells.width + std::floor(hints->increment.width / 2),
             cells.height + std::floor(hints->increment.height / 2)};
  PlacementRequest request{.appIdentity = kPlacedTerminal,
                           .targetScreen = displays.displays().front().frame,
                           .savedPosition = Point{200, kPrimaryHeight - 150 - asked.height},
                           .savedSize = asked,
                           .run = run};
  log::Capture capture;
  bool placed = onPlacementQueue([&] { return placer.placeWindowsByMove(request); });
  Rect landed = *windows.frame(*window);
  bool exact = std::abs(landed.size.width - asked.width) <= 2 && std::abs(landed.size.height - asked.height) <= 2;
  if (placed && exact) {
    // Some managers (xfwm4, fluxbox) give the asked size and leave the cells to the terminal.
    EXPECT_TRUE(capture.contains("Size verified within 2pt"));
  } else if (placed) {
    // What the terminal's cells allow, rounded the manager's way (less than a cell from the
    // request), and said so.
    EXPECT_TRUE(capture.contains("its size steps give"));
    EXPECT_LT(std::abs(landed.size.width - asked.width), hints->increment.width);
    EXPECT_LT(std::abs(landed.size.height - asked.height), hints->increment.height);
  } else {
    EXPECT_TRUE(capture.contains("Size verification — OFF by"));
  }
}

}  // namespace
}  // namespace lw
