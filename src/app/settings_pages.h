#pragma once
// The settings window's Shortcuts, Integrations, About and Development pages, built with the
// application's services: each factory makes a new page every time it is called.

#include <functional>
#include <string>

#include "ui/settings/analytics_consent.h"
#include "ui/settings/settings_view.h"

namespace lw {

class AnalyticsManager;
class AppState;
class Executor;
class FileManager;
class GlobalHotKeyManager;
class ProfileManager;
class LauncherIndexWriter;
class UpdateManager;
class WhatsNewManager;
namespace platform {
class UrlOpener;
}

struct SettingsPageServices {
  Settings& settings;
  Executor& main;
  Executor& worker;  // where addresses are opened: the opener can wait for the desktop's handler
  platform::UrlOpener& urlOpener;
  FileManager& fileManager;
  LauncherIndexWriter& launcherIndexWriter;
  AnalyticsManager& analytics;
  ProfileManager& store;
  WhatsNewManager& whatsNew;
  UpdateManager* updates = nullptr;
  std::string updateFeedURL;  // empty: update checks are not set up
  // Starts the onboarding now; empty while the application has none.
  std::function<void()> startOnboarding;
  // Tells the shortcut rows why a shortcut could not be grabbed; none: the rows never say.
  GlobalHotKeyManager* globalHotkeys = nullptr;
};

// Fills in the five pages' factories; the services outlive every page.
void addSettingsPages(SettingsPages& pages, SettingsPageServices services);

// What the opt-in sheet and the Privacy page decide with: this build's analytics server and policy page.
AnalyticsConsent::Dependencies analyticsConsent(Settings& settings, Executor& main, AnalyticsManager& analytics,
                                                std::function<void(const std::string& url)> openURL);

// The feedback board: the "feedbackURL" setting, else the build's address.
std::string feedbackAddress(const Settings& settings);

}  // namespace lw
