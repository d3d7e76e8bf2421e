// The conflict scan against openbox's desktops, a real xterm and the real layers under it.

#include <gtest/gtest.h>

#include "base/clock.h"
#include "base/executor.h"
#include "base/serial_queue.h"
#include "base/settings.h"
#include "model/browser_profile.h"
#include "platform/apps/application_index.h"
#include "platform/apps/bundle_at_path.h"
#include "platform/apps/linux/linux_running_applications.h"
#include "platform/apps/linux/proc_process_table.h"
#include "platform/desktops/x11/ewmh_desktop_system.h"
#include "platform/displays/x11/randr_display_source.h"
#include "platform/windows/x11/x11_window_system.h"
#include "spaces/monitor_manager.h"
#include "spaces/real_spaces_service.h"
#include "spaces/screen_geometry.h"
#include "spaces/space_conflict_resolver.h"
#include "support/process.h"

namespace lw {
namespace {

using testing::ChildProcess;
using testing::waitFor;

constexpr const char* kXtermDesktopFile = "/usr/share/applications/debian-xterm.desktop";

TEST(X11SpaceConflicts, AnXtermOnTheWrongDesktopIsAConflictThatNeedsConfirmation) {
  platform::x11::EwmhDesktopSystem desktops;
  platform::x11::RandrDisplaySource displays;
  platform::x11::X11WindowSystem windows;
  ASSERT_TRUE(windows.isTrusted());
  RealSpacesService service(desktops, displays, windows);
  const std::string primary = displays.displays().at(0).identity;
  auto folders = apps::ApplicationFolders::fromEnvironment();
  platform::LinuxRunningApplications running(
      windows, std::make_shared<apps::ApplicationIndex>(apps::ApplicationIndex::scan(folders)),
      folders.executableSearchPath);
  platform::ProcProcessTable processes;
  auto settings = Settings::inMemory();
  FakeClock clock;
  ManualExecutor main(clock);
  SerialQueue evidenceQueue(std::string(SpaceConflictResolver::kEvidenceQueueLabel), clock);
  MonitorManager monitors(*settings, displays, windows, main, clock, running);
  SpaceConflictResolver resolver(service, "app.larchwise.Larchwise",
                                 {running, windows, displays, monitors, processes, *settings, clock, main,
                                  evidenceQueue, apps::bundleIdentifierAtPath});

  service.setCurrentSpace(primary, 1);
  ChildProcess xterm({"xterm", "-T", "larchwise-conflict"});
  std::optional<WindowNumber> window;
  ASSERT_TRUE(waitFor([&] {
    auto owned = windows.windowsOfProcess(xterm.pid());
    if (!owned.empty()) window = owned.front();
    if (!window || service.spacesForWindow(*window) != std::vector<SpaceID>{1}) return false;
    // The manager names the Desktop before it shows the window; the evidence counts shown windows.
    auto entries = windows.describeWindows({*window});
    return !entries.empty() && entries[0].isOnscreen;
  }));

  // The workspace was captured with its terminal on Desktop 2; the terminal now runs on Desktop 1.
  auto live = SpaceTargetResolver::parseLiveSpaces(service.copyManagedDisplaySpaces().value());
  std::vector<SpaceLayout> layouts{{primary, 2, SpaceType::user, {{"com.apple.Terminal", "larchwise-conflict"}}}};
  BrowserProfile workspace;
  ApplicationInfo terminal;
  terminal.name = "XTerm";
  terminal.path = kXtermDesktopFile;
  terminal.preferredDesktop = 2;
  workspace.applications = {terminal};
  workspace.spaceMapsByDisplay = SpaceTargetResolver::bindSpaceMaps(layouts, live, clock.now());

  auto screens = displays.displays();
  std::vector<Rect> frames;
  for (const auto& d : screens) frames.push_back(d.frame);
  std::optional<SpaceConflictResolver::Evidence> evidence;
  resolver.gatherWindowEvidence(frames, primaryScreenHeight(screens), [&](auto e) { evidence = std::move(e); });
  ASSERT_TRUE(main.runUntil([&] { return evidence.has_value(); }));

  auto conflicts = resolver.scanForConflicts(workspace, layouts, evidence);
  ASSERT_EQ(conflicts.size(), 1u);
  const auto& c = conflicts[0];
  EXPECT_EQ(c.bundleIdentifier, "com.apple.Terminal");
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
  layouts[0].spaceIndex = 1;
  workspace.applications[0].preferredDesktop = 1;
  workspace.spaceMapsByDisplay = SpaceTargetResolver::bindSpaceMaps(layouts, live, clock.now());
  EXPECT_TRUE(resolver.scanForConflicts(workspace, layouts, std::nullopt).empty());
}

}  // namespace
}  // namespace lw
