#pragma once
// Opening one URL of a workspace from the editor: a Firefox workspace gets it in its first group's
// profile; any other browser is started with the workspace's browsers first and then handed it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/clock.h"

namespace lw {

class BrowserGroup;
class BrowserLocator;
class ErrorAlerts;
class Executor;
class OwnWindow;
struct BrowserProfile;

class SingleUrlOpener {
 public:
  struct Dependencies {
    Executor& main;
    Executor& browserLaunch;  // the launcher's browser-launch queue
    OwnWindow& ownWindow;
    ErrorAlerts& alerts;
    const BrowserLocator& browsers;
    // Starts one group with its URLs, placing nothing (`BrowserProcessLauncher::launchBrowserProcess`
    // with generation -1); blocks its worker.
    std::function<void(const BrowserGroup& group, const BrowserProfile& workspace)> launchGroup;
    // Every browser of the workspace with its URLs, then `done` (`launchProfileBrowsersThenApps`).
    std::function<void(const BrowserProfile& workspace, std::function<void()> done)> launchBrowsers;
    // Hands URLs to the workspace's browser (`BrowserUrlDelivery::openURLsWithWorkspaceBrowser`).
    std::function<void(const std::vector<std::string>& urls, const BrowserProfile& workspace)> openWithBrowser;
  };

  explicit SingleUrlOpener(Dependencies deps) : deps_(std::move(deps)) {}

  // Main thread; returns at once.
  void openSingleURL(const std::string& url, const BrowserProfile& workspace);

 private:
  Dependencies deps_;
  // Work queued for later does nothing once the opener is gone.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace lw
