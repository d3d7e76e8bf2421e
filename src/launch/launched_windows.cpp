/*
 * Records, per workspace entry, what a start did and which windows existed before it, and from
 * that picks the windows a placement may move. beginStart must come before the program is started;
 * recordSpawned or recordBroughtForward then fill in the outcome. startOf and heldByOthers hand
 * out copies of that state for the placeableWindows functions, so the window system is queried
 * without lock_ held. What other entries hold is filtered out, so entries of one application do
 * not take each other's windows.
 */
#include "launch/launched_windows.h"

#include <algorithm>
#include <set>

namespace lw {

std::string LaunchedWindows::beginStart(const std::string& key, const platform::WindowSystem& windows,
                                        std::set<SpaceID> desktops) {
  auto order = windows.stackingOrder();
  return beginStart(key, std::set<platform::WindowNumber>(order.begin(), order.end()), std::move(desktops));
}

// A second start for the same key replaces the first record, including its spawned processes and
// broughtForward. startCount_ still rises under the lock, so ids differ within a run: run 7 gives
// an id ending in 7-1_TIME0 and then one ending in 7-2_TIME0.
std::string LaunchedWindows::beginStart(const std::string& key, std::set<platform::WindowNumber> before,
                                        std::set<SpaceID> desktops) {
  Start start;
  start.windows.before = std::move(before);
  start.desktops = std::move(desktops);
  std::lock_guard guard(lock_);
  // No timestamp of a user event started it: TIME0 says so to the window manager.
  start.windows.startupId = "larchwise-" + std::to_string(runNumber_) + "-" + std::to_string(++startCount_) + "_TIME0";
  std::string id = start.windows.startupId;
  starts_[key] = std::move(start);
  return id;
}

void LaunchedWindows::recordSpawned(const std::string& key, pid_t pid) {
  std::lock_guard guard(lock_);
  auto it = starts_.find(key);
  if (it == starts_.end()) return;
  it->second.windows.spawned.push_back(pid);
}

void LaunchedWindows::recordBroughtForward(const std::string& key, pid_t pid) {
  std::lock_guard guard(lock_);
  auto it = starts_.find(key);
  if (it == starts_.end()) return;
  // Once this is set, placeableWindows takes the instance's windows and no longer looks at the
  // earlier windows or the spawned processes.
  it->second.broughtForward = pid;
}

std::optional<LaunchedWindows::Start> LaunchedWindows::startOf(const std::string& key) const {
  std::lock_guard guard(lock_);
  auto it = starts_.find(key);
  if (it == starts_.end()) return std::nullopt;
  return it->second;
}

LaunchedWindows::Held LaunchedWindows::heldByOthers(const std::string& key) const {
  Held held;
  std::lock_guard guard(lock_);
  for (const auto& [other, start] : starts_) {
    if (other == key) continue;
    held.spawned.insert(start.windows.spawned.begin(), start.windows.spawned.end());
    if (!start.windows.startupId.empty()) held.startupIds.insert(start.windows.startupId);
  }
  for (const auto& [window, owner] : claims_)
    if (owner != key) held.windows.insert(window);
  return held;
}

bool LaunchedWindows::claim(const std::string& key, platform::WindowNumber window) {
  std::lock_guard guard(lock_);
  // try_emplace leaves an existing owner in place, so the first claim wins and a repeated claim by
  // the same key is true again.
  return claims_.try_emplace(window, key).first->second == key;
}

namespace {

// Leaves out the windows another entry holds, unless a window carries the start's own startup id.
void dropHeldByOthers(const platform::WindowSystem& windows, const std::optional<LaunchedWindows::Start>& start,
                      const LaunchedWindows::Held& others, std::vector<platform::WindowNumber>& found) {
  if (found.empty() || (others.spawned.empty() && others.startupIds.empty() && others.windows.empty())) return;
  const auto ids = windows.startupIds(found);
  std::vector<platform::WindowNumber> kept;
  for (std::size_t i = 0; i < found.size(); ++i) {
    const auto w = found[i];
    // The order of the tests matters. A window claimed by another entry is out whatever id it
    // carries. After that the start's own id keeps a window even if its process was spawned by
    // another entry, as with two terminal entries served by one process. A foreign startup id or a
    // foreign process then excludes it, and a window with no such mark stays.
    if (others.windows.count(w)) continue;
    const auto& id = ids[i];
    if (id && start && !start->windows.startupId.empty() && *id == start->windows.startupId) {
      kept.push_back(w);
      continue;
    }
    if (id && others.startupIds.count(*id)) continue;
    if (auto pid = windows.pidOfWindow(w); pid && others.spawned.count(*pid)) continue;
    kept.push_back(w);
  }
  found = std::move(kept);
}

}  // namespace

const char* placeableSourceName(PlaceableWindows::Source source) {
  switch (source) {
    case PlaceableWindows::Source::started:
      return "started by this launch";
    case PlaceableWindows::Source::broughtForward:
      return "single instance brought forward";
    case PlaceableWindows::Source::present:
      return "already open on this Desktop";
  }
  return "already open on this Desktop";
}

PlaceableWindows placeableWindows(const platform::WindowSystem& windows,
                                  const std::optional<LaunchedWindows::Start>& start,
                                  const std::vector<pid_t>& applicationPids,
                                  const std::function<bool(platform::WindowNumber)>& onThisDesktop,
                                  const LaunchedWindows::Held& others) {
  PlaceableWindows out;
  // onThisDesktop is not asked in this branch, unlike below, so the start's windows are not
  // filtered by the Desktop in front.
  if (start && !start->broughtForward) {
    // A start whose process is not known (a terminal's own launcher) still has its new windows.
    out.source = PlaceableWindows::Source::started;
    out.pid = start->windows.spawned.empty() ? (applicationPids.empty() ? 0 : applicationPids.front())
                                             : *start->windows.spawned.begin();
    out.windows = platform::windowsOfStart(windows, start->windows, applicationPids);
    dropHeldByOthers(windows, start, others, out.windows);
    return out;
  }
  std::vector<pid_t> pids;
  if (start && start->broughtForward) {
    out.source = PlaceableWindows::Source::broughtForward;
    pids.push_back(*start->broughtForward);
  } else {
    pids = applicationPids;
  }
  if (pids.empty()) return out;
  out.pid = pids.front();
  // windowsOfProcess gives the candidates and stackingOrder gives their order, so a window missing
  // from the stacking order is left out. An empty onThisDesktop lets every candidate pass.
  std::vector<platform::WindowNumber> mine;
  for (pid_t pid : pids)
    for (auto w : windows.windowsOfProcess(pid)) mine.push_back(w);
  // Front to back, and only what the user sees on this Desktop.
  for (auto w : windows.stackingOrder())
    if (std::find(mine.begin(), mine.end(), w) != mine.end() && (!onThisDesktop || onThisDesktop(w)))
      out.windows.push_back(w);
  dropHeldByOthers(windows, start, others, out.windows);
  return out;
}

PlaceableWindows placeableWindowsStartFirst(
    const platform::WindowSystem& windows, const std::optional<LaunchedWindows::Start>& start,
    const std::function<std::vector<pid_t>()>& applicationPids,
    const std::function<bool(platform::WindowNumber)>& onThisDesktop,
    const std::function<bool(const std::vector<platform::WindowNumber>&)>& enough,
    const LaunchedWindows::Held& others) {
  // Empty applicationPids keep the first look to what the start itself recorded. enough decides
  // whether the costlier applicationPids call is needed; the second look starts over and does not
  // add to own.
  if (start && !start->broughtForward) {
    auto own = placeableWindows(windows, start, {}, onThisDesktop, others);
    if (enough(own.windows)) return own;
  }
  return placeableWindows(windows, start, applicationPids(), onThisDesktop, others);
}

// No value means the entry had no start, so waiting is pointless; 0 means it had one and no
// standard window is there yet, so a later call may find it. Nothing is claimed here.
std::optional<platform::WindowNumber> launchedWindowToArrange(
    const platform::WindowSystem& windows, const LaunchedWindows& launched, const std::string& key,
    const std::vector<pid_t>& applicationPids, const std::function<bool(platform::WindowNumber)>& onThisDesktop) {
  auto start = launched.startOf(key);
  if (!start) return std::nullopt;
  for (auto w : placeableWindows(windows, start, applicationPids, onThisDesktop, launched.heldByOthers(key)).windows)
    if (windows.kind(w) == platform::WindowKind::standard) return w;
  return platform::WindowNumber{0};
}

}  // namespace lw
