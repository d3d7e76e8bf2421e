#pragma once
// The running browsers as browser groups: which profile each process belongs to, its tabs window
// by window, and where its window sits. Firefox and the Chromium family give their tabs through the
// companion bridge; the other browsers have no scripting interface here, so their groups come
// without tabs and the capture says so.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/clock.h"
#include "capture/capture_report.h"
#include "capture/firefox_capture_bridge.h"
#include "model/browser_group.h"
#include "model/browser_type.h"

namespace lw {

class BrowserProfileDetector;
struct CaptureSources;
struct LoadedFirefoxProfiles;
namespace platform {
class ProcessTable;
class RunningApplications;
}  // namespace platform

extern const std::array<BrowserType, 11> capturableBrowsers;

struct BrowserCaptureResult {
  std::vector<BrowserGroup> browsers;
  WindowArrangement windowArrangement = WindowArrangement::none;
  std::string preferredMonitor{kAnyMonitor};
  std::optional<std::int64_t> preferredDesktop;
  std::optional<Point> savedWindowPosition;
  std::optional<Size> savedWindowSize;
};

using TabWindows = std::vector<std::vector<std::string>>;

struct BrowserCaptureDependencies {
  const CaptureSources& sources;
  const BrowserProfileDetector& profiles;
  const platform::ProcessTable& processes;  // the Firefox main processes
  // Asks the companions of one browser process (Firefox, or each profile of a Chromium-family
  // browser) for their tabs: one answer per companion that answered.
  std::function<std::vector<FirefoxCaptureBridge::TabCapture>(std::int32_t pid, Seconds limit)> companionTabs;
};

BrowserCaptureResult captureRunningBrowsers(const BrowserCaptureDependencies& deps, bool includeFirefoxTabs,
                                            CaptureReport& report);

// The running browsers that load the Chromium companion, each with the process that speaks for it
// (its first one, as the capture asks), in capture order.
std::vector<std::pair<BrowserType, std::int32_t>> runningChromiumCompanionBrowsers(
    const platform::RunningApplications& apps);

// Where the browser lists its extensions ("chrome://extensions", "brave://extensions", …).
std::string chromiumExtensionsPage(BrowserType type);

TabWindows captureBrowserTabs(BrowserType type, CaptureReport& report);
TabWindows runTabCaptureScript(const std::string& scriptingName, CaptureReport& report);
// The tab-listing script for one scripting name.
std::string tabCaptureScript(const std::string& scriptingName);
// Browser scripting does not exist here: runs nothing, says so, records the unreadable-tabs
// warning once, and gives no output.
std::optional<std::string> runOsascript(const std::string& script, CaptureReport& report);
// Windows split at U+001E, tabs at U+001F; empty and excluded tabs and then empty windows dropped.
TabWindows parseTabCaptureOutput(const std::string& output);
const std::set<std::string>& excludedTabURLs();
std::optional<std::string> scriptingAppNameForBrowser(BrowserType type);
std::string resolveChromiumProfileDirectory(const std::vector<std::string>& detectedIds, bool isChromiumFamily,
                                            const std::vector<std::string>& lastActive);
std::string defaultFirefoxProfileName(const std::optional<LoadedFirefoxProfiles>& loaded);

}  // namespace lw
