#pragma once
// The app-wide requests for user interface that parts of the application which do not own each
// other make of one another: open the capture window, open the settings at a tab, show onboarding.
// Every assignment publishes, an equal value too, so a second request reopens the capture window.
// Main thread only.

#include <functional>
#include <optional>
#include <string>

#include "base/observers.h"

namespace lw {

class Settings;

class AppState {
 public:
  // `showOnboarding` starts as the negation of "hasCompletedOnboarding", read once here.
  explicit AppState(const Settings& settings);
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  bool showOnboarding() const { return showOnboarding_; }
  bool showCaptureDialog() const { return showCaptureDialog_; }
  // The settings tab to open at, by its raw text; none leaves the settings window's own choice.
  const std::optional<std::string>& settingsInitialTab() const { return settingsInitialTab_; }

  void setShowOnboarding(bool value);
  void setShowCaptureDialog(bool value);
  void setSettingsInitialTab(std::optional<std::string> tab);

  // Fires before any property changes.
  [[nodiscard]] Subscription observeWillChange(std::function<void()> callback) {
    return willChange_.add(std::move(callback));
  }
  // Each property's publisher: the new value after every assignment.
  [[nodiscard]] Subscription observeShowOnboarding(std::function<void(bool)> callback) {
    return showOnboardingChanged_.add(std::move(callback));
  }
  // Also delivers the current value at once, as a subscription to the publisher does.
  [[nodiscard]] Subscription subscribeShowCaptureDialog(std::function<void(bool)> callback);
  [[nodiscard]] Subscription observeSettingsInitialTab(
      std::function<void(const std::optional<std::string>&)> callback) {
    return settingsInitialTabChanged_.add(std::move(callback));
  }

 private:
  bool showOnboarding_;
  bool showCaptureDialog_ = false;
  std::optional<std::string> settingsInitialTab_;
  ObserverList<> willChange_;
  ObserverList<bool> showOnboardingChanged_;
  ObserverList<bool> showCaptureDialogChanged_;
  ObserverList<const std::optional<std::string>&> settingsInitialTabChanged_;
};

}  // namespace lw
