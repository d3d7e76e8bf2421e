/*
 * Builds a workspace from what is open now: apps with their documents, file manager folders,
 * browsers and, if a desktop snapshot can be had, the window layouts. captureCurrentSetup reads
 * the screens once and gives that reading to the collectors, then uses the layouts as further
 * proof that an app has a window. Apps without such proof are kept but disabled, unless no app has
 * any. A failure message in the report ends the capture early, with a report but no profile.
 */
#include "capture/current_setup_capture.h"

#include <algorithm>

#include "base/executor.h"
#include "base/json.h"
#include "base/log.h"
#include "capture/app_capture.h"
#include "capture/browser_capture.h"
#include "capture/file_manager_capture.h"
#include "capture/open_documents.h"
#include "model/launch_rules.h"
#include "spaces/monitor_manager.h"
#include "spaces/screen_geometry.h"
#include "spaces/window_filters.h"

namespace lw {

namespace {

std::string browserSummary(const BrowserCaptureResult& result) {
  std::size_t tabs = 0;
  for (const auto& group : result.browsers) tabs += group.urls().size();
  // front() is not allowed on an empty list, so no browsers means the primary is none.
  const BrowserType primary = result.browsers.empty() ? BrowserType::none : result.browsers.front().browserType;
  std::string line = "\u2705 Captured " + std::to_string(result.browsers.size()) +
                     " browser(s) [primary: " + std::string(json::enumText(primary)) + "] with " +
                     std::to_string(tabs) + " total tabs - Monitor: " + result.preferredMonitor +
                     ", Arrangement: " + std::string(displayName(result.windowArrangement));
  if (result.preferredDesktop) line += ", Desktop: " + std::to_string(*result.preferredDesktop);
  if (result.savedWindowPosition)
    line += ", Position: (" + decimalText(result.savedWindowPosition->x) + ", " +
            decimalText(result.savedWindowPosition->y) + ")";
  if (result.savedWindowSize)
    line += ", Size: (" + decimalText(result.savedWindowSize->width) + "x" +
            decimalText(result.savedWindowSize->height) + ")";
  return line;
}

// Each capture gets a fresh random ID, also when it is meant to replace a workspace; the target's
// ID travels separately. Hotkey, browser shortcut and both quit options start off.
BrowserProfile capturedWorkspace(const std::string& name) {
  BrowserProfile p;
  p.id = Uuid::random();
  p.name = name;
  p.terminalSettings = TerminalSettings{};  // zsh, no files, no commands
  p.hotkeyEnabled = false;
  p.iconSymbol = "\U0001F4F8";
  p.quitAppsBeforeSwitching = false;
  p.quitIrrelevantApps = false;
  p.leaveMinimizedApps = true;
  p.profileColor = ProfileColor::blue;
  p.browserShortcutEnabled = false;
  return p;
}

// Sort rank: 0 for enabled with a window, 1 for enabled without one, 2 for disabled, with or
// without a window.
int captureGroup(const ApplicationInfo& app) {
  if (!app.isEnabled) return 2;
  return capturedAppHasWindow(app) ? 0 : 1;
}

}  // namespace

CurrentSetupCapture::CurrentSetupCapture(Dependencies deps) : deps_(std::move(deps)) {}

std::vector<ApplicationInfo> CurrentSetupCapture::collectOpenDocumentsOfRunningApps() {
  const CaptureScreens screens = readCaptureScreens(deps_.monitors, deps_.displays, &deps_.windows);
  std::unique_ptr<OpenDocumentSource> documents =
      deps_.openDocuments ? deps_.openDocuments() : std::make_unique<UnavailableOpenDocumentSource>();
  CaptureSources sources{deps_.apps,  deps_.windows, deps_.accessibility,  deps_.spaces, *documents,
                         deps_.clock, screens,       deps_.terminalCommand};
  // The lw:: is needed: without it the name would find this member function instead of the free
  // one.
  return lw::collectOpenDocumentsOfRunningApps(sources);
}

CapturedSetup CurrentSetupCapture::captureCurrentSetup(const std::string& name, bool includeFirefoxTabs) {
  CapturedSetup out;
  CaptureReport& report = out.report;
  // Monotonic time, so a change of the wall clock during the capture can't distort the logged
  // durations.
  const Instant start = deps_.clock.monotonicNow();
  auto elapsed = [&] { return decimalText(Seconds(deps_.clock.monotonicNow() - start).count()); };

  log::line("\U0001F4F8 Capturing current setup as '" + name + "'...");
  // Must come before the screens are read, so that the reading reflects the displays connected
  // now.
  deps_.monitors.refreshConnectedDisplays();
  const CaptureScreens screens = readCaptureScreens(deps_.monitors, deps_.displays, &deps_.windows);
  // The task uses locals by reference, which works only because this call waits for it to finish.
  runAndWait(deps_.mainExecutor, [&] { logScreenDiagnostics("capture", screens.screens, screens.mainScreenIdentity); });

  auto warnings =
      deps_.environmentWarnings ? deps_.environmentWarnings() : captureEnvironmentWarnings(screens.screens.size());
  for (const auto& warning : warnings) log::line("\U0001F30C [ENVIRONMENT] " + warning);
  // Moved only after the log loop and the screen count are done with it, so an early return below
  // still delivers the warnings.
  report.environmentWarnings = std::move(warnings);

  std::unique_ptr<OpenDocumentSource> documents =
      deps_.openDocuments ? deps_.openDocuments() : std::make_unique<UnavailableOpenDocumentSource>();
  CaptureSources sources{deps_.apps,  deps_.windows, deps_.accessibility,  deps_.spaces, *documents,
                         deps_.clock, screens,       deps_.terminalCommand};

  auto applications = lw::collectOpenDocumentsOfRunningApps(sources);
  log::line("\U0001F4F8 [CAPTURE/TIME] apps done at +" + elapsed() + "s");
  log::line("\u2705 Captured " + std::to_string(applications.size()) + " running applications");

  std::unique_ptr<FolderWindowSource> folderWindows =
      deps_.folderWindows ? deps_.folderWindows() : std::make_unique<UnavailableFolderWindowSource>();
  auto folders = captureFileManagerFolders(*folderWindows, screens, report);
  log::line("\U0001F4F8 [CAPTURE/TIME] folders done at +" + elapsed() + "s");
  log::line("\u2705 Captured " + std::to_string(folders.size()) + " open folders");

  BrowserCaptureDependencies browserDeps{sources, deps_.browserProfiles, deps_.processes, deps_.companionTabs};
  auto browsers = captureRunningBrowsers(browserDeps, includeFirefoxTabs, report);
  // The report was passed to the folder and browser steps, which can fill it in. On failure
  // out.profile stays empty, so deliverCaptureResult shows the message and saves nothing.
  if (report.failureMessage) {
    log::line("\U0001F4F8 [CAPTURE] aborted: unresolved Firefox ownership; nothing will be saved");
    log::line("\U0001F4F8 [CAPTURE/TIME] finished after " + elapsed() + "s");
    return out;
  }
  log::line("\U0001F4F8 [CAPTURE/TIME] browsers done at +" + elapsed() + "s");
  log::line(browserSummary(browsers));

  // Without a snapshot the layouts stay empty, and every later step that needs one is skipped.
  std::unique_ptr<DesktopSnapshot> snapshot = deps_.desktopSnapshots ? deps_.desktopSnapshots() : nullptr;
  std::vector<SpaceLayout> layouts;
  if (snapshot) {
    layouts = captureLayoutSnapshot(*snapshot);
  } else {
    log::line("\U0001F4F8 [CAPTURE] spaceLayouts saved: 0 layout(s)");
  }

  // A set, so an app with windows in three layouts counts once in the analytics and in the check
  // below.
  std::set<std::string> inLayouts;
  for (const auto& layout : layouts)
    for (const auto& placement : layout.windowPlacements) inLayouts.insert(placement.appIdentity);
  if (!layouts.empty()) {
    trackProfileCapturedWithSpaces(deps_.mainExecutor, deps_.analytics, static_cast<std::int64_t>(layouts.size()),
                                   static_cast<std::int64_t>(inLayouts.size()));
    // Runs before the evidence is gathered, so that whatever it adds to the apps counts there.
    backfillFromLayouts(applications, layouts, monitorNamesByDisplayUUID(screens), deps_.appIdentityAtPath);
  }

  std::vector<CapturedAppEvidence> evidence;
  for (const auto& app : applications) {
    // An app without an identity can't be matched to a layout and depends on its own saved window.
    std::optional<std::string> id = deps_.appIdentityAtPath ? deps_.appIdentityAtPath(app.path) : std::nullopt;
    evidence.push_back({app.isEnabled, capturedAppHasWindow(app), id && inLayouts.contains(*id)});
  }
  // keep matches applications by index, so the list must not be reordered or shortened before the
  // loop ends.
  const auto keep = appsToKeepEnabled(evidence);
  for (std::size_t i = 0; i < applications.size(); ++i) {
    if (!applications[i].isEnabled || keep[i]) continue;
    applications[i].isEnabled = false;
    log::line("  \U0001F6AB Captured " + applications[i].name +
              " disabled \u2014 running with no window at capture time");
  }

  BrowserProfile profile = capturedWorkspace(name);
  profile.browsers = std::move(browsers.browsers);
  profile.applications = std::move(applications);
  profile.folders = std::move(folders);
  if (!layouts.empty()) {
    profile.spaceLayouts = layouts;
    // Dereferencing the snapshot is allowed here because layouts can only be filled when there was
    // one.
    bindCapturedDesktops(profile, *snapshot, layouts, deps_.clock.now());
  }
  log::line("\u2705 Created new profile: " + name);
  log::line("\U0001F4F8 [CAPTURE/TIME] finished after " + elapsed() + "s");
  out.profile = std::move(profile);
  return out;
}

// Keeps an enabled app that has a window or appears in a layout. If that keeps none although some
// are enabled, the window data is taken as unavailable and each app retains its own state. An
// enabled app without a window and a disabled one first give false, false, then true, false.
std::vector<bool> appsToKeepEnabled(const std::vector<CapturedAppEvidence>& apps) {
  std::vector<bool> keep;
  bool anyKept = false, anyEnabled = false;
  for (const auto& app : apps) {
    keep.push_back(app.enabled && (app.hasWindow || app.inLayout));
    anyKept = anyKept || keep.back();
    anyEnabled = anyEnabled || app.enabled;
  }
  if (anyKept || !anyEnabled) return keep;
  log::line(
      "  \u26A0\uFE0F Capture found no window for ANY app \u2014 keeping every app enabled (AX or SkyLight likely "
      "unavailable)");
  for (std::size_t i = 0; i < apps.size(); ++i) keep[i] = apps[i].enabled;
  return keep;
}

// A saved position alone is enough; an empty list of frames counts as no window.
bool capturedAppHasWindow(const ApplicationInfo& app) {
  return app.savedWindowPosition.has_value() || (app.savedWindowFrames && !app.savedWindowFrames->empty());
}

// Rank decides first, so an enabled "Zoom" with a window comes before an enabled "Atlas" without
// one. Within a rank, names compare without regard to ASCII case.
bool compareCapturedApps(const ApplicationInfo& a, const ApplicationInfo& b) {
  const int ga = captureGroup(a), gb = captureGroup(b);
  if (ga != gb) return ga < gb;
  return launch::asciiLowercased(a.name) < launch::asciiLowercased(b.name);
}

PreselectedApps preselectCapturedApps(std::vector<ApplicationInfo> applications) {
  PreselectedApps out;
  // Stable, so apps with equal rank and name keep their incoming order.
  std::stable_sort(applications.begin(), applications.end(), compareCapturedApps);
  for (const auto& app : applications)
    if (app.isEnabled && capturedAppHasWindow(app)) out.paths.insert(app.path);
  // Same fallback as in appsToKeepEnabled: if no enabled app has a window, all enabled ones are
  // preselected.
  if (out.paths.empty())
    for (const auto& app : applications)
      if (app.isEnabled) out.paths.insert(app.path);
  out.applications = std::move(applications);
  return out;
}

void trackProfileCapturedWithSpaces(Executor& main, AnalyticsService& analytics, std::int64_t spaceCount,
                                    std::int64_t appCount) {
  // Posted without waiting. The counts are copied, but analytics is held by reference and must
  // still exist when the task runs.
  main.post([&analytics, spaceCount, appCount] {
    analytics.track("profile_captured_with_spaces", {{"space_count", spaceCount}, {"app_count", appCount}});
  });
}

}  // namespace lw
