#pragma once
// The tiling actions: stable integer raw values (with holes at 6, 7, 17 and 18), names that double
// as shortcut keys, titles and template images, and the gap dimensions and shared edges that the
// gap step reads.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/json_fwd.h"

namespace lw {

class Defaults;
class NotificationCenter;

enum class WindowAction : int {
  leftHalf = 0,
  rightHalf = 1,
  maximize = 2,
  maximizeHeight = 3,
  previousDisplay = 4,
  nextDisplay = 5,
  larger = 8,
  smaller = 9,
  bottomHalf = 10,
  topHalf = 11,
  center = 12,
  bottomLeft = 13,
  bottomRight = 14,
  topLeft = 15,
  topRight = 16,
  restore = 19,
  firstThird,
  firstTwoThirds,
  centerThird,
  lastTwoThirds,
  lastThird,
  moveLeft,
  moveRight,
  moveUp,
  moveDown,
  almostMaximize,
  centerHalf,
  firstFourth,
  secondFourth,
  thirdFourth,
  lastFourth,
  firstThreeFourths,
  lastThreeFourths,
  topLeftSixth,
  topCenterSixth,
  topRightSixth,
  bottomLeftSixth,
  bottomCenterSixth,
  bottomRightSixth,
  specified,
  reverseAll,
  topLeftNinth,
  topCenterNinth,
  topRightNinth,
  middleLeftNinth,
  middleCenterNinth,
  middleRightNinth,
  bottomLeftNinth,
  bottomCenterNinth,
  bottomRightNinth,
  topLeftThird,
  topRightThird,
  bottomLeftThird,
  bottomRightThird,
  topLeftEighth,
  topCenterLeftEighth,
  topCenterRightEighth,
  topRightEighth,
  bottomLeftEighth,
  bottomCenterLeftEighth,
  bottomCenterRightEighth,
  bottomRightEighth,
  tileAll,
  cascadeAll,
  leftTodo,
  rightTodo,
  cascadeActiveApp,
  centerProminently,
  doubleHeightUp,
  doubleHeightDown,
  doubleWidthLeft,
  doubleWidthRight,
  halveHeightUp,
  halveHeightDown,
  halveWidthLeft,
  halveWidthRight,
  largerWidth,
  smallerWidth,
  largerHeight,
  smallerHeight,
  centerTwoThirds,
  centerThreeFourths,  // 85
};

enum class SubWindowAction {
  leftThird,
  centerVerticalThird,
  rightThird,
  leftTwoThirds,
  rightTwoThirds,
  topThird,
  centerHorizontalThird,
  bottomThird,
  topTwoThirds,
  bottomTwoThirds,
  leftFourth,
  centerLeftFourth,
  centerRightFourth,
  rightFourth,
  topFourth,
  centerTopFourth,
  centerBottomFourth,
  bottomFourth,
  rightThreeFourths,
  bottomThreeFourths,
  leftThreeFourths,
  topThreeFourths,
  centerVerticalThreeFourths,
  centerHorizontalThreeFourths,
  centerVerticalHalf,
  centerHorizontalHalf,
  topLeftSixthLandscape,
  topCenterSixthLandscape,
  topRightSixthLandscape,
  bottomLeftSixthLandscape,
  bottomCenterSixthLandscape,
  bottomRightSixthLandscape,
  topLeftSixthPortrait,
  topRightSixthPortrait,
  leftCenterSixthPortrait,
  rightCenterSixthPortrait,
  bottomLeftSixthPortrait,
  bottomRightSixthPortrait,
  topLeftTwoSixthsLandscape,
  topLeftTwoSixthsPortrait,
  topRightTwoSixthsLandscape,
  topRightTwoSixthsPortrait,
  bottomLeftTwoSixthsLandscape,
  bottomLeftTwoSixthsPortrait,
  bottomRightTwoSixthsLandscape,
  bottomRightTwoSixthsPortrait,
  topLeftNinth,
  topCenterNinth,
  topRightNinth,
  middleLeftNinth,
  middleCenterNinth,
  middleRightNinth,
  bottomLeftNinth,
  bottomCenterNinth,
  bottomRightNinth,
  topLeftThird,
  topRightThird,
  bottomLeftThird,
  bottomRightThird,
  topLeftEighth,
  topCenterLeftEighth,
  topCenterRightEighth,
  topRightEighth,
  bottomLeftEighth,
  bottomCenterLeftEighth,
  bottomCenterRightEighth,
  bottomRightEighth,
  maximize,
  leftTodo,
  rightTodo,
};

// A small option set of integer bits.
template <class Tag>
struct OptionSet {
  int rawValue = 0;
  constexpr bool contains(OptionSet o) const { return (rawValue & o.rawValue) == o.rawValue; }
  constexpr bool isEmpty() const { return rawValue == 0; }
  constexpr OptionSet operator|(OptionSet o) const { return {rawValue | o.rawValue}; }
  constexpr bool operator==(const OptionSet&) const = default;
};

using Dimension = OptionSet<struct DimensionTag>;
namespace dimension {
inline constexpr Dimension none{0}, horizontal{1}, vertical{2}, both{3};
}

// Window edges in screen coordinates (y upwards).
using Edge = OptionSet<struct EdgeTag>;
namespace edge {
inline constexpr Edge none{0}, left{1}, right{2}, top{4}, bottom{8}, all{15};
}

// The storable form of a keyboard shortcut.
struct Shortcut {
  std::int64_t keyCode = 0;
  std::uint64_t modifierFlags = 0;
  bool operator==(const Shortcut&) const = default;
  static Shortcut fromJson(const json::Json& j, const std::string& path);
  json::Json toJson() const;
};

// Every action in declaration order.
std::span<const WindowAction> allWindowActions();
std::optional<WindowAction> windowActionFromRaw(std::int64_t raw);
inline int rawValue(WindowAction a) { return static_cast<int>(a); }

// Stored and exported as its raw value.
namespace json {
template <>
struct Coder<WindowAction> {
  static WindowAction decode(const Json& j, const std::string& path);
  static Json encode(WindowAction a);
};
}  // namespace json

std::string_view name(WindowAction action);
std::optional<WindowAction> windowActionNamed(std::string_view name);
// The localisation key of the action's title, and its English text; no value for untitled actions.
std::optional<std::string_view> displayNameKey(WindowAction action);
std::optional<std::string> displayName(WindowAction action);
// The template image's name; empty for actions without a title (they get an empty image).
std::string imageName(WindowAction action);

Dimension gapsToApply(WindowAction action, const Defaults& defaults);
Edge gapSharedEdges(WindowAction action, const Defaults& defaults);
Edge gapSharedEdges(SubWindowAction sub);
bool isContained(WindowAction action, std::span<const WindowAction> actions);

// Posts the execution request of a shortcut press under the action's name.
void post(WindowAction action, NotificationCenter& center);

}  // namespace lw
