// The snap-area page without widgets: the boxes' reading rules, the pop-ups' contents and what
// choosing and switching store.

#include "ui/tiling-extras/snap_area_page_model.h"

#include <gtest/gtest.h>

#include "base/json.h"
#include "base/notification_center.h"
#include "base/settings.h"
#include "geometry/defaults.h"

namespace lw {
namespace {

// Records what the page model causes outside itself: posts holds the two watched notifications in
// order of arrival, and checks counts calls of the model's callback.
struct SnapPage : ::testing::Test {
  std::unique_ptr<Settings> settings = Settings::inMemory();
  std::unique_ptr<Defaults> defaults;
  std::unique_ptr<SnapAreaModel> snapAreas;
  NotificationCenter center;
  int checks = 0;
  std::vector<std::pair<std::string, json::Json>> posts;
  std::vector<Subscription> watches;
  std::unique_ptr<SnapAreaPageModel> model_;

  // The subscriptions are kept in watches so that observation lasts as long as the fixture.
  SnapPage() {
    for (const char* n : {"windowSnapping", "missionControlDragging"})
      watches.push_back(center.addObserver(n, [this, n](const json::Json& p) { posts.emplace_back(n, p); }));
  }
  // Built on first use, so a test can store settings before anything reads them. The order
  // matters: the snap areas need the defaults, and the page model needs both.
  SnapAreaPageModel& model() {
    if (!model_) {
      defaults = std::make_unique<Defaults>(*settings);
      snapAreas = std::make_unique<SnapAreaModel>(*defaults);
      model_ = std::make_unique<SnapAreaPageModel>(
          SnapAreaPageModel::Dependencies{*defaults, center, *snapAreas, [this] { ++checks; }});
    }
    return *model_;
  }
};

TEST_F(SnapPage, BoxesReadTheirSettings) {
  struct Case {
    std::optional<std::int64_t> snapping, unsnap, haptic, missionControl;
    std::optional<double> multiplier;
    SnapAreaBoxStates expected;
  };
  // Stored integers have three states: absent means the default applies, 1 is true and 2 is an
  // explicit false.
  const Case cases[] = {
      // Nothing stored: snapping and restore on, mission-control box hidden.
      {{}, {}, {}, {}, {}, {true, true, false, false, false, true}},
      {1, 1, 1, 1, 0.5, {true, true, true, true, false, true}},
      // Explicit false: snapping off, restore off, haptic off, the mission-control box shown and on.
      {2, 2, 2, 2, 0, {false, false, false, false, true, false}},
  };
  for (const Case& c : cases) {
    settings = Settings::inMemory();
    // Makes the next model() call build the defaults and both models again over this case's
    // settings; otherwise the first case's model would be reused.
    model_.reset();
    auto put = [&](const char* key, std::optional<std::int64_t> v) {
      if (v) settings->setInteger(key, *v);
    };
    put("windowSnapping", c.snapping);
    put("unsnapRestore", c.unsnap);
    put("hapticFeedbackOnSnap", c.haptic);
    put("missionControlDragging", c.missionControl);
    // The footprint box has no flag of its own and follows this multiplier: 0.5 reads as on, while
    // 0 or nothing stored reads as off.
    if (c.multiplier) settings->setDouble("footprintAnimationDurationMultiplier", *c.multiplier);
    auto s = model().loadBoxStates();
    EXPECT_EQ(s.windowSnapping, c.expected.windowSnapping);
    EXPECT_EQ(s.unsnapRestore, c.expected.unsnapRestore);
    EXPECT_EQ(s.animateFootprint, c.expected.animateFootprint);
    EXPECT_EQ(s.hapticFeedback, c.expected.hapticFeedback);
    // This box is inverted: a stored 2, meaning dragging is off, shows it ticked. It is hidden
    // unless that explicit false is stored.
    EXPECT_EQ(s.missionControlDragging, c.expected.missionControlDragging);
    EXPECT_EQ(s.missionControlDraggingHidden, c.expected.missionControlDraggingHidden);
  }
}

// Collects the titles up to the first separator, that is the none entry and the compounds, leaving
// out the single actions.
std::vector<std::string> titlesBeforeSeparator(const SnapAreaMenu& menu) {
  std::vector<std::string> out;
  for (const auto& item : menu.items) {
    if (item.separator) break;
    out.push_back(item.title);
  }
  return out;
}

TEST_F(SnapPage, PopUpsOfferNoneTheFittingCompoundsASeparatorAndTheActions) {
  auto left = model().menu(DisplayOrientation::landscape, static_cast<int>(Directional::l));
  ASSERT_TRUE(left);
  EXPECT_EQ(titlesBeforeSeparator(*left),
            (std::vector<std::string>{"-", displayName(CompoundSnapArea::leftTopBottomHalf)}));
  // Not the -1 of an empty edge, so with nothing stored the left edge already has a choice of its
  // own.
  EXPECT_EQ(left->selectedTag, -2);
  // The none entry and one compound, one separator and 32 actions make 35 items, so the first
  // action sits at index 3.
  ASSERT_EQ(left->items.size(), 2u + 1 + 32);
  EXPECT_TRUE(left->items[2].separator);
  EXPECT_EQ(left->items[3].tag, rawValue(WindowAction::leftHalf));
  EXPECT_EQ(left->items[3].title, "Left Half");
  EXPECT_EQ(left->items[3].imageName, "leftHalfTemplate");
  EXPECT_EQ(left->items.back().tag, rawValue(WindowAction::bottomRightSixth));

  auto bottom = model().menu(DisplayOrientation::landscape, static_cast<int>(Directional::b));
  ASSERT_TRUE(bottom);
  EXPECT_EQ(
      titlesBeforeSeparator(*bottom),
      (std::vector<std::string>{"-", displayName(CompoundSnapArea::thirds), displayName(CompoundSnapArea::halves),
                                displayName(CompoundSnapArea::bottomSixths), displayName(CompoundSnapArea::fourths)}));
  EXPECT_EQ(bottom->selectedTag, static_cast<int>(CompoundSnapArea::thirds));

  // A number that names no position gives no menu at all, not an empty one.
  for (int bad : {0, 10, -1}) EXPECT_FALSE(model().menu(DisplayOrientation::landscape, bad)) << bad;
}

TEST_F(SnapPage, ChoosingMapsTheItemsTagToAConfig) {
  const int l = static_cast<int>(Directional::l);
  struct Case {
    int tag;
    std::optional<SnapAreaConfig> expected;
  };
  // The cases run in order on one model. Maximize is stored, halves replaces it and -1 removes the
  // entry; the last two tags then find the edge empty and must leave it so. A config holds either
  // a compound or an action, not both.
  const Case cases[] = {
      {rawValue(WindowAction::maximize), SnapAreaConfig{std::nullopt, WindowAction::maximize}},
      {static_cast<int>(CompoundSnapArea::halves), SnapAreaConfig{CompoundSnapArea::halves, std::nullopt}},
      {-1, std::nullopt},
      {-10, std::nullopt},     // no compound
      {100000, std::nullopt},  // no action
  };
  for (const Case& c : cases) {
    model().choose(DisplayOrientation::portrait, l, c.tag);
    auto table = snapAreas->snapAreas(DisplayOrientation::portrait);
    auto entry = table.find(Directional::l);
    if (c.expected) {
      ASSERT_NE(entry, table.end()) << c.tag;
      EXPECT_EQ(entry->second, *c.expected) << c.tag;
    } else {
      EXPECT_EQ(entry, table.end()) << c.tag;
      // An edge without an entry shows the none item, whose tag is -1.
      EXPECT_EQ(model().menu(DisplayOrientation::portrait, l)->selectedTag, -1);
    }
  }
  // The whole table is compared, because a choice without a valid position must not change any
  // other position either.
  auto landscape = snapAreas->snapAreas(DisplayOrientation::landscape);
  model().choose(DisplayOrientation::landscape, 0, rawValue(WindowAction::maximize));  // no position
  EXPECT_EQ(snapAreas->snapAreas(DisplayOrientation::landscape), landscape);
}

TEST_F(SnapPage, SwitchesStoreAndAnnounce) {
  model().toggleWindowSnapping(false);
  // Switching snapping off must not trigger the check; only the switch to on does.
  EXPECT_EQ(checks, 0);
  model().toggleWindowSnapping(true);
  EXPECT_EQ(checks, 1) << "switching on looks for the platform's tiling";
  EXPECT_EQ(settings->integer("windowSnapping"), 1);

  model().toggleMissionControlDragging(true);
  EXPECT_EQ(settings->integer("missionControlDragging"), 2) << "the box on holds dragging back";
  model().toggleAnimateFootprint(true);
  // Ticking the box stores a multiplier of 0.75 and unticking stores 0, which matches how
  // loadBoxStates reads it.
  EXPECT_FLOAT_EQ(settings->doubleValue("footprintAnimationDurationMultiplier"), 0.75);
  model().toggleAnimateFootprint(false);
  EXPECT_EQ(settings->doubleValue("footprintAnimationDurationMultiplier"), 0);

  // Two snapping switches and one mission-control switch make three posts; the footprint toggles
  // add none to the watched names. The last post carries the stored meaning, false, although the
  // box was switched on.
  ASSERT_EQ(posts.size(), 3u);
  EXPECT_EQ(posts[0], (std::pair<std::string, json::Json>{"windowSnapping", false}));
  EXPECT_EQ(posts[1], (std::pair<std::string, json::Json>{"windowSnapping", true}));
  EXPECT_EQ(posts[2], (std::pair<std::string, json::Json>{"missionControlDragging", false}));
}

}  // namespace
}  // namespace lw
