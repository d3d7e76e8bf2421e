// The whole bridge with a real headless Firefox: the companion's .xpi, as the build packs it,
// installed into a temporary profile, Firefox starting the real host through the manifest we install, and our bridge
// client asking for the tabs.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "base/clock.h"
#include "base/files.h"
#include "capture/browser_capture.h"
#include "capture/browser_profile_detector.h"
#include "capture/capture_fixture.h"
#include "capture/firefox_capture_bridge.h"
#include "support/firefox.h"
#include "support/own_processes.h"
#include "support/process.h"

namespace lw {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Processes whose parent is `parent`, from /proc/<pid>/stat.
std::vector<std::int32_t> childrenOf(std::int32_t parent) {
  std::vector<std::int32_t> out;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    auto close = text.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(text.substr(close + 2));
    char state = 0;
    std::int32_t ppid = 0;
    rest >> state >> ppid;
    if (ppid == parent) out.push_back(std::stoi(name));
  }
  return out;
}

// A temporary home whose profile, listed in profiles.ini, loads the companion, with our host's
// manifest installed where Firefox looks for it.
struct CompanionHome {
  files::TemporaryDirectory dir;
  files::XdgDirs folders = files::XdgDirs::underRoot(dir.path());
  fs::path home = folders.home;
  fs::path profile = home / ".mozilla/firefox/c1.companion";

  void prepare() {
    ASSERT_TRUE(files::writeAtomically(profile / "user.js", testing::kQuietFirefoxPreferences));
    ASSERT_TRUE(files::writeAtomically(home / ".mozilla/firefox/profiles.ini",
                                       "[Profile0]\nName=Companion\nIsRelative=1\nPath=c1.companion\n"));
    // The .xpi as the build packed it, where Firefox finds the add-ons of one profile.
    testing::installCompanionPackage(profile, LARCHWISE_COMPANION_XPI);
    auto installed = FirefoxCaptureBridge::installNativeMessagingManifest(
        {.hostProgram = LARCHWISE_FIREFOX_HOST_PATH,
         .manifestFolder = home / ".mozilla/native-messaging-hosts",
         .resourcesFolder = dir.path() / "resources"});
    ASSERT_TRUE(installed) << installed.error().message;
  }
};

TEST(FirefoxCompanion, RealFirefoxGivesItsTabsThroughTheHost) {
  CompanionHome c;
  ASSERT_NO_FATAL_FAILURE(c.prepare());
  const fs::path& home = c.home;

  const std::vector<std::string> urls = {"http://127.0.0.1:9/first", "http://127.0.0.1:9/second?q=1"};
  const std::string privateURL = "http://127.0.0.1:9/private";
  testing::HeadlessFirefox firefox(home, c.profile, {urls[0], urls[1], "about:blank", "-private-window", privateURL});

  FirefoxCaptureBridge bridge(testing::systemBridgeDependencies(SystemClock::shared(), home));
  ASSERT_TRUE(testing::waitFor([&] { return bridge.liveConnection(firefox.pid()).has_value(); }, 120s))
      << "the companion never connected";

  auto mains = testing::ownFirefoxMainProcesses();
  EXPECT_THAT(mains, ::testing::Contains(firefox.pid()));
  auto children = childrenOf(firefox.pid());
  for (auto child : children) EXPECT_THAT(mains, ::testing::Not(::testing::Contains(child))) << child;

  // Tabs from the command line may still be opening when the companion connects.
  FirefoxCaptureBridge::TabCapture capture;
  auto hasBothTabs = [&] {
    if (!capture.windows) return false;
    std::vector<std::string> all;
    for (const auto& w : *capture.windows) all.insert(all.end(), w.begin(), w.end());
    return std::search(all.begin(), all.end(), urls.begin(), urls.end()) != all.end();
  };
  ASSERT_TRUE(testing::waitFor(
      [&] {
        capture = bridge.captureTabs(firefox.pid(), Seconds(4.0));
        return hasBothTabs();
      },
      60s));
  EXPECT_GE(capture.excluded, 1) << "about:blank is left out and counted";
  for (const auto& window : *capture.windows)
    EXPECT_THAT(window, ::testing::Not(::testing::Contains(privateURL))) << "a private window is never reported";
  fs::path folder = bridge.folderFor(firefox.pid());
  EXPECT_FALSE(fs::exists(folder / "request.json"));
  EXPECT_FALSE(fs::exists(folder / "response.json"));

  ASSERT_TRUE(firefox.quit());
  EXPECT_TRUE(testing::waitFor([&] { return !fs::exists(folder / "connection.json"); }, 30s))
      << "the host removes its heartbeat when Firefox closes the connection";
}

// The capture of the running browsers finds the real Firefox by its process, names its profile
// by the lock it holds, and takes its tabs through the companion.
TEST(FirefoxCompanion, CaptureMakesOneGroupOfTheProfileWithItsTabs) {
  CompanionHome c;
  ASSERT_NO_FATAL_FAILURE(c.prepare());
  const std::string url = "http://127.0.0.1:9/captured";
  testing::HeadlessFirefox firefox(c.home, c.profile, {url});
  FirefoxCaptureBridge bridge(testing::systemBridgeDependencies(SystemClock::shared(), c.home));
  ASSERT_TRUE(testing::waitFor([&] { return bridge.liveConnection(firefox.pid()).has_value(); }, 120s))
      << "the companion never connected";

  testing::CaptureFixture desktop;  // a headless Firefox shows no window: one is made up for it
  desktop.window(static_cast<platform::WindowNumber>(firefox.pid()), firefox.pid(), {100, 100, 900, 700});
  testing::OwnProcessTable processes;
  BrowserProfileDetector detector(*desktop.settings, c.folders, processes);
  BrowserCaptureDependencies deps{desktop.sources, detector, processes, [&](std::int32_t pid, Seconds limit) {
                                    return bridge.captureTabsOfEachCompanion(pid, limit);
                                  }};
  // Another Firefox of this user may run beside the test: only the group of this profile counts.
  std::optional<BrowserGroup> group;
  ASSERT_TRUE(testing::waitFor(
      [&] {
        CaptureReport report;
        for (const auto& g : captureRunningBrowsers(deps, true, report).browsers)
          if (g.profileDirectory == "Companion" && g.urls() == URLList{url}) group = g;
        return group.has_value();
      },
      60s))
      << "no group of the profile with its tab";
  EXPECT_EQ(group->browserType, BrowserType::firefox);
  EXPECT_EQ(group->preferredMonitor, "Monitor 1");
  ASSERT_TRUE(firefox.quit());
}

}  // namespace
}  // namespace lw
