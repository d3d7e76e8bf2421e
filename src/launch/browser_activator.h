#pragma once
// A browser shortcut: the application's own window steps aside and the workspace's browser comes
// to the front, or starts when it does not run. No URL is opened and no window placed.

#include <optional>
#include <string>

#include "launch/browser_activation.h"

namespace lw {

class BrowserLocator;
class ErrorAlerts;
class Executor;
class OwnWindow;

namespace platform {
class ApplicationLauncher;
}

class BrowserActivator final : public BrowserActivation {
 public:
  struct Dependencies {
    Executor& main;
    Executor& global;
    const BrowserLocator& browsers;
    platform::ApplicationLauncher& applications;
    OwnWindow& ownWindow;
    ErrorAlerts& alerts;
  };

  explicit BrowserActivator(Dependencies deps) : deps_(deps) {}

  // Main thread.
  void activateBrowser(const BrowserProfile& profile) override;
  // Activates the running browser's window, else starts it; off the main thread.
  void openBrowserApplication(const std::string& path, const BrowserProfile& profile);
  static void logBrowserActivation(const std::optional<std::string>& error, const BrowserProfile& profile);
  void minimizeMainWindowForActivation();

 private:
  Dependencies deps_;
};

}  // namespace lw
