/*
 * Opens one URL by one of two routes, chosen by the type of the workspace's first browser group.
 * Firefox gets a copy of that group with its URLs set to this one, posted to the browser-launch
 * queue; any other installed browser has the workspace's browsers launched first and gets the URL
 * after a delay. Queued steps check the alive token before they touch the opener.
 */
#include "launch/single_url_opener.h"

#include "base/executor.h"
#include "base/json.h"
#include "base/log.h"
#include "launch/launch_services.h"
#include "launch/launch_timings.h"
#include "model/browser_group.h"
#include "model/browser_profile.h"
#include "model/browser_type.h"

namespace lw {

void SingleUrlOpener::openSingleURL(const std::string& url, const BrowserProfile& workspace) {
  // An empty workspace yields none, so front() is never called on an empty list.
  const BrowserType kind = workspace.browsers.empty() ? BrowserType::none : workspace.browsers.front().browserType;
  std::weak_ptr<int> alive = alive_;

  if (kind == BrowserType::firefox) {
    BrowserGroup group = workspace.browsers.front();
    group.setURLs({url});
    deps_.browserLaunch.post([this, alive, group = std::move(group), workspace] {
      if (alive.expired()) return;
      deps_.launchGroup(group, workspace);
    });
    return;
  }

  log::line("🌐 Opening single URL: " + url);
  deps_.main.post([this, alive] {
    if (alive.expired() || !deps_.ownWindow.exists()) return;
    deps_.ownWindow.minimize();
    log::line("✅ Larchwise app minimized (URL launch)");
  });

  if (!deps_.browsers.isInstalled(kind)) {
    deps_.alerts.showErrorAlert("Browser Not Found",
                                std::string(json::enumText(kind)) + " is not installed on this system.");
    return;
  }
  deps_.launchBrowsers(workspace, [this, alive, url, workspace] {
    if (alive.expired()) return;
    deps_.main.postAfter(launch_timings::urlHandOverDelay, [this, alive, url, workspace] {
      if (alive.expired()) return;
      deps_.openWithBrowser({url}, workspace);
    });
  });
}

}  // namespace lw
