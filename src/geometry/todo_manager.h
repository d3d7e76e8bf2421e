#pragma once
// The window of the "todo" application that todo mode keeps beside the tiled area, and the screen
// todo mode last used. One per application, shared through the AccessibilityContext. Main thread only.

#include <memory>
#include <optional>
#include <utility>

#include "geometry/accessibility_element.h"

namespace lw {

struct Screen;

class TodoManager {
 public:
  // Set only by todo mode and its settings; no value until then.
  const std::shared_ptr<const Screen>& todoScreen() const { return todoScreen_; }
  void setTodoScreen(std::shared_ptr<const Screen> screen) { todoScreen_ = std::move(screen); }

  // The todo application's window: the one remembered while it exists, else the first window.
  AccessibilityElementPtr getTodoWindowElement(const AccessibilityContext& context);

 private:
  std::shared_ptr<const Screen> todoScreen_;
  std::optional<CGWindowID> rememberedWindowId_;
};

}  // namespace lw
