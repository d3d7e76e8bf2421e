#pragma once
// The environment one launch adds for the processes it starts: the workspace's credentials,
// gathered once per launch and handed to each start through its envp. The application's own
// environment is never changed, and the overlay lives only from a launch's start to its end or
// cancel, so nothing of one workspace reaches the next launch or a start outside any launch.

#include <map>
#include <mutex>
#include <string>

namespace lw {

class LaunchEnvironment {
 public:
  using Overlay = std::map<std::string, std::string>;

  // A launch starts: an empty overlay that takes values.
  void open() {
    std::lock_guard lock(mutex_);
    overlay_.clear();
    open_ = true;
  }
  // The launch ended or was cancelled: the overlay empties, and values that a cancelled launch's
  // preparation still hands in are dropped.
  void close() {
    std::lock_guard lock(mutex_);
    overlay_.clear();
    open_ = false;
  }
  // A later value of the same name replaces the earlier one. Dropped outside a launch.
  void set(const std::string& name, const std::string& value) {
    std::lock_guard lock(mutex_);
    if (open_) overlay_[name] = value;
  }
  Overlay overlay() const {
    std::lock_guard lock(mutex_);
    return overlay_;
  }

 private:
  mutable std::mutex mutex_;
  Overlay overlay_;
  bool open_ = false;
};

}  // namespace lw
