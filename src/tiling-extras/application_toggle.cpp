/*
 * Follows the front application and unbinds the action shortcuts while its id is in the disabled
 * set. A change of active window runs through activeWindowChanged into receiveFrontAppChange,
 * which records the application, switches the shortcuts and then tells observers.
 * shortcutsDisabled_ makes switching idempotent, so rebinding and snapping notices happen only on
 * a real transition. The set is read once, in the constructor.
 */
#include "tiling-extras/application_toggle.h"

#include "base/executor.h"
#include "base/json.h"
#include "base/log.h"
#include "base/notification_center.h"
#include "geometry/accessibility_element.h"
#include "geometry/defaults.h"
#include "geometry/front_application.h"
#include "platform/windows/active_window_source.h"
#include "platform/windows/window_system.h"
#include "tiling-extras/engine_notifications.h"
#include "tiling-extras/shortcut_manager.h"

namespace lw {

std::optional<std::string> ApplicationToggle::frontAppId() { return FrontApplication::id(); }

std::optional<std::string> ApplicationToggle::frontAppName() { return FrontApplication::name(); }

void ApplicationToggle::resetFrontApp() { FrontApplication::reset(); }

std::set<std::string> ApplicationToggle::readDisabledApps(const Defaults& defaults) {
  const auto& text = defaults.disabledApps.value();
  if (!text || text->empty()) return {};
  try {
    return json::parse(*text).get<std::set<std::string>>();
  } catch (const std::exception& e) {
    log::event("⌨️", "TOGGLE", std::string("Unreadable disabledApps, no application disabled: ") + e.what());
    return {};
  }
}

ApplicationToggle::ApplicationToggle(const AccessibilityContext& context, ShortcutBinder& binder,
                                     NotificationCenter& center, Executor& main,
                                     platform::ActiveWindowSource* activeWindows)
    : context_(context),
      binder_(binder),
      center_(center),
      main_(main),
      disabledApps_(readDisabledApps(context.defaults)) {
  if (!activeWindows) return;
  std::weak_ptr<int> alive = alive_;
  // alive_ dies with this object, so a callback that runs later gets null from lock() and does not
  // touch `this`.
  activeWatch_ = activeWindows->observeActiveWindow(main, [this, alive] {
    if (alive.lock()) activeWindowChanged();
  });
}

void ApplicationToggle::activeWindowChanged() {
  auto active = context_.windows.activeWindow();
  // No active window, or one without a known owner, ends as none, which keeps the previous front
  // application and shortcut state.
  auto pid = active ? context_.windows.pidOfWindow(*active) : std::nullopt;
  receiveFrontAppChange(pid ? context_.apps.application(*pid) : std::nullopt);
}

void ApplicationToggle::receiveFrontAppChange(const std::optional<platform::RunningApplication>& app) {
  if (!app) return;
  FrontApplication::record(app->appIdentity, app->localizedName);
  if (app->appIdentity) {
    if (disabledApps_.count(*app->appIdentity))
      disableShortcuts();
    else
      enableShortcuts();
    // Posted after the switch, so observers already see the new shortcut state.
    center_.post(engine_notification::frontAppChanged);
  } else {
    // Without an id there is nothing to match against the disabled set, so shortcuts come back on;
    // frontAppChanged is not posted in this case.
    enableShortcuts();
  }
  if (context_.defaults.enhancedUI.value() == EnhancedUI::frontmostDisable) {
    const AccessibilityContext* context = &context_;
    // The task captures the context instead of `this`, so only the context has to live through the
    // 50 ms. It asks for the frontmost application again, because another one may have come
    // forward meanwhile.
    main_.postAfter(Seconds(0.05), [context] {
      if (auto front = context->apps.frontmostApplication())
        AccessibilityElement(*context, {front->pid, 0}).setEnhancedUserInterface(false);
    });
  }
}

void ApplicationToggle::disableShortcuts() {
  if (shortcutsDisabled_) return;
  shortcutsDisabled_ = true;
  ShortcutManager::unbindShortcuts(binder_);
  postSnapping(false);
}

void ApplicationToggle::enableShortcuts() {
  if (!shortcutsDisabled_) return;
  shortcutsDisabled_ = false;
  ShortcutManager::bindShortcuts(binder_, center_);
  postSnapping(true);
}

void ApplicationToggle::postSnapping(bool on) {
  // Drag-to-snap pauses with the shortcuts unless the user keeps it apart.
  if (context_.defaults.ignoreDragSnapToo.enabled() == false) return;
  center_.post(engine_notification::windowSnapping, json::Json(on));
}

}  // namespace lw
