/*
 * Checks the badge, texts and hint that the launch card shows for a HUDState, by building a
 * LaunchHUDViewModel and reading its fields; no widget is involved. The second constructor
 * argument switches from showing the state to asking whether to cancel it, which changes the title
 * and badge and fills the key hints. Names are shortened before they go into a title or question,
 * so the tests also fix where the cut falls.
 */
#include "ui/hud/launch_hud_view_model.h"

#include <gtest/gtest.h>

namespace lw {
namespace {

using R = UnplacedApp::Reason;

TEST(LaunchHUDViewModel, EachStateGivesItsBadgeTextsAndHint) {
  struct Case {
    HUDState state;
    HUDBadge badge;
    std::string title, subtitle;
    int lines;
    std::optional<std::string> hint;
  };
  const std::optional<std::string> opens = "Click to open Larchwise";
  // Reasons are joined into sentences: a full stop is added only where one is missing, and after
  // three reasons the rest become "And 1 more." In "the folder" the first letter is raised, while
  // "bar" keeps its spelling because it is the item's own name. Loading counts are shown as given,
  // even 0 of 0.
  const Case cases[] = {
      {HUDState::Loading{"Work", "Terminal", 2, 5}, HUDBadge::loadingRing, "Opening \"Work\"",
       "Launching Terminal\u2026 (2 of 5)", 1, std::nullopt},
      {HUDState::Loading{"Work", "Terminal", 0, 0}, HUDBadge::loadingRing, "Opening \"Work\"",
       "Launching Terminal\u2026 (0 of 0)", 1, std::nullopt},
      // A Desktop's step opens its other applications too: the count is of steps, not of items.
      {HUDState::Loading{"Work", "Terminal", 1, 1, 1}, HUDBadge::loadingRing, "Opening \"Work\"",
       "Launching Terminal and 1 more\u2026 (1 of 1)", 1, std::nullopt},
      {HUDState::Success{"Work", 5, 2, true}, HUDBadge::checkmark, "\"Work\" is ready",
       "5 apps opened across 2 Desktops", 1, std::nullopt},
      {HUDState::PartialError{"Work", {{"Foo Editor", "Foo Editor is not installed"}}}, HUDBadge::warning,
       "\"Work\" partially opened", "Foo Editor is not installed.", 4, opens},
      {HUDState::PartialError{"Work",
                              {{"~/gone", "the folder ~/gone does not exist"},
                               {"bar", "bar exited with status 1."},
                               {"Baz", "Baz is not installed"},
                               {"Qux", "Qux is not installed"}}},
       HUDBadge::warning, "\"Work\" partially opened",
       "The folder ~/gone does not exist. bar exited with status 1. Baz is not installed. And 1 more.", 4, opens},
      {HUDState::NeedsBrowserProfile{"Work", "Firefox"}, HUDBadge::warning, "\"Work\" opened, tabs skipped",
       "Pick which Firefox profile this workspace's tabs belong to \u2014 they stay closed until you do", 2, opens},
      {HUDState::TotalError{"Work", "The file is damaged."}, HUDBadge::error, "Could not open \"Work\"",
       "The file is damaged.", 2, opens},
      {HUDState::Cancelled{"Work"}, HUDBadge::information, "\"Work\" cancelled",
       "Nothing more opens; what already opened stays open", 2, std::nullopt},
  };
  for (const auto& c : cases) {
    const LaunchHUDViewModel m(c.state, false);
    EXPECT_EQ(m.badge, c.badge) << c.title;
    EXPECT_EQ(m.title, c.title);
    EXPECT_EQ(m.subtitle, c.subtitle);
    EXPECT_EQ(m.subtitleMaxLines, c.lines) << c.title;
    EXPECT_EQ(m.hint, c.hint) << c.title;
    // Key hints belong to the cancel question, so none of the plain states has them.
    EXPECT_TRUE(m.keyHintGroups.empty());
  }
}

TEST(LaunchHUDViewModel, LongNamesAreCutAroundAnEllipsisToFitTheTitle) {
  // Thirty a's followed by thirty b's make it visible how much of each end survives the cut.
  const std::string name(30, 'a');
  const LaunchHUDViewModel m(HUDState::Loading{name + std::string(30, 'b'), "X", 1, 2}, false);
  // 40 − "Opening " − 2 quotes leaves 30: 14 leading, "…", 15 trailing.
  EXPECT_EQ(m.title, "Opening \"" + std::string(14, 'a') + "\u2026" + std::string(15, 'b') + "\"");
}

TEST(LaunchHUDViewModel, PlacementBadgeFollowsSeverityAndNeverOffersSystemSettings) {
  // A window on another Desktop is only information, so there is nothing to click for and no hint.
  const LaunchHUDViewModel info(HUDState::PartialPlacement{"Work", {{"Mail", R::onAnotherDesktop}}}, false);
  EXPECT_EQ(info.badge, HUDBadge::information);
  EXPECT_FALSE(info.hint);
  // With no reasons listed, the badge falls back to the warning.
  EXPECT_EQ(LaunchHUDViewModel(HUDState::PartialPlacement{"Work", {}}, false).badge, HUDBadge::warning);
  const LaunchHUDViewModel warn(HUDState::PartialPlacement{"Work", {{"Mail", R::noWindowFound}}}, false);
  EXPECT_EQ(warn.badge, HUDBadge::warning);
  EXPECT_EQ(warn.hint, "Click to open Larchwise");
  // This reason gets no hint, unlike a window that was not found.
  const LaunchHUDViewModel access(HUDState::PartialPlacement{"Work", {{"Mail", R::noAccessibilityPermission}}}, false);
  EXPECT_FALSE(access.hint);
}

TEST(LaunchHUDViewModel, CancelQuestionCarriesTheQuotedNameItsKeysInLinuxWordsAndItsAnswers) {
  // The state is still Loading; the flag alone turns the card into the question, which takes its
  // name from that state.
  const LaunchHUDViewModel m(HUDState::Loading{"Work", "Terminal", 1, 3}, true);
  EXPECT_EQ(m.badge, HUDBadge::question);
  EXPECT_EQ(m.title, "Cancel opening \"Work\"?");
  EXPECT_FALSE(m.hint);
  // The flag beside each text is true for a key and false for the words that join them. Each group
  // belongs to one answer.
  const std::vector<std::vector<HUDKeyHint>> keys = {
      {{"Y", true}, {"or", false}, {"Return", true}, {"to cancel", false}},
      {{"N", true}, {"or", false}, {"Esc", true}, {"to continue", false}}};
  EXPECT_EQ(m.keyHintGroups, keys);
  EXPECT_EQ(m.keepOpeningTitle, "No");
  EXPECT_EQ(m.confirmCancelTitle, "Yes");
  // The question allows longer names than the loading title: 50 letters become 19 + 1 + 20 = 40,
  // with the quotes added on top, against 30 in the title.
  const LaunchHUDViewModel longName(HUDState::Loading{std::string(25, 'a') + std::string(25, 'b'), "X", 1, 3}, true);
  EXPECT_EQ(longName.questionName, "\"" + std::string(19, 'a') + "\u2026" + std::string(20, 'b') + "\"");
}

}  // namespace
}  // namespace lw
