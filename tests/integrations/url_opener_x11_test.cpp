// Links handed to the desktop's real opener: a handler registered for a test scheme in private XDG
// folders records what it was given.

#include <stdlib.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>

#include "base/executor.h"
#include "base/files.h"
#include "integrations/deeplink_launcher.h"
#include "model/application_info.h"
#include "model/quick_link.h"
#include "platform/apps/fake_running_applications.h"
#include "platform/apps/xdg_url_opener.h"
#include "platform/process/linux/posix_process_runner.h"
#include "support/process.h"

namespace lw {
namespace {

namespace fs = std::filesystem;

struct ScopedVariable {
  std::string name;
  std::optional<std::string> old;
  ScopedVariable(std::string n, std::optional<std::string> value) : name(std::move(n)) {
    if (const char* v = ::getenv(name.c_str())) old = v;
    value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
  }
  ~ScopedVariable() { old ? ::setenv(name.c_str(), old->c_str(), 1) : ::unsetenv(name.c_str()); }
};

struct UrlOpenerTest : ::testing::Test {
  files::TemporaryDirectory dir;
  fs::path received = dir.path() / "received";
  std::vector<std::unique_ptr<ScopedVariable>> environment;
  platform::PosixProcessRunner runner{SystemClock::shared(), {}};
  platform::XdgUrlOpener opener{runner, SystemClock::shared()};

  void SetUp() override {
    fs::create_directories(dir.path() / "data/applications");
    fs::create_directories(dir.path() / "config");
    auto handler = dir.path() / "handler.sh";
    std::ofstream(handler) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << received.string() << ".tmp' && mv '"
                           << received.string() << ".tmp' '" << received.string() << "'\n";
    fs::permissions(handler, fs::perms::owner_all);
    std::ofstream(dir.path() / "data/applications/larchwise-test-handler.desktop")
        << "[Desktop Entry]\nType=Application\nName=Test handler\nExec=" << handler.string()
        << " %u\nMimeType=x-scheme-handler/x-larchwise-test;\n";
    std::ofstream(dir.path() / "config/mimeapps.list")
        << "[Default Applications]\nx-scheme-handler/x-larchwise-test=larchwise-test-handler.desktop\n";
    // The generic opener: no desktop environment's own tool, and no browser fallback.
    for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"})
      environment.push_back(std::make_unique<ScopedVariable>(name, std::nullopt));
    environment.push_back(std::make_unique<ScopedVariable>("BROWSER", "false"));
    environment.push_back(std::make_unique<ScopedVariable>("XDG_DATA_HOME", (dir.path() / "data").string()));
    environment.push_back(std::make_unique<ScopedVariable>("XDG_CONFIG_HOME", (dir.path() / "config").string()));
  }
};

TEST_F(UrlOpenerTest, RegisteredSchemeHasAHandlerOthersDoNot) {
  EXPECT_TRUE(opener.hasHandler("x-larchwise-test"));
  EXPECT_TRUE(opener.hasHandler("X-Larchwise-Test"));
  EXPECT_FALSE(opener.hasHandler("x-larchwise-unregistered"));
  EXPECT_FALSE(opener.hasHandler("x-larchwise-test;rm"));
  EXPECT_FALSE(opener.hasHandler(""));
}

TEST_F(UrlOpenerTest, LinkArrivesIntactThroughTheLauncher) {
  FakeClock clock;
  ManualExecutor main{clock};
  ManualExecutor worker{clock};
  platform::FakeRunningApplications running;
  AppDeeplinkLauncher launcher{{.main = main,
                                .worker = worker,
                                .running = running,
                                .urls = opener,
                                .openApplication = {},
                                .bundleIdentifierAtPath = {}}};
  auto fire = [&](const std::string& url) {
    QuickLink link;
    link.name = "Test";
    link.url = url;
    std::optional<std::optional<std::string>> result;
    launcher.fire(link, {}, DeeplinkTrigger::click, [&](std::optional<std::string> error) { result = error; });
    while (!result) {
      worker.runUntilIdle();
      main.runUntilIdle();
    }
    return *result;
  };

  const std::string url = "x-larchwise-test://open?title=a b&x=$(touch " + (dir.path() / "ran").string() + ")";
  EXPECT_EQ(fire(url), std::nullopt);
  ASSERT_TRUE(testing::waitFor([&] { return fs::exists(received); }));
  EXPECT_EQ(files::readWholeFile(received).value(), url);
  EXPECT_FALSE(fs::exists(dir.path() / "ran"));

  EXPECT_EQ(fire("x-larchwise-unregistered://x"), "No application can open x-larchwise-unregistered links");
}

}  // namespace
}  // namespace lw
