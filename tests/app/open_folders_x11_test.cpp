// Open folders through the file manager's own account, on the real display and a private session
// bus: a small FileManager1 service of the test's own tells which folder its real window shows. The
// capture records the folder with that window's frame, and a later activation moves the window
// instead of asking for a second one.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QWidget>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "base/clock.h"
#include "base/files.h"
#include "base/serial_queue.h"
#include "capture/capture_report.h"
#include "capture/file_manager_capture.h"
#include "launch/file_manager_folders.h"
#include "platform/apps/app_identity.h"
#include "platform/apps/fake_running_applications.h"
#include "platform/displays/x11/randr_display_source.h"
#include "platform/filemanager/file_manager.h"
#include "platform/process/linux/posix_process_runner.h"
#include "platform/windows/x11/x11_window_system.h"
#include "platform/windows/x11/xcb_connection.h"
#include "spaces/window_filters.h"
#include "support/file_manager_bus.h"
#include "support/process.h"
#include "support/qt_application.h"

namespace lw {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs `work` on a thread of its own while Qt's events flow here, where the service answers.
template <typename Fn>
void runBesideTheEventLoop(Fn work) {
  std::atomic<bool> done{false};
  std::thread worker([&] {
    work();
    done = true;
  });
  waitWithEvents([&] { return done.load(); }, 60s);
  worker.join();
}

TEST(OpenFoldersX11, CaptureRecordsTheOpenFolderAndActivationMovesItsWindow) {
  ensureApplication();
  testing::FileManagerBus bus;
  ASSERT_TRUE(bus.ready());
  testing::TestFileManagerService service;
  ASSERT_TRUE(bus.offer(service));

  files::TemporaryDirectory dir;
  const fs::path projects = dir.path() / "Projects";
  fs::create_directories(projects);
  service.windows = {{"1", {QString::fromStdString(fileURI(projects))}}};

  // The file manager's real window, of the process that owns the service.
  QWidget window;
  window.setWindowTitle("Projects");
  window.resize(420, 300);
  window.move(160, 140);
  window.show();
  auto x11 = std::make_shared<platform::x11::XcbConnection>();
  ASSERT_TRUE(x11->ok());
  platform::x11::X11WindowSystem windows(x11);
  std::optional<platform::WindowNumber> shown;
  ASSERT_TRUE(waitWithEvents([&] {
    for (const auto& entry : windows.windowList(true))
      if (entry.ownerPid == ::getpid() && entry.title == "Projects") shown = entry.windowNumber;
    return shown.has_value();
  }));

  platform::PosixProcessRunner processes(SystemClock::shared());
  SerialQueue worker("open-folders-test.files", SystemClock::shared());
  auto fileManager = makeDesktopFileManager(processes, worker, &windows);
  platform::x11::RandrDisplaySource displays(x11);
  CaptureScreens screens;
  screens.screens = platform::arrangeDisplays(displays.displays());

  std::vector<FolderItem> captured;
  CaptureReport report;
  runBesideTheEventLoop([&] {
    FileManagerFolderWindowSource source(*fileManager, windows);
    captured = captureFileManagerFolders(source, screens, report);
  });
  ASSERT_EQ(captured.size(), 1u);
  EXPECT_EQ(captured[0].path, projects.string());
  EXPECT_EQ(captured[0].name, "Projects");
  ASSERT_TRUE(captured[0].savedWindowFrame) << "the window's frame comes with the folder";
  EXPECT_TRUE(report.environmentWarnings.empty());

  // The workspace wants the folder elsewhere: the open window goes there, and nothing is opened.
  platform::FakeRunningApplications running;
  const double primaryHeight = screens.primaryHeight();
  FileManagerFolders folders({*fileManager, windows, running, SystemClock::shared(), [=] { return primaryHeight; }});
  BrowserProfile workspace;
  workspace.folders = {captured[0]};
  Rect target = *captured[0].savedWindowFrame;
  target.origin.x += 90;
  target.origin.y -= 60;  // bottom-left: lower on the screen
  workspace.folders[0].savedWindowFrame = target;
  runBesideTheEventLoop([&] { folders.openFileManagerFolders(workspace); });
  waitWithEvents([&] { return false; }, 200ms);  // a ShowFolders in flight would land meanwhile
  EXPECT_EQ(service.showFoldersCalls.load(), 0) << "an open folder is not opened a second time";
  auto frame = windows.frame(*shown);
  ASSERT_TRUE(frame);
  EXPECT_NEAR(frame->origin.x, target.origin.x, 2.0);
  EXPECT_NEAR(frame->origin.y, primaryHeight - target.origin.y - target.size.height, 2.0);

  // Where no file manager tells its windows, the capture warns while a file-manager window is open
  // (its folder is missing from the workspace), and only notes it otherwise.
  bus.connection.unregisterService("org.freedesktop.FileManager1");
  running.add(
      {.pid = ::getpid(), .appIdentity = std::string(apps::app_identities::kFileManager), .localizedName = "Files"});
  CaptureReport unread;
  runBesideTheEventLoop([&] {
    FileManagerFolderWindowSource source(*fileManager, windows, &running);
    EXPECT_TRUE(captureFileManagerFolders(source, screens, unread).empty());
  });
  EXPECT_EQ(unread.environmentWarnings, (std::vector<std::string>{kOpenFoldersUnreadableWarning}));

  window.hide();
  ASSERT_TRUE(waitWithEvents([&] {
    for (const auto& entry : windows.windowList(true))
      if (entry.windowNumber == *shown) return false;
    return true;
  }));
  CaptureReport noted;
  runBesideTheEventLoop([&] {
    FileManagerFolderWindowSource source(*fileManager, windows, &running);
    captureFileManagerFolders(source, screens, noted);
  });
  EXPECT_TRUE(noted.environmentWarnings.empty());
  EXPECT_EQ(noted.informationalMessage, kOpenFoldersNotToldNote);
}

}  // namespace
}  // namespace lw
