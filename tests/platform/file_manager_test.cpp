#include <gtest/gtest.h>

#include "base/executor.h"
#include "platform/filemanager/file_manager.h"
#include "platform/process/fake_process_runner.h"

namespace lw {
namespace {

TEST(FileManager, ShowItemsCarriesOneEncodedFileURI) {
  const std::filesystem::path file = "/home/u/My Data,old/syncable_profiles.decode-failed-2025-03-07T14-05-09Z.json";
  auto argv = showItemsCommand(file);
  ASSERT_EQ(argv.size(), 10u);
  EXPECT_EQ(argv[0], "dbus-send");
  EXPECT_EQ(argv[8],
            "array:string:file:///home/u/My%20Data%2Cold/"
            "syncable_profiles.decode-failed-2025-03-07T14-05-09Z.json");
  EXPECT_EQ(fileURI("/tmp/\xC3\xA9"), "file:///tmp/%C3%A9");
  EXPECT_EQ(openFolderCommand(file), (std::vector<std::string>{"xdg-open", "/home/u/My Data,old"}));
}

TEST(FileManager, FoldersGoToTheFileManagerElseEachToTheHandler) {
  platform::FakeProcessRunner runner;
  runner.runOutcomes.push_back({.end = platform::RunOutcome::End::exited, .exit = {.exitCode = 1}});
  FakeClock clock;
  ManualExecutor worker(clock);
  auto manager = makeDesktopFileManager(runner, worker);
  manager->showFolders({"/home/u/a b", "/srv/-x"});
  EXPECT_TRUE(runner.calls().empty()) << "nothing runs on the caller's thread";
  worker.runUntilIdle();
  ASSERT_EQ(runner.calls().size(), 3u);
  auto calls = runner.calls();
  EXPECT_EQ(calls[0].argv.back(), "string:");
  EXPECT_EQ(calls[0].argv[7], "org.freedesktop.FileManager1.ShowFolders");
  EXPECT_EQ(calls[0].argv[8], "array:string:file:///home/u/a%20b,file:///srv/-x");
  EXPECT_EQ(calls[0].kind, platform::FakeProcessRunner::Call::Kind::run);
  EXPECT_EQ(calls[1].argv, (std::vector<std::string>{"xdg-open", "/home/u/a b"}));
  EXPECT_EQ(calls[2].argv, (std::vector<std::string>{"xdg-open", "/srv/-x"}));
  EXPECT_EQ(calls[2].kind, platform::FakeProcessRunner::Call::Kind::spawn);
}

}  // namespace
}  // namespace lw
