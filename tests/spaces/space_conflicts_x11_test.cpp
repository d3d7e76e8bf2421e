// The conflict scan against openbox's desktops, a real xterm and the real layers under it.

#include <gtest/gtest.h>

#include "base/clock.h"
#include "base/executor.h"
#include "base/json.h"
#include "base/serial_queue.h"
#include "base/settings.h"
#include "model/browser_profile.h"
#include "platform/apps/app_identity_at_path.h"
#include "platform/apps/application_index.h"
#include "platform/apps/linux/linux_running_applications.h"
#include "platform/desktops/x11/ewmh_desktop_system.h"
#include "platform/displays/x11/randr_display_source.h"
#include "platform/windows/x11/x11_window_system.h"
#include "spaces/monitor_manager.h"
#include "spaces/real_spaces_service.h"
#include "spaces/screen_geometry.h"
#include "spaces/space_conflict_resolver.h"
#include "support/own_processes.h"
#include "support/process.h"
#include "support/randr_monitors.h"
#include "support/x11_desktops.h"

namespace lw {
namespace {

using testing::ChildProcess;
using testing::waitFor;

constexpr const char* kXtermDesktopFile = "/usr/share/applications/debian-xterm.desktop";

struct X11SpaceConflicts : ::testing::Test {
  platform::x11::EwmhDesktopSystem desktops;
  platform::x11::RandrDisplaySource displays;
  platform::x11::X11WindowSystem windows;
  RealSpacesService service{desktops, displays, windows};
  const std::string primary = displays.displays().at(0).identity;
  apps::ApplicationFolders folders = apps::ApplicationFolders::fromEnvironment();
  platform::LinuxRunningApplications running{
      windows, std::make_shared<apps::ApplicationIndex>(apps::ApplicationIndex::scan(folders)),
      folders.executableSearchPath};
  testing::OwnProcessTable processes;
  std::unique_ptr<Settings> settings = Settings::inMemory();
  FakeClock clock;
  ManualExecutor main{clock};
  SerialQueue evidenceQueue{std::string(SpaceConflictResolver::kEvidenceQueueLabel), clock};
  MonitorManager monitors{*settings, displays, windows, main, clock, running};
  SpaceConflictResolver resolver{service,
                                 "app.larchwise.Larchwise",
                                 {running, windows, displays, monitors, processes, *settings, clock, main,
                                  evidenceQueue, apps::appIdentityAtPath}};

  void SetUp() override { LW_REQUIRE_DESKTOPS(desktops, 2u); }
  // The moves no longer switch Desktops: the display goes back to its first one here.
  void TearDown() override { desktops.requestCurrentDesktop(0); }

  // An xterm started while `desktop` is current, once it shows there.
  WindowNumber startXterm(ChildProcess& xterm, SpaceID desktop) {
    std::optional<WindowNumber> window;
    EXPECT_TRUE(waitFor([&] {
      auto owned = windows.windowsOfProcess(xterm.pid());
      if (!owned.empty()) window = owned.front();
      if (!window || service.spacesForWindow(*window) != std::vector<SpaceID>{desktop}) return false;
      // The manager names the Desktop before it shows the window; the evidence counts shown windows.
      auto entries = windows.describeWindows({*window});
      return !entries.empty() && entries[0].isOnscreen;
    }));
    return window.value_or(0);
  }

  std::vector<SpaceConflict> scan(BrowserProfile& workspace, std::vector<SpaceLayout>& layouts) {
    auto screens = displays.displays();
    std::vector<Rect> frames;
    for (const auto& d : screens) frames.push_back(d.frame);
    std::optional<SpaceConflictResolver::Evidence> evidence;
    resolver.gatherWindowEvidence(frames, primaryScreenHeight(screens), [&](auto e) { evidence = std::move(e); });
    EXPECT_TRUE(main.runUntil([&] { return evidence.has_value(); }));
    return resolver.scanForConflicts(workspace, layouts, evidence);
  }

  // A workspace captured with its terminal on Desktop `desktop`.
  BrowserProfile workspaceWanting(int desktop, std::vector<SpaceLayout>& layouts) {
    auto live = SpaceTargetResolver::parseLiveSpaces(service.copyManagedDisplaySpaces().value());
    layouts = {{primary, desktop, SpaceType::user, {{"com.apple.Terminal", "larchwise-conflict"}}}};
    BrowserProfile workspace;
    ApplicationInfo terminal;
    terminal.name = "XTerm";
    terminal.path = kXtermDesktopFile;
    terminal.preferredDesktop = desktop;
    workspace.applications = {terminal};
    workspace.spaceMapsByDisplay = SpaceTargetResolver::bindSpaceMaps(layouts, live, clock.now());
    return workspace;
  }
};

TEST_F(X11SpaceConflicts, AnXtermOnTheWrongDesktopIsAConflictThatNeedsConfirmation) {
  service.setCurrentSpace(primary, 1);
  ChildProcess xterm({"xterm", "-T", "larchwise-conflict"});
  ASSERT_NE(startXterm(xterm, 1), 0u);

  // The workspace was captured with its terminal on Desktop 2; the terminal now runs on Desktop 1.
  std::vector<SpaceLayout> layouts;
  auto workspace = workspaceWanting(2, layouts);
  auto conflicts = scan(workspace, layouts);
  ASSERT_EQ(conflicts.size(), 1u);
  const auto& c = conflicts[0];
  EXPECT_EQ(c.appIdentity, "com.apple.Terminal");
  EXPECT_EQ(c.runningApp.pid, xterm.pid());
  EXPECT_EQ(c.currentSpaceIndex, 1);
  EXPECT_EQ(c.currentSpaceID, 1u);
  EXPECT_EQ(c.targetSpaceIndex, 2);
  EXPECT_EQ(c.targetSpaceID, 2u);
  EXPECT_EQ(c.currentDisplayUUID, primary);
  // A terminal with its shell is never quit without asking.
  EXPECT_EQ(c.unsavedIndicator, UnsavedIndicator::maybeUnsaved);
  EXPECT_EQ(SpaceConflictResolver::conflictsNeedingConfirmation(conflicts).size(), 1u);

  // Asked for the Desktop it is on, the terminal is where it belongs.
  workspace = workspaceWanting(1, layouts);
  EXPECT_TRUE(resolver.scanForConflicts(workspace, layouts, std::nullopt).empty());
}

TEST_F(X11SpaceConflicts, MovingAnXtermToItsDesktopKeepsTheProcessAndLeavesItsOtherWindowAlone) {
  service.setCurrentSpace(primary, 2);
  ChildProcess xterm({"xterm", "-T", "larchwise-conflict"});
  WindowNumber window = startXterm(xterm, 2);
  ASSERT_NE(window, 0u);
  // A second window of the same process, which the workspace did not capture.
  ChildProcess second({"xterm", "-T", "larchwise-other"});
  WindowNumber other = startXterm(second, 2);
  ASSERT_NE(other, 0u);
  ChildProcess claim({"xprop", "-id", std::to_string(other), "-f", "_NET_WM_PID", "32c", "-set", "_NET_WM_PID",
                      std::to_string(xterm.pid())});
  ASSERT_TRUE(claim.waitForExit(std::chrono::seconds(10)));
  ASSERT_TRUE(waitFor([&] { return windows.windowsOfProcess(xterm.pid()).size() == 2; }));

  std::vector<SpaceLayout> layouts;
  auto workspace = workspaceWanting(1, layouts);
  auto conflicts = scan(workspace, layouts);
  ASSERT_EQ(conflicts.size(), 1u);
  EXPECT_EQ(conflicts[0].capturedTitles, std::vector<std::string>{"larchwise-conflict"});

  std::optional<RelaunchResult> result;
  resolver.relaunchOnTargetSpace(conflicts[0], [&](RelaunchResult r) { result = r; });
  main.runUntilIdle();
  evidenceQueue.drain();  // the moves wait for the manager there
  for (int tick = 0; tick < 30 && !result; ++tick) main.advanceBy(SpaceConflictResolver::kSettlePollInterval);
  EXPECT_EQ(result, RelaunchResult::of(RelaunchResult::Kind::relaunched));
  EXPECT_EQ(desktops.desktopOfWindow(window), 0u);
  EXPECT_EQ(desktops.desktopOfWindow(other), 1u);
  // Moved straight there: the Desktop in front stays the one the user was on.
  EXPECT_EQ(desktops.currentDesktop(), 1u);
  EXPECT_TRUE(resolver.checkPendingRelaunches().empty());
  EXPECT_TRUE(xterm.running());

  // Sticky for the dialog and the card: on every desktop, and back.
  EXPECT_TRUE(desktops.moveWindowToDesktop(window, platform::kAllDesktops));
  EXPECT_EQ(desktops.desktopOfWindow(window), platform::kAllDesktops);
  EXPECT_TRUE(desktops.moveWindowToDesktop(window, 0));
  EXPECT_FALSE(desktops.moveWindowToDesktop(window, 999));
}

TEST_F(X11SpaceConflicts, AnXtermOnMonitorTwoOnTheWrongDesktopIsAConflict) {
  testing::RandrMonitors randr;
  randr.clearUserMonitors();
  ASSERT_TRUE(randr.add("larchwise-left", {0, 0, 1200, 1080}, true, true) &&
              randr.add("larchwise-right", {1200, 0, 720, 900}));
  ASSERT_TRUE(waitFor([&] { return displays.displays().size() == 2; }));
  monitors.refreshConnectedDisplays();
  main.runUntilIdle();
  ASSERT_EQ(monitors.connectedDisplays().size(), 2u);
  service.setCurrentSpace(primary, 1);
  ChildProcess xterm({"xterm", "-T", "larchwise-conflict", "-geometry", "40x10+1300+100"});
  ASSERT_NE(startXterm(xterm, 1), 0u);

  // Captured on Desktop 2 of monitor 2: every monitor shows the one Desktop list, filed under the primary.
  std::vector<SpaceLayout> layouts;
  auto workspace = workspaceWanting(2, layouts);
  workspace.applications[0].preferredMonitor = "Monitor 2";
  auto conflicts = scan(workspace, layouts);
  ASSERT_EQ(conflicts.size(), 1u);
  EXPECT_EQ(conflicts[0].targetMonitorIndex, 2);
  EXPECT_EQ(conflicts[0].targetSpaceID, 2u);
  EXPECT_EQ(conflicts[0].currentSpaceID, 1u);
  EXPECT_NE(conflicts[0].displayUUID, primary);
}

}  // namespace
}  // namespace lw
