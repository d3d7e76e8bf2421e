// The Spaces service and the Desktop restore against openbox's four desktops.

#include <gtest/gtest.h>

#include "base/clock.h"
#include "base/executor.h"
#include "platform/apps/application_index.h"
#include "platform/apps/linux/linux_running_applications.h"
#include "platform/desktops/x11/ewmh_desktop_system.h"
#include "platform/displays/x11/randr_display_source.h"
#include "platform/windows/x11/answer_watch.h"
#include "platform/windows/x11/x11_window_system.h"
#include "spaces/real_spaces_service.h"
#include "spaces/space_restorer.h"
#include "spaces/space_snapshotter.h"
#include "spaces/space_target_resolver.h"
#include "support/process.h"
#include "support/x11_desktops.h"
#include "sync/sync_log_buffer.h"

namespace lw {
namespace {

using testing::ChildProcess;
using testing::waitFor;

// Bundles the real X11 parts for one test. The service is built from the three members before it,
// so their order matters; the destructor body runs while they all still exist.
struct Live {
  platform::x11::EwmhDesktopSystem desktops;
  platform::x11::RandrDisplaySource displays;
  platform::x11::X11WindowSystem windows;
  RealSpacesService service{desktops, displays, windows};
  // The first display listed; at(0) throws when there is none, so the test fails instead of going
  // on without a display.
  std::string primary = displays.displays().at(0).identity;

  // A test before this one may have left the manager with more desktops than its own four.
  Live() {
    // An unreadable count becomes 0 and is left alone, as is a count of four or fewer.
    if (desktops.desktopCount().value_or(0) > 4u) testing::setDesktopCount(4);
  }

  ~Live() { service.setCurrentSpace(primary, 1); }  // the next test starts on the first desktop

  // A process has no window right after its start, so this polls until one appears and returns the
  // first. The result is empty if none came in time, which callers must check before using it.
  std::optional<WindowNumber> windowOf(pid_t pid) {
    std::optional<WindowNumber> found;
    waitFor([&] {
      auto owned = windows.windowsOfProcess(pid);
      if (!owned.empty()) found = owned.front();
      return found.has_value();
    });
    return found;
  }
};

TEST(X11Spaces, ListsTheFourDesktopsAndTheDesktopOfAnXterm) {
  Live live;
  LW_REQUIRE_DESKTOPS(live.desktops, 4u);
  ASSERT_NE(live.service.mainConnectionID(), 0);
  auto list = live.service.copyManagedDisplaySpaces();
  ASSERT_TRUE(list);
  auto parsed = SpaceTargetResolver::parseLiveSpaces(*list);
  ASSERT_EQ(parsed.count(live.primary), 1u);
  EXPECT_EQ(SpaceTargetResolver::userDesktopsWithSpaceID(parsed.at(live.primary)).size(), 4u);

  live.service.setCurrentSpace(live.primary, 2);
  EXPECT_EQ(live.service.currentSpace(live.primary), 2u) << "the switch reads back";

  // Without waiting: the request goes out now and the answer arrives on the executor.
  FakeClock clock;
  ManualExecutor main(clock);
  // The second 3 asks for the Desktop that is already current, which must also be answered with
  // true. Desktop 9 does not exist among the four, so its answer is false.
  for (auto [space, expected] : std::vector<std::pair<SpaceID, bool>>{{3, true}, {3, true}, {9, false}}) {
    SCOPED_TRACE(space);
    std::optional<bool> switched;
    live.service.setCurrentSpaceAsync(live.primary, space, main, [&](bool ok) { switched = ok; });
    // The callback must not run inside the call itself, even when the Desktop is already current.
    EXPECT_FALSE(switched);
    EXPECT_TRUE(waitFor([&] {
      // The executor's clock moves only when advanced, so each poll pushes it half a step while
      // the window manager answers in real time.
      main.advanceBy(platform::x11::kAnswerStep / 2);
      return switched.has_value();
    }));
    EXPECT_EQ(switched, expected);
  }
  // The failed switch to 9 has left Desktop 3 current.
  EXPECT_EQ(live.service.currentSpace(live.primary), 3u);
  live.service.setCurrentSpace(live.primary, 2);

  ChildProcess xterm({"xterm", "-T", "larchwise-spaces"});
  auto window = live.windowOf(xterm.pid());
  ASSERT_TRUE(window);
  std::optional<std::vector<SpaceID>> spaces;
  // The window can exist before the manager has given it a desktop, so an empty list means waiting
  // on.
  EXPECT_TRUE(waitFor([&] {
    spaces = live.service.spacesForWindow(*window);
    return spaces && !spaces->empty();
  }));
  EXPECT_EQ(spaces, (std::vector<SpaceID>{2})) << "a new window opens on the current desktop";
  EXPECT_EQ(live.service.windowIsOrderedIn(*window), true);

  live.service.setCurrentSpace(live.primary, 4);
  EXPECT_EQ(live.service.currentSpace(live.primary), 4u);
  EXPECT_EQ(live.service.spacesForWindow(*window), (std::vector<SpaceID>{2})) << "it stays on its own desktop";
}

TEST(X11Spaces, RestoreOfATwoDesktopLayoutSwitchesToTheResolvedDesktop) {
  Live live;
  LW_REQUIRE_DESKTOPS(live.desktops, 3u);
  live.service.setCurrentSpace(live.primary, 1);
  ASSERT_EQ(live.service.currentSpace(live.primary), 1u);

  FakeClock clock;
  ManualExecutor main(clock);
  SyncLogBuffer log(clock);
  SpaceRestorer restorer(live.service, log, clock, main);
  std::vector<SpaceLayout> layouts{
      {live.primary, 1, SpaceType::user, {{"com.apple.Terminal", "one"}}},
      {live.primary, 2, SpaceType::user, {{"org.mozilla.firefox", "two"}}},
  };
  // Captured when desktop 3 was the second one in use: the binding names it by its uuid.
  auto maps = SpaceTargetResolver::bindSpaceMaps(
      {{live.primary, 2, SpaceType::user, {}}},
      SpaceTargetResolver::parseLiveSpaces(live.service.copyManagedDisplaySpaces().value()), clock.now());
  // bindSpaceMaps has tied ordinal 2 to the second desktop. Only the uuid is replaced, with a
  // zero-based argument, so desktopUuid(2) names the desktop with identifier 3. The map's other
  // values still point at the second desktop, so arriving on 3 shows that the uuid decides.
  maps.at(live.primary).bindings.at(2).uuid = RealSpacesService::desktopUuid(2);

  bool done = false;
  restorer.restoreSpaces(2, layouts, maps, [&] { done = true; });
  EXPECT_TRUE(log.entries().empty()) << "the switch is answered later, on the main executor";
  // The answer is read back in steps on the main executor while the manager works in real time.
  EXPECT_TRUE(waitFor([&] {
    main.advanceBy(platform::x11::kAnswerStep / 2);
    return done;
  }));
  EXPECT_EQ(live.service.currentSpace(live.primary), 3u);
  ASSERT_FALSE(log.entries().empty());
  // The index is the ordinal of the layout and the id is the desktop it resolved to, which is why
  // 2 and 3 differ.
  EXPECT_EQ(log.entries().back().message,
            "SpaceRestorer: switched display " + live.primary + " \u2192 space index 2 (id 3)");
}

TEST(X11Spaces, XtermsOnTwoDesktopsAreCapturedAsTwoDesktopLayouts) {
  Live live;
  LW_REQUIRE_DESKTOPS(live.desktops, 3u);
  auto folders = apps::ApplicationFolders::fromEnvironment();
  platform::LinuxRunningApplications apps(
      live.windows, std::make_shared<apps::ApplicationIndex>(apps::ApplicationIndex::scan(folders)),
      folders.executableSearchPath);

  live.service.setCurrentSpace(live.primary, 1);
  ChildProcess first({"xterm", "-T", "larchwise-desk-one"});
  auto firstWindow = live.windowOf(first.pid());
  ASSERT_TRUE(firstWindow);
  // Waiting here keeps the switch below from happening before the manager has placed the first
  // window, which might otherwise open on desktop 3.
  ASSERT_TRUE(waitFor([&] { return live.service.spacesForWindow(*firstWindow) == std::vector<SpaceID>{1}; }));

  live.service.setCurrentSpace(live.primary, 3);
  ChildProcess second({"xterm", "-T", "larchwise-desk-three"});
  auto secondWindow = live.windowOf(second.pid());
  ASSERT_TRUE(secondWindow);
  ASSERT_TRUE(waitFor([&] { return live.service.spacesForWindow(*secondWindow) == std::vector<SpaceID>{3}; }));

  // Desktop 3 is current during the capture, so the first xterm has to be found on a desktop that
  // is not showing.
  SpaceSnapshotter snapshotter(live.service, live.windows, apps, live.displays);
  auto layouts = snapshotter.captureSpaceLayouts();
  // Exactly two layouts: desktops 2 and 4 have no windows and yield none. Each xterm is reported
  // under the identity com.apple.Terminal.
  ASSERT_EQ(layouts.size(), 2u);
  EXPECT_EQ(layouts[0],
            (SpaceLayout{live.primary, 1, SpaceType::user, {{"com.apple.Terminal", "larchwise-desk-one"}}}));
  EXPECT_EQ(layouts[1],
            (SpaceLayout{live.primary, 3, SpaceType::user, {{"com.apple.Terminal", "larchwise-desk-three"}}}));
  // The live snapshot lists all four desktops, including those without a window.
  EXPECT_EQ(snapshotter.lastLiveSnapshot().at(live.primary).size(), 4u);
}

}  // namespace
}  // namespace lw
