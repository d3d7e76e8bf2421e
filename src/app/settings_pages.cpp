/*
 * Fills in page factories that tie the settings pages to the application's services. Each factory
 * keeps its own copy of the service references, so it can run long after addSettingsPages() has
 * returned. Opening an address goes through one shared callback that posts to the worker. The
 * website and store addresses are fixed when the factories are filled in, while the feedback
 * address is looked up for each new page.
 */
#include "app/settings_pages.h"

#include "base/build_info.h"
#include "base/executor.h"
#include "base/settings.h"
#include "platform/apps/url_opener.h"
#include "store/profile_manager.h"
#include "telemetry/analytics_manager.h"
#include "telemetry/telemetry_build_settings.h"
#include "ui/main/whats_new_catalogue.h"
#include "ui/settings/about_settings_view.h"
#include "ui/settings/development_settings_view.h"
#include "ui/settings/integrations_settings_view.h"
#include "ui/settings/privacy_views.h"
#include "ui/settings/settings_build_settings.h"
#include "ui/settings/shortcuts_settings_view.h"

namespace lw {

std::string feedbackAddress(const Settings& settings) {
  return settings.string("feedbackURL").value_or(build::feedbackURL());
}

AnalyticsConsent::Dependencies analyticsConsent(Settings& settings, Executor& main, AnalyticsManager& analytics,
                                                std::function<void(const std::string& url)> openURL) {
  // Worked out at each call from the build's settings, so no caller has to pass it in.
  const bool configured = AnalyticsManager::computeIsConfigured(analyticsBuildSettings(), false, false);
  return {settings, main, analytics, configured, build::privacyPolicyURL(), std::move(openURL)};
}

void addSettingsPages(SettingsPages& pages, SettingsPageServices s) {
  // The references bind to the services themselves, not to the parameter `s`, which is gone when a
  // page calls this. The url is copied because the task runs after the call returns.
  const auto openURL = [&worker = s.worker, &opener = s.urlOpener](const std::string& url) {
    worker.post([&opener, url] { (void)opener.open(url); });
  };
  const auto addresses = WhatsNewAddresses::fromBuild();
  pages.shortcuts = [s] { return new ComprehensiveShortcutsSettings(s.settings, s.main, s.globalHotkeys); };
  pages.integrations = [s, openURL, store = launcherStorePage(addresses).value_or("")] {
    // The written return type makes the profiles callback hand out the store's own list; without
    // it the lambda would return a copy. The list is read when the view asks, not when the page is
    // made.
    return new IntegrationsSettingsView(
        {s.settings, s.launcherIndexWriter, s.analytics, s.fileManager,
         [&profiles = s.store]() -> const std::vector<BrowserProfile>& { return profiles.profiles(); }, openURL,
         store});
  };
  // The page reads the stored choice itself each time it is shown.
  pages.privacy = [s, openURL](bool) {
    return new PrivacySettingsView(analyticsConsent(s.settings, s.main, s.analytics, openURL));
  };
  pages.about = [s, openURL, website = addresses.website] {
    return new ComprehensiveAboutSettings(
        {build::appVersion(), build::buildNumber(), website, feedbackAddress(s.settings), build::licensesFolder()},
        openURL);
  };
  pages.development = [s] {
    return new DevelopmentSettings({s.settings, s.main, s.updates, s.updateFeedURL, s.startOnboarding,
                                    [&analytics = s.analytics] { analytics.disable(); }},
                                   s.whatsNew);
  };
}

}  // namespace lw
