/*
 * Answers window-list queries from a short-lived cache and asks the window system only on a miss.
 * Lookup, removal of a stale entry, query and store run in that order under one mutex, so a second
 * caller with the same ids waits and can then take the first one's result.
 */
#include "geometry/window_util.h"

#include "platform/windows/window_system.h"

namespace lw {

std::uint64_t uptimeMilliseconds(const Clock& clock) {
  auto since = clock.monotonicNow().time_since_epoch();
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

WindowUtil::WindowUtil(platform::WindowSystem& windows, const Clock& clock)
    : windows_(windows), cache_(clock, kTimeoutMs) {}

std::vector<WindowInfo> WindowUtil::getWindowList(const CacheKey& ids, bool all) {
  // One lock over the whole call keeps the list and the map consistent for concurrent callers.
  std::lock_guard lock(mutex_);
  // lookup() hands out a copy, so the caller's list outlives the cache entry.
  if (auto hit = cache_.lookup(ids)) return *hit;
  cache_.remove(ids);
  auto entries = ids ? windows_.describeWindows(*ids) : windows_.windowList(!all);
  std::vector<WindowInfo> list;
  list.reserve(entries.size());
  for (const auto& e : entries) list.push_back({e.windowNumber, e.layer, e.bounds, e.ownerPid, e.ownerName});
  cache_.put(list, ids);
  return list;
}

std::size_t WindowUtil::cachedEntryCount() {
  std::lock_guard lock(mutex_);
  return cache_.size();
}

}  // namespace lw
