// Running applications from the real window list: an xterm is found, named and driven.

#include <gtest/gtest.h>

#include <memory>

#include "platform/apps/application_index.h"
#include "platform/apps/linux/linux_running_applications.h"
#include "platform/windows/x11/x11_window_system.h"
#include "support/process.h"

namespace lw::platform {
namespace {

using testing::ChildProcess;
using testing::waitFor;

// The order of the members matters: running is built on windows and scans folders in its
// initialiser, so both must exist before it.
struct Apps {
  x11::X11WindowSystem windows;
  apps::ApplicationFolders folders = apps::ApplicationFolders::fromEnvironment();
  LinuxRunningApplications running{windows,
                                   std::make_shared<apps::ApplicationIndex>(apps::ApplicationIndex::scan(folders)),
                                   folders.executableSearchPath};

  // An xterm needs time to open its window, and until then its pid is not known as an application.
  // The result stays empty if the wait runs out, so callers check it before use.
  std::optional<RunningApplication> waitForApp(pid_t pid) {
    std::optional<RunningApplication> found;
    waitFor([&] {
      found = running.application(pid);
      return found.has_value();
    });
    return found;
  }
};

TEST(X11RunningApplications, FindsAnXtermAsTheTerminalWithItsDesktopFile) {
  Apps a;
  ChildProcess xterm({"xterm", "-T", "larchwise-apps"});
  auto app = a.waitForApp(xterm.pid());
  ASSERT_TRUE(app);
  EXPECT_EQ(app->appIdentity, "com.apple.Terminal");
  // Name, icon and path come from Debian's desktop file for xterm, so the test depends on that
  // package being installed.
  EXPECT_EQ(app->localizedName, "XTerm");
  EXPECT_EQ(app->iconName, "mini.xterm");
  EXPECT_EQ(app->bundlePath, "/usr/share/applications/debian-xterm.desktop");
  ASSERT_TRUE(app->executablePath);
  EXPECT_NE(app->executablePath->find("xterm"), std::string::npos);

  auto all = a.running.runningApplications();
  // Other programs may have windows too, so the list is searched for this pid instead of being
  // compared as a whole.
  EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const auto& r) { return r.pid == xterm.pid(); }));
}

TEST(X11RunningApplications, ActivatesHidesUnhidesAndTerminatesPolitely) {
  Apps a;
  ChildProcess first({"xterm", "-T", "larchwise-apps-1"});
  ChildProcess second({"xterm", "-T", "larchwise-apps-2"});
  ASSERT_TRUE(a.waitForApp(first.pid()));
  // Both must be listed before anything is driven, so that the second is a real bystander when the
  // first is terminated.
  ASSERT_TRUE(a.waitForApp(second.pid()));

  ASSERT_TRUE(a.running.activate(first.pid()));
  // The window system carries out the change in its own time, so the state is polled. For a moment
  // there may be no frontmost application at all.
  EXPECT_TRUE(waitFor([&] {
    auto front = a.running.frontmostApplication();
    return front && front->pid == first.pid() && front->isActive;
  }));

  ASSERT_TRUE(a.running.hide(first.pid()));
  // Hiding does not take the application off the list; it is still found by its pid and only
  // reported as hidden.
  EXPECT_TRUE(waitFor([&] { return a.running.application(first.pid())->isHidden; }));
  ASSERT_TRUE(a.running.unhide(first.pid()));
  EXPECT_TRUE(waitFor([&] { return !a.running.application(first.pid())->isHidden; }));

  ASSERT_TRUE(a.running.terminate(first.pid()));
  // The process itself has to end, not just its window.
  EXPECT_TRUE(first.waitForExit(std::chrono::seconds(10)));
  EXPECT_TRUE(second.running()) << "only the asked application quits";
}

}  // namespace
}  // namespace lw::platform
