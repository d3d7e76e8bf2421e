// Launch-time arrangement and preferred-monitor moves against the test display: real openbox,
// real xterms, two RandR monitors side by side.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/executor.h"
#include "base/log.h"
#include "base/serial_queue.h"
#include "base/settings.h"
#include "geometry/accessibility_element.h"
#include "geometry/browser_window_manager.h"
#include "geometry/defaults.h"
#include "geometry/window_calculation.h"
#include "geometry/window_util.h"
#include "model/arrangement.h"
#include "platform/apps/fake_running_applications.h"
#include "platform/displays/x11/randr_display_source.h"
#include "platform/windows/x11/answer_watch.h"
#include "platform/windows/x11/x11_window_system.h"
#include "spaces/monitor_manager.h"
#include "support/process.h"
#include "support/randr_monitors.h"

namespace lw {
namespace {

using testing::ChildProcess;
using testing::waitFor;

// Splits the virtual screen into two monitors for as long as it lives: "left" takes over the
// screen's output (and so replaces its automatic monitor) and is primary; "right" has no output.
class SplitMonitors {
 public:
  SplitMonitors(Rect left, Rect right) {
    monitors_.clearUserMonitors();  // earlier tests that died halfway may have left some
    ok_ = monitors_.add("larchwise-left", left, true, true) && monitors_.add("larchwise-right", right);
  }
  bool ok() const { return ok_; }

 private:
  testing::RandrMonitors monitors_;
  bool ok_ = false;
};

constexpr const char* kTerminal = "com.apple.Terminal";

// Window coordinates (top-left origin) of the two monitors.
const Rect kLeft{0, 0, 1200, 1080};
const Rect kRight{1200, 0, 720, 900};

class ArrangementX11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    monitors_ = std::make_unique<SplitMonitors>(kLeft, kRight);
    ASSERT_TRUE(monitors_->ok());
    ASSERT_TRUE(waitFor([&] { return displays.displays().size() == 2; }));
  }

  // Starts an xterm whose window sits inside the given monitor and waits for it to be managed.
  std::unique_ptr<ChildProcess> xtermOn(const Rect& monitor) {
    auto geometry = "40x10+" + std::to_string(static_cast<int>(monitor.origin.x) + 30) + "+" +
                    std::to_string(static_cast<int>(monitor.origin.y) + 40);
    auto child = std::make_unique<ChildProcess>(std::vector<std::string>{"xterm", "-geometry", geometry});
    apps.add({.pid = child->pid(), .appIdentity = kTerminal, .localizedName = "XTerm"});
    waitFor([&] { return windowOf(child->pid()).has_value(); });
    return child;
  }
  // The monitor less what the manager's panels keep (icewm's and fluxbox's taskbars), in window
  // coordinates: the area arrangements fill.
  Rect visibleOf(const Rect& monitor) {
    for (const auto& d : displays.displays())
      if (d.globalFrame == monitor)
        return {d.visibleFrame.origin.x, kLeft.size.height - d.visibleFrame.maxY(), d.visibleFrame.size.width,
                d.visibleFrame.size.height};
    return monitor;
  }
  std::optional<platform::WindowNumber> windowOf(pid_t pid) {
    auto list = windows.windowsOfProcess(pid);
    if (list.empty()) return std::nullopt;
    return list.front();
  }

  platform::x11::X11WindowSystem windows;
  platform::x11::RandrDisplaySource displays;
  platform::FakeRunningApplications apps;
  FakeClock fakeClock;
  ManualExecutor main{fakeClock};
  std::unique_ptr<Settings> settings = Settings::inMemory();
  Defaults defaults{*settings};
  WindowUtil windowUtil{windows, SystemClock::shared()};
  AccessibilityContext context{windows, apps, defaults, windowUtil, &displays};
  WindowCalculationFactory factory{defaults};
  SerialQueue placement{"app.larchwise.placement", SystemClock::shared()};
  BrowserWindowManager manager{context, displays, defaults, factory, main, placement, SystemClock::shared()};
  std::unique_ptr<SplitMonitors> monitors_;
};

// xterm sizes itself in whole character cells, so sizes may fall short of the target by up to a cell.
constexpr double kCell = 20;

TEST_F(ArrangementX11Test, HalvesQuartersAndCentreLandOnTheWindowsOwnMonitor) {
  for (const Rect& monitor : {kLeft, kRight}) {
    SCOPED_TRACE(monitor.origin.x);
    auto xterm = xtermOn(monitor);
    const Rect area = visibleOf(monitor);
    auto w = windowOf(xterm->pid());
    ASSERT_TRUE(w);

    // xterm sizes itself in whole character cells; the placement verifies all the same.
    EXPECT_TRUE(manager.attemptArrangement(kTerminal, WindowArrangement::leftHalf, xterm->pid()));
    double half = std::floor(area.size.width * 0.5);
    Rect f = *windows.frame(*w);
    EXPECT_NEAR(f.origin.x, area.origin.x, 2);
    EXPECT_NEAR(f.origin.y, area.origin.y, 2);
    EXPECT_NEAR(f.size.width, half, kCell);
    EXPECT_NEAR(f.size.height, area.size.height, kCell);

    EXPECT_TRUE(manager.attemptArrangement(kTerminal, WindowArrangement::topRight, xterm->pid()));
    double qh = std::floor(area.size.height * 0.5);
    f = *windows.frame(*w);
    EXPECT_NEAR(f.origin.x, area.maxX() - half, 2);
    EXPECT_NEAR(f.origin.y, area.origin.y, 2);
    EXPECT_NEAR(f.size.width, half, kCell);
    EXPECT_NEAR(f.size.height, qh, kCell);

    // Centring keeps the size, so the placement is exact and verifies.
    Rect before = *windows.frame(*w);
    EXPECT_TRUE(manager.attemptArrangement(kTerminal, WindowArrangement::center, xterm->pid()));
    f = *windows.frame(*w);
    EXPECT_NEAR(f.midX(), area.midX(), 2);
    EXPECT_NEAR(f.midY(), area.midY(), 2);
    EXPECT_EQ(f.size, before.size);
  }
}

TEST_F(ArrangementX11Test, ArrangementTakesTheWindowTheLaunchOpenedNotAnOlderOne) {
  auto old = xtermOn(kLeft);
  auto oldWindow = windowOf(old->pid());
  auto launched = xtermOn(kLeft);
  auto newWindow = windowOf(launched->pid());
  ASSERT_TRUE(oldWindow && newWindow);
  const Rect oldFrame = *windows.frame(*oldWindow);
  std::optional<std::uint32_t> named = 0;  // the launch's window has not appeared yet
  BrowserWindowManager::LaunchedWindowChooser chooser = [&](const std::string&) { return named; };
  EXPECT_FALSE(manager.attemptArrangement(kTerminal, WindowArrangement::rightHalf, std::nullopt, chooser));
  named = *newWindow;

  EXPECT_TRUE(manager.attemptArrangement(kTerminal, WindowArrangement::rightHalf, std::nullopt, chooser));
  const Rect area = visibleOf(kLeft);
  // The right half starts mid-area; its right edge falls short by what xterm's cells round off.
  const Rect landed = *windows.frame(*newWindow);
  EXPECT_NEAR(landed.origin.x, area.maxX() - std::floor(area.size.width * 0.5), 2);
  EXPECT_NEAR(landed.maxX(), area.maxX(), kCell);
  EXPECT_LE(landed.maxX(), area.maxX() + 2);
  EXPECT_EQ(*windows.frame(*oldWindow), oldFrame);
}

TEST_F(ArrangementX11Test, PreferredMonitorMovesTheAppToTheNamedMonitor) {
  settings->setData(
      DisplayConfiguration::kAppPreferencesKey,
      R"j([{"appName":"XTerm","appBundleIdentifier":"com.apple.Terminal","preferredMonitor":"Monitor 2 (Main)","autoAdjust":true}])j");
  MonitorManager monitorsOfApp(*settings, displays, windows, main, SystemClock::shared(), apps);
  auto list = monitorsOfApp.connectedDisplays();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].frame, (Rect{1200, 180, 720, 900}));  // bottom-left screen coordinates

  auto xterm = xtermOn(kLeft);
  auto w = windowOf(xterm->pid());
  ASSERT_TRUE(w);
  log::Capture capture;
  monitorsOfApp.applyMonitorPreferencesToRunningApps();
  // The activation and the move are answered in steps on the main executor while the manager works.
  EXPECT_TRUE(waitFor([&] {
    main.advanceBy(platform::x11::kAnswerStep / 2);
    return capture.contains("SUCCESS: Moved XTerm to display");
  })) << "the move reads back";
  Rect f = *windows.frame(*w);
  EXPECT_NEAR(f.origin.x, kRight.origin.x + 100, 2);
  EXPECT_NEAR(f.origin.y, kRight.origin.y + 100, 2);
}

}  // namespace
}  // namespace lw
