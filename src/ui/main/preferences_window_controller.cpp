#include "ui/main/preferences_window_controller.h"

#include "base/executor.h"
#include "base/log.h"
#include "base/notification_center.h"
#include "ui/main/open_main_window_handler.h"

namespace lw {

PreferencesWindowController::PreferencesWindowController(Dependencies deps) : deps_(std::move(deps)) {}

PreferencesWindowController::~PreferencesWindowController() = default;

void PreferencesWindowController::showPreferences(std::optional<SettingsTab> tab) {
  if (tab && deps_.setSettingsInitialTab) deps_.setSettingsInitialTab(*tab);
  deps_.application.unhide();
  deps_.application.activate();
  if (window_) {
    // The open view takes the pending tab on this notice; without a tab it keeps the one it shows.
    if (tab) deps_.notifications.post(kSelectTabNotification);
    // Posting may have closed the window.
    if (window_) window_->makeKeyAndOrderFront();
    return;
  }
  std::weak_ptr<int> alive = alive_;
  auto window = deps_.factory.makeWindow([this, alive] {
    if (!alive.expired()) windowWillClose();
  });
  window_ = std::move(window);
  window_->makeKeyAndOrderFront();
}

void PreferencesWindowController::windowWillClose() {
  // Called from inside the window's own close: it is released on the next turn, not under itself.
  std::shared_ptr<PreferencesWindow> closing = std::move(window_);
  deps_.mainExecutor.post([closing] {});
}

void PreferencesWindowController::closeWindowLater() {
  std::weak_ptr<int> alive = alive_;
  deps_.mainExecutor.post([this, alive] {
    if (alive.expired() || !window_) return;
    window_->close();
  });
}

void PreferencesWindowController::showMainWindow() {
  deps_.application.unhide();
  const auto windows = deps_.application.windows();
  for (std::size_t i = 0; i < windows.size(); ++i) {
    if (windows[i].canBecomeMain && windows[i].title == kMainWindowTitle) {
      deps_.application.makeKeyAndOrderFront(i);
      deps_.application.activate();
      return;
    }
  }
  if (const auto& handler = openMainWindowHandler()) {
    handler(kMainSceneID);
  } else if (deps_.openNewMainWindow) {
    deps_.openNewMainWindow();
  } else {
    log::event("\u26A0\uFE0F", "App", "no main window to bring back");
  }
  deps_.application.activate();
}

}  // namespace lw
