/*
 * Carries the user's answer on usage data to the analytics manager and checks the privacy link
 * before it is opened.
 */
#include "ui/settings/analytics_consent.h"

#include "base/executor.h"
#include "base/settings.h"
#include "telemetry/analytics_manager.h"

namespace lw {

void AnalyticsConsent::decline() {
  deps_.analytics.disable();
  deps_.settings.setBool(kPromptShownKey, true);
}

void AnalyticsConsent::accept() {
  deps_.analytics.enable();
  deps_.settings.setBool(kPromptShownKey, true);
}

bool AnalyticsConsent::promptShown(const Settings& settings) { return settings.boolValue(kPromptShownKey); }

bool AnalyticsConsent::storedOptIn() const { return deps_.settings.boolValue(kOptedInKey); }

void AnalyticsConsent::setOptedIn(bool on) {
  // Captures the manager, not this object, so the task may outlive the AnalyticsConsent; the
  // manager must still exist when it runs.
  deps_.main.post([&analytics = deps_.analytics, on] {
    if (on)
      analytics.enable();
    else
      analytics.disable();
  });
}

std::optional<std::string> AnalyticsConsent::privacyPolicyURL() const {
  const auto& url = deps_.privacyPolicyURL;
  if (url.rfind("https://", 0) != 0 || url.size() <= 8) return std::nullopt;
  return url;
}

void AnalyticsConsent::openPrivacyPolicy() const {
  if (auto url = privacyPolicyURL(); url && deps_.openURL) deps_.openURL(*url);
}

}  // namespace lw
