/*
 * Sorts windows by how they relate to one start of an application, then gathers those that belong
 * to it in three passes: spawned processes, other processes of the application, and startup ids.
 */
#include "platform/windows/launch_windows.h"

#include <algorithm>

namespace lw::platform {

LaunchOwnership launchOwnership(const LaunchStart& start, WindowNumber window, std::optional<pid_t> pid,
                                const std::optional<std::string>& startupId) {
  // Comes first so that a window from before the start is ruled out even if its pid or id would
  // match.
  if (start.before.count(window)) return LaunchOwnership::preexisting;
  if (pid && std::find(start.spawned.begin(), start.spawned.end(), *pid) != start.spawned.end())
    return LaunchOwnership::spawned;
  if (!start.startupId.empty() && startupId == start.startupId) return LaunchOwnership::spawned;
  return LaunchOwnership::sameApplication;
}

std::vector<WindowNumber> windowsOfStart(const WindowSystem& windows, const LaunchStart& start,
                                         const std::vector<pid_t>& applicationPids) {
  std::vector<WindowNumber> out;
  auto add = [&](WindowNumber w) {
    // A window found by several passes keeps its first position.
    if (std::find(out.begin(), out.end(), w) == out.end()) out.push_back(w);
  };
  auto take = [&](pid_t pid) {
    for (WindowNumber w : windows.windowsOfProcess(pid))
      if (launchOwnership(start, w, pid) != LaunchOwnership::preexisting) add(w);
  };
  for (pid_t pid : start.spawned) take(pid);
  for (pid_t pid : applicationPids)
    if (std::find(start.spawned.begin(), start.spawned.end(), pid) == start.spawned.end()) take(pid);
  if (start.startupId.empty()) return out;
  // A program that hands its window to a process of its own (a launcher, a server) keeps the id.
  auto order = windows.stackingOrder();
  // Old windows are dropped first, so ids are requested only for new ones, in one batch.
  std::vector<WindowNumber> fresh;
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if (!start.before.count(*it)) fresh.push_back(*it);
  const auto ids = windows.startupIds(fresh);
  // Without a pid, only a matching id can give `spawned`; ids[i] belongs to fresh[i].
  for (std::size_t i = 0; i < fresh.size(); ++i)
    if (launchOwnership(start, fresh[i], std::nullopt, ids[i]) == LaunchOwnership::spawned) add(fresh[i]);
  return out;
}

}  // namespace lw::platform
