#pragma once
// The Desktops of a capture: the Desktop of each running application, the layout snapshot, the
// back-fill of Desktops and monitors the windows did not tell, and the binding of the captured
// Desktop numbers to the live Desktops they came from.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/date.h"
#include "model/application_info.h"
#include "model/space_layout.h"

namespace lw {

class DesktopSnapshot;
class SpacesService;
struct BrowserProfile;
struct CaptureScreens;
namespace platform {
class WindowSystem;
struct RunningApplication;
}  // namespace platform

using AppIdentityAtPath = std::function<std::optional<std::string>(const std::string& path)>;

// The 1-based user Desktop of the application's first credible window (on-screen windows first)
// that sits on one; none without credible windows, a readable Desktop list, or a window on a user Desktop.
std::optional<int> captureAppDesktop(const platform::RunningApplication& app, const platform::WindowSystem& windows,
                                     const CaptureScreens& screens, SpacesService& spaces);

// "S2→1A2B3C4D": the number and the first 8 characters of its binding's Desktop uuid.
std::string describeSpaceBinding(std::int64_t number, const DeviceSpaceMap& map);

// The messages of the Desktop settings that make a captured layout come back inexactly.
std::vector<std::string> captureEnvironmentWarnings(std::size_t monitorCount);

// Takes the layout snapshot and logs it, sorted by Desktop number; the snapshot's own order is returned.
std::vector<SpaceLayout> captureLayoutSnapshot(DesktopSnapshot& snapshot);

// Fills a missing Desktop (the lowest the application was seen on) and an "Any Monitor" (the
// layout's display, when it has a number) of each application from the layouts.
void backfillFromLayouts(std::vector<ApplicationInfo>& applications, const std::vector<SpaceLayout>& layouts,
                         const std::map<std::string, std::string>& monitorNamesByDisplay,
                         const AppIdentityAtPath& appIdentityAtPath);

// Binds the layouts' Desktop numbers to the live Desktops the snapshot read; the workspace keeps
// the maps only when some display got a binding.
void bindCapturedDesktops(BrowserProfile& profile, DesktopSnapshot& snapshot, const std::vector<SpaceLayout>& layouts,
                          Date now);

}  // namespace lw
