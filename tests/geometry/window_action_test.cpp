/*
 * Checks the fixed facts about window actions: their numbers, names, titles, images, and the gaps
 * and shared edges they ask for. Numbers and names have to survive a round trip, since actions are
 * encoded as numbers in JSON and posted under their names. The gap functions also take Defaults,
 * because some actions have gaps only under certain settings. The last test follows an action
 * through a NotificationCenter to an observer, which rebuilds the execution parameters from JSON.
 */
#include "geometry/window_action.h"

#include <gtest/gtest.h>

#include "base/json.h"
#include "base/notification_center.h"
#include "base/settings.h"
#include "geometry/defaults.h"
#include "geometry/execution.h"

namespace lw {
namespace {

// The numbers 0 to 85 leave room for 86 actions. Four of them, 6, 7, 17 and 18, are unused, which
// gives 82. Renumbering an action or filling a hole would change what encoded values mean.
TEST(WindowActionTest, RawValuesHaveHolesAndRoundTripWithNames) {
  for (int raw : {6, 7, 17, 18, 86, -1}) EXPECT_EQ(windowActionFromRaw(raw), std::nullopt) << raw;
  EXPECT_EQ(windowActionFromRaw(8), WindowAction::larger);
  EXPECT_EQ(windowActionFromRaw(16), WindowAction::topRight);
  EXPECT_EQ(windowActionFromRaw(19), WindowAction::restore);
  EXPECT_EQ(windowActionFromRaw(43), WindowAction::specified);
  EXPECT_EQ(windowActionFromRaw(85), WindowAction::centerThreeFourths);
  EXPECT_EQ(allWindowActions().size(), 82u);
  int valid = 0;
  // Goes through the whole range so that each valid number leads to an action and back, and each
  // name leads to the same action. Two actions sharing a name would fail here.
  for (int raw = 0; raw <= 85; ++raw) {
    auto a = windowActionFromRaw(raw);
    if (!a) continue;
    ++valid;
    EXPECT_EQ(rawValue(*a), raw);
    EXPECT_EQ(windowActionNamed(name(*a)), a) << name(*a);
  }
  EXPECT_EQ(valid, 82);
  EXPECT_EQ(name(WindowAction::maximizeHeight), "maximizeHeight");
  EXPECT_EQ(json::encode(WindowAction::larger), json::Json(8));
  EXPECT_EQ(json::decode<WindowAction>(json::Json(85)), WindowAction::centerThreeFourths);
  // In JSON an unused number is an error that throws, whereas windowActionFromRaw returns no value
  // for it.
  EXPECT_THROW(json::decode<WindowAction>(json::Json(17), "action"), json::DecodingError);
  EXPECT_EQ(name(WindowAction::centerProminently), "centerProminently");
}

// Image names do not always follow from the action's name: previousDisplay uses
// prevDisplayTemplate and thirdFourth uses centerRightFourthTemplate.
TEST(WindowActionTest, TitlesAndImages) {
  EXPECT_EQ(displayName(WindowAction::leftHalf), "Left Half");
  EXPECT_EQ(displayNameKey(WindowAction::leftHalf), "Xc8-Sm-pig.title");
  EXPECT_EQ(imageName(WindowAction::leftHalf), "leftHalfTemplate");
  EXPECT_EQ(imageName(WindowAction::previousDisplay), "prevDisplayTemplate");
  EXPECT_EQ(imageName(WindowAction::thirdFourth), "centerRightFourthTemplate");
  EXPECT_EQ(imageName(WindowAction::centerHalf), "halfWidthCenterTemplate");
  // Actions 43 to 83 have no title. The dereference below relies on there being no hole in this
  // range.
  for (int raw = 43; raw <= 83; ++raw) {
    auto a = *windowActionFromRaw(raw);
    EXPECT_EQ(displayName(a), std::nullopt) << name(a);
    EXPECT_EQ(imageName(a), "") << name(a);
  }
  EXPECT_EQ(displayName(WindowAction::centerTwoThirds), "Center Two Thirds");
  EXPECT_EQ(imageName(WindowAction::centerThreeFourths), "centerThreeFourthsTemplate");
  EXPECT_EQ(displayName(WindowAction::restore), "Restore");
}

// Gaps give the dimensions in which an action leaves space, and edges name the sides that face
// another window's place rather than the screen's border. The top right quarter shares its left
// and bottom edges, while maximize shares none.
TEST(WindowActionTest, GapsFollowTheSettings) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, int>> stored;
    WindowAction action;
    Dimension gaps;
    Edge edges;
  };
  // Both maximize settings count as on while unset, and only 2 turns them off. Directional moves
  // are the other way round: they get gaps only with resizeOnDirectionalMove 1, along the
  // direction of the move, and share the edge opposite to it.
  std::vector<Case> cases = {
      {"left half", {}, WindowAction::leftHalf, dimension::both, edge::right},
      {"top right", {}, WindowAction::topRight, dimension::both, edge::left | edge::bottom},
      {"bottom left", {}, WindowAction::bottomLeft, dimension::both, edge::right | edge::top},
      {"center has none", {}, WindowAction::center, dimension::none, edge::none},
      {"maximize unset", {}, WindowAction::maximize, dimension::both, edge::none},
      {"maximize off", {{"applyGapsToMaximize", 2}}, WindowAction::maximize, dimension::none, edge::none},
      {"maximize on", {{"applyGapsToMaximize", 1}}, WindowAction::maximize, dimension::both, edge::none},
      {"maximize height unset", {}, WindowAction::maximizeHeight, dimension::vertical, edge::none},
      {"maximize height off",
       {{"applyGapsToMaximizeHeight", 2}},
       WindowAction::maximizeHeight,
       dimension::none,
       edge::none},
      {"move left plain", {}, WindowAction::moveLeft, dimension::none, edge::none},
      {"move left resizing",
       {{"resizeOnDirectionalMove", 1}},
       WindowAction::moveLeft,
       dimension::horizontal,
       edge::right},
      {"move down resizing", {{"resizeOnDirectionalMove", 1}}, WindowAction::moveDown, dimension::vertical, edge::top},
      {"first third", {}, WindowAction::firstThird, dimension::both, edge::none},
      {"almost maximize", {}, WindowAction::almostMaximize, dimension::none, edge::none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = Settings::inMemory();
    // Stored before Defaults is built, since the typed settings take their values at that point.
    for (auto [k, v] : c.stored) s->setInteger(k, v);
    Defaults d(*s);
    EXPECT_EQ(gapsToApply(c.action, d), c.gaps);
    EXPECT_EQ(gapSharedEdges(c.action, d), c.edges);
  }
}

// The shared edges follow from the position in the grid: the middle ninth has neighbours on all
// four sides, the bottom centre one on all but the bottom.
TEST(WindowActionTest, SubActionSharedEdges) {
  EXPECT_EQ(gapSharedEdges(SubWindowAction::leftTodo), edge::right);
  EXPECT_EQ(gapSharedEdges(SubWindowAction::centerHorizontalHalf), edge::top | edge::bottom);
  EXPECT_EQ(gapSharedEdges(SubWindowAction::bottomCenterNinth), edge::left | edge::right | edge::top);
  EXPECT_EQ(gapSharedEdges(SubWindowAction::middleCenterNinth), edge::all);
  EXPECT_EQ(gapSharedEdges(SubWindowAction::rightCenterSixthPortrait), edge::left | edge::top | edge::bottom);
  EXPECT_EQ(gapSharedEdges(SubWindowAction::maximize), edge::none);
}

// Decoding ignores keys it does not know, and they are gone when the shortcut is encoded again.
// Both known keys are required: without modifierFlags decoding throws.
TEST(WindowActionTest, IsContainedAndShortcutCoding) {
  std::vector<WindowAction> list{WindowAction::center, WindowAction::maximize};
  EXPECT_TRUE(isContained(WindowAction::maximize, list));
  EXPECT_FALSE(isContained(WindowAction::leftHalf, list));

  auto sc = Shortcut::fromJson(json::Json::parse(R"({"keyCode":123,"modifierFlags":1572864,"extra":1})"), "");
  EXPECT_EQ(sc, (Shortcut{123, 1572864}));
  EXPECT_EQ(sc.toJson(), json::Json::parse(R"({"keyCode":123,"modifierFlags":1572864})"));
  EXPECT_THROW(Shortcut::fromJson(json::Json::parse(R"({"keyCode":1})"), ""), json::DecodingError);
}

TEST(WindowActionTest, PostSendsAShortcutRequestUnderTheActionName) {
  NotificationCenter center;
  std::optional<ExecutionParameters> got;
  // The observer writes to got by reference. sub is declared after got and so destroyed first.
  auto sub =
      center.addObserver("bottomRight", [&](const json::Json& p) { got = ExecutionParameters::fromJson(p, ""); });
  post(WindowAction::bottomRight, center);
  // Checked directly after post, so the observer has to run before post returns.
  ASSERT_TRUE(got);
  EXPECT_EQ(got->action, WindowAction::bottomRight);
  EXPECT_TRUE(got->updateRestoreRect);
  EXPECT_EQ(got->source, ExecutionSource::keyboardShortcut);
  // The request names no window or screen, so whoever handles it has to choose them.
  EXPECT_EQ(got->windowId, std::nullopt);
  EXPECT_EQ(got->screen, nullptr);
  EXPECT_EQ(got->windowElement, nullptr);
}

}  // namespace
}  // namespace lw
