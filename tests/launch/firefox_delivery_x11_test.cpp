// A real Firefox running a profile takes the URLs of a later launch through its own command line:
// `firefox -P <name> <url>` hands them to the running instance over the session bus and exits.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "base/files.h"
#include "base/log.h"
#include "base/settings.h"
#include "capture/browser_profile_detector.h"
#include "launch/browser_process_launcher.h"
#include "platform/apps/linux/desktop_application_launcher.h"
#include "platform/process/linux/posix_process_runner.h"
#include "platform/windows/x11/x11_window_system.h"
#include "support/firefox.h"
#include "support/loopback_http_server.h"
#include "support/own_processes.h"
#include "support/process.h"
#include "support/run_rig.h"
#include "support/session_bus.h"

namespace lw {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(FirefoxDelivery, TheRunningProfileOpensTheURLAndNoSecondFirefoxStays) {
  files::TemporaryDirectory dir;
  files::XdgDirs folders = files::XdgDirs::underRoot(dir.path());
  const fs::path home = folders.home;
  fs::path profile = home / ".mozilla/firefox/d1.deliver";
  const std::string name = "Larch Deliver";
  // The quiet profile sends everything through a dead proxy; the test page is on loopback.
  ASSERT_TRUE(
      files::writeAtomically(profile / "user.js", std::string(testing::kQuietFirefoxPreferences) +
                                                      "user_pref(\"network.proxy.allow_hijacking_localhost\", false);\n"
                                                      "user_pref(\"network.proxy.no_proxies_on\", \"127.0.0.1\");\n"));
  ASSERT_TRUE(files::writeAtomically(home / ".mozilla/firefox/profiles.ini",
                                     "[Profile0]\nName=" + name + "\nIsRelative=1\nPath=d1.deliver\n"));

  // A session of our own: Firefox's remote requests travel over the session bus.
  testing::PrivateSessionBus bus;
  ASSERT_TRUE(bus.ready()) << "no session bus";
  bus.useAsSessionBus();
  ::setenv("HOME", home.c_str(), 1);

  testing::LaunchPeers peers;
  platform::PosixProcessRunner runner{SystemClock::shared()};
  platform::DesktopApplicationLauncher applications{runner, peers.rig.apps, {}};
  platform::x11::X11WindowSystem windows;
  BrowserLocator browsers{BrowserLocator::Places::fromEnvironment(), SystemClock::shared()};
  ManualExecutor global{peers.rig.clock};
  // Firefox's waits run on real time.
  LaunchQueues queues{{SystemClock::shared(), peers.rig.main, global, windows}};
  testing::RecordingBrowserPlacement placement;
  BrowserProcessLauncher launcher{{queues, applications, windows, runner, browsers, peers.urls, placement,
                                   peers.rig.alerts, peers.rig.telemetry, BrowserProcessLauncher::Profiles{}}};
  auto outside = LaunchRun::untracked(peers.rig.services, {});

  // Firefox maps its window before it can take a remote request: on a busy machine one sent then was
  // acknowledged and never opened. It is ready once its first page has asked the server for itself.
  testing::LoopbackHttpServer page;
  auto asked = [&page](const std::string& path) {
    auto seen = page.requests();
    return std::any_of(seen.begin(), seen.end(), [&](const auto& r) { return r.target == path; });
  };
  testing::DisplayFirefox firefox(home, name, {page.url("/first")});
  ASSERT_TRUE(testing::waitFor([&] { return launcher.waitForBrowserWindowReady(firefox.pid(), *outside); }, 60s))
      << "Firefox showed no window";
  ASSERT_TRUE(testing::waitFor([&] { return asked("/first"); }, 60s)) << "Firefox never opened its first page";

  log::Capture lines;
  EXPECT_TRUE(launcher.deliverFirefoxURLs({page.url("/delivered")}, name, firefox.pid(), *outside));
  EXPECT_TRUE(lines.contains("🦊 [FIREFOX/URL] PID=" + std::to_string(firefox.pid()) + " accepted 1 URL request(s)"));
  // Firefox may open a connection ahead of its first request: wait for the page itself.
  EXPECT_TRUE(testing::waitFor([&] { return asked("/delivered"); }, 60s))
      << "the running Firefox never opened the URL; the display's windows:" << [&] {
           std::string titles;
           for (const auto& entry : windows.windowList(false))
             titles += "\n  pid " + std::to_string(entry.ownerPid) + ": " + entry.title.value_or("");
           return titles;
         }();
  EXPECT_TRUE(peers.rig.alerts.alerts.empty());
  // The delivering process has exited; the first one still holds the profile and is the only
  // Firefox on this home.
  testing::OwnProcessTable processes;
  auto settings = Settings::inMemory();
  BrowserProfileDetector detector(*settings, folders, processes);
  EXPECT_EQ(detector.runningFirefoxProfilesByPID(name), firefox.pid());
  EXPECT_TRUE(firefox.quit());
}

}  // namespace
}  // namespace lw
