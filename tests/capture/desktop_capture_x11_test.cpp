// The Desktops of a capture against openbox's desktops, with real xterms.

#include <gtest/gtest.h>

#include "base/log.h"
#include "capture/desktop_capture.h"
#include "model/browser_profile.h"
#include "platform/apps/application_index.h"
#include "platform/apps/linux/linux_running_applications.h"
#include "platform/desktops/x11/ewmh_desktop_system.h"
#include "platform/displays/x11/randr_display_source.h"
#include "platform/windows/x11/x11_window_system.h"
#include "spaces/desktop_snapshot_service.h"
#include "spaces/real_spaces_service.h"
#include "spaces/window_filters.h"
#include "support/process.h"
#include "support/x11_desktops.h"

namespace lw {
namespace {

using testing::ChildProcess;
using testing::waitFor;

TEST(X11DesktopCapture, XtermsOnTwoDesktopsGiveTheirDesktopsAndALayoutEach) {
  platform::x11::EwmhDesktopSystem desktops;
  platform::x11::RandrDisplaySource displays;
  platform::x11::X11WindowSystem windows;
  // The test switches between Desktops 1 and 2, so it needs a window manager that offers at least
  // two.
  LW_REQUIRE_DESKTOPS(desktops, 2u);
  RealSpacesService service{desktops, displays, windows};
  // The first display's identity is used both to switch Desktops and to look up the bindings at
  // the end.
  const std::string primary = displays.displays().at(0).identity;
  auto folders = apps::ApplicationFolders::fromEnvironment();
  platform::LinuxRunningApplications apps(
      windows, std::make_shared<apps::ApplicationIndex>(apps::ApplicationIndex::scan(folders)),
      folders.executableSearchPath);
  CaptureScreens screens;
  screens.screens = displays.displays();

  // The Desktop is switched before xterm starts, so that the new window opens there. The window
  // appears some time after the process does, hence the wait until it is reported on exactly that
  // Desktop. Without the wait, the captures below could run before there is a window to find.
  auto openOn = [&](SpaceID desktop, const std::string& title) {
    service.setCurrentSpace(primary, desktop);
    auto xterm = std::make_unique<ChildProcess>(std::vector<std::string>{"xterm", "-T", title});
    EXPECT_TRUE(waitFor([&] {
      auto owned = windows.windowsOfProcess(xterm->pid());
      return !owned.empty() && service.spacesForWindow(owned.front()) == std::vector<SpaceID>{desktop};
    }));
    return xterm;
  };
  auto first = openOn(1, "larchwise-capture-one");
  auto second = openOn(2, "larchwise-capture-two");
  // Going back to Desktop 1 hides the second xterm, so its Desktop has to be found without it
  // being on screen.
  service.setCurrentSpace(primary, 1);

  // A process that the application list does not know also gives no Desktop, which would fail the
  // checks below.
  auto desktopOf = [&](pid_t pid) {
    auto app = apps.application(pid);
    return app ? captureAppDesktop(*app, windows, screens, service) : std::nullopt;
  };
  EXPECT_EQ(desktopOf(first->pid()), 1);
  EXPECT_EQ(desktopOf(second->pid()), 2) << "found on its Desktop while another one is shown";

  // The factory is called at once, and the one snapshot it makes serves both the layouts and the
  // binding.
  auto snapshot = makeDesktopSnapshotFactory(desktops, displays, windows, apps)();
  log::Capture lines;
  auto layouts = captureLayoutSnapshot(*snapshot);
  ASSERT_EQ(layouts.size(), 2u);
  EXPECT_EQ(layouts[0].spaceIndex, 1);
  EXPECT_EQ(layouts[1].spaceIndex, 2);
  // The titles given with -T tell the two xterms apart and show that each layout holds the right
  // one. at() throws on an empty list, so a layout without placements fails the test cleanly.
  EXPECT_EQ(layouts[0].windowPlacements.at(0).windowTitlePattern, "larchwise-capture-one");
  EXPECT_EQ(layouts[1].windowPlacements.at(0).windowTitlePattern, "larchwise-capture-two");
  EXPECT_TRUE(lines.contains("spaceLayouts saved: 2 layout(s)"));

  BrowserProfile profile;
  bindCapturedDesktops(profile, *snapshot, layouts, Date());
  ASSERT_TRUE(profile.spaceMapsByDisplay);
  // Both Desktops are bound, and both under the same display.
  EXPECT_EQ(profile.spaceMapsByDisplay->at(primary).bindings.size(), 2u);
}

}  // namespace
}  // namespace lw
