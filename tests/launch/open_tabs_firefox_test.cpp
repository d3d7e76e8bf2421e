// With the companion loaded in a real headless Firefox, a workspace URL that is already open in
// the group's profile is filtered out and the others stay.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/clock.h"
#include "base/files.h"
#include "base/settings.h"
#include "capture/browser_profile_detector.h"
#include "capture/firefox_capture_bridge.h"
#include "launch/open_tab_filter.h"
#include "platform/apps/fake_running_applications.h"
#include "support/firefox.h"
#include "support/own_processes.h"
#include "support/process.h"

namespace lw {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The profile, companion, profiles.ini and host manifest are put on disk before Firefox starts,
// because Firefox reads its preferences and add-ons while starting.
TEST(OpenTabsFirefox, AGroupUrlAlreadyOpenInTheProfileIsFilteredOut) {
  files::TemporaryDirectory dir;
  files::XdgDirs folders = files::XdgDirs::underRoot(dir.path());
  fs::path data = folders.home / ".mozilla/firefox";
  fs::path profile = data / "q7.dedup";
  ASSERT_TRUE(files::writeAtomically(profile / "user.js", testing::kQuietFirefoxPreferences));
  testing::installCompanionPackage(profile, LARCHWISE_COMPANION_XPI);
  // The profile's name and its folder differ on purpose: the group below says "Dedup", and the
  // detector has to get from there to q7.dedup.
  ASSERT_TRUE(files::writeAtomically(data / "profiles.ini", "[Profile0]\nName=Dedup\nPath=q7.dedup\n"));
  auto installed = FirefoxCaptureBridge::installNativeMessagingManifest(
      {.hostProgram = LARCHWISE_FIREFOX_HOST_PATH,
       .manifestFolder = data.parent_path() / "native-messaging-hosts",
       .resourcesFolder = dir.path() / "resources"});
  ASSERT_TRUE(installed) << installed.error().message;

  // The test starts no server for this address. The tab has to carry the URL, not to load a page.
  const std::string open = "http://127.0.0.1:9/already";
  testing::HeadlessFirefox firefox(folders.home, profile, {open});

  auto settings = Settings::inMemory();
  testing::OwnProcessTable processes;
  BrowserProfileDetector detector(*settings, folders, processes);
  FirefoxCaptureBridge bridge(testing::systemBridgeDependencies(SystemClock::shared(), folders.home));
  platform::FakeRunningApplications running;
  OpenTabReader reader(detector, bridge, running);
  // Without a live connection the reader would report no tabs, and both URLs would remain.
  ASSERT_TRUE(testing::waitFor([&] { return bridge.liveConnection(firefox.pid()).has_value(); }, 120s))
      << "the companion never connected";

  // The first URL differs from the open one in scheme case and a final slash, so a plain string
  // comparison would miss it.
  BrowserGroup group(Uuid::random(), {"HTTP://127.0.0.1:9/already/", "http://127.0.0.1:9/new"});
  group.browserType = BrowserType::firefox;
  group.profileDirectory = "Dedup";
  std::vector<std::string> remaining;
  // The tab from the command line may still be opening when the companion connects.
  ASSERT_TRUE(testing::waitFor(
      [&] {
        // Tabs are read afresh on each try. Until the tab shows up both URLs remain, and the size
        // is 2.
        remaining = filterAlreadyOpenURLs(group.urls(), reader.openTabURLsForGroup(group));
        return remaining.size() == 1;
      },
      60s));
  EXPECT_THAT(remaining, ::testing::ElementsAre("http://127.0.0.1:9/new"));
  ASSERT_TRUE(firefox.quit());
}

}  // namespace
}  // namespace lw
