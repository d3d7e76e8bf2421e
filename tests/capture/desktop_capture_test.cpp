// The Desktops of a capture on the mock Spaces service and the fake layers.

#include "capture/desktop_capture.h"

#include <gtest/gtest.h>

#include "base/json.h"
#include "base/log.h"
#include "model/browser_profile.h"
#include "platform/apps/running_applications.h"
#include "platform/windows/fake_window_system.h"
#include "spaces/mock_spaces_service.h"
#include "spaces/space_target_resolver.h"
#include "spaces/window_filters.h"
#include "store/store_services.h"

namespace lw {
namespace {

// Builds one entry of the managed display list from pairs of Space id and type. In these tests
// type 0 is a user Desktop and type 4 a full-screen Space. The uuid is made from the id, so 12
// gives "UUID-12-TAIL", whose first eight characters, "UUID-12-", are looked for in a log line
// further down.
json::Json display(const std::string& id, const std::vector<std::pair<std::uint64_t, int>>& spaces) {
  json::Json list = json::Json::array();
  for (auto [id64, type] : spaces)
    list.push_back({{"uuid", "UUID-" + std::to_string(id64) + "-TAIL"}, {"type", type}, {"ManagedSpaceID", id64}});
  return {{"Display Identifier", id}, {"Spaces", list}};
}

// One application with pid 10 on one display with three Spaces. A Desktop's number is its place
// among the user Desktops and not its id, so id 11 is Desktop 1 and id 12 is Desktop 2.
struct AppDesktopFixture {
  MockSpacesService spaces;
  platform::FakeWindowSystem windows;
  CaptureScreens screens;
  platform::RunningApplication app{.pid = 10, .localizedName = "Editor"};

  AppDesktopFixture() {
    screens.screens = platform::arrangeDisplays({platform::FakeDisplaySource::make("MAIN", {0, 0, 1920, 1080})});
    // 12 is the second user Desktop; 13 a full-screen Space.
    spaces.stubbedDisplaySpaces = ManagedDisplaySpaces{display("MAIN", {{11, 0}, {12, 0}, {13, 4}})};
  }
  // Tells both fakes about the same window, joined by its number. Whether it is on the current
  // Desktop and which Spaces it reports are set separately, so a test has to keep the two
  // consistent itself. An empty list stands for a window that reports no Space.
  void window(WindowNumber n, Rect frame, bool onCurrent, std::vector<SpaceID> on) {
    windows.addWindow({.number = n, .pid = 10, .ownerName = "Editor", .frame = frame, .onCurrentDesktop = onCurrent});
    spaces.stubbedSpacesForWindow[n] = std::move(on);
  }
};

// Window 1 covers 1600 by 900 and window 2 just 400 by 300, but window 2 is on the current
// Desktop. Its Space id 12 gives Desktop 2, where a choice by size would have given Desktop 1.
TEST(CaptureAppDesktop, TheOnScreenWindowBeatsALargerOneElsewhere) {
  AppDesktopFixture f;
  f.window(1, {0, 0, 1600, 900}, false, {11});
  f.window(2, {100, 100, 400, 300}, true, {12});
  log::Capture lines;
  EXPECT_EQ(captureAppDesktop(f.app, f.windows, f.screens, f.spaces), 2);
  EXPECT_TRUE(lines.contains("Captured Space 2 (id 12) for Editor"));
  EXPECT_FALSE(lines.contains("SpacesManager")) << "the per-call manager stays quiet";
}

TEST(CaptureAppDesktop, GivesNoneAndSaysWhy) {
  struct Case {
    const char* name;
    std::function<void(AppDesktopFixture&)> setUp;
    const char* line;  // nullptr: no line at all
  };
  std::vector<Case> cases{
      {"only a full-screen Space",
       [](auto& f) {
         // Space 13 has type 4, so it has no Desktop number. There is no further window to try,
         // and the result is none.
         f.window(1, {0, 0, 800, 600}, true, {13});
       },
       "Space id 13 for Editor is not a user Desktop (fullscreen?) \u2014 trying the next window"},
      {"no window on a user Desktop",
       [](auto& f) {
         f.window(1, {0, 0, 800, 600}, true, {});
       },
       "No window of Editor reported a user Desktop \u2014 skipping"},
      {"unreadable display list",
       [](auto& f) {
         f.window(1, {0, 0, 800, 600}, true, {11});
         // The window does report Space 11, but without the display list that id cannot be turned
         // into a Desktop number.
         f.spaces.stubbedDisplaySpaces.reset();
       },
       "Couldn't enumerate displays for Editor \u2014 skipping Space capture"},
      {"no credible window",
       [](auto& f) {
         // A window 40 high is passed over although it is on a valid Desktop. This case expects
         // silence, so an app with no usable window must not add a log line.
         f.window(1, {0, 0, 800, 40}, true, {11});
       },
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AppDesktopFixture f;
    c.setUp(f);
    // The log is captured after the setup, so the check for no lines covers the capture call
    // alone.
    log::Capture lines;
    EXPECT_EQ(captureAppDesktop(f.app, f.windows, f.screens, f.spaces), std::nullopt);
    if (c.line) {
      EXPECT_TRUE(lines.contains(c.line));
    } else {
      EXPECT_TRUE(lines.lines().empty());
    }
  }
}

ApplicationInfo app(std::string name, std::string path) {
  ApplicationInfo a;
  a.name = std::move(name);
  a.path = std::move(path);
  return a;
}

TEST(BackfillFromLayouts, LowestDesktopWinsAndExistingValuesStay) {
  // Editor's Desktop 2 is listed ahead of its Desktop 1, so taking the first match instead of the
  // lowest would fail. Mail is in a layout as well, but the values it already has must win.
  std::vector<SpaceLayout> layouts{
      {"DISPLAY-SIDE-87654321", 2, SpaceType::user, {{"org.editor", ""}, {"org.mail", ""}}},
      {"DISPLAY-SIDE-87654321", 1, SpaceType::user, {{"org.editor", ""}}},
      {"DISPLAY-UNNUMBERED", 3, SpaceType::user, {{"org.chat", ""}}},
  };
  // The path of Broken is missing from the identities below. The resolver gives nothing for it,
  // and the app stays without a Desktop.
  std::vector<ApplicationInfo> apps{app("Editor", "/e.desktop"), app("Mail", "/m.desktop"), app("Chat", "/c.desktop"),
                                    app("Broken", "/gone.desktop")};
  apps[1].preferredDesktop = 4;
  apps[1].preferredMonitor = "Monitor 1";
  std::map<std::string, std::string> ids{
      {"/e.desktop", "org.editor"}, {"/m.desktop", "org.mail"}, {"/c.desktop", "org.chat"}};
  auto resolver = [&](const std::string& path) -> std::optional<std::string> {
    auto it = ids.find(path);
    return it == ids.end() ? std::nullopt : std::optional(it->second);
  };
  log::Capture lines;
  // The map from display to monitor name leaves out DISPLAY-UNNUMBERED. Chat therefore gets its
  // Desktop from the layout but keeps the value for any monitor.
  backfillFromLayouts(apps, layouts, {{"DISPLAY-SIDE-87654321", "Monitor 2"}}, resolver);

  EXPECT_EQ(apps[0].preferredDesktop, 1);
  EXPECT_EQ(apps[0].preferredMonitor, "Monitor 2");
  EXPECT_EQ(apps[1].preferredDesktop, 4) << "an existing Desktop is kept";
  EXPECT_EQ(apps[1].preferredMonitor, "Monitor 1");
  EXPECT_EQ(apps[2].preferredDesktop, 3);
  EXPECT_EQ(apps[2].preferredMonitor, kAnyMonitor) << "its display carries no number";
  EXPECT_EQ(apps[3].preferredDesktop, std::nullopt);
  // Back-filled values must not be marked as the user's own choice.
  EXPECT_FALSE(apps[0].desktopWasUserAssigned || apps[0].monitorWasUserAssigned);
  EXPECT_TRUE(lines.contains("\U0001F4F8 [CAPTURE] back-fill preferredDesktop=1 for Editor (from spaceLayouts)"));
  // The line shows the last eight characters of the display identifier, 87654321.
  EXPECT_TRUE(lines.contains(
      "\U0001F4F8 [CAPTURE] back-fill preferredMonitor=Monitor 2 for Editor (from spaceLayouts displayUUID=87654321)"));
}

// A snapshot with fixed layouts over a fixed live list, binding as the real one does.
struct FixedSnapshot final : DesktopSnapshot {
  std::vector<SpaceLayout> layouts;
  SpaceTargetResolver::LiveSpaces live;
  std::vector<SpaceLayout> captureSpaceLayouts() override { return layouts; }
  std::map<std::string, DeviceSpaceMap> bindSpaceMaps(const std::vector<SpaceLayout>& l, Date now) override {
    return SpaceTargetResolver::bindSpaceMaps(l, live, now);
  }
};

// The layouts go in with Desktop 2 first and must come back in that order. The log lines alone are
// sorted by Desktop number, so sorting the returned list in place would break the first check.
TEST(CaptureLayoutSnapshot, LogsByDesktopAndKeepsTheSnapshotOrder) {
  FixedSnapshot snapshot;
  snapshot.layouts = {{"DISPLAY-0000AAAA", 2, SpaceType::user, {{"org.b", ""}, {"org.c", ""}}},
                      {"DISPLAY-0000AAAA", 1, SpaceType::user, {{"org.a", ""}}}};
  log::Capture lines;
  auto layouts = captureLayoutSnapshot(snapshot);
  EXPECT_EQ(layouts, snapshot.layouts);
  auto all = lines.lines();
  // An assertion is needed here, because the lines are read by index next.
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0], "\U0001F4F8 [CAPTURE] spaceLayouts saved: 2 layout(s)");
  EXPECT_EQ(all[1], "\U0001F4F8 [CAPTURE]   spaceIndex=1 display=0000AAAA apps=[org.a]");
  EXPECT_EQ(all[2], "\U0001F4F8 [CAPTURE]   spaceIndex=2 display=0000AAAA apps=[org.b, org.c]");
}

TEST(BindCapturedDesktops, BindsValidDesktopNumbersOnly) {
  FixedSnapshot snapshot;
  // The live list holds two user Desktops, so id 11 becomes Desktop 1 and id 12 Desktop 2.
  // Desktops 3 and 5, asked for below, have no live counterpart.
  snapshot.live =
      SpaceTargetResolver::parseLiveSpaces(ManagedDisplaySpaces{display("DISPLAY-0000AAAA", {{11, 0}, {12, 0}})});
  BrowserProfile profile;

  log::Capture lines;
  bindCapturedDesktops(profile, snapshot,
                       {{"DISPLAY-0000AAAA", 2, SpaceType::user, {{"org.b", ""}}},
                        {"DISPLAY-0000AAAA", 3, SpaceType::user, {{"org.c", ""}}}},
                       Date::fromReferenceSeconds(100));
  ASSERT_TRUE(profile.spaceMapsByDisplay);
  const auto& map = profile.spaceMapsByDisplay->at("DISPLAY-0000AAAA");
  EXPECT_EQ(map.bindings.size(), 1u) << "Desktop 3 is past the two live Desktops";
  // The key is the Desktop number from the layout, and the value carries the id of the live Space
  // found for it.
  EXPECT_EQ(map.bindings.at(2).id64, 12u);
  EXPECT_TRUE(lines.contains("\U0001F4F8 [CAPTURE]   bound display 0000AAAA: S2\u2192UUID-12-"));

  BrowserProfile none;
  bindCapturedDesktops(none, snapshot, {{"DISPLAY-0000AAAA", 5, SpaceType::user, {{"org.c", ""}}}},
                       Date::fromReferenceSeconds(100));
  EXPECT_FALSE(none.spaceMapsByDisplay) << "no display got a binding";
  // An empty list of layouts also leaves the maps absent, rather than setting an empty map.
  bindCapturedDesktops(none, snapshot, {}, Date::fromReferenceSeconds(100));
  EXPECT_FALSE(none.spaceMapsByDisplay);
}

TEST(DescribeSpaceBinding, NumberAndTheUuidsFirstEightCharacters) {
  DeviceSpaceMap map;
  // The part of the uuid before its first hyphen has eight characters, so the expected text ends
  // just before that hyphen.
  map.bindings[3] = SpaceBinding{"ABCDEF12-3456-7890", 7, SpaceBindingSource::capture, Date::fromReferenceSeconds(0)};
  EXPECT_EQ(describeSpaceBinding(3, map), "S3\u2192ABCDEF12");
}

}  // namespace
}  // namespace lw
