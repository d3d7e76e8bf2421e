// The whole bridge with a real headless Firefox: the companion extension loaded into a temporary
// profile, Firefox starting the real host through the manifest we install, and our bridge client
// asking for the tabs.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "base/clock.h"
#include "base/files.h"
#include "capture/firefox_capture_bridge.h"
#include "platform/apps/linux/firefox_processes.h"
#include "support/firefox.h"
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

TEST(FirefoxCompanion, RealFirefoxGivesItsTabsThroughTheHost) {
  files::TemporaryDirectory dir;
  fs::path home = dir.path() / "home";
  fs::path profile = dir.path() / "profile";
  ASSERT_TRUE(files::writeAtomically(profile / "user.js", testing::kQuietFirefoxPreferences));
  // A proxy file: the extension loads from its source folder, unpacked.
  ASSERT_TRUE(files::writeAtomically(profile / "extensions" / FirefoxCaptureBridge::companionAddonId(),
                                     LARCHWISE_EXTENSION_DIR));
  auto installed =
      FirefoxCaptureBridge::installNativeMessagingManifest({.hostProgram = LARCHWISE_FIREFOX_HOST_PATH,
                                                            .manifestFolder = home / ".mozilla/native-messaging-hosts",
                                                            .resourcesFolder = dir.path() / "resources"});
  ASSERT_TRUE(installed) << installed.error().message;

  const std::vector<std::string> urls = {"http://127.0.0.1:9/first", "http://127.0.0.1:9/second?q=1"};
  testing::HeadlessFirefox firefox(home, profile, {urls[0], urls[1], "about:blank"});

  FirefoxCaptureBridge bridge(testing::systemBridgeDependencies(SystemClock::shared(), home));
  ASSERT_TRUE(testing::waitFor([&] { return bridge.liveConnection(firefox.pid()).has_value(); }, 120s))
      << "the companion never connected";

  auto mains = platform::runningFirefoxMainProcesses("/proc");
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
  fs::path folder = bridge.folderFor(firefox.pid());
  EXPECT_FALSE(fs::exists(folder / "request.json"));
  EXPECT_FALSE(fs::exists(folder / "response.json"));

  ASSERT_TRUE(firefox.quit());
  EXPECT_TRUE(testing::waitFor([&] { return !fs::exists(folder / "connection.json"); }, 30s))
      << "the host removes its heartbeat when Firefox closes the connection";
}

}  // namespace
}  // namespace lw
