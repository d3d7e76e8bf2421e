// A real xterm titled like a folder stands in as the file manager's window: the saved frame, in
// bottom-left screen coordinates, lands where it should, and a frame the window cannot take is
// reported with where it landed.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/log.h"
#include "launch/file_manager_folders.h"
#include "platform/apps/fake_running_applications.h"
#include "platform/displays/x11/randr_display_source.h"
#include "platform/filemanager/file_manager.h"
#include "platform/windows/x11/x11_window_system.h"
#include "support/process.h"

namespace lw {
namespace {

using testing::ChildProcess;
using testing::waitFor;

struct FileManagerFramesX11 : ::testing::Test {
  platform::x11::X11WindowSystem windows;
  platform::x11::RandrDisplaySource displays;
  platform::FakeRunningApplications running;
  FakeFileManager fileManager;
  double primaryHeight = displays.displays().front().frame.size.height;
  FileManagerFolders folders{{fileManager, windows, running, SystemClock::shared(), [this] { return primaryHeight; }}};

  std::optional<platform::WindowNumber> windowOf(pid_t pid) {
    auto list = windows.windowsOfProcess(pid);
    return list.empty() ? std::nullopt : std::optional(list.front());
  }
};

TEST_F(FileManagerFramesX11, TheWindowTitledLikeTheFolderLandsAtTheSavedFrame) {
  ChildProcess xterm({"xterm", "-T", "Projects", "-geometry", "60x15+40+40"});
  running.add({.pid = xterm.pid(), .appIdentity = "com.apple.finder", .localizedName = "Files"});
  std::optional<platform::WindowNumber> window;
  ASSERT_TRUE(waitFor([&] { return (window = windowOf(xterm.pid())).has_value() && windows.frame(*window); }));
  // xterm keeps its size in whole cells: keep its size and move it.
  Size size = windows.frame(*window)->size;
  Rect saved(300, primaryHeight - 200 - size.height, size.width, size.height);  // top-left (300, 200)

  FolderItem folder;
  folder.name = "My projects";
  folder.path = "/home/someone/projects/";
  log::Capture logs;
  folders.restoreFrontFileManagerWindowFrame(folder, saved);
  Rect landed = *windows.frame(*window);
  EXPECT_NEAR(landed.origin.x, 300, 2);
  EXPECT_NEAR(landed.origin.y, 200, 2);
  EXPECT_TRUE(logs.contains("📁 [FRAME] Restored Finder window 'My projects' → NS=" + rectLogDescription(saved)));

  // Five points more than a cell allows: the window keeps whole cells and the line says where it is.
  Rect taller(300, saved.origin.y - 5, size.width, size.height + 5);
  logs.clear();
  folders.applyFileManagerWindowFrame(*window, "My projects", taller);
  ASSERT_EQ(logs.lines().size(), 1u);
  EXPECT_THAT(logs.lines().front(),
              ::testing::StartsWith("📁 [FRAME] ⚠️ Off-target for Finder window 'My projects' → NS="));
  EXPECT_THAT(logs.lines().front(),
              ::testing::EndsWith("(landed AX " + rectLogDescription(*windows.frame(*window)) + ")"));
}

}  // namespace
}  // namespace lw
