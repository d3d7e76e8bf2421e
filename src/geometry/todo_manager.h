#pragma once
// The window of the "todo" application that todo mode keeps beside the tiled area, and the screen
// todo mode last used. Main thread only.

#include <memory>
#include <optional>

#include "geometry/accessibility_element.h"

namespace lw {

struct Screen;

class TodoManager {
 public:
  // Set only by todo mode and its settings; no value until then.
  static inline std::shared_ptr<const Screen> todoScreen;

  // The todo application's window: the one remembered while it exists, else the first window.
  static AccessibilityElementPtr getTodoWindowElement(const AccessibilityContext& context);

  // For tests: forget the remembered window.
  static void reset() { rememberedWindowId_.reset(); }

 private:
  static inline std::optional<CGWindowID> rememberedWindowId_;
};

}  // namespace lw
