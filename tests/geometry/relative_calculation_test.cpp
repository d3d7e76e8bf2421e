// Size changes, halving and doubling, directional moves and other-display moves, which all start
// from the window's own frame.

#include <vector>

#include "calculation_fixture.h"

namespace lw {
namespace {

using A = WindowAction;

// Adds nothing of its own. The derived name gives these tests a separate suite, while
// calculation_fixture.h supplies helpers such as set, startOver, rectOn, run and repeat.
class RelativeCalculationTest : public CalculationTest {};

// One table row: the action, applied to window with the stored settings in force, must give
// expected. In these rectangles y grows upward, so the top edge is y plus height. Halving {100,
// 100, 800, 600} with the top kept therefore gives y 400 and height 300, and the top stays at 700.
struct Case {
  const char* name;
  A action;
  Rect window;
  Rect expected;
  // The empty default lets a row leave out its settings and run with nothing stored.
  std::vector<std::pair<const char*, double>> stored = {};
};

// Without a sizeOffset the step is 30. Growing about the centre moves x from 100 to 85 and widens
// 800 to 830. A window that touches a side of the frame grows away from it: with its right edge at
// 640 + 800 = 1440, x goes to 610, and the right edge stays. With curtainChangeSize 2 the same
// window grows by 15 on both sides, to x 625.
TEST_F(RelativeCalculationTest, SizeChangesFromTheWindowsFrame) {
  const Rect v{0, 0, 1440, 900};
  // A step that would end below the minimum returns the window unchanged instead of clamping it:
  // width 380 - 30 = 350, height 250 - 30 = 220 and height 400 / 2 = 200 are refused, while a
  // halved height of 300 is accepted. Growing by a step is cut to the frame, so 880 + 30 becomes
  // 900. Doubling to the right is not cut: x 1000 with width 1600 ends at 2600, past 1440.
  std::vector<Case> cases = {
      {"larger grows about the centre", A::larger, {100, 100, 800, 600}, {85, 85, 830, 630}},
      {"smaller shrinks about the centre", A::smaller, {100, 100, 800, 600}, {115, 115, 770, 570}},
      {"larger width on the right edge grows left", A::largerWidth, {640, 100, 800, 600}, {610, 100, 830, 600}},
      {"larger width on the left edge grows right", A::largerWidth, {0, 100, 800, 600}, {0, 100, 830, 600}},
      {"larger width without curtain grows both ways",
       A::largerWidth,
       {640, 100, 800, 600},
       {625, 100, 830, 600},
       {{"curtainChangeSize", 2}}},
      {"larger width with a gap keeps it from the edge",
       A::largerWidth,
       {630, 100, 800, 600},
       {600, 100, 830, 600},
       {{"gapSize", 10}}},
      {"larger height past the frame keeps the bottom edge", A::largerHeight, {100, 10, 800, 880}, {100, 10, 800, 900}},
      {"full-frame window shrinks in both dimensions", A::smallerWidth, {0, 0, 1440, 900}, {15, 15, 1410, 870}},
      {"smaller width below the minimum is refused", A::smallerWidth, {100, 100, 380, 600}, {100, 100, 380, 600}},
      {"smaller height below the minimum is refused", A::smallerHeight, {100, 100, 800, 250}, {100, 100, 800, 250}},
      {"larger step from its setting", A::larger, {100, 100, 800, 600}, {95, 95, 810, 610}, {{"sizeOffset", 10}}},
      {"halve width right keeps the right edge, unrounded",
       A::halveWidthRight,
       {100, 100, 801, 600},
       {500.5, 100, 400.5, 600}},
      {"halve width left keeps the left edge", A::halveWidthLeft, {100, 100, 801, 600}, {100, 100, 400.5, 600}},
      {"double height down keeps the top edge", A::doubleHeightDown, {100, 300, 800, 200}, {100, 100, 800, 400}},
      {"double height up keeps the bottom edge", A::doubleHeightUp, {100, 300, 800, 200}, {100, 300, 800, 400}},
      {"halve height up keeps the top edge", A::halveHeightUp, {100, 100, 800, 600}, {100, 400, 800, 300}},
      {"halve height up below the minimum is refused", A::halveHeightUp, {100, 100, 800, 400}, {100, 100, 800, 400}},
      {"double width right may leave the frame", A::doubleWidthRight, {1000, 100, 800, 600}, {1000, 100, 1600, 600}},
      {"double width left keeps the right edge", A::doubleWidthLeft, {1000, 100, 300, 600}, {700, 100, 600, 600}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Must come before the row's settings are stored. The row after the one with curtainChangeSize
    // 2 expects growth to the left again, so no setting may carry over.
    startOver();
    for (auto [k, value] : c.stored) set(k, value);
    auto r = rectOn(c.action, v, c.window);
    EXPECT_EQ(r.rect, c.expected);
    EXPECT_EQ(r.resultingAction, std::nullopt);
  }
}

// A move puts the window against the named side and, unless centeredDirectionalMove is 2, centres
// it on the other axis: moving 800 by 500 right gives x 1440 - 800 = 640 and y (900 - 500) / 2 =
// 200. A side longer than the frame is cut to it, so height 1000 becomes 900 at y 0. With
// resizeOnDirectionalMove 1 only the side along the move changes, to half the frame: 720 wide for
// left, 450 high for up.
TEST_F(RelativeCalculationTest, DirectionalMovesOnOneScreen) {
  const Rect v{0, 0, 1440, 900};
  std::vector<Case> cases = {
      {"move right, centred vertically", A::moveRight, {100, 100, 800, 500}, {640, 200, 800, 500}},
      {"move right, not centred",
       A::moveRight,
       {100, 100, 800, 500},
       {640, 100, 800, 500},
       {{"centeredDirectionalMove", 2}}},
      {"move right, taller than the frame", A::moveRight, {100, 100, 800, 1000}, {640, 0, 800, 900}},
      {"move left with resize takes half the width",
       A::moveLeft,
       {100, 100, 800, 500},
       {0, 200, 720, 500},
       {{"resizeOnDirectionalMove", 1}}},
      {"move up, centred horizontally", A::moveUp, {100, 100, 800, 500}, {320, 400, 800, 500}},
      {"move down, wider than the frame", A::moveDown, {100, 100, 1600, 500}, {0, 0, 1440, 500}},
      {"move up with resize takes half the height",
       A::moveUp,
       {100, 100, 800, 500},
       {320, 450, 800, 450},
       {{"resizeOnDirectionalMove", 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    startOver();
    for (auto [k, value] : c.stored) set(k, value);
    EXPECT_EQ(rectOn(c.action, v, c.window).rect, c.expected);
  }
}

// Layouts in the system's order, primary first; the primary is never first in screen order.
struct Layout {
  const char* name;
  std::vector<Screen> screens;
  Rect window;  // window coordinates, on the screen where the walk starts
  std::string endScreen;
  Rect expected;
};

// Builds the screens with y growing upward, unlike the starting windows. The expected rectangles
// sit at the right edge of the end screen, centred vertically. On U, which covers y 900 to 1924,
// that is x 1280 - 400 = 880 and y 900 + (1024 - 300) / 2 = 1262.
std::vector<Layout> crossingLayouts() {
  Screen right = screen("R", {0, 0, 1440, 900});
  Screen left = screen("L", {-1920, 0, 1920, 1080});
  Screen farLeft = screen("F", {-2920, 0, 1000, 800});
  Screen above = screen("U", {0, 900, 1280, 1024});
  return {
      {"two side by side", {right, left}, {100, 100, 400, 300}, "L", {-400, 390, 400, 300}},
      {"three side by side", {right, left, farLeft}, {-1800, 300, 400, 300}, "F", {-2320, 250, 400, 300}},
      {"three, wrapping from the first", {right, left, farLeft}, {-2800, 300, 400, 300}, "R", {1040, 300, 400, 300}},
      {"stacked", {right, above}, {100, 100, 400, 300}, "U", {880, 1262, 400, 300}},
  };
}

TEST_F(RelativeCalculationTest, MoveLeftTwiceCrossesToThePreviousDisplay) {
  for (const auto& layout : crossingLayouts()) {
    SCOPED_TRACE(layout.name);
    startOver();
    set("subsequentExecutionMode", 1);
    ScreenContext ctx{layout.screens, std::nullopt, std::nullopt, false};
    Rect start = layout.window;
    // The first move goes to the left edge of the starting screen, and the repeat crosses to the
    // screen before it in order, wrapping from the first to the last.
    auto r = repeat(A::moveLeft, ctx, start, 1);
    EXPECT_EQ(r.screen.id, layout.endScreen);
    EXPECT_EQ(r.rect, layout.expected);
    // The window enters the new screen from its right side, so the result is reported as a move
    // right although the request was a move left.
    EXPECT_EQ(r.resultingAction, A::moveRight);

    // Moved by the user in between: stays on its display, against the left edge.
    auto first = *run(A::moveLeft, ctx, start);
    // Results have y growing upward, while run takes window coordinates, so the first result is
    // flipped back before it can serve as the window's position.
    Rect placed = flipRect(first.rect, ctx.flipLine());
    // The last action records placed, but the window is now 5 lower. That mismatch makes this a
    // fresh move instead of a repeat, although the action and the count of 1 would allow one.
    auto again = *run(A::moveLeft, ctx, placed.offsetBy(0, 5), TilvaneAction{A::moveLeft, {}, placed, 1});
    EXPECT_EQ(again.screen.id, first.screen.id);
    EXPECT_EQ(again.resultingAction, A::moveLeft);
  }
}

// The same two presses as in the crossing test, but under these modes the window stays on R at x
// 0, even though L is its neighbour.
TEST_F(RelativeCalculationTest, MovesDoNotCrossInOtherModes) {
  ScreenContext ctx{crossingLayouts().front().screens, std::nullopt, std::nullopt, false};
  for (double mode : {0, 2, 4}) {
    SCOPED_TRACE(mode);
    startOver();
    set("subsequentExecutionMode", mode);
    auto r = repeat(A::moveLeft, ctx, {100, 100, 400, 300}, 1);
    EXPECT_EQ(r.screen.id, "R");
    EXPECT_EQ(r.rect.origin.x, 0);
  }
}

// With two screens the previous and the next display are both S, so either action ends there. With
// one screen there is no other display and run returns no value.
TEST_F(RelativeCalculationTest, OtherDisplay) {
  Screen primary = screen("P", {0, 0, 1440, 900});
  Screen second = screen("S", {-1000, 0, 1000, 800});
  ScreenContext two{{primary, second}, std::nullopt, std::nullopt, false};
  ScreenContext one{{primary}, std::nullopt, std::nullopt, false};
  const Rect window{100, 100, 400, 300};

  EXPECT_FALSE(run(A::previousDisplay, one, window).has_value());

  struct DisplayCase {
    const char* name;
    std::vector<std::pair<const char*, double>> stored;
    A action;
    Rect window;
    // The action that last placed the window, or empty if none did. It decides whether a position
    // can be matched or a maximized window kept so.
    std::optional<TilvaneAction> last;
    Rect expected;
    A resulting;
  };
  // Centring on S keeps the size: x -1000 + (1000 - 400) / 2 = -700 and y (800 - 300) / 2 = 250. A
  // window of 1200 by 850 exceeds S both ways, so it fills the frame and is reported as maximize.
  // With autoMaximize 2 a previous maximize no longer counts, and the window is centred at its own
  // size.
  std::vector<DisplayCase> cases = {
      {"match keeps the left half",
       {{"attemptMatchOnNextPrevDisplay", 1}},
       A::previousDisplay,
       window,
       TilvaneAction{A::leftHalf, {}, {}, 1},
       {-1000, 0, 500, 800},
       A::leftHalf},
      {"no match: centred at its own size",
       {},
       A::previousDisplay,
       window,
       TilvaneAction{A::leftHalf, {}, {}, 1},
       {-700, 250, 400, 300},
       A::previousDisplay},
      {"no match: larger both ways fills the frame",
       {},
       A::nextDisplay,
       {10, 10, 1200, 850},
       std::nullopt,
       {-1000, 0, 1000, 800},
       A::maximize},
      {"after maximize, auto maximize unset",
       {},
       A::nextDisplay,
       {0, 0, 1440, 900},
       TilvaneAction{A::maximize, {}, {}, 1},
       {-1000, 0, 1000, 800},
       A::maximize},
      {"after maximize, auto maximize off",
       {{"autoMaximize", 2}},
       A::nextDisplay,
       window,
       TilvaneAction{A::maximize, {}, {}, 1},
       {-700, 250, 400, 300},
       A::nextDisplay},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    startOver();
    for (auto [k, value] : c.stored) set(k, value);
    auto r = run(c.action, two, c.window, c.last);
    // Stops the whole test, not just this row, because the checks below dereference r.
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->screen.id, "S");
    EXPECT_EQ(r->rect, c.expected);
    EXPECT_EQ(r->resultingAction, c.resulting);
  }
}

}  // namespace
}  // namespace lw
