/*
 * Answers a browser shortcut by minimising the application's own window and opening the
 * workspace's browser. activateBrowser looks the browser up and returns without waiting: window
 * changes and alerts are posted to the main executor, the opening to the global one. A failed
 * lookup ends in an alert, a failed opening only in a log line.
 */
#include "launch/browser_activator.h"

#include "base/executor.h"
#include "base/json.h"
#include "base/log.h"
#include "launch/launch_services.h"
#include "model/browser_profile.h"
#include "platform/apps/application_launcher.h"

namespace lw {

void BrowserActivator::activateBrowser(const BrowserProfile& profile) {
  std::string name = displayName(profile.browserType());
  log::line("🚀 Activating browser: " + profile.name + " (" + name + ")");
  // Posted before the lookup, so the window is minimised even when an alert follows.
  deps_.main.post([this] { minimizeMainWindowForActivation(); });
  BrowserType type = profile.browserType();
  if (!deps_.browsers.isInstalled(type)) {
    deps_.main.post(
        [this, name] { deps_.alerts.showErrorAlert("Browser Not Found", name + " is not installed on this system."); });
    return;
  }
  // No path is looked up for BrowserType::none; the empty string leads to the "Path Not Found"
  // alert.
  std::string path = type == BrowserType::none ? std::string() : deps_.browsers.applicationPath(type);
  if (path.empty()) {
    deps_.main.post([this, name] {
      deps_.alerts.showErrorAlert("Browser Path Not Found", "Could not locate " + name + " application.");
    });
    return;
  }
  // Finding the running browser reads the window list: not on the main thread.
  deps_.global.post([this, path, profile] { openBrowserApplication(path, profile); });
}

void BrowserActivator::openBrowserApplication(const std::string& path, const BrowserProfile& profile) {
  // The empty list means no URLs are passed along with the application.
  auto opened = deps_.applications.open(path, {});
  logBrowserActivation(opened ? std::nullopt : std::optional<std::string>(opened.error().message), profile);
}

void BrowserActivator::logBrowserActivation(const std::optional<std::string>& error, const BrowserProfile& profile) {
  if (error)
    log::line("❌ Failed to activate " + displayName(profile.browserType()) + ": " + *error);
  else
    log::line("✅ Successfully activated " + displayName(profile.browserType()));
}

void BrowserActivator::minimizeMainWindowForActivation() {
  // Without a window there is nothing to minimise, and the log line is left out too.
  if (!deps_.ownWindow.exists()) return;
  deps_.ownWindow.minimize();
  log::line("✅ Larchwise app minimized for browser activation");
}

}  // namespace lw
