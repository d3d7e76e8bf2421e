#include "geometry/todo_manager.h"

#include <algorithm>
#include <cmath>

#include "base/json.h"
#include "base/settings.h"
#include "geometry/defaults.h"
#include "geometry/screens.h"
#include "geometry/window_action.h"
#include "platform/displays/display_source.h"
#include "platform/hotkeys/key_codes.h"

namespace lw {

// Remembers an id rather than an element, since each call works on a newly fetched window list.
// The id is dropped when no application is set, its windows cannot be read, or no listed window
// bears it; in that last case the front window takes over.
AccessibilityElementPtr TodoManager::getTodoWindowElement(const AccessibilityContext& context) {
  const auto& bundle = context.defaults.todoApplication.value();
  if (!bundle) {
    rememberedWindowId_.reset();
    return nullptr;
  }
  auto app = AccessibilityElement::makeForAppIdentity(context, *bundle);
  auto windows = app ? app->windowElements() : std::nullopt;
  if (!windows) {
    rememberedWindowId_.reset();
    return nullptr;
  }
  if (rememberedWindowId_) {
    for (auto& w : *windows)
      if (w->windowId() == rememberedWindowId_) return w;
    rememberedWindowId_.reset();
  }
  if (windows->empty()) return nullptr;
  rememberedWindowId_ = windows->front()->windowId();
  if (!rememberedWindowId_) return nullptr;
  for (auto& w : *windows)
    if (w->windowId() == rememberedWindowId_) return w;
  return nullptr;
}

namespace {
constexpr std::uint64_t kControlOption = mac_modifier_flag::control | mac_modifier_flag::option;
}  // namespace

void TodoManager::moveAllWindows(const AccessibilityContext& context, bool bringToFront) {
  const Defaults& d = context.defaults;
  ScreenDetection detection(d);
  auto todoWindow = getTodoWindowElement(context);
  Rect todoFrame = todoWindow ? todoWindow->frame().value_or(nullRect()) : Rect{0, 0, 0, 0};
  ScreenContext screens = readScreens(context);
  auto usable = detection.detectScreens(todoFrame, screens);
  todoScreen_ = usable ? std::make_shared<const Screen>(usable->currentScreen) : nullptr;

  std::vector<AccessibilityElementPtr> windows;
  for (auto& w : AccessibilityElement::getAllWindowElements(context)) {
    auto pid = w->pid();
    // A window whose pid cannot be read stays in the list and is laid out like the others.
    if (ownPid_ && pid && *pid == *ownPid_) continue;
    windows.push_back(w);
  }

  todoWindow = getTodoWindowElement(context);
  if (!todoWindow) return;
  if (!todoScreen_) {
    if (bringToFront) todoWindow->bringToFront(false);
    return;
  }
  const Screen todoScreen = *todoScreen_;
  screens = readScreens(context);  // now with the strip reserved on the todo screen
  // Only the horizontal edges of this rectangle are used for the pushing, so unlike the strip it
  // is not flipped.
  Rect allowed = adjustedVisibleFrame(todoScreen, false, false, screens, d);
  auto todoId = todoWindow->getWindowId();
  for (auto& w : windows) {
    if (w->getWindowId() == todoId) continue;
    auto frame = w->frame();
    if (!frame) continue;
    auto own = detection.detectScreens(*frame, screens);
    if (own && own->currentScreen.id == todoScreen.id) moveWindowOutOfSidebar(*w, allowed);
  }

  Rect t = adjustedVisibleFrame(todoScreen, true, false, screens, d);
  double width = todoSidebarWidth(t.width(), d);
  bool left = d.todoSidebarSide.value() == TodoSidebarSide::left;
  Rect strip{left ? t.minX() : t.maxX() - width, t.minY(), width, t.height()};
  strip = flipRect(strip, screens.flipLine());
  double g = d.gapSize.value();
  // Leaves a full gap at the screen edge and half a gap towards the tiled area, where the
  // neighbour supplies the other half. With gap 10, a right strip spanning 1040 to 1440 shrinks to
  // 1050 to 1430, then widens and shifts to 1045 to 1430.
  if (g > 0) {
    strip = strip.insetBy(g, g);
    strip.size.width += g * 0.5;
    if (!left) strip.origin.x -= g * 0.5;
  }
  todoWindow->setFrame(strip, false);
  if (bringToFront) todoWindow->bringToFront(false);
}

void TodoManager::moveWindowOutOfSidebar(AccessibilityElement& window, const Rect& allowed) {
  auto frame = window.frame();
  if (!frame) return;
  const Rect f = *frame;
  const Defaults& d = window.context().defaults;
  double h = d.gapSize.value() * 0.5;
  double x = f.origin.x, width = f.size.width;
  if (d.todoSidebarSide.value() == TodoSidebarSide::left) {
    double l = allowed.minX() + h;
    if (f.minX() >= l) return;
    // With `allowed` from 400 to 1440 and gap 10, l is 405. A window at 300, 600 wide, just moves
    // to 405; one 1200 wide would have to start at 240, so it is cut to 1035 and starts at 405.
    x = std::min(f.origin.x + (l - f.minX()), allowed.maxX() - f.size.width);
    if (x < l) {
      width -= l - x;
      x = l;
    }
  } else {
    double r = allowed.maxX() - h;
    if (f.maxX() <= r) return;
    // The shift left stops at the allowed left edge, and the outer min keeps a window that already
    // starts beyond that edge from being moved right. What still passes r is cut from the width.
    x = std::min(std::max(allowed.minX(), f.origin.x - (f.maxX() - r)), f.origin.x);
    if (x + width > r) width -= x + width - r;
  }
  window.setFrame({x, f.origin.y, width, f.size.height}, false);
}

void TodoManager::registerDefaultShortcut(Settings& settings, const std::string& key, int keyCode) {
  if (auto stored = settings.object(key); stored && stored->is_object()) return;
  settings.setJson(key, Shortcut{keyCode, kControlOption}.toJson());
}

void TodoManager::registerToggleTodoDefaultShortcut(Settings& settings) {
  registerDefaultShortcut(settings, "toggleTodo", 11);
}

void TodoManager::registerReflowTodoDefaultShortcut(Settings& settings) {
  registerDefaultShortcut(settings, "reflowTodo", 45);
}

}  // namespace lw
