#pragma once
// The Development tab's rules, free of Qt: the update checker's state and a forced check reported
// after four seconds, the onboarding switches, and the resets. "Reset All Settings" turns usage
// analytics off before it removes every stored setting, so nothing is sent on a consent that is
// gone.

#include <functional>
#include <memory>
#include <string>

#include "base/observers.h"

namespace lw {

class Executor;
class Settings;
class UpdateManager;

class DevelopmentSettingsModel {
 public:
  struct Dependencies {
    Settings& settings;
    Executor& main;
    UpdateManager* updates = nullptr;  // none: update checks are not set up in this build
    std::string feedURL;               // empty: not configured
    // Starts the onboarding now; empty where this build has none, which disables its controls.
    std::function<void()> startOnboarding;
    std::function<void()> disableAnalytics;
  };

  static constexpr const char* kForceShowOnboardingKey = "forceShowOnboarding";
  static constexpr const char* kHasCompletedOnboardingKey = "hasCompletedOnboarding";
  static constexpr const char* kChecking = "Checking for updates...";
  static constexpr double kReportDelay = 4.0;

  explicit DevelopmentSettingsModel(Dependencies deps);
  ~DevelopmentSettingsModel();

  // The status box.
  std::string feedText() const;
  bool automaticUpdatesEnabled() const;
  std::string lastCheckText() const;
  std::string lastResult() const;  // empty: the row is left out

  bool canForceCheck() const { return deps_.updates && !isCheckingForUpdate_; }
  bool isCheckingForUpdate() const { return isCheckingForUpdate_; }
  void forceCheckForUpdates();
  bool showingUpdateCheckResult() const { return showingUpdateCheckResult_; }
  const std::string& updateCheckResult() const { return updateCheckResult_; }
  void dismissUpdateCheckResult();

  bool hasOnboarding() const { return static_cast<bool>(deps_.startOnboarding); }
  bool forceShowOnboarding() const;
  void setForceShowOnboarding(bool on);
  void triggerOnboardingNow();
  void resetOnboardingState();
  void resetAllSettings();

  // After any change of what the tab shows.
  [[nodiscard]] Subscription observeChanges(std::function<void()> callback) {
    return changed_.add(std::move(callback));
  }

 private:
  Dependencies deps_;
  bool isCheckingForUpdate_ = false;
  std::string updateCheckResult_;
  bool showingUpdateCheckResult_ = false;
  ObserverList<> changed_;
  Subscription updateChanges_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace lw
