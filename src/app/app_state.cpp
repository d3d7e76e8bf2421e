/*
 * Holds the interface requests and publishes each assignment in one order: willChange observers
 * run while the old value still stands, then the field is set, then its own observers get the new
 * value.
 */
#include "app/app_state.h"

#include "base/settings.h"

namespace lw {

AppState::AppState(const Settings& settings) : showOnboarding_(!settings.boolValue("hasCompletedOnboarding")) {}

void AppState::setShowOnboarding(bool value) {
  willChange_.notify();
  showOnboarding_ = value;
  showOnboardingChanged_.notify(value);
}

void AppState::setShowCaptureDialog(bool value) {
  willChange_.notify();
  showCaptureDialog_ = value;
  showCaptureDialogChanged_.notify(value);
}

void AppState::setSettingsInitialTab(std::optional<std::string> tab) {
  willChange_.notify();
  settingsInitialTab_ = std::move(tab);
  settingsInitialTabChanged_.notify(settingsInitialTab_);
}

Subscription AppState::subscribeShowCaptureDialog(std::function<void(bool)> callback) {
  // Copied, not moved, because the callback is called once more below.
  auto subscription = showCaptureDialogChanged_.add(callback);
  callback(showCaptureDialog_);
  return subscription;
}

}  // namespace lw
