/*
 * Works out which of a launch's URLs still need opening by comparing them with the tabs a running
 * browser reports. OpenTabReader first finds the browser's process, then asks the companion bridge
 * for that process's tabs and flattens them across windows. The filter reduces wanted URLs and
 * open tabs to the same comparison key and keeps the URLs without a match. No process or no answer
 * gives an empty tab list, so the filter then drops nothing.
 */
#include "launch/open_tab_filter.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <unordered_set>

#include "base/log.h"
#include "base/text.h"
#include "capture/browser_profile_detector.h"
#include "capture/firefox_capture_bridge.h"
#include "launch/launch_timings.h"
#include "platform/apps/running_applications.h"

namespace lw {

std::string urlComparisonKey(std::string_view url) {
  auto text = icu::UnicodeString::fromUTF8(icu::StringPiece(url.data(), static_cast<int32_t>(url.size())));
  text.toLower(icu::Locale::getRoot());
  int32_t start = 0;
  int32_t end = text.length();
  // Indices count UTF-16 units, so the steps go by whole code points to avoid splitting a
  // surrogate pair. For all-blank input start reaches end and the second loop does not run.
  while (start < end && u_hasBinaryProperty(text.char32At(start), UCHAR_WHITE_SPACE))
    start = text.moveIndex32(start, 1);
  while (end > start && u_hasBinaryProperty(text.char32At(text.moveIndex32(end, -1)), UCHAR_WHITE_SPACE))
    end = text.moveIndex32(end, -1);
  std::string key;
  text.tempSubStringBetween(start, end).toUTF8String(key);
  // Must follow the trim, or a trailing blank would hide the slash. Only one goes: "a.com//" keeps
  // "a.com/".
  if (key.ends_with('/')) key.pop_back();
  removeAll(key, "https://");
  removeAll(key, "http://");
  removeAll(key, "www.");
  return key;
}

std::vector<std::string> filterAlreadyOpenURLs(const std::vector<std::string>& urls,
                                               const std::vector<std::string>& openTabs) {
  std::unordered_set<std::string> open;
  for (const auto& tab : openTabs) open.insert(urlComparisonKey(tab));
  std::vector<std::string> out;
  for (const auto& url : urls)
    if (!open.contains(urlComparisonKey(url))) out.push_back(url);
  return out;
}

OpenTabReader::OpenTabReader(const BrowserProfileDetector& profiles, FirefoxCaptureBridge& firefoxTabs,
                             const platform::RunningApplications& running)
    : profiles_(profiles), firefoxTabs_(firefoxTabs), running_(running) {}

std::vector<std::string> OpenTabReader::openTabURLsForGroup(const BrowserGroup& group) {
  if (group.browserType == BrowserType::firefox) {
    auto pid = profiles_.runningFirefoxProfilesByPID(group.profileDirectory);
    if (!pid) return {};
    auto capture = firefoxTabs_.captureTabs(*pid, launch_timings::openTabsLimit);
    // Missing windows mean the tabs could not be read, unlike an empty list, which means no tabs;
    // both end in an empty result, but only the former is logged as unavailable.
    if (!capture.windows) {
      log::line("⚠️ [FIREFOX/DEDUP] Live tabs unavailable; cannot check existing URLs in this profile");
      return {};
    }
    std::vector<std::string> tabs;
    for (const auto& window : *capture.windows) tabs.insert(tabs.end(), window.begin(), window.end());
    log::line("🦊 [FIREFOX/DEDUP] PID=" + std::to_string(*pid) + " liveTabs=" + std::to_string(tabs.size()));
    return tabs;
  }
  if (usesChromiumCompanion(group.browserType)) {
    // One main process holds all of the browser's windows; its companion answers for them.
    auto identity = appIdentity(group.browserType);
    // Stays empty when the browser type has no identity or nothing running matches; otherwise the
    // first match is asked.
    std::optional<std::int32_t> pid;
    for (const auto& app : running_.runningApplications())
      if (identity && app.appIdentity == *identity) {
        pid = app.pid;
        break;
      }
    if (!pid) return {};
    auto capture = firefoxTabs_.captureTabs(*pid, launch_timings::openTabsLimit);
    if (!capture.windows) {
      log::line("\u26A0\uFE0F [CHROMIUM/DEDUP] Live tabs of " + displayName(group.browserType) +
                " unavailable (no companion connection); opening every URL");
      return {};
    }
    std::vector<std::string> tabs;
    for (const auto& window : *capture.windows) tabs.insert(tabs.end(), window.begin(), window.end());
    log::line("\U0001F310 [CHROMIUM/DEDUP] PID=" + std::to_string(*pid) + " liveTabs=" + std::to_string(tabs.size()));
    return tabs;
  }
  // Both branches lead to the same empty result and differ only in the logged reason.
  if (hasTabScripting(group.browserType))
    log::line("  ⚠️ Tab detection unavailable for " + displayName(group.browserType) +
              " on this platform — opening every URL");
  else
    log::line("  ⚠️ Tab detection not yet implemented for " + displayName(group.browserType));
  return {};
}

// A type without a known identity counts as not running, and that answer is not logged.
bool OpenTabReader::isBrowserRunning(BrowserType type) const {
  auto identity = appIdentity(type);
  if (type == BrowserType::none || !identity) return false;
  bool running = false;
  for (const auto& app : running_.runningApplications()) {
    if (app.appIdentity && *app.appIdentity == *identity) {
      running = true;
      break;
    }
  }
  log::line("🔍 Browser " + displayName(type) + " running: " + (running ? "true" : "false"));
  return running;
}

}  // namespace lw
