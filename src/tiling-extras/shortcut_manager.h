#pragma once
// Turns shortcut presses into action requests and handles every action request, whoever posted
// it: the multi-window and todo actions go to their managers, a repeated action may move on to the
// next screen ("cycleMonitor"), everything else is executed. Main thread only.

#include <cstdint>
#include <vector>

#include "base/notification_center.h"
#include "base/observers.h"
#include "geometry/execution.h"

namespace lw {

struct AccessibilityContext;
class AccessibilityElement;
class ShortcutBinder;
class WindowManager;

class ShortcutManager {
 public:
  // Observes the request of every action while it lives.
  ShortcutManager(const AccessibilityContext& context, WindowManager& windowManager, WindowHistory& history,
                  NotificationCenter& center);
  ShortcutManager(const ShortcutManager&) = delete;
  ShortcutManager& operator=(const ShortcutManager&) = delete;

  // Every action's shortcut, stored under the action's name, posts that action's request.
  static void bindShortcuts(ShortcutBinder& binder, NotificationCenter& center);
  static void unbindShortcuts(ShortcutBinder& binder);

  // A payload that is no request is ignored.
  void windowActionTriggered(const NotificationCenter::Payload& payload);
  bool isRepeatedCommand(WindowAction action, const AccessibilityElement& window, std::uint32_t windowId) const;

 private:
  const AccessibilityContext& context_;
  WindowManager& windowManager_;
  WindowHistory& history_;
  std::vector<Subscription> observations_;
};

}  // namespace lw
