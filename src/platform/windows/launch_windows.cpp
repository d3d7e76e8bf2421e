#include "platform/windows/launch_windows.h"

#include <algorithm>

namespace lw::platform {

LaunchOwnership launchOwnership(const LaunchStart& start, WindowNumber window, std::optional<pid_t> pid) {
  if (start.before.count(window)) return LaunchOwnership::preexisting;
  if (pid && std::find(start.spawned.begin(), start.spawned.end(), *pid) != start.spawned.end())
    return LaunchOwnership::spawned;
  return LaunchOwnership::sameApplication;
}

std::vector<WindowNumber> windowsOfStart(const LaunchStart& start, const std::vector<pid_t>& applicationPids,
                                         const std::function<std::vector<WindowNumber>(pid_t)>& windowsOf) {
  std::vector<WindowNumber> out;
  auto take = [&](pid_t pid) {
    for (WindowNumber w : windowsOf(pid))
      if (launchOwnership(start, w, pid) != LaunchOwnership::preexisting &&
          std::find(out.begin(), out.end(), w) == out.end())
        out.push_back(w);
  };
  for (pid_t pid : start.spawned) take(pid);
  for (pid_t pid : applicationPids)
    if (std::find(start.spawned.begin(), start.spawned.end(), pid) == start.spawned.end()) take(pid);
  return out;
}

}  // namespace lw::platform
