#pragma once
// Which windows a start of an application opened. A window belongs to the start when it was not
// there just before it and its process is one the start spawned or it carries the startup id the
// start handed its program, or, for a program that hands its window over to another process of the
// same application, when it is new and of that application.
// The rule looks at one window at a time, so a reader of the window list and a watcher of new
// windows on the X connection decide alike.

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/process_id.h"
#include "platform/windows/window_system.h"

namespace lw::platform {

struct LaunchStart {
  std::set<WindowNumber> before;  // every managed window just before the start
  std::vector<pid_t> spawned;     // the processes the start spawned, in the order it spawned them
  std::string startupId;          // DESKTOP_STARTUP_ID the program was started with; empty: none
  bool operator==(const LaunchStart&) const = default;
};

enum class LaunchOwnership { preexisting, spawned, sameApplication };

LaunchOwnership launchOwnership(const LaunchStart& start, WindowNumber window, std::optional<pid_t> pid,
                                const std::optional<std::string>& startupId = std::nullopt);

// The start's windows, oldest first: those of the spawned processes, then the new ones of the
// application's other processes, then new windows of any process that carry the start's startup id.
std::vector<WindowNumber> windowsOfStart(const WindowSystem& windows, const LaunchStart& start,
                                         const std::vector<pid_t>& applicationPids);

}  // namespace lw::platform
