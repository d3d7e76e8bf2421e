// Frame restore against the test display: real openbox with its four desktops, real xterms.

#include <gtest/gtest.h>

#include <cmath>

#include "base/log.h"
#include "base/serial_queue.h"
#include "launch/launch_screens.h"
#include "launch/preflight_snapshots.h"
#include "launch/window_frame_restore.h"
#include "launch/window_location.h"
#include "model/browser_profile.h"
#include "platform/apps/fake_running_applications.h"
#include "platform/desktops/x11/ewmh_desktop_system.h"
#include "platform/displays/x11/randr_display_source.h"
#include "platform/windows/x11/x11_window_system.h"
#include "spaces/real_spaces_service.h"
#include "support/process.h"
#include "support/run_rig.h"

namespace lw {
namespace {

using testing::ChildProcess;
using testing::waitFor;

// Puts saved window frames back on xterms running on a live X display, then reads the positions
// back from the window system. A typical test opens terminals through the fixture, runs
// applyWindowFrames on the placement queue, and checks where the windows are, which application
// names came back as not placed, and what the run's verdicts or the log recorded. Which windows
// may be moved depends on run->launchedWindows: a start noted there before a window opens makes
// that window the launch's own. The `window` member is shared state that names the terminal opened
// last.
constexpr const char* kTerminal = "com.apple.Terminal";
const std::string kPath = "/usr/share/applications/debian-xterm.desktop";

// The windows, displays and desktops are real, but the process list is a fake holding just what
// xterm() adds. A terminal started any other way has no application identity here.
struct FrameRestoreX11 : ::testing::Test {
  // Returns once the window system lists the terminal's window and answers its frame. The window
  // replaces the previous one in `window`, so a test that needs both copies the first in between.
  // A wait that runs out fails the test without ending it, since ASSERT can't be used in a method
  // that returns a value; that is why some tests assert `window` before dereferencing it.
  std::unique_ptr<ChildProcess> xterm(int x, int y) {
    auto child = std::make_unique<ChildProcess>(
        std::vector<std::string>{"xterm", "-geometry", "40x10+" + std::to_string(x) + "+" + std::to_string(y)});
    apps.add({.pid = child->pid(), .appIdentity = kTerminal, .localizedName = "XTerm"});
    EXPECT_TRUE(waitFor([&] {
      auto list = windows.windowsOfProcess(child->pid());
      window = list.empty() ? std::nullopt : std::optional(list.front());
      return window && windows.frame(*window);
    }));
    return child;
  }
  WindowFrameRestore makeRestore(std::map<std::string, std::string> environment = {}) {
    return WindowFrameRestore({rig.queues,
                               rig.clock,
                               windows,
                               apps,
                               displays,
                               spaces,
                               preflight,
                               [](const std::string&) -> std::optional<std::string> { return kTerminal; },
                               {},
                               {},
                               {},
                               std::move(environment)});
  }
  // The workspace's one terminal entry.
  static ApplicationInfo app(Rect saved) {
    // One id for every call, so each app() describes the same workspace entry and key() finds what
    // was recorded for it. A fresh id per call would make them different entries.
    static const Uuid id = Uuid::random();
    ApplicationInfo a;
    a.id = id;
    a.name = "XTerm";
    a.path = kPath;
    a.savedWindowFrames = std::vector<Rect>{saved};
    return a;
  }
  double primaryHeight() { return displays.displays().front().frame.height(); }
  // A saved frame (screen coordinates) with its top-left at the window point, of a size the
  // terminal takes exactly.
  Rect savedAt(double x, double y) {
    // The hints come from the terminal opened last, so `window` must be set before this is called.
    Size size = windows.sizeHints(*window)->fit({430, 250});
    // Saved frames measure y upwards from the bottom of the primary display, window frames
    // downwards from its top. With a display 1080 high and a fitted height of 250, the window
    // point y = 150 becomes 1080 - 150 - 250 = 680.
    return {x, primaryHeight() - y - size.height, size.width, size.height};
  }
  // Starts an xterm the way a launch does: the windows open before it are noted first.
  std::unique_ptr<ChildProcess> launchedXterm(int x, int y, bool begin = true) {
    // A second terminal of the same start passes false: noting the start again would count the
    // first terminal among the windows that were already open, and it could no longer be placed as
    // the launch's own.
    if (begin) run->launchedWindows.beginStart(key(), windows);
    auto child = xterm(x, y);
    run->launchedWindows.recordSpawned(key(), child->pid());
    return child;
  }
  std::vector<std::string> restoreFrames(std::vector<Rect> saved) {
    auto entry = app(saved.front());
    entry.savedWindowFrames = saved;
    auto restore = makeRestore();
    // sync runs the restore on the placement queue and blocks until the unplaced names are back,
    // so the windows can be checked straight after.
    return rig.queues.placement().sync([&] { return restore.applyWindowFrames({entry}, 2, *run, true, false); });
  }
  // Compares the top-left corner with a tolerance of 2 on each axis; the size is not looked at.
  static bool near(const Rect& frame, double x, double y) {
    return std::fabs(frame.origin.x - x) <= 2 && std::fabs(frame.origin.y - y) <= 2;
  }

  // The display outlives each fixture, so a test must not leave another desktop showing for the
  // next one.
  void TearDown() override { desktops.requestCurrentDesktop(0); }

  // The order of these members matters: they are built from top to bottom, and spaces, rig, run
  // and preflight are made from members above them.
  platform::x11::X11WindowSystem windows;
  platform::x11::RandrDisplaySource displays;
  platform::x11::EwmhDesktopSystem desktops;
  RealSpacesService spaces{desktops, displays, windows};
  platform::FakeRunningApplications apps;
  testing::RunServices rig{windows, apps};
  std::shared_ptr<LaunchRun> run = rig.run();
  static std::string key() { return launchItem(app({})).key; }
  PreflightSnapshots preflight{
      {windows, apps, displays, [](const std::string&) -> std::optional<std::string> { return kTerminal; }}};
  std::optional<platform::WindowNumber> window;
};

TEST_F(FrameRestoreX11, SavedFrameIsRestoredAndVerified) {
  auto child = xterm(40, 40);
  ASSERT_TRUE(window);
  auto hints = windows.sizeHints(*window);
  ASSERT_TRUE(hints);
  Size size = hints->fit({430, 250});  // whole cells: a size the terminal can take exactly
  Rect saved{300, primaryHeight() - 200 - size.height, size.width, size.height};  // top-left (300, 200)
  auto restore = makeRestore();
  auto notPlaced =
      rig.queues.placement().sync([&] { return restore.applyWindowFrames({app(saved)}, 4, *run, true, false); });
  EXPECT_TRUE(notPlaced.empty());
  Rect landed = *windows.frame(*window);
  EXPECT_NEAR(landed.origin.x, 300, 2);
  EXPECT_NEAR(landed.origin.y, 200, 2);
  // The empty list above is the restore's own answer; this shows that the run's ledger got the
  // verdict too, under the entry's key.
  EXPECT_TRUE(run->verdicts.placedKeys().count(key()));
}

TEST_F(FrameRestoreX11, WindowOnAnotherDesktopIsOnTheWrongDesktopOnItsOwnPass) {
  ASSERT_GE(desktops.desktopCount().value_or(0), 2u);
  auto child = xterm(40, 40);
  ASSERT_TRUE(window);
  ASSERT_TRUE(desktops.moveWindowToDesktop(*window, 1));
  auto snapshot = LaunchScreens::capture(displays);
  // Establishes the starting point: the location reading itself sees the window on another space
  // before the restore has to report it.
  EXPECT_EQ(windowLocationOfProcess(windows, spaces, child->pid(), currentSpaceIDs(spaces), snapshot.frames(),
                                    snapshot.primaryHeight),
            WindowLocation::anotherSpace);

  // The reading is told to see no window, so the verdict comes from where the window is.
  auto restore = makeRestore({{WindowFrameRestore::faultVariable, kTerminal}});
  log::Capture capture;
  auto notPlaced = rig.queues.placement().sync([&] {
    return restore.applyWindowFrames({app({300, 300, 400, 300})}, 1, *run, true, false);
  });
  EXPECT_EQ(notPlaced, std::vector<std::string>{"XTerm"});
  EXPECT_EQ(run->verdicts.unplacedApps(),
            (std::vector<UnplacedApp>{{"XTerm", UnplacedApp::Reason::onWrongDesktop, false}}));
}

TEST_F(FrameRestoreX11, WindowOpenBeforeTheLaunchStaysWhileTheLaunchedOneTakesTheSavedFrame) {
  auto old = xterm(40, 40);
  // Copied now because the next terminal overwrites `window`.
  const auto oldWindow = *window;
  const Rect oldFrame = *windows.frame(oldWindow);
  auto launched = launchedXterm(60, 300);
  const auto newWindow = *window;
  ASSERT_NE(oldWindow, newWindow);

  EXPECT_TRUE(restoreFrames({savedAt(500, 150)}).empty());
  EXPECT_TRUE(near(*windows.frame(newWindow), 500, 150));
  // Compared exactly, without the tolerance of near(): the older window must not have moved at
  // all.
  EXPECT_EQ(*windows.frame(oldWindow), oldFrame);
}

TEST_F(FrameRestoreX11, WindowCarryingTheStartsStartupIdIsTheStartsWhateverItsProcess) {
  const auto startupId = run->launchedWindows.beginStart(key(), windows);
  // The program started hands the window to another process, which keeps the startup id.
  ChildProcess handOver({"true"});
  ASSERT_TRUE(handOver.waitForExit(std::chrono::seconds(10)));
  run->launchedWindows.recordSpawned(key(), handOver.pid());
  // Started directly, so this process is neither in the process list nor recorded as spawned. The
  // startup id set below is what ties its window to the start.
  ChildProcess server({"xterm", "-geometry", "40x10+40+40"});
  ASSERT_TRUE(waitFor([&] {
    auto list = windows.windowsOfProcess(server.pid());
    window = list.empty() ? std::nullopt : std::optional(list.front());
    return window && windows.frame(*window);
  }));
  ChildProcess mark(
      {"xprop", "-id", std::to_string(*window), "-f", "_NET_STARTUP_ID", "8u", "-set", "_NET_STARTUP_ID", startupId});
  ASSERT_TRUE(mark.waitForExit(std::chrono::seconds(10)));
  ASSERT_TRUE(waitFor([&] { return windows.startupId(*window) == startupId; }));

  EXPECT_TRUE(restoreFrames({savedAt(500, 150)}).empty());
  EXPECT_TRUE(near(*windows.frame(*window), 500, 150));
}

TEST_F(FrameRestoreX11, TwoSavedWindowsOfOneApplicationEachLandInTheirFrame) {
  auto first = launchedXterm(40, 40);
  const auto firstWindow = *window;
  // Joins the start noted for the first terminal. The saved frames then go to the windows in the
  // order they opened: the first to (300, 100), the second to (700, 350).
  auto second = launchedXterm(60, 300, false);
  const auto secondWindow = *window;

  EXPECT_TRUE(restoreFrames({savedAt(300, 100), savedAt(700, 350)}).empty());
  EXPECT_TRUE(near(*windows.frame(firstWindow), 300, 100));
  EXPECT_TRUE(near(*windows.frame(secondWindow), 700, 350));
}

TEST_F(FrameRestoreX11, SavedWindowWithoutAWindowIsRecordedAsMissing) {
  auto only = launchedXterm(40, 40);
  const auto onlyWindow = *window;
  log::Capture capture;
  // One saved frame without a window is enough to report the application as not placed, although
  // its other window is placed. The log counts saved windows from 0, so window[1] is the second.
  EXPECT_EQ(restoreFrames({savedAt(300, 100), savedAt(700, 350)}), std::vector<std::string>{"XTerm"});
  EXPECT_TRUE(near(*windows.frame(onlyWindow), 300, 100));
  EXPECT_TRUE(capture.contains("window[1] ❌ missing"));
}

TEST_F(FrameRestoreX11, WindowOnAnotherDesktopIsNeitherMovedNorPulledOver) {
  ASSERT_GE(desktops.desktopCount().value_or(0), 2u);
  // Opened without a noted start, so being on the current desktop is what makes a window eligible.
  // Compare the next test, where the window belongs to the launch.
  auto away = xterm(40, 40);
  const auto awayWindow = *window;
  ASSERT_TRUE(desktops.moveWindowToDesktop(awayWindow, 1));
  const Rect awayFrame = *windows.frame(awayWindow);
  auto shown = xterm(60, 300);
  const auto shownWindow = *window;

  EXPECT_TRUE(restoreFrames({savedAt(500, 150)}).empty());
  EXPECT_TRUE(near(*windows.frame(shownWindow), 500, 150));
  EXPECT_EQ(desktops.desktopOfWindow(awayWindow), 1u);
  EXPECT_EQ(*windows.frame(awayWindow), awayFrame);
}

TEST_F(FrameRestoreX11, LateWindowOnAnotherDesktopIsBroughtToItsDesktopBeforeFraming) {
  ASSERT_GE(desktops.desktopCount().value_or(0), 2u);
  auto late = launchedXterm(40, 40);
  const auto lateWindow = *window;
  ASSERT_TRUE(desktops.moveWindowToDesktop(lateWindow, 1));

  EXPECT_TRUE(restoreFrames({savedAt(500, 150)}).empty());
  EXPECT_EQ(desktops.desktopOfWindow(lateWindow), 0u);
  EXPECT_TRUE(near(*windows.frame(lateWindow), 500, 150));
}

TEST_F(FrameRestoreX11, PreflightEntryIsDiscardedOnceItsWindowClosed) {
  auto child = xterm(40, 40);
  ASSERT_TRUE(window);
  BrowserProfile workspace;
  workspace.applications = {app({0, 0, 400, 300})};
  auto launch = rig.run(workspace, 4);
  preflight.capturePreflightSnapshot(*launch);
  // Shows that the entry was cached and valid while the window was open; without this, the empty
  // answer further down could simply mean that nothing had been captured.
  EXPECT_EQ(preflight.validatePreflightEntry(*launch, kTerminal, child->pid()),
            std::vector<platform::WindowNumber>{*window});
  // The terminal is ended rather than asked to close: how xterm answers a close request (it hangs
  // up its shell and waits for it) is not what this test is about, and under a busy window manager
  // it can outlast any wait.
  ASSERT_TRUE(child->terminate());
  // The end of the process and the removal of its window are separate events, so wait until the
  // window stops answering.
  ASSERT_TRUE(waitFor([&] { return !windows.frame(*window); }));
  log::Capture capture;
  EXPECT_TRUE(preflight.validatePreflightEntry(*launch, kTerminal, child->pid()).empty());
  EXPECT_TRUE(capture.contains("a cached window no longer answers — discarding the whole entry"));
  EXPECT_EQ(launch->preflightCount(), 0u);
}

}  // namespace
}  // namespace lw
