#pragma once
// URLs handed to browsers outside their launch: into a running browser's new windows, single URLs
// through the workspace's browser, and application deep links through the desktop's handler.
// Every URL must be absolute with a scheme; anything else is refused with a log line, so no text
// can reach a command line as an option.

#include <optional>
#include <string>
#include <vector>

#include "model/browser_profile.h"
#include "model/browser_type.h"

namespace lw {

namespace platform {
class ProcessRunner;
class UrlOpener;
}  // namespace platform

class BrowserUrlDelivery {
 public:
  BrowserUrlDelivery(platform::ProcessRunner& runner, platform::UrlOpener& urls, const BrowserLocator& browsers);

  // Opera and the Chromium four: one new window per list. Firefox gets its URLs elsewhere; the
  // browsers without a command line for it are logged and get none.
  void openURLsInRunningBrowser(BrowserType type, const std::vector<std::vector<std::string>>& windowGroups);
  // Each URL through the executable of the workspace's first browser.
  void openURLsWithWorkspaceBrowser(const std::vector<std::string>& urls, const BrowserProfile& workspace);
  void openDeeplinks(const std::vector<std::string>& urls);

  // "Failed to open URL <url>: <error>" when there is an error.
  static void logOpenURLFailure(const std::string& url, const std::optional<std::string>& error);

 private:
  // The URLs that may be handed on; the others are logged.
  static std::vector<std::string> acceptedUrls(const std::vector<std::string>& urls);

  platform::ProcessRunner& runner_;
  platform::UrlOpener& urls_;
  const BrowserLocator& browsers_;
};

}  // namespace lw
