// The store's update takes a workspace's Desktops through the real snapshot service (on fakes).

#include <gtest/gtest.h>

#include "platform/apps/fake_running_applications.h"
#include "platform/desktops/desktop_system.h"
#include "platform/displays/display_source.h"
#include "platform/windows/fake_window_system.h"
#include "spaces/desktop_snapshot_service.h"
#include "spaces/real_spaces_service.h"
#include "store/store_fixture.h"

namespace lw::testing {
namespace {

// Adds fake Desktops, displays, windows and applications to the store fixture, so that an update
// runs the real capture code. The constructor puts two windows of one application on different
// Desktops.
struct DesktopSnapshotStore : StoreFixture {
  platform::FakeDesktopSystem desktops;
  platform::FakeDisplaySource displays;
  platform::FakeWindowSystem windows;
  platform::FakeRunningApplications apps;

  DesktopSnapshotStore() {
    displays.setDisplays(
        platform::arrangeDisplays({platform::FakeDisplaySource::make("PRIMARY", Rect(0, 0, 1920, 1080))}));
    apps.add({.pid = 10, .appIdentity = "com.apple.Terminal", .localizedName = "XTerm"});
    windows.addWindow({.number = 1, .pid = 10, .ownerName = "XTerm", .title = "one", .frame = Rect(50, 50, 800, 600)});
    windows.addWindow({.number = 2,
                       .pid = 10,
                       .ownerName = "XTerm",
                       .title = "three",
                       .frame = Rect(60, 60, 800, 600),
                       .onCurrentDesktop = false});
    // These Desktop numbers count from zero, while layouts and ids count from one: window 2 on
    // Desktop 2 is expected at index 3 with id 3.
    desktops.windowDesktops = {{1, 0}, {2, 2}};
  }

  std::unique_ptr<ProfileManager> makeRealStore() {
    return std::make_unique<ProfileManager>(ProfileManager::Dependencies{
        paths, *settings, clock, mainThread, hotkeys, syncEngine, launcher, analytics,
        makeDesktopSnapshotFactory(desktops, displays, windows, apps), [this] { return awsNames; }, environment});
  }
};

TEST_F(DesktopSnapshotStore, UpdateCapturesTheDesktopsAndBindsThemToTheLiveOnes) {
  auto store = makeRealStore();
  store->createNewProfile();
  // A copy to edit. The capture happens inside updateProfile(), and its result is read from the
  // store by id.
  BrowserProfile edited = store->profiles().front();
  edited.name = "Two desktops";
  store->updateProfile(edited);

  const BrowserProfile& now = *store->profile(edited.id);
  ASSERT_TRUE(now.spaceLayouts);
  // Window 2 is captured although its Desktop is not the current one. Desktop 2 has no window and
  // gets no layout, so the indexes go from 1 to 3.
  EXPECT_EQ(*now.spaceLayouts, (std::vector<SpaceLayout>{
                                   {"PRIMARY", 1, SpaceType::user, {{"com.apple.Terminal", "one"}}},
                                   {"PRIMARY", 3, SpaceType::user, {{"com.apple.Terminal", "three"}}},
                               }));
  ASSERT_TRUE(now.spaceMapsByDisplay);
  const DeviceSpaceMap& map = now.spaceMapsByDisplay->at("PRIMARY");
  EXPECT_EQ(map.spaceIDsByIndex, (std::map<std::int64_t, std::uint64_t>{{1, 1}, {3, 3}}));
  // Counts all live Desktops, including those without windows.
  EXPECT_EQ(map.lastSeenSpaceCount, 4);
  // The uuid is made from the zero-based number, so index 3 asks for 2.
  EXPECT_EQ(map.bindings.at(3).uuid, RealSpacesService::desktopUuid(2));
  EXPECT_EQ(map.bindings.at(3).source, SpaceBindingSource::capture);
  // Built from index and application only, so a changed window title does not alter it.
  EXPECT_EQ(map.layoutFingerprint, "1:com.apple.Terminal|3:com.apple.Terminal");
}

TEST_F(DesktopSnapshotStore, WithoutAWindowManagerTheUpdateKeepsNoLayouts) {
  // Must be set before the update, which is when the Desktops are read.
  desktops.available = false;
  auto store = makeRealStore();
  store->createNewProfile();
  BrowserProfile edited = store->profiles().front();
  store->updateProfile(edited);
  // The layouts are absent, which differs from a capture that found no windows.
  EXPECT_FALSE(store->profile(edited.id)->spaceLayouts);
}

}  // namespace
}  // namespace lw::testing
