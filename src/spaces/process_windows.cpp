/*
 * Narrows the window system's list to one process's layer-0 windows, keeping the list's order; a
 * zero or negative pid gives an empty result.
 */
#include "spaces/process_windows.h"

#include "platform/windows/window_system.h"

namespace lw {

std::vector<ProcessWindow> processWindows(const platform::WindowSystem& windows, pid_t pid) {
  std::vector<ProcessWindow> out;
  if (pid <= 0) return out;
  for (const auto& entry : windows.windowList(false))
    if (entry.ownerPid == pid && entry.layer == 0) out.push_back({entry.bounds, entry.isOnscreen, entry.windowNumber});
  return out;
}

}  // namespace lw
