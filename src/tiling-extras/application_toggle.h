#pragma once
// Switches every action shortcut off while an application of the user's disabled list is in front
// ("disabledApps": a JSON array text of application ids), and remembers the front application for
// the window-under-cursor lookup. Main thread only.

#include <memory>
#include <optional>
#include <set>
#include <string>

#include "base/observers.h"
#include "geometry/front_application.h"
#include "platform/apps/running_applications.h"

namespace lw {

class Defaults;
class Executor;
class NotificationCenter;
class ShortcutBinder;
struct AccessibilityContext;
namespace platform {
class ActiveWindowSource;
}

class ApplicationToggle {
 public:
  static constexpr const char* kEngineAppIdentity = FrontApplication::kEngineAppIdentity;

  // With a source of active-window changes it follows them: the active window's owner is the front
  // application.
  ApplicationToggle(const AccessibilityContext& context, ShortcutBinder& binder, NotificationCenter& center,
                    Executor& main, platform::ActiveWindowSource* activeWindows = nullptr);

  // The front application as `FrontApplication` holds it: the engine's own id until a toggle has seen one.
  static std::optional<std::string> frontAppId();
  static std::optional<std::string> frontAppName();
  // Forgets the front application (tests; a new session).
  static void resetFrontApp();

  const std::set<std::string>& disabledApps() const { return disabledApps_; }
  bool shortcutsDisabled() const { return shortcutsDisabled_; }

  // A new front application; none changes nothing.
  void receiveFrontAppChange(const std::optional<platform::RunningApplication>& app);
  void disableShortcuts();
  void enableShortcuts();

  // The stored list; unreadable text reads as empty, with a log line.
  static std::set<std::string> readDisabledApps(const Defaults& defaults);

 private:
  void postSnapping(bool on);
  void activeWindowChanged();

  const AccessibilityContext& context_;
  ShortcutBinder& binder_;
  NotificationCenter& center_;
  Executor& main_;
  std::set<std::string> disabledApps_;
  bool shortcutsDisabled_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  Subscription activeWatch_;
};

}  // namespace lw
