/*
 * Checks how the outcome of opening a profile becomes what the HUD shows. The first tests fix the
 * tables kept for unplaced-app reasons and the test for warnings. The conversion tests then pass
 * whole ProfileOpenResult values to HUDState::fromOpenResult, where errors, missing browser
 * profiles, reasons and the app count compete for one state. The last test skips the conversion
 * and asks hand-made states for their delay, click action and profile name. The tests share no
 * mutable state, so they can run in any order.
 */
#include "hud/launch_outcome.h"

#include <gtest/gtest.h>

namespace lw {
namespace {

using R = UnplacedApp::Reason;

// Both tables are read by position in allReasons, so a reason inserted in the middle shifts the
// expectations after it. Severity 0 is information and 1 is warning. Groups do not follow the case
// order: the third reason is in group 4, while the fourth and fifth share group 2.
TEST(UnplacedReason, TablesFollowTheCaseOrderAndRawValuesRoundTrip) {
  const std::vector<int> severities{0, 1, 1, 1, 1, 1, 1, 0, 0, 0};
  const std::vector<int> groups{0, 1, 4, 2, 2, 3, 8, 5, 6, 7};
  // The bound comes from allReasons, so both tables must grow along with it.
  for (std::size_t i = 0; i < UnplacedApp::allReasons.size(); ++i) {
    R reason = UnplacedApp::allReasons[i];
    SCOPED_TRACE(std::string(rawValue(reason)));
    EXPECT_EQ(static_cast<int>(severity(reason)), severities[i]);
    EXPECT_EQ(explanationGroup(reason), groups[i]);
    EXPECT_EQ(unplacedReasonFromRaw(rawValue(reason)), reason);
    // Only these two reasons outlast a later placement of the app's window.
    EXPECT_EQ(isClearedByPlacement(reason), reason != R::onWrongDesktop && reason != R::browserURLFailed);
  }
  EXPECT_EQ(rawValue(R::unreachableOnThisDesktop), "unreachableOnThisDesktop");
  // The lookup takes exact text: a capital first letter is refused, and so is empty text.
  EXPECT_FALSE(unplacedReasonFromRaw("OnAnotherDesktop"));
  EXPECT_FALSE(unplacedReasonFromRaw(""));
  EXPECT_EQ(placementSeverityFromRaw(1), PlacementSeverity::warning);
  EXPECT_FALSE(placementSeverityFromRaw(2));
  EXPECT_LT(PlacementSeverity::information, PlacementSeverity::warning);
}

TEST(UnplacedReason, ContainsWarningCountsAnEmptyListAsAWarning) {
  // True here does not mean that a warning is in the list. Code that must tell "nothing unplaced"
  // from "a warning" has to test for emptiness itself.
  EXPECT_TRUE(containsWarning({}));
  EXPECT_FALSE(containsWarning({{"A", R::onAnotherDesktop},
                                {"B", R::onWrongDesktop},
                                {"C", R::unreachableOnThisDesktop},
                                {"D", R::couldNotBeReached}}));
  EXPECT_TRUE(containsWarning({{"A", R::onAnotherDesktop}, {"B", R::browserURLFailed, true}}));
}

TEST(HUDStateFromOpenResult, FirstApplicableRuleWins) {
  const std::string error80(80, 'e');
  // 39 + 6 + 36 = 81, one over the limit. The cut keeps the first 39 characters (all the a's) and
  // the last 40 ("DDLE" and the z's), so only "MI" is lost and the result has 80 characters with
  // the ellipsis.
  const std::string error81 = std::string(39, 'a') + "MIDDLE" + std::string(36, 'z');  // 81 characters
  struct Case {
    const char* name;
    ProfileOpenResult result;
    HUDState expected;
  };
  // These two share an information-only reason and differ in the browser flag. With one app in the
  // profile, mailAway is reported, while browsers away on another Desktop still give Success.
  const UnplacedApp mailAway{"Mail", R::onAnotherDesktop, false};
  const UnplacedApp browserAway{"Firefox", R::onAnotherDesktop, true};
  // The cases run from the strongest rule to the weakest: load error, failed apps, browser needing
  // a profile, placement, success. Several results also carry data for weaker rules, so swapping
  // two rules shows up. In Success the last flag is true for two Desktops and false for one or for
  // no count.
  const std::vector<Case> cases{
      {"load error of 80 characters is shown whole",
       {.profileName = "W", .profileLoadError = error80},
       HUDState::TotalError{"W", error80}},
      {"load error of 81 characters keeps 39, ellipsis, 40",
       {.profileName = "W", .profileLoadError = error81},
       HUDState::TotalError{"W", std::string(39, 'a') + "…DDLE" + std::string(36, 'z')}},
      {"load error beats everything",
       {.profileName = "W",
        .totalApps = 3,
        .failedApps = {{"Mail", "gone"}},
        .profileLoadError = "unreadable",
        .unplacedApps = {{"A", R::noWindowFound}},
        .browsersNeedingProfile = {"Chrome"}},
       HUDState::TotalError{"W", "unreadable"}},
      {"failed apps beat browsers needing a profile",
       {.profileName = "W",
        .totalApps = 4,
        .failedApps = {{"Mail", "x"}, {"Notes", "y"}},
        .browsersNeedingProfile = {"Chrome"}},
       HUDState::PartialError{"W", {{"Mail", "x"}, {"Notes", "y"}}}},
      {"first browser needing a profile",
       {.profileName = "W", .unplacedApps = {{"A", R::noWindowFound}}, .browsersNeedingProfile = {"Chrome", "Brave"}},
       HUDState::NeedsBrowserProfile{"W", "Chrome"}},
      {"browsers only on another Desktop against one app",
       {.profileName = "W",
        .totalApps = 1,
        .spaceCount = 1,
        .unplacedApps = {browserAway, {"Chrome", R::onAnotherDesktop, true}}},
       HUDState::Success{"W", 1, 1, false}},
      {"the one app on another Desktop",
       {.profileName = "W", .totalApps = 1, .unplacedApps = {mailAway}},
       HUDState::PartialPlacement{"W", {mailAway}}},
      {"a warning is always reported",
       {.profileName = "W", .totalApps = 5, .unplacedApps = {{"A", R::landedOffTarget}}},
       HUDState::PartialPlacement{"W", {{"A", R::landedOffTarget}}}},
      {"negative app count opens zero apps",
       {.profileName = "W", .totalApps = -1},
       HUDState::Success{"W", 0, {}, false}},
      {"one Desktop", {.profileName = "W", .totalApps = 2, .spaceCount = 1}, HUDState::Success{"W", 2, 1, false}},
      {"two Desktops", {.profileName = "W", .totalApps = 2, .spaceCount = 2}, HUDState::Success{"W", 2, 2, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HUDState::fromOpenResult(c.result), c.expected);
  }
}

// The text has 81 characters but 162 bytes. A cut after 39 bytes would split the twentieth "é" and
// leave invalid UTF-8.
TEST(HUDStateFromOpenResult, LoadErrorIsCutInCharactersNotBytes) {
  std::string error;
  for (int i = 0; i < 81; ++i) error += "é";  // two bytes each
  auto state = HUDState::fromOpenResult({.profileName = "W", .profileLoadError = error});
  std::string expected;
  for (int i = 0; i < 39; ++i) expected += "é";
  expected += "…";
  for (int i = 0; i < 40; ++i) expected += "é";
  EXPECT_EQ(state.as<HUDState::TotalError>()->reason, expected);
}

TEST(HUDState, DelaysAndClickActions) {
  struct Case {
    const char* name;
    HUDState state;
    std::optional<double> delay;
    std::optional<HUDClickAction> click;
  };
  // An empty delay means that the state does not dismiss itself. For placements a single warning
  // raises the delay from 4 to 6 seconds and adds a click. A missing accessibility permission
  // decides the click target even when another warning stands before it in the list.
  const std::vector<Case> cases{
      {"loading", HUDState::Loading{"W", "Preparing", 0, 0}, {}, {}},
      {"success on one Desktop", HUDState::Success{"W", 2, 1, false}, 2.0, {}},
      {"success across Desktops", HUDState::Success{"W", 2, 2, true}, 4.0, {}},
      {"partial error", HUDState::PartialError{"W", {{"Mail", "x"}}}, 6.0, HUDClickAction::openMainWindow},
      {"placement warning", HUDState::PartialPlacement{"W", {{"A", R::noWindowFound}}}, 6.0,
       HUDClickAction::openMainWindow},
      {"placement information only", HUDState::PartialPlacement{"W", {{"A", R::onWrongDesktop}}}, 4.0, {}},
      {"no window control",
       HUDState::PartialPlacement{"W", {{"A", R::noWindowFound}, {"B", R::noAccessibilityPermission}}}, 6.0,
       HUDClickAction::openAccessibilitySettings},
      {"needs browser profile", HUDState::NeedsBrowserProfile{"W", "Chrome"}, 6.0, HUDClickAction::openMainWindow},
      {"total error", HUDState::TotalError{"W", "x"}, {}, HUDClickAction::openMainWindow},
      {"cancelled", HUDState::Cancelled{"W"}, 4.0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.state.autoDismissDelay(), c.delay);
    EXPECT_EQ(c.state.clickAction(), c.click);
    // Derived from the type instead of listed per case: Loading is the one state here that is not
    // final.
    EXPECT_EQ(c.state.isTerminal(), !c.state.is<HUDState::Loading>());
    EXPECT_EQ(c.state.profileName(), "W");
  }
}

}  // namespace
}  // namespace lw
