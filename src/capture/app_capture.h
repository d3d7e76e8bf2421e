#pragma once
// The running applications as workspace applications, and the windows of one application: where
// its main window is, how large, on which monitor, and the frames of all its real windows. The
// window manager's view of the process's windows comes first; the window list is the fallback.

#include <array>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "base/geometry.h"
#include "model/application_info.h"
#include "spaces/window_filters.h"

namespace lw {

class OpenDocumentSource;
class SpacesService;
struct AccessibilityContext;
namespace platform {
class RunningApplications;
class WindowSystem;
struct RunningApplication;
struct WindowListEntry;
}  // namespace platform

// What one capture reads the desktop through.
struct CaptureSources {
  platform::RunningApplications& apps;
  platform::WindowSystem& windows;
  const AccessibilityContext& accessibility;
  SpacesService& spaces;
  OpenDocumentSource& documents;
  const Clock& clock;
  CaptureScreens screens;  // read once at the start of the capture
  // The command a running terminal was started to run; empty: commands are not read.
  std::function<std::optional<std::string>(const platform::RunningApplication&)> terminalCommand = {};
};

// Positions and frames bottom-left, as workspaces store them.
struct CapturedWindowState {
  std::string monitorName{kAnyMonitor};
  std::optional<Point> position;
  std::optional<Size> size;
  std::vector<Rect> frames;  // every real window, largest first
  bool operator==(const CapturedWindowState&) const = default;
};

// Lower-case names never captured.
extern const std::array<std::string_view, 9> excludedCaptureAppNames;
// The identities of every browser: browsers become browser groups, never applications.
const std::set<std::string>& browserAppIdentities();

// One entry per capturable running application, in the running list's order.
std::vector<ApplicationInfo> collectOpenDocumentsOfRunningApps(const CaptureSources& sources);
CapturedWindowState captureAppWindows(const CaptureSources& sources, const platform::RunningApplication& app);
CapturedWindowState captureWindowsFromWindowList(const CaptureSources& sources,
                                                 const platform::RunningApplication& app);
// An ordinary window of the process that is not the hidden 500 × 500 placeholder.
bool isCapturableWindowEntry(const platform::WindowListEntry& entry, pid_t pid, double primaryHeight);

}  // namespace lw
