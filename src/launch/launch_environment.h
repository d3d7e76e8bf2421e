#pragma once
// The environment one launch adds for the processes it starts: the workspace's credentials,
// gathered once per launch and handed to each start through its envp. The application's own
// environment is never changed, and the overlay lives only from a launch's start to its end or
// cancel, so nothing of one workspace reaches the next launch or a start outside any launch.

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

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
  // A credential that could not be set, by its entry's name, and why: the launch records it.
  void refuse(const std::string& name, const std::string& reason) {
    std::lock_guard lock(mutex_);
    refusals_.emplace_back(name, reason);
  }
  std::vector<std::pair<std::string, std::string>> refusals() const {
    std::lock_guard lock(mutex_);
    return refusals_;
  }

 private:
  mutable std::mutex mutex_;
  Overlay overlay_;
  std::vector<std::pair<std::string, std::string>> refusals_;
  bool open_ = false;
};

}  // namespace lw
