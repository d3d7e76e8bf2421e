#include "tiling-extras/shortcut_manager.h"

#include "base/json.h"
#include "geometry/accessibility_element.h"
#include "geometry/defaults.h"
#include "geometry/ordered_window_actions.h"
#include "geometry/screens.h"
#include "geometry/todo_manager.h"
#include "platform/hotkeys/shortcut_binder.h"
#include "platform/windows/window_system.h"
#include "tiling-extras/engine_screens.h"
#include "tiling-extras/multi_window_manager.h"
#include "tiling-extras/window_manager.h"

namespace lw {

ShortcutManager::ShortcutManager(const AccessibilityContext& context, WindowManager& windowManager,
                                 WindowHistory& history, NotificationCenter& center)
    : context_(context), windowManager_(windowManager), history_(history) {
  for (WindowAction action : orderedWindowActions())
    observations_.push_back(center.addObserver(
        std::string(name(action)), [this](const NotificationCenter::Payload& p) { windowActionTriggered(p); }));
}

void ShortcutManager::bindShortcuts(ShortcutBinder& binder, NotificationCenter& center) {
  // The bound callback keeps a reference to the centre, so the centre must outlive the binding.
  for (WindowAction action : orderedWindowActions())
    binder.bind(std::string(name(action)), [&center, action] { post(action, center); });
}

void ShortcutManager::unbindShortcuts(ShortcutBinder& binder) {
  for (WindowAction action : orderedWindowActions()) binder.unbind(std::string(name(action)));
}

namespace {
// Display moves and step resizes: a repeat runs them again as they are instead of aiming them at
// the next screen.
bool neverCycles(WindowAction a) {
  using A = WindowAction;
  switch (a) {
    case A::previousDisplay:
    case A::nextDisplay:
    case A::larger:
    case A::smaller:
    case A::largerWidth:
    case A::smallerWidth:
    case A::largerHeight:
    case A::smallerHeight:
      return true;
    default:
      return false;
  }
}
}  // namespace

void ShortcutManager::windowActionTriggered(const NotificationCenter::Payload& payload) {
  ExecutionParameters params;
  try {
    params = ExecutionParameters::fromJson(payload, "request");
  } catch (const json::DecodingError&) {
    return;
  }
  // The payload holds only a reference to its window, so the element is rebuilt here on this
  // object's context.
  if (auto element = ExecutionParameters::elementOf(payload))
    params.windowElement = std::make_shared<AccessibilityElement>(
        context_, WindowRef{static_cast<pid_t>(element->first), element->second});

  using A = WindowAction;
  switch (params.action) {
    case A::reverseAll:
      return ReverseAllManager::reverseAll(context_, params.windowElement);
    case A::tileAll:
      return MultiWindowManager::tileAllWindows(context_, params.windowElement);
    case A::cascadeAll:
      return MultiWindowManager::cascadeAllWindows(context_, params.windowElement);
    case A::cascadeActiveApp:
      return MultiWindowManager::cascadeActiveAppWindows(context_, params.windowElement);
    case A::leftTodo:
    case A::rightTodo:
      if (context_.todo) context_.todo->moveAllWindows(context_, true);
      return;
    default:
      break;
  }

  if (context_.defaults.subsequentExecutionMode.value() == SubsequentExecutionMode::cycleMonitor &&
      !neverCycles(params.action)) {
    // Window and id are settled first because the repeat check and the rebuilt request need both.
    auto window = params.windowElement ? params.windowElement : AccessibilityElement::getFrontWindowElement(context_);
    if (!window) return context_.windows.beep();
    auto windowId = params.windowId ? params.windowId : window->getWindowId();
    if (!windowId) return context_.windows.beep();
    if (isRepeatedCommand(params.action, *window, *windowId)) {
      auto usable =
          ScreenDetection(context_.defaults).detectScreens(window->frame().value_or(nullRect()), readScreens(context_));
      // Without an adjacent screen the repeat runs as it was requested.
      if (usable && usable->adjacentScreens) {
        // The source becomes a keyboard shortcut, whoever posted the request.
        params = ExecutionParameters{params.action,
                                     params.updateRestoreRect,
                                     std::make_shared<const Screen>(usable->adjacentScreens->next),
                                     window,
                                     windowId,
                                     ExecutionSource::keyboardShortcut};
        // Erased before the request is executed, so that the action on the old screen no longer
        // counts as this window's last one.
        history_.lastTilvaneActions.erase(*windowId);
      }
    }
  }
  windowManager_.execute(params);
}

bool ShortcutManager::isRepeatedCommand(WindowAction action, const AccessibilityElement& window,
                                        std::uint32_t windowId) const {
  // Maximize also counts as repeated with no history at all, when the window already has the size
  // of the visible frame. Only sizes are compared, so its position does not matter.
  if (action == WindowAction::maximize) {
    auto frame = window.frame();
    auto usable =
        frame ? ScreenDetection(context_.defaults).detectScreens(*frame, readScreens(context_)) : std::nullopt;
    if (usable && frame->size == usable->currentScreen.visibleFrame.size) return true;
  }
  auto it = history_.lastTilvaneActions.find(windowId);
  return it != history_.lastTilvaneActions.end() && it->second.action == action;
}

}  // namespace lw
