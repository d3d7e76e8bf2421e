/*
 * Hands URLs to browsers and deeplink handlers without choosing a profile or waiting for a result.
 * URLs reach it as groups of windows for a running browser, as single URLs for the workspace's
 * browser, or as deeplinks for the platform's opener. Whichever way they come, each is checked for
 * a scheme before it is passed on. No method reports back to its caller: problems are only logged.
 */
#include "launch/browser_url_delivery.h"

#include "base/log.h"
#include "model/launch_rules.h"
#include "platform/apps/url_opener.h"
#include "platform/process/process_runner.h"

namespace lw {

BrowserUrlDelivery::BrowserUrlDelivery(platform::ProcessRunner& runner, platform::UrlOpener& urls,
                                       const BrowserLocator& browsers)
    : runner_(runner), urls_(urls), browsers_(browsers) {}

// Keeps the order of the input and logs what it drops. An entry such as --incognito would
// otherwise be read by the browser as a switch.
std::vector<std::string> BrowserUrlDelivery::acceptedUrls(const std::vector<std::string>& urls) {
  std::vector<std::string> out;
  for (const auto& url : urls) {
    if (launch::isAbsoluteUrlWithScheme(url)) {
      out.push_back(url);
    } else {
      log::line("⚠️ Not opening \"" + url + "\": not an absolute URL with a scheme");
    }
  }
  return out;
}

// Called after every start, with an empty error for success, which logs nothing.
void BrowserUrlDelivery::logOpenURLFailure(const std::string& url, const std::optional<std::string>& error) {
  if (error) log::line("Failed to open URL " + url + ": " + *error);
}

void BrowserUrlDelivery::openURLsInRunningBrowser(BrowserType type,
                                                  const std::vector<std::vector<std::string>>& windowGroups) {
  switch (type) {
    // Firefox needs its profile named on the command line, which this class does not know;
    // BrowserProcessLauncher::deliverFirefoxURLs does that work.
    case BrowserType::firefox:
      return;
    case BrowserType::chrome:
    case BrowserType::chromium:
    case BrowserType::brave:
    case BrowserType::edge:
    case BrowserType::vivaldi:
    case BrowserType::opera:
      break;
    case BrowserType::safari:
    case BrowserType::arc:
    case BrowserType::duckduckgo:
    case BrowserType::orion:
    case BrowserType::none:
      log::line("⚠️ Opening URLs in existing window not yet supported for " + displayName(type));
      return;
  }
  const std::vector<std::string> command = browsers_.command(type);
  for (const auto& window : windowGroups) {
    auto urls = acceptedUrls(window);
    // Without this, a window whose URLs were all rejected would still be requested through
    // --new-window and open blank.
    if (urls.empty()) continue;
    // A running Chromium-family browser hands the command line to its open instance.
    std::vector<std::string> argv = command;
    argv.push_back("--new-window");
    argv.insert(argv.end(), urls.begin(), urls.end());
    auto pid = runner_.spawn(argv, {}, {});
    if (!pid) {
      log::line("❌ Failed to open a window in " + displayName(type) + ": " + pid.error().message);
    } else {
      log::line("🌐 Opened a " + displayName(type) + " window with " + std::to_string(urls.size()) + " tab(s)");
    }
  }
}

void BrowserUrlDelivery::openURLsWithWorkspaceBrowser(const std::vector<std::string>& urls,
                                                      const BrowserProfile& workspace) {
  const std::vector<std::string> command = browsers_.command(workspace.browserType());
  // Each URL gets its own process, so one that fails to start is logged and the rest still go out.
  for (const auto& url : acceptedUrls(urls)) {
    auto argv = command;
    argv.push_back(url);
    auto pid = runner_.spawn(argv, {}, {});
    logOpenURLFailure(url, pid ? std::nullopt : std::optional<std::string>(pid.error().message));
  }
  std::string all;
  for (std::size_t i = 0; i < urls.size(); ++i) all += (i ? ", " : "") + urls[i];
  log::line("URLs opened: " + all);
}

void BrowserUrlDelivery::openDeeplinks(const std::vector<std::string>& urls) {
  for (const auto& url : urls) {
    if (!launch::isAbsoluteUrlWithScheme(url)) {
      log::line("❌ Invalid deeplink URL: " + url);
      // An invalid entry is skipped and the remaining deeplinks are still opened.
      continue;
    }
    log::line("🔗 Opening deeplink: " + url);
    switch (urls_.open(url)) {
      case platform::UrlOpener::Result::opened:
        log::line("✅ Successfully opened deeplink: " + url);
        break;
      case platform::UrlOpener::Result::failed:
        log::line("❌ Failed to open deeplink: " + url);
        break;
      // Pending is neither success nor failure: the handler has not answered yet, and the loop
      // moves on without waiting for it.
      case platform::UrlOpener::Result::pending:
        log::line("⏳ Deeplink handler still starting: " + url);
        break;
    }
  }
}

}  // namespace lw
