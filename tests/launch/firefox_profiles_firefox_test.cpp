// A real headless Firefox on a profile listed in a temporary profiles.ini is found by the profile's
// name and by its folder name, through the lock file it holds open.

#include <gtest/gtest.h>

#include <algorithm>

#include "base/files.h"
#include "base/settings.h"
#include "capture/browser_profile_detector.h"
#include "support/firefox.h"
#include "support/own_processes.h"
#include "support/process.h"

namespace lw {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(FirefoxProfiles, RealFirefoxIsFoundByItsProfileNameAndFolderName) {
  files::TemporaryDirectory dir;
  files::XdgDirs folders = files::XdgDirs::underRoot(dir.path());
  fs::path data = folders.home / ".mozilla/firefox";
  fs::path profile = data / "k3x9.larch-test";
  ASSERT_TRUE(files::writeAtomically(profile / "user.js", testing::kQuietFirefoxPreferences));
  // Firefox is started below on the folder's path, so the name `Larch Test` has to come from this
  // list. `other` is listed with no folder and no process behind it.
  ASSERT_TRUE(files::writeAtomically(data / "profiles.ini",
                                     "[Profile0]\nName=other\nPath=a1.other\n[Profile1]\nName=Larch Test\n"
                                     "IsRelative=1\nPath=k3x9.larch-test\n"));

  auto settings = Settings::inMemory();
  testing::OwnProcessTable processes;
  BrowserProfileDetector detector(*settings, folders, processes);
  testing::HeadlessFirefox firefox(folders.home, profile);

  // Firefox takes its lock some time after it starts. The checks below rely on this wait:
  // `fs::canonical` throws if the lock file does not exist yet.
  ASSERT_TRUE(
      testing::waitFor([&] { return detector.runningFirefoxProfilesByPID("Larch Test") == firefox.pid(); }, 60s))
      << "Firefox never held its profile's lock";
  EXPECT_EQ(detector.runningFirefoxProfilesByPID("k3x9.larch-test"), firefox.pid());
  auto open = processes.openFilePaths(firefox.pid());
  // Paths are compared as text, so links in the temporary folder's path have to be resolved first.
  EXPECT_NE(std::find(open.begin(), open.end(), fs::canonical(profile / ".parentlock").string()), open.end())
      << "the main process holds its profile's lock";
  // The reverse lookup gives the `Name` from profiles.ini, not the folder name.
  EXPECT_EQ(detector.firefoxProfilePathForPID(firefox.pid(), *detector.loadFirefoxProfiles()), "Larch Test");
  EXPECT_EQ(detector.runningFirefoxProfilesByPID("other"), std::nullopt) << "listed, held by no Firefox";
  ASSERT_TRUE(firefox.quit());
}

}  // namespace
}  // namespace lw
