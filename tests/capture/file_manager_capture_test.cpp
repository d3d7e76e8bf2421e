// The folder capture over a scripted folder-window source.

#include "capture/file_manager_capture.h"

#include <gtest/gtest.h>

#include <map>

#include "base/log.h"
#include "platform/apps/app_identity.h"
#include "platform/apps/fake_running_applications.h"
#include "platform/displays/display_source.h"
#include "platform/filemanager/file_manager.h"
#include "platform/windows/fake_window_system.h"
#include "spaces/window_filters.h"

namespace lw {
namespace {

// Count, folders and frames are scripted independently, so a test can announce more windows than
// have a folder or a frame. Folder numbers start at 1, while the frames are a plain list in window
// order.
struct ScriptedFolders final : FolderWindowSource {
  std::optional<std::string> count;
  std::map<int, std::string> folders;
  std::vector<std::optional<Rect>> frames;
  std::optional<std::string> windowCountText(CaptureReport&) override { return count; }
  // A number without an entry stands for a window that shows no folder.
  std::optional<std::string> folderText(int number) override {
    auto it = folders.find(number);
    return it == folders.end() ? std::nullopt : std::optional(it->second);
  }
  std::vector<std::optional<Rect>> windowFrames() override { return frames; }
};

// The screen's height of 800 is what the expected frames are worked out from, as saved frames
// count y from the bottom edge.
CaptureScreens screen() {
  CaptureScreens s;
  s.screens = platform::arrangeDisplays({platform::FakeDisplaySource::make("MAIN", {0, 0, 1000, 800})});
  return s;
}

TEST(CaptureFileManagerFolders, FoldersInWindowOrderWithFramesWhereKnown) {
  ScriptedFolders source;
  // Four windows are announced, in a text with white space around the number. Window 1 has a
  // trailing slash and line break to be removed, window 2 has no folder, window 3 is plain, and
  // window 4 is dropped because its path is relative.
  source.count = " 4\n";
  source.folders = {{1, "/home/someone/Documents/\n"}, {3, "/home/someone/Music"}, {4, "relative/path"}};
  source.frames = {Rect{100, 100, 400, 300}};
  CaptureReport report;
  log::Capture lines;
  auto folders = captureFileManagerFolders(source, screen(), report);
  ASSERT_EQ(folders.size(), 2u);
  EXPECT_EQ(folders[0].path, "/home/someone/Documents");
  EXPECT_EQ(folders[0].name, "Documents");
  // The y value is turned round: 800 - 100 - 300 = 400. The x value and the size stay as they
  // were.
  EXPECT_EQ(folders[0].savedWindowFrame, (Rect{100, 400, 400, 300}));
  EXPECT_EQ(folders[1].path, "/home/someone/Music");
  EXPECT_EQ(folders[1].savedWindowFrame, std::nullopt) << "more folder windows than known frames";
  EXPECT_TRUE(folders[0].openInFileManager && folders[0].isEnabled);
  EXPECT_EQ(report.environmentWarnings, (std::vector<std::string>{kUnreadableTabsOrFoldersWarning}))
      << "window 2 showed no folder";
  EXPECT_TRUE(lines.contains("  \U0001F4C1 Captured folder: 'Music' frame=none"));
}

TEST(CaptureFileManagerFolders, AFrameFarBelowThePrimaryScreenIsDropped) {
  // A y of 550 gives 800 - 550 - 300 = -50, which is kept, and 550.5 gives -50.5, which is not.
  // The limit of 50 below the screen's bottom edge is thus itself allowed. The folder is captured
  // in both cases, and just its frame is lost.
  for (auto [y, kept] : std::vector<std::pair<double, bool>>{{550, true}, {550.5, false}}) {
    SCOPED_TRACE(y);
    ScriptedFolders source;
    source.count = "1";
    source.folders = {{1, "/srv"}};
    source.frames = {Rect{0, y, 300, 300}};  // bottom-left y = 800 - y - 300
    CaptureReport report;
    auto folders = captureFileManagerFolders(source, screen(), report);
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders[0].savedWindowFrame.has_value(), kept);
  }
}

TEST(CaptureFileManagerFolders, NoWindowsOrNoAnswer) {
  // Zero, an empty text, a text that is no number and no answer at all are treated alike: no
  // folders, and a log line that says no windows are open.
  for (std::optional<std::string> count : {std::optional<std::string>("0"), std::optional<std::string>(""),
                                           std::optional<std::string>("many"), std::optional<std::string>()}) {
    ScriptedFolders source;
    source.count = count;
    CaptureReport report;
    log::Capture lines;
    EXPECT_TRUE(captureFileManagerFolders(source, screen(), report).empty());
    EXPECT_TRUE(lines.contains("  \u26A0\uFE0F No Finder windows open"));
  }
  // A source that cannot answer at all leaves a log line but no warning in the report.
  UnavailableFolderWindowSource unavailable;
  CaptureReport report;
  log::Capture lines;
  EXPECT_TRUE(captureFileManagerFolders(unavailable, screen(), report).empty());
  EXPECT_TRUE(report.environmentWarnings.empty()) << "nothing is known to be lost";
  EXPECT_TRUE(lines.contains("open folders are not captured"));
}

// The file manager tells its windows' folders; each folder's frame is that of the owner's window
// titled like it. A file manager that tells nothing is said to the user, once.
TEST(CaptureFileManagerFolders, FromTheFileManagersOwnAccount) {
  FakeFileManager manager;
  platform::FakeWindowSystem windows;
  windows.addWindow({.number = 1, .pid = 50, .title = "Music", .frame = {10, 20, 300, 200}});
  // This title differs from "Projects" in case alone and comes earlier in the list. The expected
  // frame is that of window 2, so titles are compared with case.
  windows.addWindow({.number = 3, .pid = 77, .title = "projects", .frame = {0, 0, 50, 50}});
  windows.addWindow({.number = 2, .pid = 77, .title = "Projects", .frame = {100, 100, 400, 300}});
  // The first window has two folders, of which the first is captured. The second window has none
  // and is passed over without a warning. Pid 77 owns the account, so the "Music" window of pid 50
  // must not lend its frame to /srv/Music.
  manager.openWindows = OpenFolderWindows{77, {{"/home/u/Projects", "/home/u/Other"}, {}, {"/srv/Music"}}};
  FileManagerFolderWindowSource source(manager, windows);
  CaptureReport report;
  auto folders = captureFileManagerFolders(source, screen(), report);
  ASSERT_EQ(folders.size(), 2u) << "one folder per window that shows one";
  EXPECT_EQ(folders[0].path, "/home/u/Projects");
  EXPECT_EQ(folders[0].savedWindowFrame, (Rect{100, 400, 400, 300})) << "the front window of that title";
  EXPECT_EQ(folders[1].path, "/srv/Music");
  EXPECT_FALSE(folders[1].savedWindowFrame) << "a window of another process is not the file manager's";
  EXPECT_TRUE(report.environmentWarnings.empty());

  // Now the file manager gives no account. This source is built without a list of running
  // applications, and in that form the missing account leads to the warning.
  manager.openWindows.reset();
  FileManagerFolderWindowSource silent(manager, windows);
  CaptureReport unread;
  EXPECT_TRUE(captureFileManagerFolders(silent, screen(), unread).empty());
  EXPECT_EQ(unread.environmentWarnings, (std::vector<std::string>{kOpenFoldersUnreadableWarning}));
}

// Most desktops' file managers tell nothing: with none of their windows open there is nothing the
// workspace misses, so the capture only notes it, once a run. An open file-manager window whose
// folder cannot be told is warned about.
TEST(CaptureFileManagerFolders, UntoldFoldersAreWarnedAboutOnlyWhenAFileManagerWindowIsOpen) {
  FakeFileManager manager;  // tells nothing
  platform::FakeWindowSystem windows;
  platform::FakeRunningApplications apps;
  windows.addWindow({.number = 1, .pid = 50, .title = "xterm", .frame = {10, 20, 300, 200}});
  apps.add({.pid = 50, .appIdentity = "xterm", .localizedName = "XTerm"});
  // The flag is shared by the sources below, which is how the second one knows that the note has
  // already been given.
  auto noteGiven = std::make_shared<std::atomic<bool>>(false);

  CaptureReport first, second;
  // The one open window belongs to xterm, which is not a file manager, so no warning is due. The
  // report gets the informational note instead.
  FileManagerFolderWindowSource one(manager, windows, &apps, noteGiven);
  EXPECT_TRUE(captureFileManagerFolders(one, screen(), first).empty());
  EXPECT_TRUE(first.environmentWarnings.empty());
  EXPECT_EQ(first.informationalMessage, kOpenFoldersNotToldNote);
  FileManagerFolderWindowSource two(manager, windows, &apps, noteGiven);
  captureFileManagerFolders(two, screen(), second);
  // Comparing with a fresh report rules out the note and the warning together.
  EXPECT_EQ(second, CaptureReport{}) << "said once a run";

  windows.addWindow({.number = 2, .pid = 60, .title = "Projects", .frame = {0, 0, 400, 300}});
  // Pid 60 ties this identity to the "Projects" window added just above, so a file-manager window
  // now counts as open. The warning is given although the shared flag is already set, so the flag
  // holds back the note alone.
  apps.add({.pid = 60, .appIdentity = std::string(apps::app_identities::kFileManager), .localizedName = "Files"});
  CaptureReport withWindow;
  FileManagerFolderWindowSource three(manager, windows, &apps, noteGiven);
  captureFileManagerFolders(three, screen(), withWindow);
  EXPECT_EQ(withWindow.environmentWarnings, (std::vector<std::string>{kOpenFoldersUnreadableWarning}));
}

}  // namespace
}  // namespace lw
