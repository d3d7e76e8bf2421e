/*
 * Runs one lookup of a text file's default application, from real files in a temporary folder
 * through to the finder's callback. The desktop entry, the association list and the environment
 * variables are all in place before the opener is used, because the real tool reads them. Two
 * hand-driven executors then step the lookup, so the test can look at it before any answer has
 * arrived. The answer is compared with the entry that was written to the folder.
 */
#include "ui/pickers/default_application_finder.h"

#include <gtest/gtest.h>

#include <fstream>

#include "base/executor.h"
#include "platform/apps/application_index.h"
#include "support/url_handler_fixture.h"

namespace lw {
namespace {

namespace fs = std::filesystem;

// The real xdg-mime over private XDG folders whose mimeapps.list names a test entry for text/plain.
TEST(DefaultApplicationFinder, TheDesktopsDefaultForATextFileThroughTheIndex) {
  files::TemporaryDirectory dir{"larchwise-default-app"};
  fs::create_directories(dir.path() / "data/applications");
  fs::create_directories(dir.path() / "config");
  std::ofstream(dir.path() / "data/applications/larchwise-test-editor.desktop")
      << "[Desktop Entry]\nType=Application\nName=Test Editor\nExec=true %f\nMimeType=text/plain;\n";
  std::ofstream(dir.path() / "config/mimeapps.list")
      << "[Default Applications]\ntext/plain=larchwise-test-editor.desktop\n";
  std::ofstream(dir.path() / "notes.txt") << "plain words\n";
  std::vector<std::unique_ptr<testing::ScopedVariable>> environment;
  // xdg-mime chooses desktop-specific handling from variables like these. With them unset, the
  // result does not depend on the session in which the test happens to run.
  for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"})
    environment.push_back(std::make_unique<testing::ScopedVariable>(name, std::nullopt));
  environment.push_back(std::make_unique<testing::ScopedVariable>("XDG_DATA_HOME", (dir.path() / "data").string()));
  environment.push_back(std::make_unique<testing::ScopedVariable>("XDG_CONFIG_HOME", (dir.path() / "config").string()));

  platform::PosixProcessRunner runner{SystemClock::shared(), {}};
  platform::XdgUrlOpener opener{runner, SystemClock::shared()};
  FakeClock clock;
  ManualExecutor worker{clock};
  ManualExecutor main{clock};
  auto index = std::make_shared<const apps::ApplicationIndex>(
      apps::ApplicationIndex::scan(apps::ApplicationFolders{{dir.path() / "data/applications"}, {}, {}}));
  DefaultApplicationFinder finder({opener, worker, main, index});

  EXPECT_EQ(DefaultApplicationFinder::mimeTypeForPath((dir.path() / "notes.txt").string()), "text/plain");
  // The outer optional tells whether the callback has run, the inner one whether an application
  // was found. A single optional could not tell "not answered yet" from "answered with nothing".
  std::optional<std::optional<OpeningApplication>> answer;
  finder.find((dir.path() / "notes.txt").string(), [&](std::optional<OpeningApplication> app) { answer = app; });
  EXPECT_FALSE(answer) << "answered on the main executor only";
  // The worker has to run before the main executor, since the lookup's result must exist before it
  // can be delivered there.
  worker.runUntilIdle();
  main.runUntilIdle();
  ASSERT_TRUE(answer && *answer);
  EXPECT_EQ((*answer)->name, "Test Editor");
  EXPECT_EQ((*answer)->path, (dir.path() / "data/applications/larchwise-test-editor.desktop").string());
  EXPECT_EQ((*answer)->appIdentity, "larchwise-test-editor");

  // A text that is not a MIME type never reaches the command line.
  EXPECT_EQ(opener.defaultApplicationId("text/plain --help"), std::nullopt);
}

}  // namespace
}  // namespace lw
