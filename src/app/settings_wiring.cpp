/*
 * Creates the objects that the settings pages share and hands them to the general page's factory
 * and to new settings views. Each object is built after the ones it refers to: the update driver,
 * then the backend that points at it, then the manager over that backend. The members are declared
 * in the same order, so destruction runs backwards and a user goes before what it uses.
 */
#include "app/settings_wiring.h"

#include "platform/autostart/linux/xdg_login_item.h"
#include "platform/updates/linux/appcast_update_backend.h"
#include "ui/settings/appearance_manager.h"
#include "ui/settings/general_settings_view.h"
#include "ui/settings/qt_appearance_backend.h"
#include "ui/settings/settings_build_settings.h"
#include "ui/settings/update_manager.h"
#include "ui/settings/update_offer_window.h"

namespace lw {

// The driver reads deps_, which is declared first and so already filled, and not the moved-from
// parameter.
SettingsWiring::SettingsWiring(Dependencies deps)
    : deps_(std::move(deps)), updateUserDriver_(std::make_unique<QtUpdateUserDriver>(deps_.appVersion, deps_.openURL)) {
  // Without a feed and its key the checker is off: the package manager alone updates then.
  updateBackend_ = makeUpdateBackend(UpdateFeedSettings::fromBuild(), deps_.settings, deps_.clock, deps_.mainExecutor,
                                     deps_.appVersion, updateUserDriver_.get());
  updates_ = std::make_unique<UpdateManager>(
      UpdateManager::Dependencies{deps_.settings, deps_.clock, deps_.mainExecutor, *updateBackend_, deps_.appVersion,
                                  build::buildNumber(), deps_.appIdentity, deps_.osVersion, std::nullopt});
  appearanceBackend_ = std::make_unique<QtAppearanceBackend>();
  appearance_ = std::make_unique<AppearanceManager>(deps_.settings, deps_.mainExecutor, *appearanceBackend_);
  loginItem_ = std::make_unique<platform::XdgLoginItem>(deps_.configHome, deps_.executable);

  // Captures `this`, so the factory must not be called after the wiring is gone.
  pages_.general = [this]() -> QWidget* {
    return new ComprehensiveGeneralSettings({deps_.settings, *appearance_, *updates_,
                                             updateBackend_->feedURL().has_value(), *loginItem_, deps_.workspaces,
                                             deps_.observeWorkspaces});
  };
}

// Defined here because the unique_ptr members need complete types to delete, and the header only
// declares them.
SettingsWiring::~SettingsWiring() = default;

std::string SettingsWiring::updateFeedURL() const { return updateBackend_->feedURL().value_or(""); }

// No member keeps the view: the caller gets a new one each time and has to give it an owner.
QWidget* SettingsWiring::makeView(std::function<void()> closeWindow) {
  return new SettingsView(
      {deps_.settings, deps_.notifications, &deps_.analytics, deps_.takeInitialTab, std::move(closeWindow), pages_});
}

}  // namespace lw
