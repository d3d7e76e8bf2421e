// The Desktop snapshot and its credibility filters, on the mock Spaces service and the fakes.

#include <gtest/gtest.h>

#include "base/json.h"
#include "base/log.h"
#include "platform/apps/fake_running_applications.h"
#include "platform/displays/display_source.h"
#include "platform/windows/fake_window_system.h"
#include "spaces/mock_spaces_service.h"
#include "spaces/space_snapshotter.h"

namespace lw {
namespace {

// Builds one display's entry as the Spaces service lists it. The uuid is derived from the
// identifier, so the pair {11, 0} becomes a Space with uuid "U11", type 0 and ManagedSpaceID 11.
json::Json snapshotDisplay(const std::string& id, const std::vector<std::pair<std::uint64_t, int>>& spaces) {
  json::Json list = json::Json::array();
  for (auto [id64, type] : spaces)
    list.push_back({{"uuid", "U" + std::to_string(id64)}, {"type", type}, {"ManagedSpaceID", id64}});
  return {{"Display Identifier", id}, {"Spaces", list}};
}

// The fakes stand before the snapshotter because members are initialised in declaration order and
// it is built from them. It reads them at capture time, so a test can go on changing them after
// construction.
struct SnapshotterFixture {
  MockSpacesService service;
  platform::FakeWindowSystem windows;
  platform::FakeRunningApplications apps;
  platform::FakeDisplaySource displays;
  SpaceSnapshotter snapshotter{service, windows, apps, displays};

  // B-MAIN comes first although A-SIDE sorts first, so the order of the captured layouts shows the
  // sorting and not the order of the displays.
  SnapshotterFixture() {
    displays.setDisplays(
        platform::arrangeDisplays({platform::FakeDisplaySource::make("B-MAIN", Rect(0, 0, 1920, 1080)),
                                   platform::FakeDisplaySource::make("A-SIDE", Rect(1920, 0, 1920, 1080))}));
    // Desktop 12 is a full-screen Desktop; 0 has no id and is no ordinal.
    service.stubbedDisplaySpaces = ManagedDisplaySpaces{
        snapshotDisplay("B-MAIN", {{11, 0}, {0, 0}, {12, 4}, {13, 0}, {14, 0}}), snapshotDisplay("A-SIDE", {{21, 0}})};
  }
  // Windows are added back to front: the last one added is the front-most.
  void window(WindowNumber n, pid_t pid, std::string owner, std::string title, std::vector<SpaceID> spaces,
              Rect frame = Rect(100, 100, 800, 600), bool onCurrent = true) {
    windows.addWindow(
        {.number = n, .pid = pid, .ownerName = owner, .title = title, .frame = frame, .onCurrentDesktop = onCurrent});
    // The window system and the Spaces service are told separately: the Desktop list does not
    // change onCurrent, so a test that wants an off-screen window has to pass false itself.
    service.stubbedSpacesForWindow[n] = std::move(spaces);
  }
  std::vector<std::string> summary(const std::vector<SpaceLayout>& layouts) {
    std::vector<std::string> out;
    for (const auto& l : layouts) {
      std::string s = l.displayIdentity + " " + std::to_string(l.spaceIndex) + ":";
      for (const auto& p : l.windowPlacements) s += " " + p.appIdentity + "=" + p.windowTitlePattern;
      out.push_back(s);
    }
    return out;
  }
};

TEST(SpaceSnapshotterTest, OnePlacementPerApplicationPerDesktopSortedByDisplayThenDesktop) {
  SnapshotterFixture f;
  f.apps.add({.pid = 10, .appIdentity = "org.example.Editor", .localizedName = "Editor"});
  f.window(1, 10, "Editor", "back", {11});
  // Of 11, 0, 12, 13, 14 the entries 0 and 12 take no ordinal, which leaves 11, 13, 14 as 1, 2, 3.
  // Desktop 14 is therefore ordinal 3, and Editor gets a second placement there because the limit
  // of one holds per Desktop.
  f.window(2, 10, "Editor", "on three", {14}, Rect(100, 100, 800, 600), false);
  // No running application was added for pid 20, so the owner name becomes the identity.
  f.window(3, 20, "tool", "no bundle", {21});
  f.window(4, 30, "Player", "everywhere", {13, 11, 14});  // sticky: its first listed Desktop
  // Added last and so in front of window 1: of Editor's two windows on Desktop 11, the front one
  // gives the title.
  f.window(5, 10, "Editor", "front", {11});
  log::Capture capture;
  auto layouts = f.snapshotter.captureSpaceLayouts();
  EXPECT_EQ(f.summary(layouts), (std::vector<std::string>{
                                    "A-SIDE 1: tool=no bundle",
                                    "B-MAIN 1: org.example.Editor=front",
                                    "B-MAIN 2: Player=everywhere",
                                    "B-MAIN 3: org.example.Editor=on three",
                                }));
  EXPECT_EQ(f.snapshotter.lastLiveSnapshot().at("B-MAIN").size(), 3u) << "user Desktops with an id";
  EXPECT_TRUE(capture.contains("[SpaceSnapshotter] captured 4 space layout(s) across 2 display(s)"));
  EXPECT_TRUE(capture.contains("[SpaceSnapshotter]   space 1 on B-MAIN: [org.example.Editor]"));
}

TEST(SpaceSnapshotterTest, SkipsWindowsOnUnmappedOrUnknownDesktopsAndSaysWhy) {
  SnapshotterFixture f;
  f.window(1, 10, "Game", "full screen", {12});
  f.window(2, 11, "Ghost", "nowhere", {});
  // Layer 20 keeps this panel out of the application windows: it counts towards the total of 3 but
  // not towards the 2 on the app layer.
  f.windows.addWindow({.number = 3, .pid = 12, .ownerName = "Panel", .frame = Rect(0, 0, 1920, 800), .layer = 20});
  log::Capture capture;
  EXPECT_TRUE(f.snapshotter.captureSpaceLayouts().empty());
  EXPECT_TRUE(capture.contains("[SpaceSnapshotter] window 1 (Game): spaceID 12 not in display map \u2014 skipped"));
  EXPECT_TRUE(capture.contains(
      "[SpaceSnapshotter] window 2 (Ghost, onscreen=true): SLSCopySpacesForWindows returned nil/empty \u2014 skipped"));
  // Credibility is judged before the Desktop look-up, so both windows count as credible here
  // although both are skipped afterwards.
  EXPECT_TRUE(capture.contains("CGWindowList returned 3 total, 2 app-layer, 2 credible windows (all spaces)"));
}

TEST(SpaceSnapshotterTest, WithoutADisplayListNothingIsCaptured) {
  SnapshotterFixture f;
  f.service.stubbedDisplaySpaces.reset();
  // The window has a usable Desktop, so the empty result comes from the missing list and not from
  // the window.
  f.window(1, 10, "Editor", "x", {11});
  log::Capture capture;
  EXPECT_TRUE(f.snapshotter.captureSpaceLayouts().empty());
  EXPECT_TRUE(f.snapshotter.lastLiveSnapshot().empty());
  EXPECT_TRUE(capture.contains("[SpaceSnapshotter] copyManagedDisplaySpaces returned nil"));
}

// A credible window smaller than the reference is kept when it is on screen or the service says it
// is ordered in; no answer counts like a no. One as large as the reference needs neither, so 800 x
// 600 stays while off screen and not ordered in. The minimum size outweighs both signs: 150 x 300
// is dropped though on screen and ordered in.
TEST(CredibleWindowNumberSet, KeepsTheReferenceTheVisibleAndTheLargeEnough) {
  MockSpacesService service;
  std::vector<Rect> screens{Rect(0, 0, 1920, 1080)};
  struct Case {
    const char* name;
    ProcessWindow other;
    std::optional<bool> orderedIn;
    bool counts;
  };
  const ProcessWindow reference{Rect(0, 0, 800, 600), true, 1};
  for (const auto& c : {
           Case{"off screen, smaller, not ordered in", {Rect(0, 0, 400, 300), false, 2}, false, false},
           Case{"off screen, smaller, no answer", {Rect(0, 0, 400, 300), false, 2}, std::nullopt, false},
           Case{"off screen, smaller, ordered in", {Rect(0, 0, 400, 300), false, 2}, true, true},
           Case{"off screen, as large as the reference", {Rect(50, 50, 800, 600), false, 2}, false, true},
           Case{"on screen and smaller", {Rect(0, 0, 400, 300), true, 2}, std::nullopt, true},
           Case{"too small to be credible", {Rect(0, 0, 150, 300), true, 2}, true, false},
       }) {
    SCOPED_TRACE(c.name);
    // The cases share one service, so the previous answer must go; a case with nullopt relies on
    // window 2 having no entry.
    service.stubbedWindowIsOrderedIn.clear();
    if (c.orderedIn) service.stubbedWindowIsOrderedIn[2] = *c.orderedIn;
    auto set = credibleWindowNumberSet({reference, c.other}, screens, service, 1080);
    EXPECT_TRUE(set.count(1));
    EXPECT_EQ(set.count(2) == 1, c.counts);
  }
  EXPECT_TRUE(credibleWindowNumberSet({}, screens, service, 1080).empty());
}

}  // namespace
}  // namespace lw
