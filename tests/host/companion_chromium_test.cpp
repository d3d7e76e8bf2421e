// The whole bridge with a real headless Chromium: the companion loaded unpacked as the build lays it
// out, Chromium starting the real host through the manifest we install in its configuration folder,
// and the application's one bridge asking for the tabs. The Debian chromium stands in for the whole
// family: Chrome, Brave, Edge and Vivaldi load the same companion and start the same host.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/clock.h"
#include "base/files.h"
#include "base/settings.h"
#include "capture/browser_capture.h"
#include "capture/browser_profile_detector.h"
#include "capture/capture_fixture.h"
#include "capture/firefox_capture_bridge.h"
#include "launch/open_tab_filter.h"
#include "platform/apps/fake_running_applications.h"
#include "support/chromium.h"
#include "support/firefox.h"
#include "support/own_processes.h"
#include "support/process.h"

namespace lw {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A temporary home whose Chromium configuration folder holds our host's manifest, written as the
// application writes it for every Chromium-family browser that has run.
struct ChromiumHome {
  files::TemporaryDirectory dir;
  files::XdgDirs folders = files::XdgDirs::underRoot(dir.path());
  fs::path userData = folders.configHome / "chromium";

  void prepare() {
    ASSERT_TRUE(files::createDirectories(userData));
    auto installed = FirefoxCaptureBridge::installNativeMessagingManifest(
        {.hostProgram = LARCHWISE_FIREFOX_HOST_PATH,
         .manifestFolder = folders.home / ".mozilla/native-messaging-hosts",
         .resourcesFolder = dir.path() / "resources",
         .chromiumConfigFolders = FirefoxCaptureBridge::chromiumFamilyConfigFolders(folders.configHome)});
    ASSERT_TRUE(installed) << installed.error().message;
    ASSERT_TRUE(fs::exists(userData / "NativeMessagingHosts/app.larchwise.firefox.json"));
  }
};

std::string chromiumOutput(const fs::path& home) {
  auto text = files::readWholeFile(home / "chromium-output.log");
  return text ? text.value() : std::string("(no output)");
}

std::vector<std::string> allTabs(const FirefoxCaptureBridge::TabCapture& capture) {
  std::vector<std::string> all;
  if (capture.windows)
    for (const auto& w : *capture.windows) all.insert(all.end(), w.begin(), w.end());
  return all;
}

TEST(ChromiumCompanion, CaptureAndTheOpenTabFilterReadChromiumThroughTheHost) {
  ChromiumHome c;
  ASSERT_NO_FATAL_FAILURE(c.prepare());
  // Headless Chromium takes one address from its command line.
  const std::vector<std::string> urls = {"http://127.0.0.1:9/first?q=1"};
  testing::HeadlessChromium chromium(c.folders.home, c.userData, LARCHWISE_CHROMIUM_COMPANION_DIR, urls);

  FirefoxCaptureBridge bridge(testing::systemBridgeDependencies(SystemClock::shared(), c.folders.home));
  ASSERT_TRUE(testing::waitFor([&] { return bridge.liveConnection(chromium.pid()).has_value(); }, 120s))
      << "the companion never connected; Chromium said:\n"
      << chromiumOutput(c.folders.home);

  // Tabs from the command line may still be opening when the companion connects.
  FirefoxCaptureBridge::TabCapture capture;
  ASSERT_TRUE(testing::waitFor(
      [&] {
        capture = bridge.captureTabs(chromium.pid(), Seconds(4.0));
        auto all = allTabs(capture);
        return std::search(all.begin(), all.end(), urls.begin(), urls.end()) != all.end();
      },
      60s))
      << "the tabs never arrived";
  // The host of the one profile has a folder of its own, named after the browser and itself.
  const auto folders = bridge.companionFolders(chromium.pid());
  ASSERT_EQ(folders.size(), 2u) << "the Firefox-style folder and the profile's";
  const fs::path folder = folders.back();
  EXPECT_FALSE(fs::exists(folders.front()));
  EXPECT_TRUE(folder.filename().string().starts_with(std::to_string(chromium.pid()) + "-"));
  EXPECT_FALSE(fs::exists(folder / "request.json"));
  EXPECT_FALSE(fs::exists(folder / "response.json"));

  // The capture of the running browsers makes the browser's group with those tabs. A headless
  // browser shows no window: one is made up for it, owned by its main process.
  testing::CaptureFixture desktop;
  desktop.add({.pid = chromium.pid(), .appIdentity = "com.google.Chrome", .localizedName = "Chromium"});
  desktop.window(static_cast<platform::WindowNumber>(chromium.pid()), chromium.pid(), {100, 100, 900, 700});
  testing::OwnProcessTable processes;
  BrowserProfileDetector detector(*desktop.settings, c.folders, processes);
  BrowserCaptureDependencies deps{desktop.sources, detector, processes, [&](std::int32_t pid, Seconds limit) {
                                    return bridge.captureTabsOfEachCompanion(pid, limit);
                                  }};
  CaptureReport report;
  auto result = captureRunningBrowsers(deps, true, report);
  ASSERT_EQ(result.browsers.size(), 1u);
  EXPECT_EQ(result.browsers[0].browserType, BrowserType::chrome);
  EXPECT_THAT(result.browsers[0].urls(), ::testing::IsSupersetOf(urls));
  EXPECT_TRUE(report.environmentWarnings.empty());

  // A workspace group of the browser skips the URL already open there and keeps the new one.
  auto settings = Settings::inMemory();
  platform::FakeRunningApplications running;
  running.add({.pid = chromium.pid(), .appIdentity = "com.google.Chrome", .localizedName = "Chromium"});
  OpenTabReader reader(detector, bridge, running);
  BrowserGroup group(Uuid::random(), {"HTTP://127.0.0.1:9/first?q=1", "http://127.0.0.1:9/new"});
  group.browserType = BrowserType::chrome;
  group.profileDirectory = "Default";
  EXPECT_THAT(filterAlreadyOpenURLs(group.urls(), reader.openTabURLsForGroup(group)),
              ::testing::ElementsAre("http://127.0.0.1:9/new"));

  ASSERT_TRUE(chromium.quit());
  EXPECT_TRUE(testing::waitFor([&] { return !fs::exists(folder); }, 30s))
      << "the host removes its folder when the browser closes the connection";
}

}  // namespace
}  // namespace lw
