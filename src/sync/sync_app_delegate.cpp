/*
 * Passes platform events on to the sync engine and the shell. Starting sync and routing URLs are
 * posted to the main executor, and each posted task first checks a weak copy of alive_, so one
 * that runs after the delegate is destroyed does nothing. Pushes go to the engine at once, which
 * ignores them until it has started.
 */
#include "sync/sync_app_delegate.h"

#include "base/executor.h"
#include "base/settings.h"
#include "sync/sync_engine.h"
#include "sync/sync_log_buffer.h"

namespace lw {

void SyncAppDelegate::applicationDidFinishLaunching() {
  didFailToRegisterForRemoteNotifications("not available on this platform; the sync server's notifications are used");
  if (deps_.scheduleStartupWorkspace) deps_.scheduleStartupWorkspace();
  if (deps_.settings.boolValue(SyncEngine::kEnabledKey)) {
    std::weak_ptr<int> alive = alive_;
    // The task captures this, so the expiry check must come before deps_ is touched.
    deps_.mainExecutor.post([this, alive] {
      if (!alive.expired()) deps_.engine.start();
    });
  }
}

void SyncAppDelegate::applicationWillBecomeActive() {
  windowsVisibleBeforeActivation_ = deps_.shell.anyWindowVisible();
}

void SyncAppDelegate::openURLs(const std::vector<std::string>& urls) {
  deps_.shell.orderOutWindows(kWelcomeWindowTitle);
  // One task per URL, in order. A forwarded URL does not activate this process, so there is
  // nothing to hide again afterwards.
  std::weak_ptr<int> alive = alive_;
  for (const auto& url : urls)
    deps_.mainExecutor.post([this, alive, url] {
      if (!alive.expired()) deps_.shell.routeURL(url);
    });
}

void SyncAppDelegate::didReceiveRemoteNotification(const SyncNotificationUserInfo& userInfo) {
  deps_.engine.handleRemoteNotification(userInfo);
}

void SyncAppDelegate::didFailToRegisterForRemoteNotifications(const std::string& localizedDescription) {
  deps_.log.append("Failed to register for remote notifications: " + localizedDescription,
                   SyncLogEntry::Level::warning);
}

}  // namespace lw
