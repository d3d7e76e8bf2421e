// Running applications captured from openbox with real xterms.

#include <gtest/gtest.h>

#include "base/clock.h"
#include "base/settings.h"
#include "capture/app_capture.h"
#include "capture/open_documents.h"
#include "geometry/accessibility_element.h"
#include "geometry/defaults.h"
#include "geometry/window_util.h"
#include "platform/apps/application_index.h"
#include "platform/apps/linux/linux_running_applications.h"
#include "platform/desktops/x11/ewmh_desktop_system.h"
#include "platform/displays/x11/randr_display_source.h"
#include "platform/windows/x11/x11_window_system.h"
#include "spaces/real_spaces_service.h"
#include "support/process.h"
#include "support/x11_desktops.h"

namespace lw {
namespace {

using testing::ChildProcess;
using testing::waitFor;

// Checks the same capture against a live X session, with real window, desktop and display sources
// in place of the fakes. Two xterms are started on desktop 2, one is given a frame and the other
// minimised, and one capture is then compared with what the window manager reports. The order
// matters: the desktop is switched before the xterms start, their windows are awaited before being
// changed, and the expected frame is read only after the change.
TEST(X11AppCapture, AnXtermAndAMinimisedOneAreCapturedWithTheirFramesAndDesktops) {
  platform::x11::EwmhDesktopSystem desktops;
  platform::x11::RandrDisplaySource displays;
  platform::x11::X11WindowSystem windows;
  // Desktop 2 is made current below, so a session with a single desktop cannot run this test.
  LW_REQUIRE_DESKTOPS(desktops, 2u);
  RealSpacesService spaces{desktops, displays, windows};
  const std::string primary = displays.displays().at(0).identity;
  auto folders = apps::ApplicationFolders::fromEnvironment();
  platform::LinuxRunningApplications apps(
      windows, std::make_shared<apps::ApplicationIndex>(apps::ApplicationIndex::scan(folders)),
      folders.executableSearchPath);
  auto settings = Settings::inMemory();
  Defaults defaults(*settings);
  WindowUtil windowUtil(windows, SystemClock::shared());
  AccessibilityContext accessibility{windows, apps, defaults, windowUtil};
  UnavailableOpenDocumentSource documents;
  CaptureScreens screens;
  screens.screens = displays.displays();
  for (const auto& d : screens.screens)
    screens.connectedDisplays.push_back({.id = std::to_string(d.displayID), .frame = d.frame});
  CaptureSources sources{apps, windows, accessibility, spaces, documents, SystemClock::shared(), screens};

  spaces.setCurrentSpace(primary, 2);
  ChildProcess shown({"xterm", "-T", "larchwise-capture-shown"});
  ChildProcess minimised({"xterm", "-T", "larchwise-capture-minimised"});
  auto windowOf = [&](pid_t pid) {
    std::optional<platform::WindowNumber> found;
    // A window appears some time after its process starts, so it is polled for. The lambda returns
    // a value, which rules out ASSERT here; a timeout is recorded as a failure and 0 is returned.
    EXPECT_TRUE(waitFor([&] {
      auto owned = windows.windowsOfProcess(pid);
      if (!owned.empty()) found = owned.front();
      return found.has_value();
    }));
    return found.value_or(0);
  };
  auto shownWindow = windowOf(shown.pid());
  auto minimisedWindow = windowOf(minimised.pid());
  ASSERT_TRUE(windows.setFrame(shownWindow, {40, 60, 700, 500}));
  ASSERT_TRUE(windows.setMinimized(minimisedWindow, true));
  const Rect expected = *windows.frame(shownWindow);  // what the manager granted, read back

  auto captured = collectOpenDocumentsOfRunningApps(sources);
  // The pointers returned point into `captured`, so that vector must stay unchanged while they are
  // used. The pid only selects which of the two matching rules applies.
  auto find = [&](pid_t pid) -> const ApplicationInfo* {
    // Entries carry no pid: match them by the saved size of the window each process owns.
    for (const auto& app : captured)
      if (app.savedWindowSize && pid == shown.pid() && *app.savedWindowSize == expected.size) return &app;
    // The minimised xterm is recognised by being disabled, not by its size.
    for (const auto& app : captured)
      if (pid == minimised.pid() && !app.isEnabled) return &app;
    return nullptr;
  };
  const ApplicationInfo* first = find(shown.pid());
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->isEnabled);
  EXPECT_EQ(first->preferredMonitor, "Monitor 1");
  EXPECT_EQ(first->preferredDesktop, 2);
  const double height = screens.primaryHeight();
  // Saved positions count from the bottom of the primary screen. On a screen 1080 high, a window
  // at y 60 and 500 high would be saved at 1080 - 60 - 500 = 520.
  EXPECT_EQ(first->savedWindowPosition, (Point{expected.origin.x, height - expected.origin.y - expected.size.height}));
  ASSERT_TRUE(first->savedWindowFrames);
  EXPECT_EQ(first->savedWindowFrames->size(), 1u);

  const ApplicationInfo* second = find(minimised.pid());
  ASSERT_NE(second, nullptr) << "the minimised xterm is captured, disabled";
  EXPECT_EQ(second->preferredDesktop, 2);
  // The current desktop is the window manager's state and outlives this test, so it is set to 1
  // again.
  spaces.setCurrentSpace(primary, 1);
}

}  // namespace
}  // namespace lw
