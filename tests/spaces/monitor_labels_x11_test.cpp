// The monitor-label lookups and the Desktop-count snapshot over two RandR monitors and the window
// manager's four desktops, changed by another client.

#include <gtest/gtest.h>

#include <atomic>

#include "base/clock.h"
#include "base/executor.h"
#include "base/settings.h"
#include "platform/apps/fake_running_applications.h"
#include "platform/desktops/x11/ewmh_desktop_system.h"
#include "platform/displays/x11/randr_display_source.h"
#include "platform/windows/x11/x11_window_system.h"
#include "platform/windows/x11/xcb_connection.h"
#include "spaces/monitor_labels.h"
#include "spaces/monitor_manager.h"
#include "spaces/real_spaces_service.h"
#include "spaces/space_count_snapshot.h"
#include "support/process.h"
#include "support/randr_monitors.h"
#include "support/x11_desktops.h"

namespace lw {
namespace {

using testing::waitFor;

struct NoKeyScreen final : KeyScreenSource {
  std::optional<Rect> keyScreenFrame() const override { return std::nullopt; }
};

TEST(X11MonitorLabels, SecondMonitorSharesTheDesktopsAndCountChangesPublishOnce) {
  testing::RandrMonitors split;
  split.clearUserMonitors();
  ASSERT_TRUE(split.add("larchwise-left", {0, 0, 1200, 1080}, true, true) &&
              split.add("larchwise-right", {1200, 0, 720, 900}));

  FakeClock clock;
  ManualExecutor main(clock);
  auto settings = Settings::inMemory();
  platform::x11::X11WindowSystem windows;
  platform::x11::RandrDisplaySource displays;
  platform::x11::EwmhDesktopSystem desktops;
  platform::FakeRunningApplications running;
  ASSERT_TRUE(waitFor([&] { return displays.displays().size() == 2; }));
  ASSERT_TRUE(desktops.isAvailable());
  ASSERT_EQ(desktops.desktopCount(), 4u);
  MonitorManager monitors(*settings, displays, windows, main, clock, running);
  RealSpacesService service(desktops, displays, windows);
  NoKeyScreen keyScreen;
  MonitorLabels labels(monitors, service, keyScreen);
  SpaceCountSnapshot snapshot([&]() -> SpacesService& { return service; },
                              SpaceCountSnapshot::Triggers{main, &desktops, &monitors, {}});
  int published = 0;
  auto publications = snapshot.observe([&] { ++published; });
  // Heard after the snapshot's own observer, whose refresh is then already posted.
  std::atomic<int> heard = 0;
  auto changes = desktops.observeChanges([&] { ++heard; });

  auto second = labels.displayUUIDForMonitorLabel("Monitor 2");
  ASSERT_TRUE(second);
  EXPECT_NE(second, labels.displayUUIDForMonitorLabel("Monitor 1"));
  EXPECT_EQ(SpaceCountSnapshot::countFor(snapshot.countsByDisplay(), second), 4);
  EXPECT_TRUE(labels.spaceExists(4, "Monitor 2"));
  EXPECT_FALSE(labels.spaceExists(5, "Monitor 2"));

  // Another client switches: "Monitor 2" follows, and the counts stay as they were.
  platform::x11::EwmhDesktopSystem other;
  ASSERT_TRUE(other.requestCurrentDesktop(2));
  EXPECT_EQ(labels.currentSpaceNumberForMonitorLabel("Monitor 2"), 3);
  EXPECT_TRUE(main.runUntil([&] { return heard > 0; }));
  main.runUntilIdle();
  EXPECT_EQ(published, 0) << "a switch alone publishes nothing";

  // The display is shared with the tests after this one: the four desktops must come back. The
  // manager can drop a request that arrives while it is busy with the last, so ask again.
  const auto restoreFourDesktops = [&] {
    EXPECT_TRUE(other.requestCurrentDesktop(0));
    return testing::setDesktopCount(4);
  };
  testing::requestDesktopCount(5);
  if (!waitFor([&] { return desktops.desktopCount() == 5u; }, std::chrono::seconds(3))) {
    // A busy manager may still take the fifth desktop after this wait: the request for four
    // follows it either way.
    EXPECT_TRUE(restoreFourDesktops());
    GTEST_SKIP() << "this window manager keeps its number of desktops";
  }
  EXPECT_TRUE(main.runUntil([&] { return published > 0; }));
  EXPECT_EQ(SpaceCountSnapshot::countFor(snapshot.countsByDisplay(), second), 5);
  // Whatever else the manager announced meanwhile is heard and refreshed too, and publishes nothing.
  int before = heard;
  ASSERT_TRUE(other.requestCurrentDesktop(1));
  EXPECT_TRUE(main.runUntil([&] { return heard > before; }));
  main.runUntilIdle();
  EXPECT_EQ(published, 1);

  EXPECT_TRUE(restoreFourDesktops());
}

}  // namespace
}  // namespace lw
