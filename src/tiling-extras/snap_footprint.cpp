/*
 * Turns a snap action into a preview rectangle and drives the footprint window to it. The drag
 * handler first asks for the rect, which goes through the same calculation and gap steps as a real
 * execution, then passes it with the snap position to be shown. Nothing is kept between calls;
 * whether the footprint grows or glides depends on whether it is already shown.
 */
#include "tiling-extras/snap_footprint.h"

#include "geometry/accessibility_element.h"
#include "geometry/browser_window_manager.h"
#include "geometry/defaults.h"
#include "geometry/todo_manager.h"
#include "geometry/window_calculation.h"
#include "tiling-extras/footprint.h"

namespace lw {

std::optional<Rect> footprintRect(const AccessibilityContext& context, const WindowCalculationFactory& calculations,
                                  const ScreenContext& screens, const Screen& screen, WindowAction action,
                                  std::uint32_t windowId, const Rect& windowFrame) {
  const WindowCalculation* calculation = calculations.calculation(action);
  if (!calculation) return std::nullopt;

  bool isTodoWindow = false;
  if (context.todo)
    if (auto todoWindow = context.todo->getTodoWindowElement(context))
      isTodoWindow = todoWindow->windowId() == windowId;

  Rect visible = adjustedVisibleFrame(screen, isTodoWindow, false, screens, context.defaults);
  // The frame arrives in window coordinates and is flipped here, because the calculation works
  // with y up.
  auto result =
      calculation->calculateRect({{windowId, flipRect(windowFrame, screens.flipLine())}, visible, action, {}});
  if (isNull(result.rect)) return std::nullopt;
  // The sub-action the calculation settled on is passed along with the action, so the gaps follow
  // the actual result.
  return GapCalculation::applyGaps(result.rect, action, result.resultingSubAction, context.defaults);
}

std::optional<Point> footprintStartOrigin(Directional position, const Rect& r) {
  // For the top position, a rect at (0, 400) sized 800 by 400 gives (400, 800), the middle of its
  // upper edge.
  const double midX = r.origin.x + r.size.width / 2, midY = r.origin.y + r.size.height / 2;
  switch (position) {
    case Directional::tl:
      return Point{r.minX(), r.maxY()};
    case Directional::t:
      return Point{midX, r.maxY()};
    case Directional::tr:
      return Point{r.maxX(), r.maxY()};
    case Directional::l:
      return Point{r.minX(), midY};
    case Directional::r:
      return Point{r.maxX(), midY};
    case Directional::bl:
      return Point{r.minX(), r.minY()};
    case Directional::b:
      return Point{midX, r.minY()};
    case Directional::br:
      return Point{r.maxX(), r.minY()};
    case Directional::c:
      return std::nullopt;
  }
  return std::nullopt;
}

void showFootprint(Footprint& footprint, const Defaults& defaults, Directional position, const Rect& rect) {
  const double multiplier = defaults.footprintAnimationDurationMultiplier.value();
  if (multiplier <= 0) {
    footprint.setFrame(rect, true);
    footprint.orderFront();
    return;
  }
  // This must precede orderFront, so that a new footprint appears with zero size at its start
  // point instead of at its previous frame.
  if (!footprintShown(footprint, defaults))
    if (auto start = footprintStartOrigin(position, rect)) footprint.setFrame(Rect{*start, Size{0, 0}}, false);
  footprint.orderFront();
  footprint.animateFrame(rect, footprint.animationResizeTime(rect) * multiplier);
}

}  // namespace lw
