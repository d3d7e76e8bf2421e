/*
 * Checks how saved folders are matched to the file manager's windows, opened once each or moved to
 * their saved frames. Matching and path handling are tested as plain functions; the rest runs over
 * fakes that record what was shown and which frames were written, with waits on a fake clock. A
 * run first drops what cannot be opened, then pairs the remaining folders with open windows, and
 * opens the others. Saved frames count from the bottom left and window frames from the top left,
 * so each placement flips y through the primary screen's height.
 */
#include "launch/file_manager_folders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/files.h"
#include "base/log.h"
#include "platform/apps/fake_running_applications.h"
#include "platform/filemanager/file_manager.h"
#include "platform/windows/fake_window_system.h"

namespace lw {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

// A failed ASSERT leaves only this helper; the calling test goes on.
void write(const fs::path& file) { ASSERT_TRUE(files::writeAtomically(file, "x")); }

TEST(FileManagerFolders, MatchingHandlesOneFolderOnceHoweverItIsWritten) {
  files::TemporaryDirectory dir;
  fs::create_directories(dir.path() / "a");
  fs::create_directories(dir.path() / "b");
  fs::create_directory_symlink(dir.path() / "a", dir.path() / "link");
  const std::string a = (dir.path() / "a").string();
  const std::string b = (dir.path() / "b").string();
  auto match = FileManagerFolders::matchOpenFileManagerWindows(
      {a, a + "/", (dir.path() / "link").string(), b, (dir.path() / "gone").string(), (dir.path() / "gone/").string()},
      {});
  // These are indices into the candidates: `a/` and the link are the same folder as 0, and `gone/`
  // the same as 4. A folder that does not exist is still listed, since matching does not filter
  // for existence.
  EXPECT_THAT(match.toOpen, ElementsAre(0u, 3u, 4u));
  EXPECT_TRUE(match.alreadyOpen.empty());

  // Windows whose folder is known take their candidates; "?" matches nothing.
  auto open = FileManagerFolders::matchOpenFileManagerWindows({a, b}, {"?", b + "/", a});
  EXPECT_TRUE(open.toOpen.empty());
  // Maps candidate index to window index: `a` is shown by window 2 and `b` by window 1, whose
  // trailing slash is ignored.
  EXPECT_EQ(open.alreadyOpen, (std::map<std::size_t, std::size_t>{{0, 2}, {1, 1}}));

  EXPECT_EQ(FileManagerFolders::normalizedFolderPath("/x/./y//"), "/x/y");
  // The root keeps its slash, although trailing slashes are dropped elsewhere.
  EXPECT_EQ(FileManagerFolders::normalizedFolderPath("/"), "/");
  // Fractions are cut toward zero, not rounded: 10.9 prints as 10 and -3.7 as -3.
  EXPECT_EQ(rectLogDescription(Rect(10.9, -3.7, 800.2, 600.99)), "(10,-3) 800×600");
}

// `folders` is declared after the fakes because it is built from them, and members are initialized
// in declaration order. Its primary screen is 1000 high.
struct FoldersFixture : ::testing::Test {
  files::TemporaryDirectory dir;
  FakeFileManager fileManager;
  platform::FakeWindowSystem windows;
  platform::FakeRunningApplications running;
  FakeClock clock;
  // The scratch folder stands for the home folder.
  FileManagerFolders folders{{fileManager, windows, running, clock, [] { return 1000.0; }, dir.path()}};

  FolderItem folder(std::string name, std::string path, std::optional<Rect> frame = std::nullopt) {
    FolderItem f;
    f.name = std::move(name);
    f.path = std::move(path);
    f.savedWindowFrame = frame;
    return f;
  }
};

TEST_F(FoldersFixture, OpensEveryEnabledFolderOnceAndNamesTheMissingOnes) {
  fs::create_directories(dir.path() / "Work");
  write(dir.path() / "file.txt");
  BrowserProfile workspace;
  const std::string work = (dir.path() / "Work").string();
  workspace.folders = {folder("Work", work),
                       folder("Again", work + "/"),
                       folder("File", (dir.path() / "file.txt").string()),
                       folder("Relative", "Work"),
                       folder("Gone", (dir.path() / "gone").string()),
                       folder("Elsewhere", "/nonexistent-larchwise-folder"),
                       folder("Off", (dir.path() / "off").string())};
  // Neither `off` nor `hidden` exists on disk, so if either were checked at all it would show up
  // below as a failed verdict.
  workspace.folders.back().isEnabled = false;
  workspace.folders.push_back(folder("Hidden", (dir.path() / "hidden").string()));
  workspace.folders.back().openInFileManager = false;

  log::Capture logs;
  const auto verdicts = folders.openFileManagerFolders(workspace);
  EXPECT_THAT(fileManager.shown, ElementsAre(fs::path(work)));
  // Each one the user reads about, the home folder written "~"; disabled folders are silent.
  using Kind = FileManagerFolders::FolderVerdict::Kind;
  // Failures come first, in profile order, then the opened folder, although it was listed before
  // them. `Again` gets no verdict of its own, being the same folder as `Work`.
  EXPECT_EQ(
      verdicts,
      (std::vector<FileManagerFolders::FolderVerdict>{
          {"~/file.txt", Kind::failed, "~/file.txt is not a folder"},
          {"Work", Kind::failed, "the folder Work is not a full path"},
          {"~/gone", Kind::failed, "the folder ~/gone does not exist"},
          {"/nonexistent-larchwise-folder", Kind::failed, "the folder /nonexistent-larchwise-folder does not exist"},
          {"~/Work", Kind::opened, ""}}));
  EXPECT_TRUE(logs.contains("⚠️ Folder skipped: the folder ~/gone does not exist"));
  EXPECT_EQ(logs.count("Folder skipped"), 4u);
  EXPECT_TRUE(logs.contains("📁 Opening 1 saved folder(s) in the file manager"));

  logs.clear();
  EXPECT_TRUE(folders.openFileManagerFolders(BrowserProfile{}).empty());
  EXPECT_TRUE(logs.lines().empty()) << "no candidate: nothing is read or opened";
}

// The file manager tells which folders its windows show: an open one is moved to its saved frame,
// however its path is written, and only the others are opened.
TEST_F(FoldersFixture, AFolderAlreadyOpenIsMovedInsteadOfOpenedAgain) {
  fs::create_directories(dir.path() / "Projects");
  fs::create_directories(dir.path() / "New");
  const fs::path projects = dir.path() / "Projects";
  // The first window names no folder and the second spells Projects with a `.` in it, while the
  // profile's path ends in a slash; matching has to see through both spellings.
  fileManager.openWindows = OpenFolderWindows{77, {{}, {dir.path() / "." / "Projects"}}};
  windows.addWindow({.number = 4, .pid = 77, .title = "Projects", .frame = Rect(0, 0, 300, 300)});
  BrowserProfile workspace;
  workspace.folders = {folder("Projects", projects.string() + "/", Rect(100, 200, 640, 480)),
                       folder("New", (dir.path() / "New").string())};
  log::Capture logs;
  using Kind = FileManagerFolders::FolderVerdict::Kind;
  EXPECT_EQ(
      folders.openFileManagerFolders(workspace),
      (std::vector<FileManagerFolders::FolderVerdict>{{"~/Projects", Kind::placed, ""}, {"~/New", Kind::opened, ""}}));
  EXPECT_THAT(fileManager.shown, ElementsAre(dir.path() / "New"));
  EXPECT_EQ(windows.window(4)->frame, Rect(100, 320, 640, 480));
  EXPECT_TRUE(logs.contains("📁 Already open in the file manager: 'Projects'"));
  EXPECT_TRUE(logs.contains("📁 Opening 1 saved folder(s) in the file manager"));
}

TEST_F(FoldersFixture, TheFileManagersWindowTitledLikeTheFolderGetsTheFrame) {
  // Found by its identity, not by its shown name. The window title is compared without regard to
  // case, and with the last part of the path rather than the item's name: `projects` fits
  // `/home/u/Projects/`, while `My projects` appears only in the log.
  running.add({.pid = 50, .appIdentity = "com.apple.finder", .localizedName = "Files"});
  running.add({.pid = 60, .appIdentity = "com.apple.Terminal", .localizedName = "Terminal"});
  windows.addWindow({.number = 1, .pid = 50, .title = "projects", .frame = Rect(0, 0, 300, 300)});
  windows.addWindow({.number = 2, .pid = 60, .title = "Projects", .frame = Rect(0, 0, 300, 300)});
  log::Capture logs;
  // Screen frame (100, 200) 640×480 on a 1000-high primary: top-left y = 1000 - 200 - 480.
  folders.restoreFrontFileManagerWindowFrame(folder("My projects", "/home/u/Projects/"), Rect(100, 200, 640, 480));
  EXPECT_EQ(windows.window(1)->frame, Rect(100, 320, 640, 480));
  // Its title fits letter for letter, so only the owning pid keeps it out.
  EXPECT_EQ(windows.window(2)->frame, Rect(0, 0, 300, 300)) << "another application's window";
  EXPECT_THAT(logs.lines(), ElementsAre("📁 [FRAME] Restored Finder window 'My projects' → NS=(100,200) 640×480"));
}

TEST_F(FoldersFixture, NothingMatchingIsLoggedAfterTheWait) {
  log::Capture logs;
  EXPECT_EQ(folders.restoreFrontFileManagerWindowFrame(folder("Docs", "/home/u/Docs"), Rect(0, 0, 10, 10)),
            FileManagerFolders::FrameResult::noWindow);
  EXPECT_TRUE(logs.contains("📁 [FRAME] Finder not running — cannot restore frame for 'Docs'"));
  // The wait for a file manager runs on the fake clock, so these 3 seconds cost no real time.
  EXPECT_GE(clock.elapsed().count(), 3.0);

  running.add({.pid = 50, .appIdentity = "com.apple.finder", .localizedName = "Files"});
  windows.addWindow({.number = 1, .pid = 50, .title = "Other", .frame = Rect(0, 0, 300, 300)});
  folders.restoreFrontFileManagerWindowFrame(folder("Docs", "/home/u/Docs"), Rect(0, 0, 10, 10));
  EXPECT_TRUE(logs.contains("📁 [FRAME] No Finder window titled 'Docs' — cannot restore frame for 'Docs'"));
  // A window whose title does not match is not moved as a fallback, even when it is the only one.
  EXPECT_EQ(windows.window(1)->frame, Rect(0, 0, 300, 300));
}

TEST_F(FoldersFixture, AFrameThatDoesNotLandIsReportedWithWhereItLanded) {
  windows.addWindow({.number = 7, .pid = 50, .title = "Docs", .frame = Rect(5, 5, 300, 300)});
  // Writes are recorded but change nothing, like a window that ignores the request, so reading the
  // frame back gives the old (5,5) 300×300.
  windows.setApplyWrites(false);
  log::Capture logs;
  EXPECT_FALSE(folders.applyFileManagerWindowFrame(7, "Docs", Rect(100, 200, 640, 480)));
  EXPECT_THAT(logs.lines(),
              ElementsAre("📁 [FRAME] ⚠️ Off-target for Finder window 'Docs' → NS=(100,200) 640×480 "
                          "(landed AX (5,5) 300×300)"));
  // The log gives the target in bottom-left coordinates, but the write carries the top-left y of
  // 320. There is only one: a miss is reported, not retried.
  EXPECT_THAT(windows.calls(), ElementsAre("frame 7 100,320 640x480"));
}

}  // namespace
}  // namespace lw
