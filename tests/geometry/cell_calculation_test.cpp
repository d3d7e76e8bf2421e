// Thirds, fourths, sixths, eighths, ninths and corner thirds: their cells and the walks that
// repeating an action makes.

#include <vector>

#include "calculation_fixture.h"

namespace lw {
namespace {

using A = WindowAction;
using S = SubWindowAction;

// Rects hold x, y, width and height, with y growing upward: on a frame 1001 high the top third
// starts at y 668 and the bottom third at 0. A frame wider than it is high is cut into columns
// first, a higher one into rows, so 1000 by 600 and 600 by 1000 take different branches.
const Rect kLandscape{0, 0, 1000, 600};
const Rect kPortrait{0, 0, 600, 1000};
// 1001 leaves a remainder when divided by 2, 3 or 4, so a cell that is floored, one that is
// measured from the far edge and one that stays fractional end up at different coordinates. On
// 1000 the halves and fourths would all come out whole.
const Rect kOddWidth{0, 0, 1001, 600};
const Rect kOddPortraitHeight{0, 0, 600, 1001};
const Rect kOddHeight{0, 0, 1000, 601};
// Pins the tie between the two orientations: equal sides count as portrait, so the first third
// here is the top row and not the left column.
const Rect kSquare{0, 0, 800, 800};
// The origin is not zero, so a cell that forgets to add it, or adds it twice, shows up. The last
// three fourths start at 100 + 1000 - 750 = 350.
const Rect kShifted{100, 50, 1000, 600};

// What a calculation returns, cut down to the parts compared here. The sub-action counts as much
// as the rect, because it is what the next repeat reads to find its place in the walk.
struct Cell {
  Rect rect;
  std::optional<S> sub;
  // Lets whole vectors of cells be compared at once, which also makes a walk with too few or too
  // many steps fail.
  bool operator==(const Cell&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Cell;
// otherwise failures print raw bytes. The sub-action appears as its enum number, and a missing one
// as -1.
void PrintTo(const Cell& c, std::ostream* os) {
  *os << describeRect(c.rect) << " sub " << (c.sub ? static_cast<int>(*c.sub) : -1);
}

// Adds two helpers to the fixture: one asks a calculation for a single cell, the other feeds each
// result back in as the last action. Both go through calculateRect directly, so no screen
// detection or coordinate flipping takes part in these tests.
class CellCalculationTest : public CalculationTest {
 protected:
  // `action` selects the calculation, while `executed` is the action named in the parameters
  // handed to it. They are the same unless a test sets them apart, as the rows about running
  // through another action do.
  Cell cell(A action, Rect frame, std::optional<TilvaneAction> last = std::nullopt, std::optional<A> executed = {}) {
    // The action must have a calculation, since the pointer from the factory is used unchecked;
    // restore, reverseAll, tileAll, cascadeAll and cascadeActiveApp have none. The window rect is
    // the same for each call, so the expected cells depend on the frame, the actions and the
    // settings alone.
    auto r =
        factory().calculation(action)->calculateRect({{1, {10, 10, 300, 200}}, frame, executed.value_or(action), last});
    return {r.rect, r.resultingSubAction};
  }

  // Executes the action once per frame, each time finding the previous step's action and
  // sub-action as the last action; `last` feeds the first step.
  std::vector<Cell> walk(A action, const std::vector<Rect>& frames, std::optional<TilvaneAction> last = {}) {
    // Holds one cell per frame, and its size doubles as the running count put into the last
    // action.
    std::vector<Cell> steps;
    for (const Rect& frame : frames) {
      steps.push_back(cell(action, frame, last));
      // Without this the next step would see no earlier action and return the first cell again.
      // The sub-action comes from the result, not from the expected table, so one wrong step also
      // shifts those after it. The count is 1 after the first step, and the rect stays default, as
      // nothing is placed on a screen.
      last = TilvaneAction{action, steps.back().sub, {}, static_cast<int>(steps.size())};
    }
    return steps;
  }
};

// Runs each action once without a last action, so the result is the action's own cell and no walk
// begins. The rows fix how sizes are rounded, which edge a cell is measured from and which
// sub-action is reported.
TEST_F(CellCalculationTest, CellsOnOddAndTurnedFrames) {
  struct Case {
    const char* name;
    A action;
    Rect frame;
    Cell expected;
  };
  // Most sizes are floored, and a cell at the far edge starts at the edge minus its floored size:
  // a third of 1000 is 333, so the last third starts at 667 and the last two thirds at 1000 - 666
  // = 334. Some values stay fractional: the center third is 1000/3 wide, and the centered two
  // thirds start at 166.5, half of 333. The rows pin these differences on purpose, so making the
  // rounding uniform breaks them.
  std::vector<Case> cases = {
      // Thirds and fourths.
      {"first third", A::firstThird, kLandscape, {{0, 0, 333, 600}, S::leftThird}},
      {"center third keeps W/3", A::centerThird, kLandscape, {{333, 0, 1000.0 / 3, 600}, S::centerVerticalThird}},
      {"last third", A::lastThird, kLandscape, {{667, 0, 333, 600}, S::rightThird}},
      {"first fourth", A::firstFourth, kLandscape, {{0, 0, 250, 600}, S::leftFourth}},
      {"last fourth odd width", A::lastFourth, kOddWidth, {{751, 0, 250, 600}, S::rightFourth}},
      {"third fourth odd width", A::thirdFourth, kOddWidth, {{500, 0, 250, 600}, S::centerRightFourth}},
      {"first third portrait", A::firstThird, kOddPortraitHeight, {{0, 668, 600, 333}, S::topThird}},
      {"last third portrait", A::lastThird, kOddPortraitHeight, {{0, 0, 600, 333}, S::bottomThird}},
      {"square is portrait", A::firstThird, kSquare, {{0, 534, 800, 266}, S::topThird}},
      {"first two thirds", A::firstTwoThirds, kLandscape, {{0, 0, 666, 600}, S::leftTwoThirds}},
      {"last two thirds", A::lastTwoThirds, kLandscape, {{334, 0, 666, 600}, S::rightTwoThirds}},
      {"center two thirds named as a third",
       A::centerTwoThirds,
       kLandscape,
       {{166.5, 0, 2000.0 / 3, 600}, S::centerVerticalThird}},
      {"center two thirds portrait",
       A::centerTwoThirds,
       kPortrait,
       {{0, 166.5, 600, 2000.0 / 3}, S::centerHorizontalThird}},
      {"second fourth portrait", A::secondFourth, kPortrait, {{0, 500, 600, 250}, S::centerTopFourth}},
      {"center three fourths unrounded",
       A::centerThreeFourths,
       kOddWidth,
       {{125, 0, 750.75, 600}, S::centerVerticalThreeFourths}},
      {"first three fourths portrait", A::firstThreeFourths, kPortrait, {{0, 250, 600, 750}, S::topThreeFourths}},
      {"last three fourths shifted", A::lastThreeFourths, kShifted, {{350, 50, 750, 600}, S::rightThreeFourths}},
      // Sixths.
      {"top left sixth", A::topLeftSixth, kLandscape, {{0, 300, 333, 300}, S::topLeftSixthLandscape}},
      {"top right sixth", A::topRightSixth, kLandscape, {{667, 300, 333, 300}, S::topRightSixthLandscape}},
      {"bottom center sixth", A::bottomCenterSixth, kLandscape, {{333, 0, 333, 300}, S::bottomCenterSixthLandscape}},
      {"top left sixth portrait", A::topLeftSixth, kPortrait, {{0, 667, 300, 333}, S::topLeftSixthPortrait}},
      {"top center sixth portrait is left center",
       A::topCenterSixth,
       kPortrait,
       {{0, 333, 300, 333}, S::leftCenterSixthPortrait}},
      {"bottom center sixth portrait is right center",
       A::bottomCenterSixth,
       kPortrait,
       {{300, 333, 300, 333}, S::rightCenterSixthPortrait}},
      {"top right sixth odd width starts at half",
       A::topRightSixth,
       {0, 0, 601, 1000},
       {{300, 667, 300, 333}, S::topRightSixthPortrait}},
      {"bottom right sixth odd width starts from the edge",
       A::bottomRightSixth,
       {0, 0, 601, 1000},
       {{301, 0, 300, 333}, S::bottomRightSixthPortrait}},
      {"square sixth is portrait", A::topLeftSixth, kSquare, {{0, 534, 400, 266}, S::topLeftSixthPortrait}},
      {"bottom left sixth shifted", A::bottomLeftSixth, kShifted, {{100, 50, 333, 300}, S::bottomLeftSixthLandscape}},
      // Eighths, ninths and corner thirds.
      {"top right eighth", A::topRightEighth, kLandscape, {{750, 300, 250, 300}, S::topRightEighth}},
      {"bottom center right eighth",
       A::bottomCenterRightEighth,
       kLandscape,
       {{500, 0, 250, 300}, S::bottomCenterRightEighth}},
      {"middle center ninth", A::middleCenterNinth, kLandscape, {{333, 200, 333, 200}, S::middleCenterNinth}},
      {"top right ninth", A::topRightNinth, kLandscape, {{667, 400, 333, 200}, S::topRightNinth}},
      {"top left corner third", A::topLeftThird, kLandscape, {{0, 300, 666, 300}, S::topLeftThird}},
      {"bottom right corner third unrounded x",
       A::bottomRightThird,
       kLandscape,
       {{1000.0 / 3, 0, 666, 300}, S::bottomRightThird}},
      {"portrait top center right eighth",
       A::topCenterRightEighth,
       kPortrait,
       {{0, 500, 300, 250}, S::topCenterRightEighth}},
      {"portrait top right eighth", A::topRightEighth, kPortrait, {{300, 500, 300, 250}, S::topRightEighth}},
      {"portrait bottom left eighth", A::bottomLeftEighth, kPortrait, {{0, 250, 300, 250}, S::bottomLeftEighth}},
      {"portrait bottom center right eighth",
       A::bottomCenterRightEighth,
       kPortrait,
       {{0, 0, 300, 250}, S::bottomCenterRightEighth}},
      {"portrait top left corner third", A::topLeftThird, kPortrait, {{0, 334, 300, 666}, S::topLeftThird}},
      {"portrait bottom right corner third", A::bottomRightThird, kPortrait, {{300, 0, 300, 666}, S::bottomRightThird}},
      {"odd height eighth row at unrounded middle",
       A::topCenterRightEighth,
       kOddPortraitHeight,
       {{0, 500.5, 300, 250}, S::topCenterRightEighth}},
      {"odd height third row floored",
       A::bottomLeftEighth,
       kOddPortraitHeight,
       {{0, 250, 300, 250}, S::bottomLeftEighth}},
      {"odd height top left corner third", A::topLeftThird, kOddHeight, {{0, 300.5, 666, 300}, S::topLeftThird}},
      {"odd height top right corner third",
       A::topRightThird,
       kOddHeight,
       {{1000.0 / 3, 301, 666, 300}, S::topRightThird}},
      {"square eighth is portrait", A::topRightEighth, kSquare, {{400, 400, 400, 200}, S::topRightEighth}},
      {"shifted bottom right ninth", A::bottomRightNinth, kShifted, {{767, 50, 333, 200}, S::bottomRightNinth}},
      {"shifted top left eighth", A::topLeftEighth, kShifted, {{100, 350, 250, 300}, S::topLeftEighth}},
  };
  // Goes through the table with one factory for all rows, which works because no row changes a
  // setting. The trace puts the row's name into a failure, as the line number is the same for all.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cell(c.action, c.frame), c.expected);
  }
}

// One sequence of executions of a single action. `start` comes last and has a default, so rows
// that begin without an earlier action can leave it out.
struct Walk {
  const char* name;
  A action;
  // One entry per execution. Different frames in one walk stand for a window whose screen changes
  // shape between two repeats.
  std::vector<Rect> frames;
  // Needs as many cells as there are frames, because the two vectors are compared whole.
  std::vector<Cell> expected;
  // The last action seen by the first step. It lets a row begin in the middle of a walk, or after
  // a different action.
  std::optional<TilvaneAction> start = std::nullopt;
};

// Repeats one frame n times for a walk that stays on the same screen. The count includes the first
// execution, so 4 means one run and three repeats, just enough for a cycle of three cells to
// return to its start.
std::vector<Rect> times(int n, Rect frame) { return std::vector<Rect>(static_cast<std::size_t>(n), frame); }

// The outer thirds and fourths step through all cells and wrap around, the first ones forward and
// the last ones backward. The second and third fourths instead change size, from a fourth to three
// fourths to the centered half and back, and the two thirds and three fourths swap sides.
TEST_F(CellCalculationTest, ThirdsAndFourthsWalks) {
  // First and last fourth share one walk: after a last fourth that reached the left column, first
  // fourth moves on to x 250 instead of starting at 0. The next cell follows from the last
  // sub-action, not from the frame: centerLeftFourth on a 600 wide portrait frame leads to
  // rightThreeFourths, still a column, 450 wide at x 150. First third, though, turns with the
  // frame and gives the middle row.
  std::vector<Walk> walks = {
      {"first third",
       A::firstThird,
       times(4, kLandscape),
       {{{0, 0, 333, 600}, S::leftThird},
        {{333, 0, 1000.0 / 3, 600}, S::centerVerticalThird},
        {{667, 0, 333, 600}, S::rightThird},
        {{0, 0, 333, 600}, S::leftThird}}},
      {"last third",
       A::lastThird,
       times(4, kLandscape),
       {{{667, 0, 333, 600}, S::rightThird},
        {{333, 0, 1000.0 / 3, 600}, S::centerVerticalThird},
        {{0, 0, 333, 600}, S::leftThird},
        {{667, 0, 333, 600}, S::rightThird}}},
      {"first fourth",
       A::firstFourth,
       times(5, kLandscape),
       {{{0, 0, 250, 600}, S::leftFourth},
        {{250, 0, 250, 600}, S::centerLeftFourth},
        {{500, 0, 250, 600}, S::centerRightFourth},
        {{750, 0, 250, 600}, S::rightFourth},
        {{0, 0, 250, 600}, S::leftFourth}}},
      {"last fourth",
       A::lastFourth,
       times(5, kLandscape),
       {{{750, 0, 250, 600}, S::rightFourth},
        {{500, 0, 250, 600}, S::centerRightFourth},
        {{250, 0, 250, 600}, S::centerLeftFourth},
        {{0, 0, 250, 600}, S::leftFourth},
        {{750, 0, 250, 600}, S::rightFourth}}},
      {"first fourth continues a last fourth walk",
       A::firstFourth,
       times(2, kLandscape),
       {{{250, 0, 250, 600}, S::centerLeftFourth}, {{500, 0, 250, 600}, S::centerRightFourth}},
       TilvaneAction{A::lastFourth, S::leftFourth, {}, 4}},
      {"last fourth continues a first fourth walk",
       A::lastFourth,
       times(1, kLandscape),
       {{{500, 0, 250, 600}, S::centerRightFourth}},
       TilvaneAction{A::firstFourth, S::rightFourth, {}, 4}},
      {"second fourth",
       A::secondFourth,
       times(4, kLandscape),
       {{{250, 0, 250, 600}, S::centerLeftFourth},
        {{250, 0, 750, 600}, S::rightThreeFourths},
        {{250, 0, 500, 600}, S::centerVerticalHalf},
        {{250, 0, 250, 600}, S::centerLeftFourth}}},
      {"third fourth",
       A::thirdFourth,
       times(4, kLandscape),
       {{{500, 0, 250, 600}, S::centerRightFourth},
        {{0, 0, 750, 600}, S::leftThreeFourths},
        {{250, 0, 500, 600}, S::centerVerticalHalf},
        {{500, 0, 250, 600}, S::centerRightFourth}}},
      {"second fourth portrait",
       A::secondFourth,
       times(3, kPortrait),
       {{{0, 500, 600, 250}, S::centerTopFourth},
        {{0, 0, 600, 750}, S::bottomThreeFourths},
        {{0, 250, 600, 500}, S::centerHorizontalHalf}}},
      {"two thirds alternate",
       A::firstTwoThirds,
       times(3, kLandscape),
       {{{0, 0, 666, 600}, S::leftTwoThirds},
        {{334, 0, 666, 600}, S::rightTwoThirds},
        {{0, 0, 666, 600}, S::leftTwoThirds}}},
      {"three fourths alternate",
       A::lastThreeFourths,
       times(3, kLandscape),
       {{{250, 0, 750, 600}, S::rightThreeFourths},
        {{0, 0, 750, 600}, S::leftThreeFourths},
        {{250, 0, 750, 600}, S::rightThreeFourths}}},
      {"landscape sub-action named on a portrait frame",
       A::secondFourth,
       times(1, kPortrait),
       {{{150, 0, 450, 1000}, S::rightThreeFourths}},
       TilvaneAction{A::secondFourth, S::centerLeftFourth, {}, 1}},
      {"turns from landscape to portrait",
       A::firstThird,
       {kLandscape, kPortrait},
       {{{0, 0, 333, 600}, S::leftThird}, {{0, 333, 600, 1000.0 / 3}, S::centerHorizontalThird}}},
  };
  // Rows are independent, since the only state carried between steps is the last action, and that
  // lives inside walk.
  for (const auto& w : walks) {
    SCOPED_TRACE(w.name);
    EXPECT_EQ(walk(w.action, w.frames, w.start), w.expected);
  }
}

// Covers the six cell cycle in both directions and both orientations, the widening of the center
// sixths to two sixths, and which last actions count as a repeat.
TEST_F(CellCalculationTest, SixthsWalks) {
  // Portrait has its own order: top left is followed by top right at (300, 667). After a landscape
  // step the next cell is the landscape one, top center, which portrait shows as left center at
  // (0, 333). A last action of another kind still counts as a repeat if its sub-action is this
  // action's own cell: leftHalf with topLeftSixthLandscape moves on to top center, while
  // bottomLeftSixth with bottomCenterSixthLandscape starts at top left.
  std::vector<Walk> walks = {
      {"top left landscape",
       A::topLeftSixth,
       times(7, kLandscape),
       {{{0, 300, 333, 300}, S::topLeftSixthLandscape},
        {{333, 300, 333, 300}, S::topCenterSixthLandscape},
        {{667, 300, 333, 300}, S::topRightSixthLandscape},
        {{0, 0, 333, 300}, S::bottomLeftSixthLandscape},
        {{333, 0, 333, 300}, S::bottomCenterSixthLandscape},
        {{667, 0, 333, 300}, S::bottomRightSixthLandscape},
        {{0, 300, 333, 300}, S::topLeftSixthLandscape}}},
      {"top left portrait",
       A::topLeftSixth,
       times(7, kPortrait),
       {{{0, 667, 300, 333}, S::topLeftSixthPortrait},
        {{300, 667, 300, 333}, S::topRightSixthPortrait},
        {{0, 333, 300, 333}, S::leftCenterSixthPortrait},
        {{300, 333, 300, 333}, S::rightCenterSixthPortrait},
        {{0, 0, 300, 333}, S::bottomLeftSixthPortrait},
        {{300, 0, 300, 333}, S::bottomRightSixthPortrait},
        {{0, 667, 300, 333}, S::topLeftSixthPortrait}}},
      {"top right backward",
       A::topRightSixth,
       times(7, kLandscape),
       {{{667, 300, 333, 300}, S::topRightSixthLandscape},
        {{333, 300, 333, 300}, S::topCenterSixthLandscape},
        {{0, 300, 333, 300}, S::topLeftSixthLandscape},
        {{667, 0, 333, 300}, S::bottomRightSixthLandscape},
        {{333, 0, 333, 300}, S::bottomCenterSixthLandscape},
        {{0, 0, 333, 300}, S::bottomLeftSixthLandscape},
        {{667, 300, 333, 300}, S::topRightSixthLandscape}}},
      {"top center widens",
       A::topCenterSixth,
       times(4, kLandscape),
       {{{333, 300, 333, 300}, S::topCenterSixthLandscape},
        {{334, 300, 666, 300}, S::topRightTwoSixthsLandscape},
        {{0, 300, 666, 300}, S::topLeftTwoSixthsLandscape},
        {{333, 300, 333, 300}, S::topCenterSixthLandscape}}},
      {"bottom center widens",
       A::bottomCenterSixth,
       times(4, kLandscape),
       {{{333, 0, 333, 300}, S::bottomCenterSixthLandscape},
        {{334, 0, 666, 300}, S::bottomRightTwoSixthsLandscape},
        {{0, 0, 666, 300}, S::bottomLeftTwoSixthsLandscape},
        {{333, 0, 333, 300}, S::bottomCenterSixthLandscape}}},
      {"top center widens portrait",
       A::topCenterSixth,
       times(4, kPortrait),
       {{{0, 333, 300, 333}, S::leftCenterSixthPortrait},
        {{0, 0, 300, 666}, S::bottomLeftTwoSixthsPortrait},
        {{0, 334, 300, 666}, S::topLeftTwoSixthsPortrait},
        {{0, 333, 300, 333}, S::leftCenterSixthPortrait}}},
      {"bottom center widens portrait",
       A::bottomCenterSixth,
       times(4, kPortrait),
       {{{300, 333, 300, 333}, S::rightCenterSixthPortrait},
        {{300, 0, 300, 666}, S::bottomRightTwoSixthsPortrait},
        {{300, 334, 300, 666}, S::topRightTwoSixthsPortrait},
        {{300, 333, 300, 333}, S::rightCenterSixthPortrait}}},
      {"foreign action with this cell's sub-action moves on",
       A::topLeftSixth,
       times(1, kLandscape),
       {{{333, 300, 333, 300}, S::topCenterSixthLandscape}},
       TilvaneAction{A::leftHalf, S::topLeftSixthLandscape, {}, 1}},
      {"foreign action with another cell's sub-action stays",
       A::topLeftSixth,
       times(1, kLandscape),
       {{{0, 300, 333, 300}, S::topLeftSixthLandscape}},
       TilvaneAction{A::bottomLeftSixth, S::bottomCenterSixthLandscape, {}, 1}},
      {"turns from landscape to portrait",
       A::topLeftSixth,
       {kLandscape, kPortrait},
       {{{0, 300, 333, 300}, S::topLeftSixthLandscape}, {{0, 333, 300, 333}, S::leftCenterSixthPortrait}}},
  };
  // A step that fails to wrap or picks a wrong neighbour shows in the printed list of cells, from
  // the first wrong step on.
  for (const auto& w : walks) {
    SCOPED_TRACE(w.name);
    EXPECT_EQ(walk(w.action, w.frames, w.start), w.expected);
  }
}

// These families go through their cells row by row from the top left and wrap from the bottom
// right back to it. An action starts at its own cell, so bottom center left needs nine executions
// to pass all eight eighths and return.
TEST_F(CellCalculationTest, EighthsNinthsAndCornerThirdsWalks) {
  // Unlike the sixths, a repeat here needs the same action: topLeftEighth that reached
  // bottomLeftEighth does not make bottomLeftEighth move on. The sub-action must also belong to
  // the family, so a ninth that finds topLeftEighth starts at its own cell. The eighths use the
  // same sub-actions in both orientations, so topLeftEighth on landscape is followed on portrait
  // by topCenterLeftEighth, there the right half of the top row.
  std::vector<Walk> walks = {
      {"bottom center left eighth around all cells",
       A::bottomCenterLeftEighth,
       times(9, kLandscape),
       {{{250, 0, 250, 300}, S::bottomCenterLeftEighth},
        {{500, 0, 250, 300}, S::bottomCenterRightEighth},
        {{750, 0, 250, 300}, S::bottomRightEighth},
        {{0, 300, 250, 300}, S::topLeftEighth},
        {{250, 300, 250, 300}, S::topCenterLeftEighth},
        {{500, 300, 250, 300}, S::topCenterRightEighth},
        {{750, 300, 250, 300}, S::topRightEighth},
        {{0, 0, 250, 300}, S::bottomLeftEighth},
        {{250, 0, 250, 300}, S::bottomCenterLeftEighth}}},
      {"bottom right ninth wraps to top left",
       A::bottomRightNinth,
       times(3, kLandscape),
       {{{667, 0, 333, 200}, S::bottomRightNinth},
        {{0, 400, 333, 200}, S::topLeftNinth},
        {{333, 400, 333, 200}, S::topCenterNinth}}},
      {"corner thirds",
       A::topLeftThird,
       times(5, kLandscape),
       {{{0, 300, 666, 300}, S::topLeftThird},
        {{1000.0 / 3, 300, 666, 300}, S::topRightThird},
        {{0, 0, 666, 300}, S::bottomLeftThird},
        {{1000.0 / 3, 0, 666, 300}, S::bottomRightThird},
        {{0, 300, 666, 300}, S::topLeftThird}}},
      {"a walk keeps going on a portrait frame",
       A::topLeftEighth,
       {kLandscape, kPortrait},
       {{{0, 300, 250, 300}, S::topLeftEighth}, {{300, 750, 300, 250}, S::topCenterLeftEighth}}},
      {"foreign action with a matching sub-action stays",
       A::bottomLeftEighth,
       times(1, kLandscape),
       {{{0, 0, 250, 300}, S::bottomLeftEighth}},
       TilvaneAction{A::topLeftEighth, S::bottomLeftEighth, {}, 4}},
      {"a sub-action of another family stays",
       A::topLeftNinth,
       times(1, kLandscape),
       {{{0, 400, 333, 200}, S::topLeftNinth}},
       TilvaneAction{A::topLeftNinth, S::topLeftEighth, {}, 1}},
  };
  for (const auto& w : walks) {
    SCOPED_TRACE(w.name);
    EXPECT_EQ(walk(w.action, w.frames, w.start), w.expected);
  }
}

// Collects the conditions that hold a walk back although the last action looks like a repeat: the
// setting that turns cycling off, a missing sub-action, a different executed action, and an action
// without a cycle.
TEST_F(CellCalculationTest, RepeatsThatDoNotMoveOn) {
  struct Case {
    const char* name;
    A action;
    std::optional<TilvaneAction> last;
    Cell expected;
    // Differs from `action` only where one calculation is run on behalf of another action. First
    // fourth with leftFourth behind it would normally move to x 250, but executed as lastFourth it
    // stays at 0.
    std::optional<A> executed = std::nullopt;
    // Asks for subsequentExecutionMode to be stored as 2 before the calculation is built.
    bool modeNone = false;
  };
  // In the rows with mode none, the last action and sub-action are the ones that would move the
  // window in the default mode, so only the setting can explain the unchanged cell.
  std::vector<Case> cases = {
      {"mode none: third",
       A::firstThird,
       TilvaneAction{A::firstThird, S::leftThird, {}, 1},
       {{0, 0, 333, 600}, S::leftThird},
       std::nullopt,
       true},
      {"mode none: sixth",
       A::topLeftSixth,
       TilvaneAction{A::topLeftSixth, S::topLeftSixthLandscape, {}, 1},
       {{0, 300, 333, 300}, S::topLeftSixthLandscape},
       std::nullopt,
       true},
      {"mode none: ninth",
       A::topLeftNinth,
       TilvaneAction{A::topLeftNinth, S::topLeftNinth, {}, 1},
       {{0, 400, 333, 200}, S::topLeftNinth},
       std::nullopt,
       true},
      {"no sub-action: third",
       A::firstThird,
       TilvaneAction{A::firstThird, std::nullopt, {}, 1},
       {{0, 0, 333, 600}, S::leftThird}},
      {"no sub-action: sixth",
       A::bottomCenterSixth,
       TilvaneAction{A::bottomCenterSixth, std::nullopt, {}, 1},
       {{333, 0, 333, 300}, S::bottomCenterSixthLandscape}},
      {"no sub-action: corner third",
       A::topRightThird,
       TilvaneAction{A::topRightThird, std::nullopt, {}, 1},
       {{1000.0 / 3, 300, 666, 300}, S::topRightThird}},
      {"first fourth through another action",
       A::firstFourth,
       TilvaneAction{A::firstFourth, S::leftFourth, {}, 1},
       {{0, 0, 250, 600}, S::leftFourth},
       A::lastFourth},
      {"bottom center sixth through another action",
       A::bottomCenterSixth,
       TilvaneAction{A::bottomCenterSixth, S::bottomCenterSixthLandscape, {}, 1},
       {{333, 0, 333, 300}, S::bottomCenterSixthLandscape},
       A::topCenterSixth},
      {"center third never cycles",
       A::centerThird,
       TilvaneAction{A::centerThird, S::centerVerticalThird, {}, 1},
       {{333, 0, 1000.0 / 3, 600}, S::centerVerticalThird}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Needed for each row: the registry reads its values when it is built, and the factory is
    // built on the registry. Without it the first row's objects would serve all later ones, and
    // mode none would also carry over to the rows that test other reasons.
    startOver();
    // Has to come after startOver, which replaces the settings object, and before cell, which
    // builds the registry and the factory on first use.
    if (c.modeNone) set("subsequentExecutionMode", 2);
    // The frame is landscape for all rows, so the expected sub-actions are the landscape ones.
    EXPECT_EQ(cell(c.action, kLandscape, c.last, c.executed), c.expected);
  }
}

// Guards the factory's table against a new action that nobody gave a calculation. Adding an action
// means updating either the list of exceptions or the count of 77.
TEST_F(CellCalculationTest, EveryActionButFiveHasACalculation) {
  const std::vector<A> without = {A::restore, A::reverseAll, A::tileAll, A::cascadeAll, A::cascadeActiveApp};
  int entries = 0;
  for (A a : allWindowActions()) {
    bool expected = std::find(without.begin(), without.end(), a) == without.end();
    // Checks both directions: a missing calculation fails, and so does one that appears for an
    // action in the list. The message names the action, since the loop has no trace.
    EXPECT_EQ(factory().calculation(a) != nullptr, expected) << name(a);
    // A true bool adds 1, so this counts the actions that should have a calculation, not those
    // found to have one.
    entries += expected;
  }
  EXPECT_EQ(entries, 77);
  // Compares the table itself with the count from the enum, so an extra or missing entry is
  // noticed even if the lookups above pass.
  EXPECT_EQ(factory().calculationsByAction().size(), 77u);
  // Compares pointers: the sizing actions share one calculation object, which therefore has to
  // learn from its parameters which action is running.
  EXPECT_EQ(factory().calculation(A::larger), factory().calculation(A::smallerHeight));
}

}  // namespace
}  // namespace lw
