// The capture window with the real capture on the private display: two xterms open, a name typed,
// Return pressed, and the saved workspace holds both with the frames the window manager gave them.
// The desktop's file manager tells no folders here (as on most desktops) and none of its windows is
// open: the window closes as usual, the result notice saying so once.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "app/capture_services.h"
#include "app/qt_main_executor.h"
#include "base/serial_queue.h"
#include "capture/file_manager_capture.h"
#include "capture/firefox_capture_bridge.h"
#include "platform/apps/application_index.h"
#include "platform/apps/linux/linux_running_applications.h"
#include "platform/apps/url_opener.h"
#include "platform/desktops/x11/ewmh_desktop_system.h"
#include "platform/displays/x11/randr_display_source.h"
#include "platform/filemanager/file_manager.h"
#include "platform/process/linux/posix_process_runner.h"
#include "platform/windows/x11/x11_window_system.h"
#include "platform/windows/x11/xcb_connection.h"
#include "spaces/monitor_manager.h"
#include "store/store_fixture.h"
#include "support/firefox.h"
#include "support/own_processes.h"
#include "support/process.h"
#include "support/qt_application.h"
#include "ui/capture/capture_setup_view.h"

namespace lw::testing {
namespace {

// Takes the settings, the temporary folder and the store from the fixture; the display connection
// is opened in the test itself.
struct CaptureWindowOnOpenbox : StoreFixture {};

TEST_F(CaptureWindowOnOpenbox, TwoXtermsAreSavedWithTheFramesTheManagerGaveThem) {
  ensureApplication();
  auto connection = std::make_shared<platform::x11::XcbConnection>();
  // Everything below talks to this one connection, so the test stops here if it could not be
  // opened.
  ASSERT_TRUE(connection->ok());
  platform::x11::X11WindowSystem windows(connection);
  platform::x11::RandrDisplaySource displays(connection);
  platform::x11::EwmhDesktopSystem desktops(connection, SystemClock::shared());
  auto folders = apps::ApplicationFolders::fromEnvironment();
  platform::LinuxRunningApplications apps(
      windows, std::make_shared<apps::ApplicationIndex>(apps::ApplicationIndex::scan(folders)),
      folders.executableSearchPath);
  QtMainExecutor main;
  SerialQueue worker("capture-test.worker", SystemClock::shared());
  MonitorManager monitors(*settings, displays, windows, main, SystemClock::shared(), apps);
  platform::FakeUrlOpener opener;
  testing::OwnProcessTable processTable;
  auto store = makeStore();

  ChildProcess left({"xterm", "-T", "larchwise-capture-left"});
  ChildProcess right({"xterm", "-T", "larchwise-capture-right"});
  std::map<pid_t, Rect> granted;
  // The two frames differ in both position and size, so each saved entry can be traced back to its
  // own xterm later.
  for (auto [pid, frame] : {std::pair{left.pid(), Rect{30, 40, 600, 400}}, {right.pid(), Rect{700, 80, 500, 350}}}) {
    std::optional<platform::WindowNumber> window;
    // A started process has no window yet, so the test polls until the window system lists one for
    // its pid.
    ASSERT_TRUE(waitFor([&] {
      auto owned = windows.windowsOfProcess(pid);
      if (!owned.empty()) window = owned.front();
      return window.has_value();
    }));
    ASSERT_TRUE(windows.setFrame(*window, frame));
    // A window manager may adjust a requested frame, and xterm asks for sizes in whole character
    // cells. Comparing with the requested numbers could therefore fail although the capture was
    // right.
    granted[pid] = *windows.frame(*window);  // what the manager granted, read back
  }

  FirefoxCaptureBridge bridge(testing::systemBridgeDependencies(SystemClock::shared(), tmp.path()));
  platform::PosixProcessRunner processes(SystemClock::shared());
  auto fileManager = makeDesktopFileManager(processes, worker);
  CaptureServices services({*settings,
                            SystemClock::shared(),
                            main,
                            worker,
                            files::XdgDirs::underRoot(tmp.path()),
                            analytics,
                            monitors,
                            displays,
                            windows,
                            desktops,
                            apps,
                            processTable,
                            opener,
                            *store,
                            bridge,
                            {},
                            fileManager.get()});
  int closeRequests = 0;
  // The second callback only counts, so the window asking to be closed can be checked without
  // closing it.
  auto content = services.makeView([] { return true; }, [&] { ++closeRequests; });
  auto* view = static_cast<CaptureSetupView*>(content.get());
  view->show();
  QApplication::setActiveWindow(view);
  view->nameField()->setFocus();
  QTest::keyClicks(view->nameField(), "Two terminals");
  QTest::keyClick(view->nameField(), Qt::Key_Return);
  // Capturing must have begun before the wait below, which would otherwise end at once and prove
  // nothing.
  ASSERT_TRUE(view->controller().isCapturing());
  // The wait has to process Qt events, since the capture reports back through the main thread's
  // event loop.
  ASSERT_TRUE(waitWithEvents([&] { return !view->controller().isCapturing(); }));

  // The streamed text is evaluated only when the check fails, which is exactly when there is an
  // error to dereference.
  EXPECT_FALSE(view->controller().captureError()) << *view->controller().captureError();
  ASSERT_EQ(store->profiles().size(), 1u);
  const BrowserProfile& saved = store->profiles()[0];
  EXPECT_EQ(saved.name, "Two terminals");
  EXPECT_EQ(store->selectedProfileId(), saved.id);
  EXPECT_FALSE(view->controller().savedWarnings()) << view->controller().savedWarnings()->front();
  // Exactly one: the note about folders must neither keep the window open nor make it ask twice.
  EXPECT_EQ(closeRequests, 1);
  EXPECT_EQ(store->lastCaptureInformationalMessage(), kOpenFoldersNotToldNote);

  // Stored frames are bottom-left against the primary monitor's height.
  double height = 0;
  // The monitor at the origin decides the height. The first one listed fills in until then, and
  // remains if none sits at the origin.
  for (const auto& d : displays.displays())
    if (d.frame.origin == Point{0, 0} || height == 0) height = d.frame.size.height;
  for (const auto& [pid, frame] : granted) {
    SCOPED_TRACE(pid);
    // Turns a top-left frame into a bottom-left one. On a monitor 1000 high, a window at y 40 with
    // height 400 gets 1000 - 40 - 400 = 560; x stays the same.
    const Point bottomLeft{frame.origin.x, height - frame.origin.y - frame.size.height};
    // Matched by frame and not by index, so the test does not depend on the order in which
    // applications are saved.
    const auto found = std::find_if(saved.applications.begin(), saved.applications.end(), [&](const auto& app) {
      return app.savedWindowPosition == bottomLeft && app.savedWindowSize == frame.size;
    });
    // Has to stop the test when nothing matches, because the next lines dereference the iterator.
    ASSERT_NE(found, saved.applications.end());
    EXPECT_TRUE(found->isEnabled);
    EXPECT_EQ(found->preferredMonitor, "Monitor 1");
  }
}

}  // namespace
}  // namespace lw::testing
