#pragma once
// The Stage Manager strip. No X11 window manager has one: the state reads as off, no strip is
// present and it holds no groups; the lookups still follow their rules, so they say so plainly.

#include <optional>
#include <vector>

#include "base/geometry.h"
#include "geometry/window_util.h"

namespace lw {

struct AccessibilityContext;

class StageUtil {
 public:
  static bool stageManagerEnabled();
  static bool isStageStripShown();
  // With no Dock setting to read, the strip follows the writing direction of the user's language.
  static bool isStageStripOnRight();
  // screenFrame: the screen in bottom-left coordinates.
  static bool isStageStripWindow(const AccessibilityContext& context, const WindowInfo& info, const Rect& screenFrame);
  static bool isStageStripPresent(const AccessibilityContext& context, const std::optional<Rect>& screenFrame);
  static std::vector<std::vector<CGWindowID>> getStageStripWindowGroups(const AccessibilityContext& context,
                                                                        const std::optional<Rect>& screenFrame);
  static std::optional<std::vector<CGWindowID>> getStageStripWindowGroup(const AccessibilityContext& context,
                                                                         CGWindowID windowId,
                                                                         const std::optional<Rect>& screenFrame);
};

}  // namespace lw
