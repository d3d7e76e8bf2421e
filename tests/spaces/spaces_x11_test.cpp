// The Spaces service and the Desktop restore against openbox's four desktops.

#include <gtest/gtest.h>

#include "base/clock.h"
#include "base/executor.h"
#include "platform/desktops/x11/ewmh_desktop_system.h"
#include "platform/displays/x11/randr_display_source.h"
#include "platform/windows/x11/x11_window_system.h"
#include "spaces/real_spaces_service.h"
#include "spaces/space_restorer.h"
#include "spaces/space_target_resolver.h"
#include "support/process.h"
#include "sync/sync_log_buffer.h"

namespace lw {
namespace {

using testing::ChildProcess;
using testing::waitFor;

struct Live {
  platform::x11::EwmhDesktopSystem desktops;
  platform::x11::RandrDisplaySource displays;
  platform::x11::X11WindowSystem windows;
  RealSpacesService service{desktops, displays, windows};
  std::string primary = displays.displays().at(0).identity;

  ~Live() { service.setCurrentSpace(primary, 1); }  // the next test starts on the first desktop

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
  ASSERT_NE(live.service.mainConnectionID(), 0);
  auto list = live.service.copyManagedDisplaySpaces();
  ASSERT_TRUE(list);
  auto parsed = SpaceTargetResolver::parseLiveSpaces(*list);
  ASSERT_EQ(parsed.count(live.primary), 1u);
  EXPECT_EQ(SpaceTargetResolver::userDesktopsWithSpaceID(parsed.at(live.primary)).size(), 4u);

  live.service.setCurrentSpace(live.primary, 2);
  EXPECT_EQ(live.service.currentSpace(live.primary), 2u) << "the switch reads back";

  ChildProcess xterm({"xterm", "-T", "larchwise-spaces"});
  auto window = live.windowOf(xterm.pid());
  ASSERT_TRUE(window);
  std::optional<std::vector<SpaceID>> spaces;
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
  maps.at(live.primary).bindings.at(2).uuid = RealSpacesService::desktopUuid(2);

  bool done = false;
  restorer.restoreSpaces(2, layouts, maps, [&] { done = true; });
  main.advanceBy(Seconds(SpaceRestorer::kSettleSeconds));
  EXPECT_TRUE(done);
  EXPECT_EQ(live.service.currentSpace(live.primary), 3u);
  ASSERT_FALSE(log.entries().empty());
  EXPECT_EQ(log.entries().back().message,
            "SpaceRestorer: switched display " + live.primary + " \u2192 space index 2 (id 3)");
}

}  // namespace
}  // namespace lw
