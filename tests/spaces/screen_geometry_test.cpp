/*
 * Checks the environment warnings and the screen arithmetic on plain values, with no real display.
 * The first tests ask the checker about a number of monitors and then list what it found; the
 * others pass rectangles or made-up displays to free functions. The snapshot test goes through a
 * fake display source, which it changes after the snapshot is built. The diagnostics test captures
 * the log and compares whole lines, so a change of wording or number format shows up here.
 */
#include "spaces/screen_geometry.h"

#include <gtest/gtest.h>

#include "base/log.h"
#include "spaces/spaces_environment_check.h"

namespace lw {
namespace {

using Result = SpacesEnvironmentCheck::Result;

TEST(SpacesEnvironmentCheckTest, SharedDesktopsWarnOnlyWithSeveralMonitorsAndThereIsNoStageManager) {
  for (std::size_t monitors : {0u, 1u})
    EXPECT_TRUE(SpacesEnvironmentCheck::issues(SpacesEnvironmentChecker::check(monitors)).empty());
  auto check = SpacesEnvironmentChecker::check(2);
  EXPECT_EQ(check.separateSpacesEnabled.kind, Result::Kind::warning);
  EXPECT_EQ(check.separateSpacesEnabled.fixAction, SpacesEnvironmentCheck::FixAction::none());
  EXPECT_EQ(check.stageManagerInactive, Result::ok());
  EXPECT_EQ(SpacesEnvironmentCheck::issueMessages(check),
            std::vector<std::string>{std::string(SpacesEnvironmentChecker::kSharedDesktopsWarning)});
}

TEST(SpacesEnvironmentCheckTest, IssuesKeepFieldOrder) {
  // The ok result in the middle is dropped, so the third field becomes issue 1.
  SpacesEnvironmentCheck check{Result::warning("w", std::nullopt), Result::ok(), Result::incompatible("i")};
  auto issues = SpacesEnvironmentCheck::issues(check);
  ASSERT_EQ(issues.size(), 2u);
  EXPECT_EQ(issues[0].kind, Result::Kind::warning);
  EXPECT_EQ(issues[1].kind, Result::Kind::incompatible);
  EXPECT_EQ(SpacesEnvironmentCheck::issueMessages(check), (std::vector<std::string>{"w", "i"}));
  EXPECT_TRUE(SpacesEnvironmentCheck::issueMessages({Result::ok(), Result::ok(), Result::ok()}).empty());
}

// Visible frame equals frame, which is why the diagnostics below print the same rectangle twice.
platform::Display display(std::string name, Rect frame) {
  platform::Display d;
  d.identity = name;
  d.name = name;
  d.frame = frame;
  d.visibleFrame = frame;
  return d;
}

TEST(ScreenGeometryTest, PrimaryHeightAndOverlaps) {
  std::vector<Rect> screens{{0, 0, 1512, 982}, {1512, 0, 1920, 1080}};
  // The window spans x 1412 to 1612 across the edge at 1512: 100 of its 200 points lie on each
  // screen. That makes the fraction 0.5, and the tie goes to the lower index.
  EXPECT_EQ(largestOverlapScreenIndex(screens, {1412, 100, 200, 100}), 0);
  EXPECT_EQ(largestScreenOverlapFraction(screens, {1412, 100, 200, 100}), 0.5);
  EXPECT_EQ(largestOverlapScreenIndex(screens, {1600, 100, 200, 100}), 1);
  EXPECT_EQ(largestOverlapScreenIndex(screens, {9000, 0, 10, 10}), std::nullopt);
  EXPECT_EQ(largestScreenOverlapFraction(screens, {9000, 0, 10, 10}), 0);
  // A window without area gives 0 rather than a division by zero.
  EXPECT_EQ(largestScreenOverlapFraction(screens, {0, 0, 0, 10}), 0);
  EXPECT_EQ(largestOverlapScreenIndex({}, {0, 0, 10, 10}), std::nullopt);

  EXPECT_EQ(primaryScreenHeight({}), 0);
  // The display at the origin counts, not the first one listed.
  EXPECT_EQ(primaryScreenHeight({display("A", {1512, 0, 1920, 1080}), display("B", {0, 0, 1512, 982})}), 982);
  EXPECT_EQ(primaryScreenHeight({display("A", {1512, 0, 1920, 1080})}), 1080);
}

TEST(ScreenGeometryTest, SnapshotFollowsScreenChanges) {
  platform::FakeDisplaySource source;
  source.setDisplays({display("A", {0, 0, 1512, 982})});
  ScreenSnapshot snapshot(source);
  EXPECT_EQ(snapshot.primaryScreenHeight(), 982);
  // Nobody refreshes the snapshot by hand; it must pick up the new list from its source.
  source.setDisplays({display("B", {0, 0, 1920, 1080})});
  EXPECT_EQ(snapshot.primaryScreenHeightOnMain(), 1080);
}

TEST(ScreenGeometryTest, Diagnostics) {
  log::Capture capture;
  logScreenDiagnostics("capture", {display("Left", {-1000, 0, 1000, 800.5}), display("Main", {0, 0, 1512, 982})},
                       std::string("Left"));
  auto lines = capture.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "🧭 [COORD/capture] primary='Main' height=982 totalScreens=2 NSScreen.main='Left'");
  EXPECT_EQ(lines[1],
            "🧭 [COORD/capture]   screen[0] 'Left' frame=(-1000.0, 0.0, 1000.0, 800.5) "
            "visible=(-1000.0, 0.0, 1000.0, 800.5)");
  capture.clear();
  logScreenDiagnostics("CAPTURE", {}, std::nullopt);
  EXPECT_EQ(capture.lines(),
            std::vector<std::string>{"🧭 [COORD/CAPTURE] primary='?' height=0 totalScreens=0 NSScreen.main='?'"});
}

}  // namespace
}  // namespace lw
