/*
 * Checks the rectangles, follow-up actions and target screens that window actions give, with exact
 * numbers for odd sizes, repeated actions and several displays. rectOn tries an action against one
 * visible area, run takes a whole screen context, and repeat executes an action again so that size
 * cycling and display crossing show. Screens and results have y growing upwards, so a top half has
 * the larger y, while windows placed from a result are flipped first. Stored settings must be in
 * place before the fixture's defaults and factory are built; a later store needs both reset.
 */
#include "calculation_fixture.h"

namespace lw {
namespace {

TEST_F(CalculationTest, FirstExecutionRects) {
  struct Case {
    const char* name;
    WindowAction action;
    Rect visible;
    Rect expected;
    std::optional<SubWindowAction> sub = std::nullopt;
  };
  using A = WindowAction;
  // Odd sizes pin the rounding. Half of 1001 is 500 for a side, but center half takes 501 and
  // starts at (1001 - 501) / 2 = 250. A square area splits like a portrait one. Centering rounds
  // the origin: (1441 - 800) / 2 = 320.5 becomes 321. The specified height of 1050 exceeds 875, so
  // its offset of -87.5 becomes -88 and the window overhangs at both ends.
  std::vector<Case> cases = {
      {"left half odd width", A::leftHalf, {0, 25, 1001, 800}, {0, 25, 500, 800}},
      {"right half by rect", A::rightHalf, {0, 25, 1001, 800}, {500, 25, 500, 800}},
      {"top half odd height", A::topHalf, {0, 0, 1440, 801}, {0, 401, 1440, 400}},
      {"bottom half", A::bottomHalf, {0, 0, 1440, 801}, {0, 0, 1440, 400}},
      {"top right", A::topRight, {0, 0, 1001, 801}, {501, 401, 500, 400}},
      {"top left", A::topLeft, {0, 0, 1001, 801}, {0, 401, 500, 400}},
      {"bottom left", A::bottomLeft, {0, 0, 1001, 801}, {0, 0, 500, 400}},
      {"bottom right", A::bottomRight, {0, 0, 1001, 801}, {501, 0, 500, 400}},
      {"center half landscape",
       A::centerHalf,
       {0, 0, 1001, 700},
       {250, 0, 501, 700},
       SubWindowAction::centerVerticalHalf},
      {"center half portrait",
       A::centerHalf,
       {0, 0, 700, 1001},
       {0, 250, 700, 501},
       SubWindowAction::centerHorizontalHalf},
      {"center half square",
       A::centerHalf,
       {0, 0, 800, 800},
       {0, 200, 800, 400},
       SubWindowAction::centerHorizontalHalf},
      {"maximize", A::maximize, {0, 25, 1440, 875}, {0, 25, 1440, 875}},
      {"almost maximize default", A::almostMaximize, {0, 0, 1440, 900}, {72, 45, 1296, 810}},
      {"maximize height", A::maximizeHeight, {0, 25, 1440, 875}, {100, 25, 800, 875}},
      {"center rounds halves up", A::center, {0, 0, 1441, 901}, {321, 151, 800, 600}},
      {"center prominently", A::centerProminently, {0, 0, 1440, 900}, {320, 225, 800, 600}},
      {"specified default limited width", A::specified, {0, 25, 1440, 875}, {0, 25 - 88, 1440, 1050}},
      {"todo left", A::leftTodo, {0, 0, 1440, 900}, {0, 0, 400, 900}, SubWindowAction::leftTodo},
      {"todo right", A::rightTodo, {0, 0, 1440, 900}, {1040, 0, 400, 900}, SubWindowAction::rightTodo},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The same 800 by 600 window serves all cases; its size shows in the centered results, and its
    // x and width in maximize height.
    auto r = rectOn(c.action, c.visible, {100, 300, 800, 600});
    EXPECT_EQ(r.rect, c.expected);
    EXPECT_EQ(r.resultingSubAction, c.sub);
  }
}

// A width factor of 1.0 is accepted, while 1.2 for the height is not used: 810 is still 0.9 of
// 900.
TEST_F(CalculationTest, SettingsCopiedWhenTheFactoryIsBuilt) {
  set("almostMaximizeWidth", 1.0);
  set("almostMaximizeHeight", 1.2);
  set("specifiedWidth", 0.5);
  set("specifiedHeight", 0.5);
  EXPECT_EQ(rectOn(WindowAction::almostMaximize, {0, 0, 1440, 900}).rect, (Rect{0, 45, 1440, 810}));
  // The origin is rounded but the size is not: 1001 * 0.5 stays 500.5, and (1001 - 500.5) / 2 =
  // 250.25 becomes 250.
  EXPECT_EQ(rectOn(WindowAction::specified, {0, 0, 1001, 801}).rect, (Rect{250, 200, 500.5, 400.5}));
  defaults().almostMaximizeWidth.setValue(0.5f);  // too late for the built calculation
  EXPECT_EQ(rectOn(WindowAction::almostMaximize, {0, 0, 1440, 900}).rect.size.width, 1440);
}

// Unlike the almost-maximize factors, the strip's width and unit are read at each calculation, so
// changes to the defaults work without a reset. 25 percent of 1440 is 360.
TEST_F(CalculationTest, TodoStripWidthUnits) {
  set("todoSidebarWidth", 25);
  set("todoSidebarWidthUnit", 2);
  EXPECT_EQ(rectOn(WindowAction::leftTodo, {0, 0, 1440, 900}).rect.size.width, 360);
  defaults().todoSidebarWidthUnit.setValue(TodoSidebarWidthUnit::pixels);
  // A value of 0.25 is taken as a share of the screen even with the unit set to pixels: 0.25 *
  // 1440 = 360, so the right strip starts at 1080.
  defaults().todoSidebarWidth.setValue(0.25f);
  EXPECT_EQ(rectOn(WindowAction::rightTodo, {0, 0, 1440, 900}).rect, (Rect{1080, 0, 360, 900}));
}

TEST_F(CalculationTest, CenteringOversizedWindows) {
  Rect v{0, 0, 1000, 800};
  // Too large in both directions, the window gets the whole visible area and the result is
  // reported as maximize.
  auto both = rectOn(WindowAction::center, v, {0, 0, 1200, 900});
  EXPECT_EQ(both.rect, v);
  EXPECT_EQ(both.resultingAction, WindowAction::maximize);
  // With one side too long, that side alone is cut to the area and the other is centered: (1000 -
  // 600) / 2 = 200. The action is then left unset, as the last check shows.
  EXPECT_EQ(rectOn(WindowAction::center, v, {0, 0, 600, 900}).rect, (Rect{200, 0, 600, 800}));
  EXPECT_EQ(rectOn(WindowAction::center, v, {0, 0, 1200, 400}).rect, (Rect{0, 200, 1000, 400}));
  EXPECT_EQ(rectOn(WindowAction::center, v, {0, 0, 1200, 400}).resultingAction, std::nullopt);
}

TEST_F(CalculationTest, CenterReportsItsScreenFrameAndMaximizeFallback) {
  ScreenContext ctx{{screen("P", {0, 0, 1440, 900})}, std::nullopt, std::nullopt, false};
  auto r = run(WindowAction::center, ctx, {10, 10, 2000, 1000});
  EXPECT_EQ(r->resultingAction, WindowAction::maximize);
  EXPECT_EQ(r->resultingScreenFrame, (Rect{0, 0, 1440, 900}));
  set("alwaysAccountForStage", 1);
  // Both objects hold values from before the store above, so they are dropped to make the next run
  // read the setting.
  defaults_.reset();
  factory_.reset();
  r = run(WindowAction::center, ctx, {10, 10, 800, 600});
  // Here run names the action itself, where rectOn left it empty for a window too long on one
  // side.
  EXPECT_EQ(r->resultingAction, WindowAction::center);
  EXPECT_EQ(r->resultingScreenFrame, std::nullopt);
}

// The default cycle goes from 1/2 to 2/3, then 1/3, and back to 1/2. On a width of 1440 that is
// 720, 960, 480 and 720.
TEST_F(CalculationTest, FractionCycleOnRepeats) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, double>> stored;
    WindowAction action;
    // Counts the repeats after a first execution, so 1 gives the second size of the cycle.
    int times;
    Rect expected;
  };
  using A = WindowAction;
  // A half grows away from the edge it is fixed to: right half at 2/3 starts at 1440 - 960 = 480,
  // and top half at 900 - 600 = 300. A corner cycles its width and keeps its height. An empty
  // custom selection leaves nothing to cycle through, so the half stays.
  std::vector<Case> cases = {
      {"left half 2/3", {}, A::leftHalf, 1, {0, 0, 960, 900}},
      {"left half 1/3", {}, A::leftHalf, 2, {0, 0, 480, 900}},
      {"left half back to 1/2", {}, A::leftHalf, 3, {0, 0, 720, 900}},
      {"right half 2/3", {}, A::rightHalf, 1, {480, 0, 960, 900}},
      {"bottom left keeps its height", {}, A::bottomLeft, 1, {0, 0, 960, 450}},
      {"top half cycles height", {}, A::topHalf, 1, {0, 300, 1440, 600}},
      {"custom selection", {{"cycleSizesIsChanged", 1}, {"selectedCycleSizes", 20}}, A::leftHalf, 1, {0, 0, 480, 900}},
      {"custom selection second",
       {{"cycleSizesIsChanged", 1}, {"selectedCycleSizes", 20}},
       A::leftHalf,
       2,
       {0, 0, 1080, 900}},
      {"empty custom selection stays at half", {{"cycleSizesIsChanged", 1}}, A::leftHalf, 2, {0, 0, 720, 900}},
      {"mode none: top half stays", {{"subsequentExecutionMode", 2}}, A::topHalf, 1, {0, 450, 1440, 450}},
      {"mode none: center half stays", {{"subsequentExecutionMode", 2}}, A::centerHalf, 1, {360, 0, 720, 900}},
      {"mode none: center half cycles with its setting",
       {{"subsequentExecutionMode", 2}, {"centerHalfCycles", 1}},
       A::centerHalf,
       1,
       {240, 0, 960, 900}},
      {"cycle monitor: left half stays", {{"subsequentExecutionMode", 4}}, A::leftHalf, 1, {0, 0, 720, 900}},
      {"across and resize on one screen resizes", {{"subsequentExecutionMode", 3}}, A::leftHalf, 1, {0, 0, 960, 900}},
  };
  ScreenContext ctx{{screen("P", {0, 0, 1440, 900})}, std::nullopt, std::nullopt, false};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs fresh settings, and the old defaults and factory must go too, or they would
    // carry the previous case's values into this one.
    settings = Settings::inMemory();
    defaults_.reset();
    factory_.reset();
    for (auto [k, v] : c.stored) set(k, v);
    EXPECT_EQ(repeat(c.action, ctx, {100, 100, 500, 400}, c.times).rect, c.expected);
  }
}

TEST_F(CalculationTest, AnotherActionInBetweenStartsAgainAtHalf) {
  // The last action was a top half with a count of 2. That count must not carry over to a left
  // half, which would then get a later size of the cycle instead of 720.
  auto r = rectOn(WindowAction::leftHalf, {0, 0, 1440, 900}, {}, TilvaneAction{WindowAction::topHalf, {}, {}, 2});
  EXPECT_EQ(r.rect.size.width, 720);
}

// A half that crosses to the next display lands on the side nearest to where it came from, so left
// half becomes right half there. From A it wraps to B and takes 1440 + 960 = 2400 as its x.
// Screens are ordered by position and not by their place in the list.
TEST_F(CalculationTest, HalvesCrossDisplays) {
  Screen a = screen("A", {0, 0, 1440, 900});
  Screen b = screen("B", {1440, 0, 1920, 1080});
  Screen c = screen("C", {-1000, 0, 1000, 800});
  struct Case {
    const char* name;
    double mode;
    std::vector<Screen> screens;
    Screen start;
    WindowAction action;
    std::string endScreen;
    Rect expected;
    WindowAction resulting;
  };
  using A = WindowAction;
  // B is the primary and listed first, A lies to its left: ordered A, B.
  std::vector<Case> cases = {
      {"left from first wraps to last", 1, {b, a}, a, A::leftHalf, "B", {2400, 0, 960, 1080}, A::rightHalf},
      {"left from last goes to first", 1, {b, a}, b, A::leftHalf, "A", {720, 0, 720, 900}, A::rightHalf},
      {"right from last wraps to first", 1, {b, a}, b, A::rightHalf, "A", {0, 0, 720, 900}, A::leftHalf},
      {"across and resize: no wrap, cycle", 3, {b, a}, a, A::leftHalf, "A", {0, 0, 960, 900}, A::leftHalf},
      {"across and resize: move inward", 3, {b, a}, b, A::leftHalf, "A", {720, 0, 720, 900}, A::rightHalf},
      {"three screens: middle to left", 1, {a, b, c}, a, A::leftHalf, "C", {-500, 0, 500, 800}, A::rightHalf},
      {"three screens: middle to right", 1, {a, b, c}, a, A::rightHalf, "B", {1440, 0, 960, 1080}, A::leftHalf},
  };
  for (const auto& cs : cases) {
    SCOPED_TRACE(cs.name);
    settings = Settings::inMemory();
    defaults_.reset();
    factory_.reset();
    set("subsequentExecutionMode", cs.mode);
    ScreenContext ctx{cs.screens, std::nullopt, std::nullopt, false};
    // The start window is set 10 points inside the start screen in screen coordinates, then
    // flipped around the context's line into window coordinates.
    Rect inStart = flipRect({cs.start.frame.origin.x + 10, 10, 300, 300}, ctx.flipLine());
    // The first execution fills the half on the start screen; the one repeat is what crosses or
    // cycles.
    auto r = repeat(cs.action, ctx, inStart, 1);
    EXPECT_EQ(r.screen.id, cs.endScreen);
    EXPECT_EQ(r.rect, cs.expected);
    EXPECT_EQ(r.resultingAction, cs.resulting);
  }
}

// A repeat counts as one only if the window still has the rectangle recorded for the last action.
// Moved by a single point, it starts again with the left half of its own screen, where a true
// repeat would have gone on to A.
TEST_F(CalculationTest, MovedWindowDoesNotCrossDisplays) {
  set("subsequentExecutionMode", 1);
  Screen a = screen("A", {0, 0, 1440, 900});
  Screen b = screen("B", {1440, 0, 1440, 900});
  ScreenContext ctx{{a, b}, std::nullopt, std::nullopt, false};
  auto first = *run(WindowAction::leftHalf, ctx, {1500, 10, 300, 300});
  Rect placed = flipRect(first.rect, ctx.flipLine());
  Rect moved = placed.offsetBy(1, 0);
  auto again = *run(WindowAction::leftHalf, ctx, moved, TilvaneAction{WindowAction::leftHalf, {}, placed, 1});
  EXPECT_EQ(again.screen.id, "B");
  EXPECT_EQ(again.rect, (Rect{1440, 0, 720, 900}));
  // The null rect never matches.
  auto nullLast = *run(WindowAction::leftHalf, ctx, placed, TilvaneAction{WindowAction::leftHalf, {}, nullRect(), 1});
  EXPECT_EQ(nullLast.screen.id, "B");
}

TEST_F(CalculationTest, FactoryTableAndMinimumSize) {
  // These actions have no calculation of their own, and the factory answers with null instead of
  // failing.
  for (auto a : {WindowAction::restore, WindowAction::reverseAll, WindowAction::tileAll, WindowAction::cascadeAll,
                 WindowAction::cascadeActiveApp})
    EXPECT_EQ(factory().calculation(a), nullptr) << name(a);
  for (auto a : {WindowAction::leftHalf, WindowAction::topRight, WindowAction::maximize, WindowAction::center,
                 WindowAction::centerHalf, WindowAction::specified, WindowAction::rightTodo})
    EXPECT_NE(factory().calculation(a), nullptr) << name(a);

  set("minimumWindowWidth", 1.5);
  defaults_.reset();
  factory_.reset();
  // Fetched after the reset, since a calculation from the earlier factory would not know the new
  // width. The stored 1.5 is not used as a fraction: the limit is a quarter of the screen, and a
  // width equal to it, 250 of 1000, already counts as below.
  const WindowCalculation* c = factory().calculation(WindowAction::maximize);
  EXPECT_TRUE(c->isBelowMinimumSize({0, 0, 250, 500}, {0, 0, 1000, 1000}));
  EXPECT_FALSE(c->isBelowMinimumSize({0, 0, 251, 500}, {0, 0, 1000, 1000}));
  EXPECT_TRUE(isLandscape({0, 0, 801, 800}));
  // Equal sides are not landscape, which is why a square takes the portrait split in center half.
  EXPECT_FALSE(isLandscape({0, 0, 800, 800}));
}

}  // namespace
}  // namespace lw
