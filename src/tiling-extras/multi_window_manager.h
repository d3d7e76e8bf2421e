#pragma once
// The actions that move many windows at once: tile all, cascade all, cascade the active
// application's windows, and mirror every window left-to-right. They keep no state and record no
// history. Window coordinates (top-left, y down) throughout. Main thread only.

#include <optional>
#include <vector>

#include "geometry/accessibility_element.h"
#include "geometry/screen_detection.h"

namespace lw {

class MultiWindowManager {
 public:
  struct WindowsOnScreen {
    UsableScreens screens;
    ScreenContext allScreens;  // the read the screens came from
    std::vector<AccessibilityElementPtr> windows;
  };

  // The given window (else the front one), its screens, and the eligible windows on its screen,
  // sorted by process id (highest first, stable) when asked. None (after a beep) without a window
  // or a screen.
  static std::optional<WindowsOnScreen> allWindowsOnScreen(const AccessibilityContext& context,
                                                           AccessibilityElementPtr window, bool sortByPid);
  static void tileAllWindows(const AccessibilityContext& context, AccessibilityElementPtr window);
  static void cascadeAllWindows(const AccessibilityContext& context, AccessibilityElementPtr window);
  static void cascadeActiveAppWindows(const AccessibilityContext& context, AccessibilityElementPtr window);
};

class ReverseAllManager {
 public:
  // Silent when nothing can be done: reverse all never beeps.
  static void reverseAll(const AccessibilityContext& context, AccessibilityElementPtr window);
};

}  // namespace lw
