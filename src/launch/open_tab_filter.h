#pragma once
// Keeps a launch from opening tabs that are already open. Detection fails open: whenever a
// browser's open tabs cannot be read, the list is empty and every URL is opened.

#include <string>
#include <string_view>
#include <vector>

#include "model/browser_group.h"
#include "model/browser_type.h"

namespace lw {

class BrowserProfileDetector;
class FirefoxCaptureBridge;
namespace platform {
class RunningApplications;
}

// Lower-cased, trimmed, one trailing "/" dropped, then every "https://", "http://" and "www." removed.
std::string urlComparisonKey(std::string_view url);

// The URLs whose key matches no open tab, unchanged and in order (duplicates among them stay).
std::vector<std::string> filterAlreadyOpenURLs(const std::vector<std::string>& urls,
                                               const std::vector<std::string>& openTabs);

class OpenTabReader {
 public:
  OpenTabReader(const BrowserProfileDetector& profiles, FirefoxCaptureBridge& firefoxTabs,
                const platform::RunningApplications& running);

  // The open tabs of the group's browser through the companion: Firefox's for the group's
  // profile, a Chromium-family browser's for its running main process; no other browser can be read here.
  std::vector<std::string> openTabURLsForGroup(const BrowserGroup& group);

  // Whether an application with the browser's identity runs (exact comparison); false for `none`.
  bool isBrowserRunning(BrowserType type) const;

 private:
  const BrowserProfileDetector& profiles_;
  FirefoxCaptureBridge& firefoxTabs_;
  const platform::RunningApplications& running_;
};

}  // namespace lw
