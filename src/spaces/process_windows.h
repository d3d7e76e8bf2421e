#pragma once
// One process's ordinary windows as the window list reports them, every Desktop included: the
// form the window filters, the Desktop snapshot and the conflict evidence all work from.

#include <cstdint>
#include <vector>

#include "base/geometry.h"
#include "platform/process_id.h"

namespace lw {

namespace platform {
class WindowSystem;
}

struct ProcessWindow {
  Rect bounds;  // top-left window coordinates, decorations included
  bool isOnscreen = false;
  std::uint32_t windowNumber = 0;
  bool operator==(const ProcessWindow&) const = default;
};

// The process's layer-0 windows of every Desktop, on screen or not, in the list's order (front to back).
std::vector<ProcessWindow> processWindows(const platform::WindowSystem& windows, pid_t pid);

}  // namespace lw
