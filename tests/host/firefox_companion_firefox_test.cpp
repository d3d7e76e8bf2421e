// The whole bridge with a real headless Firefox: the companion extension loaded into a temporary
// profile, Firefox starting the real host through the manifest we install, and our bridge client
// asking for the tabs.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "base/clock.h"
#include "base/files.h"
#include "capture/firefox_capture_bridge.h"
#include "platform/apps/linux/firefox_processes.h"
#include "support/process.h"

extern char** environ;

namespace lw {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Firefox reaches nothing but a dead local proxy, and starts without first-run pages.
constexpr const char* kPreferences = R"(user_pref("xpinstall.signatures.required", false);
user_pref("extensions.autoDisableScopes", 0);
user_pref("extensions.enabledScopes", 15);
user_pref("network.proxy.type", 1);
user_pref("network.proxy.http", "127.0.0.1");
user_pref("network.proxy.http_port", 9);
user_pref("network.proxy.ssl", "127.0.0.1");
user_pref("network.proxy.ssl_port", 9);
user_pref("network.dns.disablePrefetch", true);
user_pref("network.captive-portal-service.enabled", false);
user_pref("network.connectivity-service.enabled", false);
user_pref("app.update.enabled", false);
user_pref("app.normandy.enabled", false);
user_pref("extensions.update.enabled", false);
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("toolkit.telemetry.enabled", false);
user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("browser.startup.homepage_override.mstone", "ignore");
user_pref("browser.aboutwelcome.enabled", false);
user_pref("startup.homepage_welcome_url", "");
)";

class Firefox {
 public:
  Firefox(const fs::path& home, const fs::path& profile, const std::vector<std::string>& urls) {
    std::vector<std::string> args = {"firefox-esr", "--headless", "--no-remote", "--profile", profile.string()};
    args.insert(args.end(), urls.begin(), urls.end());
    std::vector<std::string> env = {"HOME=" + home.string()};
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "HOME=", 5) != 0) env.emplace_back(*e);
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    if (posix_spawnp(&pid_, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
      throw std::runtime_error("cannot start firefox-esr");
  }
  ~Firefox() {
    if (!exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  std::int32_t pid() const { return static_cast<std::int32_t>(pid_); }
  bool quit() {
    ::kill(pid_, SIGTERM);
    exited_ = testing::waitFor([&] { return ::waitpid(pid_, nullptr, WNOHANG) == pid_; }, 60s);
    return exited_;
  }

 private:
  pid_t pid_ = -1;
  bool exited_ = false;
};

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
  ASSERT_TRUE(files::writeAtomically(profile / "user.js", kPreferences));
  // A proxy file: the extension loads from its source folder, unpacked.
  ASSERT_TRUE(files::writeAtomically(profile / "extensions" / FirefoxCaptureBridge::companionAddonId(),
                                     LARCHWISE_EXTENSION_DIR));
  auto installed =
      FirefoxCaptureBridge::installNativeMessagingManifest({.hostProgram = LARCHWISE_FIREFOX_HOST_PATH,
                                                            .manifestFolder = home / ".mozilla/native-messaging-hosts",
                                                            .resourcesFolder = dir.path() / "resources"});
  ASSERT_TRUE(installed) << installed.error().message;

  const std::vector<std::string> urls = {"http://127.0.0.1:9/first", "http://127.0.0.1:9/second?q=1"};
  Firefox firefox(home, profile, {urls[0], urls[1], "about:blank"});

  FirefoxCaptureBridge bridge(FirefoxCaptureBridge::systemDependencies(SystemClock::shared(), home));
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
