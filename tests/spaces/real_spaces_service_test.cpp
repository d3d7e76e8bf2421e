// The Spaces service over the desktops layer, on the fakes.

#include <gtest/gtest.h>

#include "base/executor.h"
#include "base/log.h"
#include "platform/desktops/desktop_system.h"
#include "platform/displays/display_source.h"
#include "platform/windows/fake_window_system.h"
#include "spaces/real_spaces_service.h"
#include "spaces/space_restorer.h"
#include "spaces/space_target_resolver.h"
#include "sync/sync_log_buffer.h"

namespace lw {
namespace {

// Desktops count from 0 and Spaces from 1, so current desktop 1 is Space 2 and window 10, on
// desktop 2, is on Space 3. Window 11 is on all desktops and minimised. The service is declared
// after the fakes it is built from.
struct Fixture {
  platform::FakeDesktopSystem desktops;
  platform::FakeDisplaySource displays;
  platform::FakeWindowSystem windows;
  RealSpacesService service{desktops, displays, windows};

  Fixture() {
    displays.setDisplays(
        platform::arrangeDisplays({platform::FakeDisplaySource::make("PRIMARY", Rect(0, 0, 1920, 1080)),
                                   platform::FakeDisplaySource::make("SIDE", Rect(1920, 0, 1280, 1024))}));
    desktops.current = 1;
    desktops.windowDesktops = {{10, 2}, {11, platform::kAllDesktops}};
    windows.addWindow({.number = 10, .pid = 5});
    windows.addWindow({.number = 11, .pid = 5, .minimized = true});
  }
};

// The one managed display is keyed by the primary's identifier; "SIDE" gets no list of its own.
TEST(RealSpacesServiceTest, PresentsEveryDesktopAsAUserDesktopOfThePrimaryDisplay) {
  Fixture f;
  EXPECT_NE(f.service.mainConnectionID(), 0);
  auto list = f.service.copyManagedDisplaySpaces();
  ASSERT_TRUE(list);
  auto live = SpaceTargetResolver::parseLiveSpaces(*list);
  ASSERT_EQ(live.size(), 1u) << "desktops are shared by all monitors: one managed display";
  const auto& spaces = live.at("PRIMARY");
  ASSERT_EQ(spaces.size(), 4u);
  for (std::size_t i = 0; i < spaces.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(spaces[i].id64, i + 1);
    EXPECT_EQ(spaces[i].type, 0);
    // The identifier is derived from the desktop's index alone, so it can be computed again
    // without asking the service.
    EXPECT_EQ(spaces[i].uuid, RealSpacesService::desktopUuid(static_cast<std::uint32_t>(i)));
    EXPECT_TRUE(Uuid::parse(spaces[i].uuid));
  }
  EXPECT_NE(spaces[0].uuid, spaces[1].uuid);
}

TEST(RealSpacesServiceTest, AnswersWindowsCurrentDesktopAndSwitches) {
  Fixture f;
  EXPECT_EQ(f.service.spacesForWindow(10), (std::vector<SpaceID>{3}));
  EXPECT_EQ(f.service.spacesForWindow(11), (std::vector<SpaceID>{1, 2, 3, 4})) << "sticky: every Desktop";
  EXPECT_FALSE(f.service.spacesForWindow(99)) << "unknown window";
  EXPECT_EQ(f.service.windowIsOrderedIn(10), true);
  EXPECT_EQ(f.service.windowIsOrderedIn(11), false) << "minimised";
  EXPECT_EQ(f.service.spaceType(4), 0);
  EXPECT_EQ(f.service.spaceType(5), -1);
  // Valid ids run from 1 to the number of desktops, so 0 and 5 both fall outside the four.
  EXPECT_EQ(f.service.spaceType(0), -1);
  // A minimised window still counts as being on its Spaces, which is why 11 is listed although it
  // is not ordered in.
  EXPECT_EQ(f.service.windowsOnSpace(3), (std::vector<WindowNumber>{10, 11}));

  EXPECT_EQ(f.service.currentSpace("PRIMARY"), 2u);
  // Every monitor, connected now or not, shows the one shared Desktop list.
  EXPECT_EQ(f.service.currentSpace("SIDE"), 2u);
  EXPECT_EQ(f.service.currentSpace("UNDOCKED"), 2u);
  EXPECT_TRUE(f.service.setCurrentSpace("PRIMARY", 4));
  EXPECT_EQ(f.service.currentSpace("PRIMARY"), 4u);
  EXPECT_TRUE(f.service.setCurrentSpace("SIDE", 1));
  EXPECT_FALSE(f.service.setCurrentSpace("PRIMARY", 9));
  // Spaces 4 and 1 arrive as desktops 3 and 0. Space 9 left no entry: it was refused before any
  // request was made.
  EXPECT_EQ(f.desktops.requestedDesktops, (std::vector<std::uint32_t>{3, 0}));
  // A manager that does not switch is reported as such.
  f.desktops.switchesTakeEffect = false;
  EXPECT_FALSE(f.service.setCurrentSpace("PRIMARY", 2));
}

// Docking or undocking changes which monitor is primary; the Desktops stay one shared list.
TEST(RealSpacesServiceTest, LayoutsSavedUnderAnotherPrimaryAndPinsToASecondMonitorStillRestore) {
  Fixture f;
  FakeClock clock;
  ManualExecutor main(clock);
  SyncLogBuffer log(clock);
  // Saved while PRIMARY led: one layout on it, one pinned to the side monitor.
  std::vector<SpaceLayout> layouts{{"PRIMARY", 2, SpaceType::user, {{"com.a", ""}}},
                                   {"SIDE", 3, SpaceType::user, {{"com.b", ""}}}};
  // The maps are bound while PRIMARY still leads, and the restores below use them after the
  // displays have changed places.
  auto maps = SpaceTargetResolver::bindSpaceMaps(
      layouts, SpaceTargetResolver::parseLiveSpaces(*f.service.copyManagedDisplaySpaces()), clock.now());
  ASSERT_EQ(maps.size(), 2u) << "a pin to the second monitor binds too";

  // Docked: the side monitor leads now.
  f.displays.setDisplays(
      platform::arrangeDisplays({platform::FakeDisplaySource::make("SIDE", Rect(0, 0, 1280, 1024)),
                                 platform::FakeDisplaySource::make("PRIMARY", Rect(1280, 0, 1920, 1080))}));
  SpaceRestorer restorer(f.service, log, clock, main);
  // Pairs a Space number with the zero-based desktop that should end up current: Space 2 is
  // desktop 1.
  for (auto [index, desktop] : std::vector<std::pair<int, std::uint32_t>>{{2, 1}, {3, 2}}) {
    SCOPED_TRACE(index);
    restorer.restoreSpaces(index, layouts, maps, [] {});
    main.runUntilIdle();
    EXPECT_EQ(f.desktops.current, desktop);
  }
  // Reaching the right desktop is not enough: a restore that got there with a warning would fail
  // here.
  for (const auto& entry : log.entries()) EXPECT_NE(entry.level, SyncLogEntry::Level::warning) << entry.message;

  // A monitor that is not connected at all still names the shared list.
  maps.clear();
  // With the maps emptied, only the layout itself is left to go by. Its Space 4 becomes desktop 3,
  // and the switch happens within the call, without running the executor.
  restorer.restoreSpaces(4, {{"GONE", 4, SpaceType::user, {}}}, maps, [] {});
  EXPECT_EQ(f.desktops.current, 3u);
}

// Each query has its own failure value: 0 for the connection and the current Space, -1 for a type,
// an empty optional for the lists and the ordered-in state.
TEST(RealSpacesServiceTest, WithoutAWindowManagerEveryCallTakesItsFailureValueSilently) {
  Fixture f;
  f.desktops.available = false;
  log::Capture capture;
  EXPECT_EQ(f.service.mainConnectionID(), 0);
  EXPECT_FALSE(f.service.copyManagedDisplaySpaces());
  EXPECT_FALSE(f.service.spacesForWindow(10));
  EXPECT_FALSE(f.service.windowIsOrderedIn(10));
  EXPECT_EQ(f.service.spaceType(1), -1);
  EXPECT_EQ(f.service.currentSpace("PRIMARY"), 0u);
  f.service.setCurrentSpace("PRIMARY", 2);
  // A switch without a window manager must not reach the desktops layer at all, and nothing may be
  // logged for any of these calls.
  EXPECT_TRUE(f.desktops.requestedDesktops.empty());
  EXPECT_TRUE(capture.lines().empty());
}

}  // namespace
}  // namespace lw
