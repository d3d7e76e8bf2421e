// The Spaces service over the desktops layer, on the fakes.

#include <gtest/gtest.h>

#include "base/log.h"
#include "platform/desktops/desktop_system.h"
#include "platform/displays/display_source.h"
#include "platform/windows/fake_window_system.h"
#include "spaces/real_spaces_service.h"
#include "spaces/space_target_resolver.h"

namespace lw {
namespace {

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
  EXPECT_EQ(f.service.spaceType(0), -1);
  EXPECT_EQ(f.service.windowsOnSpace(3), (std::vector<WindowNumber>{10, 11}));

  EXPECT_EQ(f.service.currentSpace("PRIMARY"), 2u);
  EXPECT_EQ(f.service.currentSpace("SIDE"), 0u) << "the other monitor is not a managed display";
  f.service.setCurrentSpace("PRIMARY", 4);
  EXPECT_EQ(f.service.currentSpace("PRIMARY"), 4u);
  f.service.setCurrentSpace("SIDE", 1);
  f.service.setCurrentSpace("PRIMARY", 9);
  EXPECT_EQ(f.desktops.requestedDesktops, std::vector<std::uint32_t>{3});
}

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
  EXPECT_TRUE(f.desktops.requestedDesktops.empty());
  EXPECT_TRUE(capture.lines().empty());
}

}  // namespace
}  // namespace lw
