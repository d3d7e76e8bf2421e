#pragma once
// The window list as `WindowInfo` records, answered from a 100 ms cache so that a burst of
// element lookups costs one query of the window system.

#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/clock.h"
#include "base/geometry.h"

namespace lw {

namespace platform {
class WindowSystem;
}

using CGWindowID = std::uint32_t;

struct WindowInfo {
  CGWindowID id = 0;
  std::int32_t level = 0;
  Rect frame;  // top-left global coordinates
  std::int32_t pid = 0;
  std::optional<std::string> processName;
  bool operator==(const WindowInfo&) const = default;
};

// Milliseconds of the monotonic clock: never wall-clock time.
std::uint64_t uptimeMilliseconds(const Clock& clock);

// Entries expire `timeout` ms after they were stored; they are kept in insertion order so a purge
// (at most one every 10 s) only walks the expired front of the list. Not locked: its owner is.
template <class Key, class Value>
class TimeoutCache {
 public:
  TimeoutCache(const Clock& clock, std::uint64_t timeoutMs) : clock_(clock), timeout_(timeoutMs) {}

  // The value while it has not expired; expired entries stay until removed or purged.
  std::optional<Value> lookup(const Key& key) const {
    auto it = cache_.find(key);
    if (it == cache_.end() || it->second->expirationTimestamp < uptimeMilliseconds(clock_)) return std::nullopt;
    return it->second->value;
  }

  void put(std::optional<Value> value, const Key& key) {
    remove(key);
    auto now = uptimeMilliseconds(clock_);
    if (purgeRestrictionExpirationTimestamp_ < now) {
      while (!entries_.empty() && entries_.front().expirationTimestamp < uptimeMilliseconds(clock_)) {
        cache_.erase(entries_.front().key);
        entries_.pop_front();
      }
      purgeRestrictionExpirationTimestamp_ = now + kPurgeIntervalMs;
    }
    if (!value) return;
    entries_.push_back({key, std::move(*value), now + timeout_});
    cache_[key] = std::prev(entries_.end());
  }

  void remove(const Key& key) {
    auto it = cache_.find(key);
    if (it == cache_.end()) return;
    entries_.erase(it->second);
    cache_.erase(it);
  }

  std::size_t size() const { return cache_.size(); }
  bool holds(const Key& key) const { return cache_.count(key) != 0; }

  static constexpr std::uint64_t kPurgeIntervalMs = 10000;

 private:
  struct Entry {
    Key key;
    Value value;
    std::uint64_t expirationTimestamp;
  };

  const Clock& clock_;
  std::uint64_t timeout_;
  std::list<Entry> entries_;  // oldest first
  std::map<Key, typename std::list<Entry>::iterator> cache_;
  std::uint64_t purgeRestrictionExpirationTimestamp_ = 0;
};

class WindowUtil {
 public:
  using CacheKey = std::optional<std::vector<CGWindowID>>;
  static constexpr std::uint64_t kTimeoutMs = 100;

  WindowUtil(platform::WindowSystem& windows, const Clock& clock);

  // Front to back. Without ids: the on-screen windows (every window when `all`); with ids: those
  // windows. The cache key is ids alone.
  std::vector<WindowInfo> getWindowList(const CacheKey& ids = std::nullopt, bool all = false);

  // For tests of the purge.
  std::size_t cachedEntryCount();

 private:
  platform::WindowSystem& windows_;
  std::mutex mutex_;
  TimeoutCache<CacheKey, std::vector<WindowInfo>> cache_;
};

}  // namespace lw

namespace lw {
// A window-space rect in screen coordinates (bottom-left origin), against the first screen's frame.
inline Rect flipToScreenCoordinates(const Rect& r, const Rect& firstScreen) {
  return {r.origin.x, firstScreen.maxY() - r.maxY(), r.size.width, r.size.height};
}
}  // namespace lw
