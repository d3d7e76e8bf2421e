/*
 * Turns the running applications into ApplicationInfo records and works out where an application's
 * windows sit. collectOpenDocumentsOfRunningApps walks the running list, drops excluded entries
 * and joins window state, desktop, open documents and a terminal command into one record.
 * captureAppWindows asks accessibility first and hands over to captureWindowsFromWindowList when
 * that gives no usable window. Both routes convert top-left coordinates to bottom-left and let
 * realWindowIndices pick and order the windows, so their parallel lists must stay aligned by
 * index.
 */
#include "capture/app_capture.h"

#include <algorithm>
#include <cctype>

#include "base/log.h"
#include "capture/browser_capture.h"
#include "capture/desktop_capture.h"
#include "capture/open_documents.h"
#include "geometry/accessibility_element.h"
#include "model/browser_type.h"
#include "platform/apps/running_applications.h"
#include "platform/windows/window_system.h"
#include "spaces/screen_geometry.h"
#include "spaces/window_filters.h"

namespace lw {

// skipped() compares these with a lower-cased name, so an entry with a capital letter would never
// match. The count 9 is part of the type and is repeated in the header's declaration.
const std::array<std::string_view, 9> excludedCaptureAppNames{
    "finder",           "dock",     "menubar", "systemuiserver", "controlcenter", "spotlight", "notification center",
    "activity monitor", "larchwise"};

namespace {
// Compared with the application identity, which catches the file manager even when its displayed
// name is not "finder".
constexpr std::string_view kFileManagerIdentifier = "com.apple.finder";

// Works byte by byte. The unsigned char parameter matters because std::tolower is undefined for
// negative values, which a plain char can give for non-ASCII bytes.
std::string lowercased(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The fallback word is for log lines; a saved record takes its name straight from localizedName.
std::string nameOf(const platform::RunningApplication& app) {
  return app.localizedName.empty() ? std::string("app") : app.localizedName;
}

void axLine(const std::string& message) { log::event("\U0001F4F8", "CAPTURE/AX", message); }

std::string arrow(Rect topLeft, Point bottomLeft) {
  return "AX=(" + wholeText(topLeft.origin.x) + "," + wholeText(topLeft.origin.y) +
         ") size=" + wholeText(topLeft.size.width) + "\u00D7" + wholeText(topLeft.size.height) + " \u2192 NS=(" +
         wholeText(bottomLeft.x) + "," + wholeText(bottomLeft.y) + ")";
}

bool skipped(const platform::RunningApplication& app) {
  // The caller dereferences bundlePath and saves the name, so a missing or empty one has to be
  // rejected here.
  if (!app.bundlePath || app.bundlePath->empty() || app.localizedName.empty()) return true;
  const std::string lower = lowercased(app.localizedName);
  if (std::find(excludedCaptureAppNames.begin(), excludedCaptureAppNames.end(), lower) != excludedCaptureAppNames.end())
    return true;
  // A substring test, wider than the list: "Larchwise Helper" becomes "larchwise helper", which is
  // no entry of the list but is still skipped here.
  if (lower.find("larchwise") != std::string::npos) return true;
  // Browsers are dropped by identity because captureRunningBrowsers records them as groups;
  // without this test they would be recorded here as applications too.
  if (app.appIdentity &&
      (browserAppIdentities().contains(*app.appIdentity) || *app.appIdentity == kFileManagerIdentifier))
    return true;
  return false;
}
}  // namespace

// Built on the first call from capturableBrowsers and then shared, so a browser added to that
// array is left out of the application capture without a change here. A type without an
// application identity adds nothing to the set.
const std::set<std::string>& browserAppIdentities() {
  static const std::set<std::string> identifiers = [] {
    std::set<std::string> out;
    for (auto type : capturableBrowsers)
      if (auto id = appIdentity(type)) out.insert(std::string(*id));
    return out;
  }();
  return identifiers;
}

bool isCapturableWindowEntry(const platform::WindowListEntry& entry, pid_t pid, double primaryHeight) {
  if (entry.ownerPid != pid || entry.layer != 0) return false;
  // An on-screen window passes whatever its frame; the placeholder test below applies only to
  // windows that are not on screen.
  if (entry.isOnscreen) return true;
  const Rect& b = entry.bounds;
  // The list counts y from the top, so a window 500 high in the bottom-left corner of the primary
  // screen starts at primaryHeight - 500. With a height of 1080, an off-screen 500 × 500 entry at
  // (0, 580) is refused, while one at (0, 581) is accepted.
  return !(b.size.width == 500 && b.size.height == 500 && b.origin.x == 0 && b.origin.y == primaryHeight - 500);
}

// Filters the window list by process, then by realWindowIndices, then by overlap with a screen. If
// either of the last two steps leaves nothing, the result is a default state without position,
// size or frames.
CapturedWindowState captureWindowsFromWindowList(const CaptureSources& sources,
                                                 const platform::RunningApplication& app) {
  const std::string name = nameOf(app);
  const double primaryHeight = sources.screens.primaryHeight();
  // Filled together, one pair for each accepted entry, so an index from realWindowIndices is valid
  // in both: topLeft keeps the raw bounds, bottomLeft the converted frame.
  std::vector<Rect> topLeft, bottomLeft;
  for (const auto& entry : sources.windows.windowList(false))
    if (isCapturableWindowEntry(entry, app.pid, primaryHeight)) {
      const Rect& b = entry.bounds;
      auto match = convertWindowFrame(sources.screens, b.origin.x, b.origin.y, b.size.width, b.size.height);
      topLeft.push_back(b);
      bottomLeft.push_back({match.bottomLeftOrigin, b.size});
    }
  const auto screenFrames = sources.screens.frames();
  auto real = realWindowIndices(bottomLeft, screenFrames);
  if (real.empty()) {
    log::line("  \u26A0\uFE0F CGWindowList fallback found no real window for '" + name + "' (all filtered)");
    return {};
  }
  std::vector<Rect> kept;
  for (std::size_t k = 0; k < real.size(); ++k) {
    const Rect& b = topLeft[static_cast<std::size_t>(real[k])];
    const Rect& frame = bottomLeft[static_cast<std::size_t>(real[k])];
    std::string text = "  \U0001F4CD [CGWindowList] Window[" + std::to_string(k) + "] " + arrow(b, frame.origin);
    if (std::any_of(screenFrames.begin(), screenFrames.end(), [&](const Rect& s) { return s.intersects(frame); })) {
      kept.push_back(frame);
      log::line(text);
    } else {
      text.pop_back();
      log::line(text + ") \u2014 SKIPPED (no screen intersect)");
    }
  }
  if (kept.empty()) return {};
  const Rect& main = topLeft[static_cast<std::size_t>(real.front())];
  auto match = convertWindowFrame(sources.screens, main.origin.x, main.origin.y, kept.front().size.width,
                                  kept.front().size.height);
  log::line("  \U0001F4BE [CGWindowList] Saved " + std::to_string(kept.size()) + " window frame(s) for '" + name + "'");
  return {match.monitorName, match.bottomLeftOrigin, kept.front().size, kept};
}

// Falls back to the window list at three points: no window elements, no element with the window
// role, or no frame that realWindowIndices accepts. Each return goes through finish, which pairs
// the begin line in the log with an end line and the elapsed time.
CapturedWindowState captureAppWindows(const CaptureSources& sources, const platform::RunningApplication& app) {
  const auto started = sources.clock.monotonicNow();
  const std::string name = nameOf(app);
  axLine("begin PID=" + std::to_string(app.pid) + " " + name);
  auto finish = [&](CapturedWindowState state) {
    Seconds elapsed = sources.clock.monotonicNow() - started;
    axLine("end PID=" + std::to_string(app.pid) + " elapsed=" + decimalText(elapsed.count()) + "s");
    return state;
  };

  AccessibilityElement element(sources.accessibility, {app.pid, 0});
  auto elements = element.getElementsValue(ax::kWindows);
  if (!elements || elements->empty()) {
    log::line("  \u26A0\uFE0F AX unavailable for '" + name +
              "' (likely on a different Space) \u2014 trying CGWindowList fallback");
    return finish(captureWindowsFromWindowList(sources, app));
  }
  // Elements with another role are left out, so the window numbers in the log count this filtered
  // list and not the accessibility list.
  std::vector<AccessibilityElementPtr> windows;
  for (const auto& w : *elements)
    if (w && w->role() == ax::kWindowRole) windows.push_back(w);
  if (windows.empty()) {
    log::line("  \u26A0\uFE0F No main windows for '" + name + "' \u2014 trying CGWindowList fallback");
    return finish(captureWindowsFromWindowList(sources, app));
  }

  const auto screenFrames = sources.screens.frames();
  std::vector<Rect> topLeft, frames;
  for (std::size_t i = 0; i < windows.size(); ++i) {
    // An unreadable position or size becomes zero instead of dropping the window. That keeps
    // windows, topLeft and frames aligned by index and leaves the judgement to realWindowIndices.
    Point p = windows[i]->position().value_or(Point{0, 0});
    Size s = windows[i]->size().value_or(Size{0, 0});
    auto match = convertWindowFrame(sources.screens, p.x, p.y, s.width, s.height);
    Rect frame{match.bottomLeftOrigin, s};
    topLeft.push_back({p, s});
    frames.push_back(frame);
    log::line("  \U0001F4CD Window[" + std::to_string(i) + "] " + arrow({p, s}, match.bottomLeftOrigin));
    log::line("  \U0001F9ED [FRAME/CAPTURE] Window[" + std::to_string(i) +
              "] bestDisplayCoverage=" + wholeText(largestScreenOverlapFraction(screenFrames, frame) * 100) + "%");
  }
  auto real = realWindowIndices(frames, screenFrames);
  // For the log only: names the windows that realWindowIndices left out, without changing the
  // result.
  for (std::size_t i = 0; i < frames.size(); ++i)
    if (std::find(real.begin(), real.end(), static_cast<int>(i)) == real.end())
      log::line("  \U0001F4CD Window[" + std::to_string(i) + "] " + wholeText(frames[i].size.width) + "\u00D7" +
                wholeText(frames[i].size.height) +
                " \u2014 SKIPPED (off-screen, thin bar, or too small to be a real window)");
  if (real.empty()) {
    log::line("  \u26A0\uFE0F No usable AX window for '" + name + "' \u2014 trying CGWindowList fallback");
    return finish(captureWindowsFromWindowList(sources, app));
  }
  // The first index is the main window. Its raw frame is converted again because the loop above
  // kept the converted frame but not the monitor name.
  const Rect& main = topLeft[static_cast<std::size_t>(real.front())];
  auto match = convertWindowFrame(sources.screens, main.origin.x, main.origin.y, main.size.width, main.size.height);
  log::line("  \U0001F4BE Saved " + std::to_string(real.size()) + " window frame(s) for '" + name + "'");
  CapturedWindowState state{match.monitorName, match.bottomLeftOrigin, main.size, {}};
  for (int i : real) state.frames.push_back(frames[static_cast<std::size_t>(i)]);
  return finish(state);
}

// An application that passes skipped() gives a record even when no window was found; position and
// size then stay unset and the monitor keeps its default.
std::vector<ApplicationInfo> collectOpenDocumentsOfRunningApps(const CaptureSources& sources) {
  logScreenDiagnostics("CAPTURE", sources.screens.screens, sources.screens.mainScreenIdentity);
  std::vector<ApplicationInfo> out;
  for (const auto& app : sources.apps.runningApplications()) {
    if (skipped(app)) continue;
    auto state = captureAppWindows(sources, app);
    auto desktop = captureAppDesktop(app, sources.windows, sources.screens, sources.spaces);
    const bool hidden = app.isHidden;
    auto documents = collectOpenDocuments(sources.documents, app);
    // terminalCommand may be an empty std::function, and calling that would throw.
    auto command = sources.terminalCommand ? sources.terminalCommand(app) : std::nullopt;

    ApplicationInfo info;
    info.id = Uuid::random();
    info.name = app.localizedName;
    info.path = *app.bundlePath;
    info.isEnabled = !hidden;
    // Copied and not moved, because documents is read again below for the log.
    info.customOptions = documents;
    // A terminal started to run a command runs it again at launch.
    if (command)
      info.customOptions.push_back({Uuid::random(), "Startup Command", AppOptionType::terminalCommand, *command, true});
    info.windowArrangement = WindowArrangement::none;
    info.preferredMonitor = state.monitorName;
    if (desktop) info.preferredDesktop = *desktop;
    info.savedWindowPosition = state.position;
    info.savedWindowSize = state.size;
    if (!state.frames.empty()) info.savedWindowFrames = state.frames;
    // info is moved from here, so the log lines below read app, state and the local values
    // instead.
    out.push_back(std::move(info));

    if (!documents.empty()) {
      std::string values;
      for (const auto& d : documents) values += (values.empty() ? "" : ", ") + d.value;
      log::line("  \U0001F4C4 Captured " + std::to_string(documents.size()) + " open document(s) for " +
                app.localizedName + ": " + values);
    }
    // The command itself stays out of the log: it may hold a password.
    if (command) log::line("  \u2328\uFE0F Captured the command " + app.localizedName + " runs");
    log::line("  \U0001F4F1 Captured app: " + app.localizedName + " - Monitor: " + state.monitorName +
              ", Arrangement: none (raw frames captured), Visible: " + (hidden ? "false" : "true") +
              (desktop ? ", Desktop: " + std::to_string(*desktop) : std::string()));
  }
  return out;
}

}  // namespace lw
