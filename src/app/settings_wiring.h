#pragma once
// The settings window's shared objects (the update controller, the appearance mode, launch at
// login) and the factories of its pages, made once by the shell. The shell fills in the pages it
// builds elsewhere through `pages()`.

#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ui/settings/settings_view.h"
#include "ui/settings/startup_workspace_picker_model.h"

namespace lw {

class AppearanceManager;
class Clock;
class Executor;
class QtAppearanceBackend;
class QtUpdateUserDriver;
class UpdateBackend;
class UpdateManager;

namespace platform {
class LoginItem;
}

class SettingsWiring {
 public:
  struct Dependencies {
    Settings& settings;
    Clock& clock;
    Executor& mainExecutor;
    NotificationCenter& notifications;
    AnalyticsService& analytics;
    // Reads the app state's pending tab and clears it.
    std::function<std::optional<SettingsTab>()> takeInitialTab;
    std::string appVersion;
    std::string appIdentity;
    std::string osVersion;
    // Where the session looks for autostart entries, and what such an entry starts.
    std::filesystem::path configHome;
    std::filesystem::path executable;
    std::function<std::vector<StartupWorkspace>()> workspaces;
    std::function<Subscription(std::function<void()>)> observeWorkspaces;
    // Opens an address with the desktop's handler (the download page of a found update).
    std::function<void(const std::string&)> openURL;
  };

  explicit SettingsWiring(Dependencies deps);
  ~SettingsWiring();

  UpdateManager& updates() { return *updates_; }
  // The update feed this build checks; empty when update checks are not set up.
  std::string updateFeedURL() const;
  AppearanceManager& appearance() { return *appearance_; }
  SettingsPages& pages() { return pages_; }
  // A new settings view over the pages; `closeWindow` closes the window that holds it.
  QWidget* makeView(std::function<void()> closeWindow);

 private:
  Dependencies deps_;
  std::unique_ptr<QtUpdateUserDriver> updateUserDriver_;
  std::unique_ptr<UpdateBackend> updateBackend_;
  std::unique_ptr<UpdateManager> updates_;
  std::unique_ptr<QtAppearanceBackend> appearanceBackend_;
  std::unique_ptr<AppearanceManager> appearance_;
  std::unique_ptr<platform::LoginItem> loginItem_;
  SettingsPages pages_;
};

}  // namespace lw
