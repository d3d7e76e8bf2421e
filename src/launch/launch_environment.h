#pragma once
// The environment one launch adds for the processes it starts: the workspace's credentials,
// gathered once per launch and handed to each start through its envp. The application's own
// environment is never changed, so nothing of one workspace leaks into the next.

#include <map>
#include <mutex>
#include <string>

namespace lw {

class LaunchEnvironment {
 public:
  using Overlay = std::map<std::string, std::string>;

  // A later value of the same name replaces the earlier one.
  void set(const std::string& name, const std::string& value) {
    std::lock_guard lock(mutex_);
    overlay_[name] = value;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    overlay_.clear();
  }
  Overlay overlay() const {
    std::lock_guard lock(mutex_);
    return overlay_;
  }

 private:
  mutable std::mutex mutex_;
  Overlay overlay_;
};

}  // namespace lw
