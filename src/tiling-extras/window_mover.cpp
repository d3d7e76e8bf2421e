/*
 * Computes replacements for a proposed window rect, one small rule per mover, without touching the
 * window. WindowManager::apply chains them, feeding each answer to the next mover and reading none
 * as "no change". The movers keep no state between calls, but centring has to run before
 * BestEffort, which needs the final size.
 */
#include "tiling-extras/window_mover.h"

#include <cmath>

#include "geometry/accessibility_element.h"
#include "geometry/defaults.h"
#include "geometry/screen_detection.h"
#include "platform/displays/display_source.h"

namespace lw {

std::optional<Rect> StandardWindowMover::moveWindowRect(const Rect& windowRect, const Rect&, const Rect&,
                                                        const AccessibilityElement* window,
                                                        std::optional<WindowAction>) const {
  // With no window there is nothing to check and the rect passes through; a window whose frame
  // cannot be read gives none.
  if (!window) return windowRect;
  if (!window->frame()) return std::nullopt;
  return windowRect;
}

std::optional<Rect> QuantizedWindowMover::moveWindowRect(const Rect& windowRect, const Rect&, const Rect&,
                                                         const AccessibilityElement* window,
                                                         std::optional<WindowAction>) const {
  if (!window) return std::nullopt;
  return windowRect;
}

std::optional<Rect> CenteringFixedSizedWindowMover::moveWindowRect(const Rect& windowRect, const Rect&, const Rect&,
                                                                   const AccessibilityElement* window,
                                                                   std::optional<WindowAction>) const {
  if (!window) return std::nullopt;
  auto current = window->frame();
  if (!current) return std::nullopt;
  const Rect& c = *current;
  const Rect& p = windowRect;
  // A window 400 wide in a target 1000 wide starting at 100 lands at 100 + round(300) = 400. A
  // larger window gets a negative offset and hangs over both sides evenly, which BestEffort may
  // then shift.
  double x = c.size.width == p.size.width ? c.origin.x : p.minX() + std::round((p.size.width - c.size.width) * 0.5);
  double y = c.size.height == p.size.height ? c.origin.y : p.minY() + std::round((p.size.height - c.size.height) * 0.5);
  return Rect{x, y, c.size.width, c.size.height};
}

std::optional<Rect> BestEffortWindowMover::moveWindowRect(const Rect& windowRect, const Rect&,
                                                          const Rect& visibleFrameOfDestinationScreen,
                                                          const AccessibilityElement* window,
                                                          std::optional<WindowAction> action) const {
  if (!window) return std::nullopt;
  using A = WindowAction;
  // Desktops span every monitor here (no separate Spaces), so a doubled window may cross screens.
  if (action == A::doubleHeightUp || action == A::doubleHeightDown || action == A::doubleWidthLeft ||
      action == A::doubleWidthRight)
    return windowRect;
  auto displays = displays_.displays();
  // The first display's top edge is the flip line, needed because the visible frame arrives with y
  // up while the proposed rect has y down.
  double flipLine = displays.empty() ? 0 : displays.front().frame.maxY();
  Rect v = flipRect(visibleFrameOfDestinationScreen, flipLine);
  const Rect& p = windowRect;
  double g = defaults_.gapSize.value();
  double x = p.origin.x, y = p.origin.y;
  // The near edge is tested first and gets no gap; only a far overhang is pulled back with one.
  // With a visible frame from 0 to 1920, gap 10 and a rect 600 wide at 1500, the right edge of
  // 2100 is too far, so x becomes 1920 - 600 - 10 = 1310.
  if (v.minX() > p.minX())
    x = v.minX();
  else if (p.minX() + p.size.width > v.minX() + v.size.width)
    x = v.minX() + v.size.width - p.size.width - g;
  if (v.minY() > p.minY())
    y = v.minY();
  else if (p.minY() + p.size.height > v.minY() + v.size.height)
    y = v.minY() + v.size.height - p.size.height - g;
  return Rect{x, y, p.size.width, p.size.height};
}

}  // namespace lw
