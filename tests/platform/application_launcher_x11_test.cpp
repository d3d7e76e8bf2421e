// "Open" brings a running xterm forward instead of starting a second one.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/apps/application_index.h"
#include "platform/apps/linux/desktop_application_launcher.h"
#include "platform/apps/linux/linux_running_applications.h"
#include "platform/process/linux/posix_process_runner.h"
#include "platform/windows/x11/x11_window_system.h"
#include "support/process.h"

namespace lw::platform {
namespace {

TEST(X11ApplicationLauncher, OpenActivatesTheRunningXtermRatherThanStartingAnother) {
  const std::string xtermEntry = "/usr/share/applications/debian-xterm.desktop";
  // Depends on the path of Debian's xterm package, so other systems skip the test instead of
  // failing.
  if (!std::filesystem::exists(xtermEntry)) GTEST_SKIP() << "no xterm desktop file";
  x11::X11WindowSystem windows;
  auto folders = apps::ApplicationFolders::fromEnvironment();
  LinuxRunningApplications running{windows,
                                   std::make_shared<apps::ApplicationIndex>(apps::ApplicationIndex::scan(folders)),
                                   folders.executableSearchPath};
  PosixProcessRunner runner{SystemClock::shared()};
  DesktopApplicationLauncher launcher{runner, running, folders.executableSearchPath};

  testing::ChildProcess xterm({"xterm", "-T", "larchwise-open"});
  testing::ChildProcess other({"xterm", "-T", "larchwise-other-window"});
  // Both processes must be known as applications before they can be activated or counted.
  ASSERT_TRUE(testing::waitFor([&] { return running.application(xterm.pid()) && running.application(other.pid()); }));
  ASSERT_TRUE(running.activate(other.pid()));
  auto countXterms = [&] {
    int n = 0;
    // Adds one for each match. The identity is shared by several terminal programs, so any other
    // terminal open on the display would upset the expected count of two.
    for (const auto& app : running.runningApplications()) n += app.appIdentity == "com.apple.Terminal";
    return n;
  };
  ASSERT_EQ(countXterms(), 2);

  auto opened = launcher.open(xtermEntry, {{"LARCHWISE_TEST", "1"}});
  ASSERT_TRUE(opened) << opened.error().message;
  EXPECT_TRUE(opened.value().wasRunning);
  // Both windows have the same identity, so either may be chosen; what matters is that the pid
  // belongs to one of them.
  EXPECT_TRUE(opened.value().pid == xterm.pid() || opened.value().pid == other.pid());
  // Activation takes effect with a delay under X11, so the front application is polled.
  EXPECT_TRUE(testing::waitFor([&] {
    auto front = running.frontmostApplication();
    return front && front->pid == opened.value().pid;
  }));
  EXPECT_EQ(countXterms(), 2) << "no second xterm started";
}

}  // namespace
}  // namespace lw::platform
