/*
 * Keeps the state behind the development tab and tells observers when to read it again. Status
 * texts are fetched from the update manager on request, with fixed answers where there is none;
 * only a forced check keeps state of its own here. State is written before changed_ is notified,
 * so an observer that reads back at once gets the new values.
 */
#include "ui/settings/development_settings_model.h"

#include <vector>

#include "base/executor.h"
#include "base/json.h"
#include "base/log.h"
#include "base/settings.h"
#include "ui/settings/update_manager.h"

namespace lw {

DevelopmentSettingsModel::DevelopmentSettingsModel(Dependencies deps) : deps_(std::move(deps)) {
  if (deps_.updates) updateChanges_ = deps_.updates->observeChanges([this] { changed_.notify(); });
}

DevelopmentSettingsModel::~DevelopmentSettingsModel() = default;

std::string DevelopmentSettingsModel::feedText() const {
  return deps_.feedURL.empty() ? "not configured" : deps_.feedURL;
}

bool DevelopmentSettingsModel::automaticUpdatesEnabled() const {
  return deps_.updates && deps_.updates->automaticUpdatesEnabled();
}

std::string DevelopmentSettingsModel::lastCheckText() const {
  return deps_.updates ? deps_.updates->lastCheckDescription() : "Never";
}

std::string DevelopmentSettingsModel::lastResult() const {
  return deps_.updates ? deps_.updates->lastUpdateCheckResult() : std::string();
}

void DevelopmentSettingsModel::forceCheckForUpdates() {
  if (!canForceCheck()) return;
  // The flag goes up and observers hear of it before the check starts, so canForceCheck() is
  // already false and a second click returns early until the report has run.
  isCheckingForUpdate_ = true;
  changed_.notify();
  deps_.updates->forceCheckForUpdates();
  // The report runs on a fixed 4 second delay and shows whatever result the manager holds by then.
  // The weak pointer expires with the model, so a report that fires later returns before it
  // touches a member.
  deps_.main.postAfter(Seconds(kReportDelay), [this, alive = std::weak_ptr<bool>(alive_)] {
    if (!alive.lock()) return;
    isCheckingForUpdate_ = false;
    updateCheckResult_ = deps_.updates->lastUpdateCheckResult();
    showingUpdateCheckResult_ = true;
    changed_.notify();
  });
}

void DevelopmentSettingsModel::dismissUpdateCheckResult() {
  showingUpdateCheckResult_ = false;
  changed_.notify();
}

bool DevelopmentSettingsModel::forceShowOnboarding() const { return deps_.settings.boolValue(kForceShowOnboardingKey); }

void DevelopmentSettingsModel::setForceShowOnboarding(bool on) {
  if (on == forceShowOnboarding()) return;
  deps_.settings.setBool(kForceShowOnboardingKey, on);
  // Turning the switch on also clears the completed flag; turning it off leaves that flag as it
  // is.
  if (on) deps_.settings.setBool(kHasCompletedOnboardingKey, false);
  changed_.notify();
}

void DevelopmentSettingsModel::triggerOnboardingNow() {
  if (deps_.startOnboarding) deps_.startOnboarding();
}

void DevelopmentSettingsModel::resetOnboardingState() {
  deps_.settings.setBool(kHasCompletedOnboardingKey, false);
  deps_.settings.setBool(kForceShowOnboardingKey, false);
  changed_.notify();
}

void DevelopmentSettingsModel::resetAllSettings() {
  if (deps_.disableAnalytics) deps_.disableAnalytics();
  std::vector<std::string> keys;
  const json::Json stored = deps_.settings.snapshot();
  // The keys are copied out first, so the removals below do not depend on a walk that is still
  // going on.
  for (auto it = stored.begin(); it != stored.end(); ++it) keys.push_back(it.key());
  for (const auto& key : keys) deps_.settings.remove(key);
  log::line("\U0001F5D1\uFE0F Reset All Settings: removed " + std::to_string(keys.size()) + " stored settings");
  changed_.notify();
}

}  // namespace lw
