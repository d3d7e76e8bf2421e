#pragma once
// Private XDG folders in which a script is the desktop's handler of the "x-larchwise-test" scheme;
// it writes the link it was given to `received`. The generic opener is forced (no desktop
// environment's own tool, no browser fallback), so the real xdg-open finds only this handler.
// The deep-link launcher fires through the real opener; its executors are run by hand.

#include <stdlib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/executor.h"
#include "base/files.h"
#include "integrations/deeplink_launcher.h"
#include "platform/apps/fake_running_applications.h"
#include "platform/apps/xdg_url_opener.h"
#include "platform/process/linux/posix_process_runner.h"

namespace lw::testing {

struct ScopedVariable {
  std::string name;
  std::optional<std::string> old;
  ScopedVariable(std::string n, std::optional<std::string> value) : name(std::move(n)) {
    if (const char* v = ::getenv(name.c_str())) old = v;
    value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
  }
  ~ScopedVariable() { old ? ::setenv(name.c_str(), old->c_str(), 1) : ::unsetenv(name.c_str()); }
};

struct UrlHandlerFixture : ::testing::Test {
  static constexpr const char* kScheme = "x-larchwise-test";

  files::TemporaryDirectory dir;
  std::filesystem::path received = dir.path() / "received";
  std::vector<std::unique_ptr<ScopedVariable>> environment;
  platform::PosixProcessRunner runner{SystemClock::shared(), {}};
  platform::XdgUrlOpener opener{runner, SystemClock::shared()};
  FakeClock clock;
  ManualExecutor main{clock};
  ManualExecutor worker{clock};
  platform::FakeRunningApplications running;
  AppDeeplinkLauncher launcher{{.main = main,
                                .worker = worker,
                                .running = running,
                                .urls = opener,
                                .openApplication = {},
                                .appIdentityAtPath = {}}};

  // Runs the launcher's work until `done` holds.
  void runUntil(const std::function<bool()>& done) {
    while (!done()) {
      worker.runUntilIdle();
      main.runUntilIdle();
    }
  }

  void SetUp() override {
    namespace fs = std::filesystem;
    fs::create_directories(dir.path() / "data/applications");
    fs::create_directories(dir.path() / "config");
    auto handler = dir.path() / "handler.sh";
    std::ofstream(handler) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << received.string() << ".tmp' && mv '"
                           << received.string() << ".tmp' '" << received.string() << "'\n";
    fs::permissions(handler, fs::perms::owner_all);
    std::ofstream(dir.path() / "data/applications/larchwise-test-handler.desktop")
        << "[Desktop Entry]\nType=Application\nName=Test handler\nExec=" << handler.string()
        << " %u\nMimeType=x-scheme-handler/" << kScheme << ";\n";
    std::ofstream(dir.path() / "config/mimeapps.list")
        << "[Default Applications]\nx-scheme-handler/" << kScheme << "=larchwise-test-handler.desktop\n";
    for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"})
      environment.push_back(std::make_unique<ScopedVariable>(name, std::nullopt));
    environment.push_back(std::make_unique<ScopedVariable>("BROWSER", "false"));
    environment.push_back(std::make_unique<ScopedVariable>("XDG_DATA_HOME", (dir.path() / "data").string()));
    environment.push_back(std::make_unique<ScopedVariable>("XDG_CONFIG_HOME", (dir.path() / "config").string()));
  }
};

}  // namespace lw::testing
