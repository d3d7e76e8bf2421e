#pragma once
// The whole running desktop as one new, unsaved workspace: applications with their windows,
// monitors and Desktops, folder windows, browsers with their tabs, the Desktop layouts and their
// bindings. Runs synchronously on the capture queue; what it has to tell the user comes back in
// the CaptureReport, which the caller hands to the store on the main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/clock.h"
#include "capture/capture_report.h"
#include "capture/desktop_capture.h"
#include "capture/firefox_capture_bridge.h"
#include "model/browser_profile.h"
#include "store/store_services.h"

namespace lw {

class BrowserProfileDetector;
class Executor;
class FolderWindowSource;
class MonitorManager;
class OpenDocumentSource;
class SpacesService;
struct AccessibilityContext;
namespace platform {
class DisplaySource;
class ProcessTable;
class RunningApplications;
class WindowSystem;
struct RunningApplication;
}  // namespace platform

struct CapturedSetup {
  std::optional<BrowserProfile> profile;  // none when the capture was aborted
  CaptureReport report;
};

class CurrentSetupCapture {
 public:
  struct Dependencies {
    Clock& clock;
    Executor& mainExecutor;  // screen reads hop here; the analytics event is posted here
    AnalyticsService& analytics;
    MonitorManager& monitors;
    platform::DisplaySource& displays;
    platform::RunningApplications& apps;
    platform::WindowSystem& windows;
    const AccessibilityContext& accessibility;
    SpacesService& spaces;
    const BrowserProfileDetector& browserProfiles;
    const platform::ProcessTable& processes;
    std::function<std::vector<FirefoxCaptureBridge::TabCapture>(std::int32_t pid, Seconds limit)> companionTabs;
    DesktopSnapshotFactory desktopSnapshots;  // may be empty or give none: no layouts then
    AppIdentityAtPath appIdentityAtPath;
    // One source per capture; empty means the platform has none.
    std::function<std::unique_ptr<FolderWindowSource>()> folderWindows;
    std::function<std::unique_ptr<OpenDocumentSource>()> openDocuments;
    // The Desktop-settings warnings; empty means captureEnvironmentWarnings.
    std::function<std::vector<std::string>()> environmentWarnings;
    // The command a running terminal was started to run; empty: commands are not captured.
    std::function<std::optional<std::string>(const platform::RunningApplication&)> terminalCommand;
  };

  explicit CurrentSetupCapture(Dependencies deps);

  CapturedSetup captureCurrentSetup(const std::string& name, bool includeFirefoxTabs);
  // The running applications a workspace may hold, as the capture reads them, and nothing else.
  // Off the main thread: it may hop to the main executor and wait there.
  std::vector<ApplicationInfo> collectOpenDocumentsOfRunningApps();

 private:
  Dependencies deps_;
};

// Per captured application, in order: whether it stays enabled. An application without a window
// that no layout names is switched off, unless no enabled application showed any window at all
// (the window reads then failed, and every application keeps its state).
struct CapturedAppEvidence {
  bool enabled = false;
  bool hasWindow = false;
  bool inLayout = false;
};
std::vector<bool> appsToKeepEnabled(const std::vector<CapturedAppEvidence>& apps);

// A position or a non-empty list of frames.
bool capturedAppHasWindow(const ApplicationInfo& app);
// Enabled with a window, then enabled without, then disabled; by name, ignoring case, within each.
bool compareCapturedApps(const ApplicationInfo& a, const ApplicationInfo& b);

struct PreselectedApps {
  std::vector<ApplicationInfo> applications;  // sorted with compareCapturedApps
  std::set<std::string> paths;                // enabled with a window; else every enabled one
};
PreselectedApps preselectCapturedApps(std::vector<ApplicationInfo> applications);

// Posts "profile_captured_with_spaces" to the main executor; the capture does not wait for it.
void trackProfileCapturedWithSpaces(Executor& main, AnalyticsService& analytics, std::int64_t spaceCount,
                                    std::int64_t appCount);

}  // namespace lw
