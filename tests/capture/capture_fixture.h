/*
 * Bundles fakes for everything a capture reads, so a test fills in applications and windows with
 * add() and window() and then passes on sources.
 */
#pragma once
// The fake desktop a capture reads in unit tests: one 1920 × 1080 monitor, the recording window
// system and running applications, the mock Spaces service.

#include "base/clock.h"
#include "base/settings.h"
#include "capture/app_capture.h"
#include "capture/open_documents.h"
#include "geometry/accessibility_element.h"
#include "geometry/defaults.h"
#include "geometry/window_util.h"
#include "platform/apps/fake_running_applications.h"
#include "platform/windows/fake_window_system.h"
#include "spaces/mock_spaces_service.h"

namespace lw::testing {

// sources is built from the members above it and must stay below them, as members are initialised
// in the order declared.
struct CaptureFixture {
  FakeClock clock;
  platform::FakeWindowSystem windows;
  platform::FakeRunningApplications apps;
  std::unique_ptr<Settings> settings = Settings::inMemory();
  Defaults defaults{*settings};
  WindowUtil windowUtil{windows, clock};
  AccessibilityContext accessibility{windows, apps, defaults, windowUtil};
  MockSpacesService spaces;
  UnavailableOpenDocumentSource documents;
  CaptureSources sources{apps, windows, accessibility, spaces, documents, clock, screens()};

  static CaptureScreens screens() {
    CaptureScreens s;
    s.screens = platform::arrangeDisplays({platform::FakeDisplaySource::make("MAIN", {0, 0, 1920, 1080}, "Main")});
    // The id is the display number as text, which ties this entry to the arranged screen.
    s.connectedDisplays = {{.id = std::to_string(s.screens[0].displayID), .frame = s.screens[0].frame}};
    return s;
  }
  platform::RunningApplication& add(platform::RunningApplication app) {
    // An application named Foo without a path gets /usr/share/applications/Foo.desktop; a given
    // path is kept.
    if (!app.bundlePath) app.bundlePath = "/usr/share/applications/" + app.localizedName + ".desktop";
    apps.add(app);
    added.push_back(app);
    // Refers to an element of a vector, so use it before the next add(), which may move the
    // elements.
    return added.back();
  }
  void window(WindowNumber n, pid_t pid, Rect topLeft, bool minimized = false) {
    windows.addWindow({.number = n, .pid = pid, .ownerName = "owner", .frame = topLeft, .minimized = minimized});
  }
  std::vector<platform::RunningApplication> added;
};

}  // namespace lw::testing
