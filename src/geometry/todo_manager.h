#pragma once
// The window of the "todo" application that todo mode keeps in a strip beside the tiled area, the
// screen todo mode last used, and the layout that puts the strip in place and every other window
// on that screen beside it. One per application, shared through the AccessibilityContext. Main
// thread only.

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "geometry/accessibility_element.h"

namespace lw {

class Settings;
struct Screen;

class TodoManager {
 public:
  // The application's own windows are never pushed aside; its pid comes from the caller.
  explicit TodoManager(std::optional<pid_t> ownPid = std::nullopt) : ownPid_(ownPid) {}

  // Set only by todo mode and its settings; no value until then.
  const std::shared_ptr<const Screen>& todoScreen() const { return todoScreen_; }
  void setTodoScreen(std::shared_ptr<const Screen> screen) { todoScreen_ = std::move(screen); }

  // The todo application's window: the one remembered while it exists, else the first window.
  AccessibilityElementPtr getTodoWindowElement(const AccessibilityContext& context);

  // Reflow: records the todo screen, moves every other window on it out of the strip and puts the
  // todo window into the strip. Needs the context's displays layer.
  void moveAllWindows(const AccessibilityContext& context, bool bringToFront);
  // Pushes (and if need be narrows) the window so that it stays within `allowed` on the strip's side.
  static void moveWindowOutOfSidebar(AccessibilityElement& window, const Rect& allowed);

  // Stores {"keyCode", "modifierFlags" Control+Option} under the key unless it holds a shortcut.
  static void registerDefaultShortcut(Settings& settings, const std::string& key, int keyCode);
  static void registerToggleTodoDefaultShortcut(Settings& settings);  // "toggleTodo", B
  static void registerReflowTodoDefaultShortcut(Settings& settings);  // "reflowTodo", N

 private:
  std::optional<pid_t> ownPid_;
  std::shared_ptr<const Screen> todoScreen_;
  std::optional<CGWindowID> rememberedWindowId_;
};

}  // namespace lw
