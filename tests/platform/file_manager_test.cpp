/*
 * Checks how folders are shown in the desktop's file manager and how its open windows are read
 * back. Commands are built as argument lists and run through a fake runner with scripted outcomes,
 * and the text replies are parsed into locations. If the file manager cannot show folders,
 * xdg-open takes over; if its windows cannot be read, the answer is no value, which differs from
 * an empty list. A last step drops reported windows that do not match one on screen.
 */
#include <gtest/gtest.h>

#include "base/executor.h"
#include "platform/filemanager/file_manager.h"
#include "platform/process/fake_process_runner.h"
#include "platform/windows/window_system.h"

namespace lw {
namespace {

TEST(FileManager, ShowItemsCarriesOneEncodedFileURI) {
  // The comma in the folder name is there on purpose: dbus-send splits an array argument at
  // commas, so a raw one would cut the URI in two. It has to appear as %2C.
  const std::filesystem::path file = "/home/u/My Data,old/syncable_profiles.decode-failed-2025-03-07T14-05-09Z.json";
  auto argv = showItemsCommand(file);
  ASSERT_EQ(argv.size(), 10u);
  EXPECT_EQ(argv[0], "dbus-send");
  EXPECT_EQ(argv[8],
            "array:string:file:///home/u/My%20Data%2Cold/"
            "syncable_profiles.decode-failed-2025-03-07T14-05-09Z.json");
  // Bytes outside ASCII are encoded one at a time, so the two UTF-8 bytes C3 A9 become %C3%A9.
  EXPECT_EQ(fileURI("/tmp/\xC3\xA9"), "file:///tmp/%C3%A9");
  // xdg-open gets the parent folder as a plain path. It is one whole argument, so the space and
  // the comma stay as they are.
  EXPECT_EQ(openFolderCommand(file), (std::vector<std::string>{"xdg-open", "/home/u/My Data,old"}));
}

TEST(FileManager, FoldersGoToTheFileManagerElseEachToTheHandler) {
  platform::FakeProcessRunner runner;
  // Exit code 1 for the first command is what sets off the fallback to xdg-open.
  runner.runOutcomes.push_back({.end = platform::RunOutcome::End::exited, .exit = {.exitCode = 1}});
  FakeClock clock;
  ManualExecutor worker(clock);
  auto manager = makeDesktopFileManager(runner, worker);
  manager->showFolders({"/home/u/a b", "/srv/-x"});
  EXPECT_TRUE(runner.calls().empty()) << "nothing runs on the caller's thread";
  worker.runUntilIdle();
  // One bus call covers both folders, and after it fails each folder gets its own xdg-open: 1 + 2
  // = 3.
  ASSERT_EQ(runner.calls().size(), 3u);
  auto calls = runner.calls();
  EXPECT_EQ(calls[0].argv.back(), "string:");
  EXPECT_EQ(calls[0].argv[7], "org.freedesktop.FileManager1.ShowFolders");
  EXPECT_EQ(calls[0].argv[8], "array:string:file:///home/u/a%20b,file:///srv/-x");
  EXPECT_EQ(calls[0].kind, platform::FakeProcessRunner::Call::Kind::run);
  EXPECT_EQ(calls[1].argv, (std::vector<std::string>{"xdg-open", "/home/u/a b"}));
  EXPECT_EQ(calls[2].argv, (std::vector<std::string>{"xdg-open", "/srv/-x"}));
  // The bus call is a run, since its exit code decides what happens next; the handler is only
  // spawned.
  EXPECT_EQ(calls[2].kind, platform::FakeProcessRunner::Call::Kind::spawn);
}

TEST(FileManager, OpenWindowsReplyGivesEachWindowsLocations) {
  // The strings of each inner array are locations, while the key of an entry, such as "0", is left
  // out. The second window has an empty array and must still give an entry, so that the list has
  // one element for each window.
  const std::string reply = R"(method return time=1765990000.1 sender=:1.4 -> destination=:1.9 serial=7 reply_serial=2
   variant       array [
         dict entry(
            string "0"
            array [
               string "file:///home/u/My%20Data"
               string "sftp://host/srv"
            ]
         )
         dict entry(
            string "/org/window/2"
            array [
            ]
         )
      ]
)";
  auto windows = parseOpenWindowsReply(reply);
  ASSERT_TRUE(windows);
  EXPECT_EQ(*windows, (std::vector<std::vector<std::string>>{{"file:///home/u/My%20Data", "sftp://host/srv"}, {}}));
  // An empty array is a valid answer that means no windows. A variant of another type or an empty
  // reply gives no value.
  EXPECT_EQ(parseOpenWindowsReply("method return\n   variant       array [\n      ]\n"),
            std::vector<std::vector<std::string>>{});
  EXPECT_FALSE(parseOpenWindowsReply("method return\n   variant       string \"x\"\n"));
  EXPECT_FALSE(parseOpenWindowsReply(""));

  struct Case {
    const char* uri;
    std::optional<std::filesystem::path> path;
  };
  // The scheme is matched in any case and localhost counts as this machine. Another host or
  // scheme, a cut-off escape such as %2 and an encoded null byte give no path.
  for (const auto& c : std::vector<Case>{{"file:///home/u/My%20Data", "/home/u/My Data"},
                                         {"FILE://localhost/tmp/%C3%A9", "/tmp/\xC3\xA9"},
                                         {"file://otherhost/tmp", std::nullopt},
                                         {"sftp://host/srv", std::nullopt},
                                         {"file:///bad%2", std::nullopt},
                                         {"file:///nul%00", std::nullopt}})
    EXPECT_EQ(pathOfFileURI(c.uri), c.path) << c.uri;
}

// The owner's process id comes from the bus; with no owner, a file manager the bus can start has
// no windows, and without one nothing can be told.
TEST(FileManager, OpenFolderWindowsAsksTheBusFirst) {
  using platform::RunOutcome;
  const RunOutcome failed{.end = RunOutcome::End::exited, .exit = {.exitCode = 1}};
  auto ok = [](std::string text) {
    return RunOutcome{.end = RunOutcome::End::exited, .exit = {.exitCode = 0}, .output = std::move(text)};
  };
  FakeClock clock;
  ManualExecutor worker(clock);
  {
    platform::FakeProcessRunner runner;
    // The outcomes are used in order: the first gives the owner's process id, the second its
    // windows.
    runner.runOutcomes = {ok("method return\n   uint32 4242\n"),
                          ok("method return\n   variant       array [\n         dict entry(\n"
                             "            string \"1\"\n            array [\n"
                             "               string \"file:///srv/a\"\n            ]\n         )\n      ]\n")};
    auto open = makeDesktopFileManager(runner, worker)->openFolderWindows();
    ASSERT_TRUE(open);
    EXPECT_EQ(*open, (OpenFolderWindows{4242, {{"/srv/a"}}}));
    EXPECT_EQ(runner.calls()[0].argv, fileManagerOwnerCommand());
    EXPECT_EQ(runner.calls()[1].argv, openWindowsWithLocationsCommand());
  }
  {
    platform::FakeProcessRunner runner;
    runner.runOutcomes = {failed,
                          ok("method return\n   array [\n      string \"org.freedesktop.FileManager1\"\n   ]\n")};
    EXPECT_EQ(makeDesktopFileManager(runner, worker)->openFolderWindows(), OpenFolderWindows{});
  }
  {
    platform::FakeProcessRunner runner;
    runner.runOutcomes = {failed, ok("method return\n   array [\n      string \"org.example.Other\"\n   ]\n")};
    EXPECT_FALSE(makeDesktopFileManager(runner, worker)->openFolderWindows());
  }
  {
    platform::FakeProcessRunner runner;  // a file manager without the property
    // The owner is known but its windows cannot be read, so the result has no value; an empty list
    // would claim that none are open.
    runner.runOutcomes = {ok("method return\n   uint32 7\n"), failed};
    EXPECT_FALSE(makeDesktopFileManager(runner, worker)->openFolderWindows());
  }
}

// A closed window the file manager still lists is not open; a window titled otherwise may stand
// for a told folder that no title names, one for one.
TEST(FileManager, OnlyToldWindowsThatAreOnScreenCountAsOpen) {
  using W = platform::WindowListEntry;
  // The static counter runs on across the whole table, so no two windows share a number.
  auto window = [](pid_t pid, std::string title) {
    static platform::WindowNumber next = 1;
    return W{.windowNumber = next++, .ownerPid = pid, .title = std::move(title)};
  };
  using Folders = std::vector<std::vector<std::filesystem::path>>;
  const Folders projects{{"/home/u/Projects"}};
  // The second window has two locations. A window titled Docs, the name of one of them, is enough
  // to keep the entire entry.
  const Folders two{{"/home/u/Projects"}, {"/srv/Docs", "/srv/Other"}};
  struct Case {
    const char* name;
    std::int32_t owner;
    Folders told;
    std::vector<W> managed;
    Folders open;
  };
  // In the case with one window titled Files, the title names neither folder, so the window can
  // stand for just one of the two, and the first told is kept. Owner 0 turns the check off and
  // leaves the told list as it was.
  const std::vector<Case> cases = {
      {"closed: no window of the owner", 100, projects, {window(200, "Projects")}, {}},
      {"on screen, any ASCII case", 100, projects, {window(100, "projects")}, projects},
      {"one of two closed", 100, two, {window(100, "Projects")}, {{"/home/u/Projects"}}},
      {"both on screen, in the told order", 100, two, {window(100, "Docs"), window(100, "Projects")}, two},
      {"titled otherwise", 100, projects, {window(100, "Projects — Files")}, projects},
      {"one window titled otherwise for two untitled folders",
       100,
       two,
       {window(100, "Files")},
       {{"/home/u/Projects"}}},
      {"a window that shows no folder needs one of its own", 100, Folders{{}}, {}, {}},
      {"no owner known: nothing to check", 0, projects, {}, projects},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(withoutClosedWindows({c.owner, c.told}, c.managed), (OpenFolderWindows{c.owner, c.open}));
  }
}

}  // namespace
}  // namespace lw
