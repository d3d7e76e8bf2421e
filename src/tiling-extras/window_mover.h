#pragma once
// The steps a window's target frame passes through before it is set: each may replace it, e.g. to
// keep it on the screen or to centre a window whose size cannot change. Movers only compute.
// The window rect is in window coordinates (top-left, y down); screen frames are bottom-left.

#include <optional>

#include "base/geometry.h"
#include "geometry/window_action.h"

namespace lw {

class AccessibilityElement;
class Defaults;
namespace platform {
class DisplaySource;
}

class WindowMover {
 public:
  virtual ~WindowMover() = default;
  // A rect that replaces the proposed one, or none to leave it as it is.
  virtual std::optional<Rect> moveWindowRect(const Rect& windowRect, const Rect& currentScreenFrame,
                                             const Rect& visibleFrameOfDestinationScreen,
                                             const AccessibilityElement* window,
                                             std::optional<WindowAction> action) const = 0;
};

class StandardWindowMover final : public WindowMover {
 public:
  std::optional<Rect> moveWindowRect(const Rect& windowRect, const Rect& currentScreenFrame,
                                     const Rect& visibleFrameOfDestinationScreen, const AccessibilityElement* window,
                                     std::optional<WindowAction> action) const override;
};

class QuantizedWindowMover final : public WindowMover {
 public:
  std::optional<Rect> moveWindowRect(const Rect& windowRect, const Rect& currentScreenFrame,
                                     const Rect& visibleFrameOfDestinationScreen, const AccessibilityElement* window,
                                     std::optional<WindowAction> action) const override;
};

// Keeps the window's own size, centred in the proposed rect.
class CenteringFixedSizedWindowMover final : public WindowMover {
 public:
  std::optional<Rect> moveWindowRect(const Rect& windowRect, const Rect& currentScreenFrame,
                                     const Rect& visibleFrameOfDestinationScreen, const AccessibilityElement* window,
                                     std::optional<WindowAction> action) const override;
};

// Pushes the proposed rect back inside the visible frame without changing its size.
class BestEffortWindowMover final : public WindowMover {
 public:
  // The displays give the flip line (the primary monitor's top); the gap comes from the settings.
  BestEffortWindowMover(const Defaults& defaults, const platform::DisplaySource& displays)
      : defaults_(defaults), displays_(displays) {}
  std::optional<Rect> moveWindowRect(const Rect& windowRect, const Rect& currentScreenFrame,
                                     const Rect& visibleFrameOfDestinationScreen, const AccessibilityElement* window,
                                     std::optional<WindowAction> action) const override;

 private:
  const Defaults& defaults_;
  const platform::DisplaySource& displays_;
};

}  // namespace lw
