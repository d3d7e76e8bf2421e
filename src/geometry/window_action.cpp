/*
 * Holds the fixed tables that describe the window actions and the lookups over them. One macro
 * list expands into both the name table and the plain list of actions, so the two cannot drift
 * apart; a separate, shorter table supplies titles and images. Raw integers from JSON are checked
 * against the list before they become actions. The gap functions say on which axes an action gets
 * gaps and which of its edges border a neighbouring tile, first by action and then by the finer
 * sub-action. The tables are constant, so the lookups share no changing state and need no order of
 * calls.
 */
#include "geometry/window_action.h"

#include "geometry/ordered_window_actions.h"

#include <algorithm>
#include <array>

#include "base/json.h"
#include "base/notification_center.h"
#include "geometry/defaults.h"
#include "geometry/execution.h"

namespace lw {

namespace {

// clang-format off
#define LW_WINDOW_ACTIONS(X)                                                                                          \
  X(leftHalf) X(rightHalf) X(maximize) X(maximizeHeight) X(previousDisplay) X(nextDisplay) X(larger) X(smaller)      \
  X(bottomHalf) X(topHalf) X(center) X(bottomLeft) X(bottomRight) X(topLeft) X(topRight) X(restore) X(firstThird)    \
  X(firstTwoThirds) X(centerThird) X(lastTwoThirds) X(lastThird) X(moveLeft) X(moveRight) X(moveUp) X(moveDown)      \
  X(almostMaximize) X(centerHalf) X(firstFourth) X(secondFourth) X(thirdFourth) X(lastFourth) X(firstThreeFourths)   \
  X(lastThreeFourths) X(topLeftSixth) X(topCenterSixth) X(topRightSixth) X(bottomLeftSixth) X(bottomCenterSixth)     \
  X(bottomRightSixth) X(specified) X(reverseAll) X(topLeftNinth) X(topCenterNinth) X(topRightNinth)                  \
  X(middleLeftNinth) X(middleCenterNinth) X(middleRightNinth) X(bottomLeftNinth) X(bottomCenterNinth)                \
  X(bottomRightNinth) X(topLeftThird) X(topRightThird) X(bottomLeftThird) X(bottomRightThird) X(topLeftEighth)       \
  X(topCenterLeftEighth) X(topCenterRightEighth) X(topRightEighth) X(bottomLeftEighth) X(bottomCenterLeftEighth)     \
  X(bottomCenterRightEighth) X(bottomRightEighth) X(tileAll) X(cascadeAll) X(leftTodo) X(rightTodo)                  \
  X(cascadeActiveApp) X(centerProminently) X(doubleHeightUp) X(doubleHeightDown) X(doubleWidthLeft)                  \
  X(doubleWidthRight) X(halveHeightUp) X(halveHeightDown) X(halveWidthLeft) X(halveWidthRight) X(largerWidth)        \
  X(smallerWidth) X(largerHeight) X(smallerHeight) X(centerTwoThirds) X(centerThreeFourths)
// clang-format on

struct ActionRow {
  WindowAction action;
  // Made by stringising the enumerator, so renaming a case also changes its notification name and
  // any image name derived from it.
  std::string_view name;
};

// The trailing comma belongs to the macro because the list separates its entries by spaces only.
// The array size is deduced, so a new entry in the list needs no count changed here.
#define LW_ROW(n) ActionRow{WindowAction::n, #n},
constexpr std::array kActions{LW_WINDOW_ACTIONS(LW_ROW)};
#undef LW_ROW
#define LW_CASE(n) WindowAction::n,
// Expanded from the same list and therefore in the same order as kActions, which is also the order
// of the enum. An enumerator left out of the list would be rejected by windowActionFromRaw and
// have no name.
constexpr std::array kAllActions{LW_WINDOW_ACTIONS(LW_CASE)};
#undef LW_CASE
#undef LW_WINDOW_ACTIONS

struct TitleRow {
  WindowAction action;
  // Handed out by displayNameKey as the localisation key; it must stay as it is for existing
  // translations to match.
  std::string_view key;
  std::string_view english;
  std::string_view image;  // empty: the case name followed by "Template"
};

constexpr std::array<TitleRow, 41> kTitles{{
    {WindowAction::leftHalf, "Xc8-Sm-pig.title", "Left Half", ""},
    {WindowAction::rightHalf, "F8S-GI-LiB.title", "Right Half", ""},
    {WindowAction::maximize, "8oe-J2-oUU.title", "Maximize", ""},
    {WindowAction::maximizeHeight, "6DV-cd-fda.title", "Maximize Height", ""},
    {WindowAction::previousDisplay, "QwF-QN-YH7.title", "Previous Display", "prevDisplayTemplate"},
    {WindowAction::nextDisplay, "Jnd-Lc-nlh.title", "Next Display", ""},
    {WindowAction::larger, "Eah-KL-kbn.title", "Larger", "makeLargerTemplate"},
    {WindowAction::smaller, "MzN-CJ-ASD.title", "Smaller", "makeSmallerTemplate"},
    {WindowAction::bottomHalf, "ec4-FB-fMa.title", "Bottom Half", ""},
    {WindowAction::topHalf, "d7y-s8-7GE.title", "Top Half", ""},
    {WindowAction::center, "8Bg-SZ-hDO.title", "Center", ""},
    {WindowAction::bottomLeft, "6ma-hP-5xX.title", "Bottom Left", ""},
    {WindowAction::bottomRight, "J6t-sg-Wwz.title", "Bottom Right", ""},
    {WindowAction::topLeft, "adp-cN-qkh.title", "Top Left", ""},
    {WindowAction::topRight, "0Ak-33-SM7.title", "Top Right", ""},
    {WindowAction::restore, "C9v-g0-DH8.title", "Restore", ""},
    {WindowAction::firstThird, "F12-EV-Lfz.title", "First Third", ""},
    {WindowAction::firstTwoThirds, "3zd-xE-oWl.title", "First Two Thirds", ""},
    {WindowAction::centerThird, "7YK-9Z-lzw.title", "Center Third", ""},
    {WindowAction::lastTwoThirds, "08q-Ce-1QL.title", "Last Two Thirds", ""},
    {WindowAction::lastThird, "cRm-wn-Yv6.title", "Last Third", ""},
    {WindowAction::moveLeft, "v2f-bX-xiM.title", "Move Left", ""},
    {WindowAction::moveRight, "rzr-Qq-702.title", "Move Right", ""},
    {WindowAction::moveUp, "HOm-BV-2jc.title", "Move Up", ""},
    {WindowAction::moveDown, "1Rc-Od-eP5.title", "Move Down", ""},
    {WindowAction::almostMaximize, "e57-QJ-6bL.title", "Almost Maximize", ""},
    {WindowAction::centerHalf, "bRX-dV-iAR.title", "Center Half", "halfWidthCenterTemplate"},
    {WindowAction::firstFourth, "Q6Q-6J-okH.title", "First Fourth", "leftFourthTemplate"},
    {WindowAction::secondFourth, "Fko-xs-gN5.title", "Second Fourth", "centerLeftFourthTemplate"},
    {WindowAction::thirdFourth, "ZTK-rS-b17.title", "Third Fourth", "centerRightFourthTemplate"},
    {WindowAction::lastFourth, "6HX-rn-VIp.title", "Last Fourth", "rightFourthTemplate"},
    {WindowAction::firstThreeFourths, "T9Z-QF-gwc.title", "First Three Fourths", ""},
    {WindowAction::lastThreeFourths, "nwX-h6-fwm.title", "Last Three Fourths", ""},
    {WindowAction::topLeftSixth, "mFt-Kg-UYG.title", "Top Left Sixth", ""},
    {WindowAction::topCenterSixth, "TTx-7X-Wie.title", "Top Center Sixth", ""},
    {WindowAction::topRightSixth, "f3Q-q7-Pcy.title", "Top Right Sixth", ""},
    {WindowAction::bottomLeftSixth, "LqQ-pM-jRN.title", "Bottom Left Sixth", ""},
    {WindowAction::bottomCenterSixth, "iOQ-1e-esP.title", "Bottom Center Sixth", ""},
    {WindowAction::bottomRightSixth, "m2F-eA-g7w.title", "Bottom Right Sixth", ""},
    {WindowAction::centerTwoThirds, "oSu-n4-8Yu.title", "Center Two Thirds", ""},
    {WindowAction::centerThreeFourths, "Vph-Z0-euH.title", "Center Three Fourths", ""},
}};

// Returns the first match, or null for an untitled action. The pointer refers to a constant table
// and stays valid for the whole run, which lets callers hand out views into the row.
const TitleRow* titleRow(WindowAction action) {
  for (const auto& row : kTitles)
    if (row.action == action) return &row;
  return nullptr;
}

// A tri-state setting where no value counts as true.
bool unlessFalse(std::optional<bool> v) { return v.value_or(true); }

}  // namespace

// Reads both members as required, under the same key names that toJson writes; the two functions
// must change together or stored shortcuts stop loading. The path goes to the reader along with
// the value.
Shortcut Shortcut::fromJson(const json::Json& j, const std::string& path) {
  json::Reader r(j, path);
  return {r.required<std::int64_t>("keyCode"), r.required<std::uint64_t>("modifierFlags")};
}

json::Json Shortcut::toJson() const {
  json::Writer w;
  w.set("keyCode", keyCode).set("modifierFlags", modifierFlags);
  return w.take();
}

// Decodes the full 64-bit number first and accepts it only if a listed action has it. A plain cast
// would let through the unused values: 6, for example, throws here.
WindowAction json::Coder<WindowAction>::decode(const Json& j, const std::string& path) {
  auto raw = decodeInt64(j, path);
  if (auto a = windowActionFromRaw(raw)) return *a;
  throw DecodingError(path, "unknown window action");
}

// Writes the enum's integer, so renumbering a case would change the meaning of data already
// stored.
json::Json json::Coder<WindowAction>::encode(WindowAction a) { return static_cast<int>(a); }

// The span views a constant array, so it stays valid and nothing is allocated.
std::span<const WindowAction> allWindowActions() { return kAllActions; }

// Gives the actions in an order of its own, grouped by kind, which differs from the raw values:
// centerHalf comes third here although its raw value is far higher.
std::span<const WindowAction> orderedWindowActions() {
  using A = WindowAction;
  // Static storage is essential, since the returned span would otherwise point into a local array
  // that is gone.
  static constexpr A kOrdered[] = {
      A::leftHalf,
      A::rightHalf,
      A::centerHalf,
      A::topHalf,
      A::bottomHalf,
      A::topLeft,
      A::topRight,
      A::bottomLeft,
      A::bottomRight,
      A::firstThird,
      A::centerThird,
      A::lastThird,
      A::firstTwoThirds,
      A::centerTwoThirds,
      A::lastTwoThirds,
      A::maximize,
      A::almostMaximize,
      A::maximizeHeight,
      A::larger,
      A::smaller,
      A::largerWidth,
      A::smallerWidth,
      A::largerHeight,
      A::smallerHeight,
      A::center,
      A::centerProminently,
      A::restore,
      A::nextDisplay,
      A::previousDisplay,
      A::moveLeft,
      A::moveRight,
      A::moveUp,
      A::moveDown,
      A::firstFourth,
      A::secondFourth,
      A::thirdFourth,
      A::lastFourth,
      A::firstThreeFourths,
      A::centerThreeFourths,
      A::lastThreeFourths,
      A::topLeftSixth,
      A::topCenterSixth,
      A::topRightSixth,
      A::bottomLeftSixth,
      A::bottomCenterSixth,
      A::bottomRightSixth,
      A::specified,
      A::reverseAll,
      A::topLeftNinth,
      A::topCenterNinth,
      A::topRightNinth,
      A::middleLeftNinth,
      A::middleCenterNinth,
      A::middleRightNinth,
      A::bottomLeftNinth,
      A::bottomCenterNinth,
      A::bottomRightNinth,
      A::topLeftThird,
      A::topRightThird,
      A::bottomLeftThird,
      A::bottomRightThird,
      A::topLeftEighth,
      A::topCenterLeftEighth,
      A::topCenterRightEighth,
      A::topRightEighth,
      A::bottomLeftEighth,
      A::bottomCenterLeftEighth,
      A::bottomCenterRightEighth,
      A::bottomRightEighth,
      A::doubleHeightUp,
      A::doubleHeightDown,
      A::doubleWidthLeft,
      A::doubleWidthRight,
      A::halveHeightUp,
      A::halveHeightDown,
      A::halveWidthLeft,
      A::halveWidthRight,
      A::tileAll,
      A::cascadeAll,
      A::leftTodo,
      A::rightTodo,
      A::cascadeActiveApp,
  };
  // Raw values run from 0 to 85 with four holes, which leaves 82 actions. The check catches a
  // changed length, but not one action listed twice in place of another. A new action needs a line
  // above and a new count here.
  static_assert(std::size(kOrdered) == 82);
  return kOrdered;
}

// Compares in 64 bits without narrowing raw, so a huge number cannot wrap round to a valid action.
// Holes and out-of-range values give no value.
std::optional<WindowAction> windowActionFromRaw(std::int64_t raw) {
  for (WindowAction a : kAllActions)
    if (rawValue(a) == raw) return a;
  return std::nullopt;
}

// A value outside the list gives an empty view. Otherwise the view points at a string literal and
// never expires.
std::string_view name(WindowAction action) {
  for (const auto& row : kActions)
    if (row.action == action) return row.name;
  return {};
}

// The inverse of name: the match is exact and case-sensitive, and an unknown or empty text gives
// no value.
std::optional<WindowAction> windowActionNamed(std::string_view n) {
  for (const auto& row : kActions)
    if (row.name == n) return row.action;
  return std::nullopt;
}

std::optional<std::string_view> displayNameKey(WindowAction action) {
  if (const TitleRow* row = titleRow(action)) return row->key;
  return std::nullopt;
}

// The application ships English titles only, so the key's fallback text is the title.
std::optional<std::string> displayName(WindowAction action) {
  if (const TitleRow* row = titleRow(action)) return std::string(row->english);
  return std::nullopt;
}

// Three outcomes: an untitled action gives an empty string, an image set in the row wins, and
// otherwise the name is extended. So leftHalf gives leftHalfTemplate, while previousDisplay gives
// prevDisplayTemplate from its row.
std::string imageName(WindowAction action) {
  const TitleRow* row = titleRow(action);
  if (!row) return {};
  if (!row->image.empty()) return std::string(row->image);
  return std::string(name(action)) + "Template";
}

// Chooses the axes on which gaps are applied. The cases that return none are listed one by one and
// everything else falls to both, so a new action gets gaps on both axes unless it is added here.
Dimension gapsToApply(WindowAction action, const Defaults& d) {
  using A = WindowAction;
  switch (action) {
    case A::previousDisplay:
    case A::nextDisplay:
    case A::larger:
    case A::smaller:
    case A::center:
    case A::restore:
    case A::almostMaximize:
    case A::specified:
    case A::reverseAll:
    case A::tileAll:
    case A::cascadeAll:
    case A::cascadeActiveApp:
    case A::centerProminently:
    case A::largerWidth:
    case A::smallerWidth:
    case A::largerHeight:
    case A::smallerHeight:
      return dimension::none;
    // An unset setting counts as on, so a maximized window has gaps until the setting is
    // explicitly false.
    case A::maximize:
      return unlessFalse(d.applyGapsToMaximize.enabled()) ? dimension::both : dimension::none;
    // Vertical only, because this action leaves the window's x and width as they were.
    case A::maximizeHeight:
      return unlessFalse(d.applyGapsToMaximizeHeight.enabled()) ? dimension::vertical : dimension::none;
    // Without resizing, a move keeps the window's size, so no gap is taken from it. With resizing,
    // only the axis of the move is affected.
    case A::moveLeft:
    case A::moveRight:
      return d.resizeOnDirectionalMove.enabled() ? dimension::horizontal : dimension::none;
    case A::moveUp:
    case A::moveDown:
      return d.resizeOnDirectionalMove.enabled() ? dimension::vertical : dimension::none;
    default:
      return dimension::both;
  }
}

// Names the edges that face another tile rather than the screen border. leftHalf shares its right
// edge, and bottomLeft shares its right and top, as y points upwards.
Edge gapSharedEdges(WindowAction action, const Defaults& d) {
  using A = WindowAction;
  using namespace edge;
  // The same setting decides the axes in gapsToApply, so a move without resizing gets neither gaps
  // nor shared edges.
  bool resizing = d.resizeOnDirectionalMove.enabled();
  switch (action) {
    case A::leftHalf:
      return right;
    case A::rightHalf:
      return left;
    case A::bottomHalf:
      return top;
    case A::topHalf:
      return bottom;
    case A::bottomLeft:
      return right | top;
    case A::bottomRight:
      return left | top;
    case A::topLeft:
      return right | bottom;
    case A::topRight:
      return left | bottom;
    // A resizing move shares the edge opposite its direction, just as the matching half does:
    // moveLeft like leftHalf, moveUp like topHalf.
    case A::moveLeft:
      return resizing ? right : none;
    case A::moveRight:
      return resizing ? left : none;
    case A::moveUp:
      return resizing ? bottom : none;
    case A::moveDown:
      return resizing ? top : none;
    // Thirds, fourths, sixths and smaller cells also end here. Their position can depend on the
    // screen's orientation, so their edges are found by sub-action in the overload below.
    default:
      return none;
  }
}

// Maps each cell of a grid to the edges it has in common with its neighbours; an edge on the
// screen border is left out. The switch has no default, so a compiler that warns about unhandled
// enumerators can point at a new sub-action missing here.
Edge gapSharedEdges(SubWindowAction sub) {
  using S = SubWindowAction;
  using namespace edge;
  switch (sub) {
    case S::leftThird:
    case S::leftTwoThirds:
    case S::leftFourth:
    case S::leftThreeFourths:
    case S::leftTodo:
      return right;
    case S::rightThird:
    case S::rightTwoThirds:
    case S::rightFourth:
    case S::rightThreeFourths:
    case S::rightTodo:
      return left;
    // Full-height columns with a neighbour on either side; they touch the top and bottom of the
    // screen.
    case S::centerVerticalThird:
    case S::centerLeftFourth:
    case S::centerRightFourth:
    case S::centerVerticalThreeFourths:
    case S::centerVerticalHalf:
      return left | right;
    case S::topThird:
    case S::topTwoThirds:
    case S::topFourth:
    case S::topThreeFourths:
      return bottom;
    case S::bottomThird:
    case S::bottomTwoThirds:
    case S::bottomFourth:
    case S::bottomThreeFourths:
      return top;
    // Full-width rows, the counterpart of the columns above, with neighbours over and under them.
    case S::centerHorizontalThird:
    case S::centerTopFourth:
    case S::centerBottomFourth:
    case S::centerHorizontalThreeFourths:
    case S::centerHorizontalHalf:
      return top | bottom;
    // A corner cell borders others only on its two inner sides, whatever its size, so sixths,
    // double sixths, ninths, thirds and eighths can share one answer.
    case S::topLeftSixthLandscape:
    case S::topLeftSixthPortrait:
    case S::topLeftTwoSixthsLandscape:
    case S::topLeftTwoSixthsPortrait:
    case S::topLeftNinth:
    case S::topLeftThird:
    case S::topLeftEighth:
      return right | bottom;
    // Inner cells of the top row. A landscape screen holds sixths as three columns by two rows, so
    // only there does a top centre sixth exist.
    case S::topCenterSixthLandscape:
    case S::topCenterNinth:
    case S::topCenterLeftEighth:
    case S::topCenterRightEighth:
      return left | right | bottom;
    case S::topRightSixthLandscape:
    case S::topRightSixthPortrait:
    case S::topRightTwoSixthsLandscape:
    case S::topRightTwoSixthsPortrait:
    case S::topRightNinth:
    case S::topRightThird:
    case S::topRightEighth:
      return left | bottom;
    case S::bottomLeftSixthLandscape:
    case S::bottomLeftSixthPortrait:
    case S::bottomLeftTwoSixthsLandscape:
    case S::bottomLeftTwoSixthsPortrait:
    case S::bottomLeftNinth:
    case S::bottomLeftThird:
    case S::bottomLeftEighth:
      return right | top;
    case S::bottomCenterSixthLandscape:
    case S::bottomCenterNinth:
    case S::bottomCenterLeftEighth:
    case S::bottomCenterRightEighth:
      return left | right | top;
    case S::bottomRightSixthLandscape:
    case S::bottomRightSixthPortrait:
    case S::bottomRightTwoSixthsLandscape:
    case S::bottomRightTwoSixthsPortrait:
    case S::bottomRightNinth:
    case S::bottomRightThird:
    case S::bottomRightEighth:
      return left | top;
    // Portrait sixths form two columns by three rows, so the middle row has neighbours above and
    // below but only one at the side.
    case S::leftCenterSixthPortrait:
    case S::middleLeftNinth:
      return right | top | bottom;
    case S::rightCenterSixthPortrait:
    case S::middleRightNinth:
      return left | top | bottom;
    // The centre of a three by three grid is the one cell that touches no screen border.
    case S::middleCenterNinth:
      return all;
    case S::maximize:
      return none;
  }
  // Reached only by a value outside the enumerators, since every case above returns.
  return none;
}

// A linear search; an empty span gives false.
bool isContained(WindowAction action, std::span<const WindowAction> actions) {
  return std::find(actions.begin(), actions.end(), action) != actions.end();
}

// The action's name is the notification's name, so an observer has to register under exactly the
// text that name returns. Only the action is set in the payload, and the other parameters keep
// their defaults.
void post(WindowAction action, NotificationCenter& center) {
  center.post(std::string(name(action)), ExecutionParameters{.action = action}.toJson());
}

}  // namespace lw
