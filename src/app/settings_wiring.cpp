#include "app/settings_wiring.h"

#include "platform/autostart/linux/xdg_login_item.h"
#include "platform/updates/update_backend.h"
#include "ui/settings/appearance_manager.h"
#include "ui/settings/general_settings_view.h"
#include "ui/settings/qt_appearance_backend.h"
#include "ui/settings/update_manager.h"

namespace lw {

SettingsWiring::SettingsWiring(Dependencies deps)
    : deps_(std::move(deps)), updateBackend_(std::make_unique<UnconfiguredUpdateBackend>()) {
  // No update feed is configured in this build: packages are updated by the package manager.
  updates_ = std::make_unique<UpdateManager>(
      UpdateManager::Dependencies{deps_.settings, deps_.clock, deps_.mainExecutor, *updateBackend_, deps_.appVersion,
                                  "1", deps_.bundleIdentifier, deps_.osVersion, std::nullopt});
  appearanceBackend_ = std::make_unique<QtAppearanceBackend>();
  appearance_ = std::make_unique<AppearanceManager>(deps_.settings, deps_.mainExecutor, *appearanceBackend_);
  loginItem_ = std::make_unique<platform::XdgLoginItem>(deps_.configHome, deps_.executable);

  pages_.general = [this]() -> QWidget* {
    return new ComprehensiveGeneralSettings({deps_.settings, *appearance_, *updates_,
                                             updateBackend_->feedURL().has_value(), *loginItem_, deps_.workspaces,
                                             deps_.observeWorkspaces});
  };
}

SettingsWiring::~SettingsWiring() = default;

QWidget* SettingsWiring::makeView(std::function<void()> closeWindow) {
  return new SettingsView(
      {deps_.settings, deps_.notifications, &deps_.analytics, deps_.takeInitialTab, std::move(closeWindow), pages_});
}

}  // namespace lw
