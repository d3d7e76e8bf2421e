// Running applications on the fake window system: what terminate and force-terminate may signal.

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/apps/linux/linux_running_applications.h"
#include "platform/windows/fake_window_system.h"
#include "support/process.h"

namespace lw::platform {
namespace {

TEST(LinuxRunningApplicationsTest, TerminateAsksWindowsFirstAndSignalsOnlyWithoutOne) {
  FakeWindowSystem windows;
  LinuxRunningApplications apps(windows, nullptr, {});
  testing::ChildProcess windowless({"sleep", "30"});
  testing::ChildProcess windowed({"sleep", "30"});
  // The pid ties this window to the second child; the first has none, so terminate has to treat
  // them differently.
  windows.addWindow({.number = 7, .pid = windowed.pid(), .ownerName = "Sleeper"});

  EXPECT_TRUE(apps.terminate(windowed.pid()));
  EXPECT_EQ(windows.calls(), std::vector<std::string>{"close 7"}) << "asked politely, not signalled";
  // The fake window system only records the close request, so the sleep must live on.
  EXPECT_TRUE(windowed.running());

  EXPECT_TRUE(apps.terminate(windowless.pid()));
  EXPECT_TRUE(windowless.waitForExit(std::chrono::seconds(5))) << "SIGTERM when no window can be asked";
}

TEST(LinuxRunningApplicationsTest, NeverSignalsInitOurselvesOrAProcessGroup) {
  FakeWindowSystem windows;
  LinuxRunningApplications apps(windows, nullptr, {});
  // To kill, -1 means every process we may signal and 0 our own group, while 1 is init. Both
  // methods must refuse before signalling, or the test itself could be hit.
  for (pid_t pid : {-1, 0, 1, ::getpid()}) {
    SCOPED_TRACE(pid);
    EXPECT_FALSE(apps.forceTerminate(pid));
    EXPECT_FALSE(apps.terminate(pid));
  }
}

TEST(LinuxRunningApplicationsTest, DescribesAProcessWithoutADesktopFileByItsWindowClass) {
  FakeWindowSystem windows;
  // Without an application index no desktop file can match, so the name has to come from the
  // window's owner.
  LinuxRunningApplications apps(windows, nullptr, {});
  windows.addWindow({.number = 7, .pid = ::getpid(), .ownerName = "Tester", .minimized = true});
  auto app = apps.application(::getpid());
  ASSERT_TRUE(app);
  EXPECT_FALSE(app->appIdentity);
  EXPECT_EQ(app->localizedName, "Tester");
  EXPECT_TRUE(app->isHidden) << "every window minimised";
  // With no desktop file, the executable also serves as the bundle path.
  EXPECT_EQ(app->bundlePath, app->executablePath);
  // No window was added for this pid, so the result is empty.
  EXPECT_FALSE(apps.application(::getpid() + 100000)) << "a process without windows is no application";
}

}  // namespace
}  // namespace lw::platform
