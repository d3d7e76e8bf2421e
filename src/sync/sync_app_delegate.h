#pragma once
// The application delegate of sync: at launch it schedules the start-up workspace and starts sync
// when the user switched it on, hands pushes to the engine and routes opened URLs to the shell.
// There is no push registration on this platform: the sync server's own notifications reach the
// engine through its container.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/cloud/sync_database.h"

namespace lw {

class SyncEngine;
class Executor;
class Settings;
class SyncLogBuffer;

// What the delegate needs of the app shell.
class AppShellHooks {
 public:
  virtual ~AppShellHooks() = default;
  // Whether any of the application's windows is visible.
  virtual bool anyWindowVisible() const = 0;
  // Hides, without closing, every window with that title.
  virtual void orderOutWindows(const std::string& title) = 0;
  // The shell's URL router; ignores other schemes.
  virtual void routeURL(const std::string& url) = 0;
};

class SyncAppDelegate {
 public:
  static constexpr const char* kWelcomeWindowTitle = "Welcome to Larchwise";

  struct Dependencies {
    Settings& settings;
    Executor& mainExecutor;
    AppShellHooks& shell;
    SyncLogBuffer& log;
    std::function<void()> scheduleStartupWorkspace;
    SyncEngine& engine;
  };

  explicit SyncAppDelegate(Dependencies deps) : deps_(std::move(deps)) {}

  // After the shell's own start-up.
  void applicationDidFinishLaunching();
  void applicationWillBecomeActive();
  void openURLs(const std::vector<std::string>& urls);
  void didReceiveRemoteNotification(const SyncNotificationUserInfo& userInfo);
  void didFailToRegisterForRemoteNotifications(const std::string& localizedDescription);

  bool windowsVisibleBeforeActivation() const { return windowsVisibleBeforeActivation_; }

 private:
  Dependencies deps_;
  bool windowsVisibleBeforeActivation_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace lw
