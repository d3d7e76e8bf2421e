#pragma once
// Where a running application's windows are, from the window list and the Desktops alone: no
// window, on a Desktop shown now, on another Desktop, or somewhere the Desktops will not say.

#include <cstdint>
#include <set>
#include <vector>

#include "base/geometry.h"
#include "platform/process_id.h"
#include "spaces/process_windows.h"
#include "spaces/spaces_service.h"

namespace lw {

namespace platform {
class WindowSystem;
}

enum class WindowLocation { noWindow, here, anotherSpace, unknown };
const char* windowLocationName(WindowLocation location);

// The Desktop shown on each display: its "Current Space" ("ManagedSpaceID", else "id64"); a display
// whose entry names none is asked for its current Desktop.
std::set<SpaceID> currentSpaceIDs(SpacesService& spaces);
// Whether the window is on one of the Desktops (sticky windows are on all). A window whose Desktop the
// window server will not name, or an empty set, does not rule it out.
bool windowIsOnDesktops(SpacesService& spaces, WindowNumber window, const std::set<SpaceID>& desktops);
// The process's windows of at least 200 × 100, less the hidden 500 × 500 placeholder in the primary's
// bottom-left corner (window coordinates, list order).
std::vector<Rect> credibleWindowsOfProcess(const platform::WindowSystem& windows, pid_t pid, double primaryHeight);
// Each expected frame (screen coordinates) has its own window with exactly that frame.
bool framesMatchWindows(const std::vector<Rect>& expected, const std::vector<Rect>& windowFrames, double primaryHeight);
// The windows that count for locating the process: the first credible one, and the others that are
// on screen, ordered in, or at least as large as it.
std::set<WindowNumber> relevantWindowNumbers(const std::vector<ProcessWindow>& entries,
                                             const std::vector<Rect>& screenFrames, double primaryHeight,
                                             SpacesService& spaces);
WindowLocation classifyWindowLocation(const std::vector<ProcessWindow>& entries, const std::set<SpaceID>& current,
                                      double primaryHeight, SpacesService& spaces);
WindowLocation windowLocationOfProcess(const platform::WindowSystem& windows, SpacesService& spaces, pid_t pid,
                                       const std::set<SpaceID>& current, const std::vector<Rect>& screenFrames,
                                       double primaryHeight);

}  // namespace lw
