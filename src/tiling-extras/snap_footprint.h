#pragma once
// Where a snap area's footprint goes: the rect the window will take (the action's calculation and
// gap step, as execution does), the point a new footprint grows from, and how it is shown.
// Screen coordinates (bottom-left origin, y up).

#include <cstdint>
#include <optional>

#include "base/geometry.h"
#include "geometry/screen_detection.h"
#include "geometry/window_action.h"
#include "tiling-extras/snap_areas.h"

namespace lw {

struct AccessibilityContext;
class Footprint;
class WindowCalculationFactory;

// No rect for an action without a calculation or one that gives the null rect. `windowFrame` is in
// window coordinates, as read from the window.
std::optional<Rect> footprintRect(const AccessibilityContext& context, const WindowCalculationFactory& calculations,
                                  const ScreenContext& screens, const Screen& screen, WindowAction action,
                                  std::uint32_t windowId, const Rect& windowFrame);

// The point of the rect that faces the snap area's position; none for the centre.
std::optional<Point> footprintStartOrigin(Directional position, const Rect& rect);

// With a duration multiplier, a footprint not yet shown grows from its start point and one already
// shown glides to the new rect; without one it jumps there.
void showFootprint(Footprint& footprint, const Defaults& defaults, Directional position, const Rect& rect);

}  // namespace lw
