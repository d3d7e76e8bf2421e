#pragma once
// A recording ApplicationLauncher for tests: every request in order, with the environment it carried.

#include <mutex>
#include <optional>
#include <set>

#include "platform/apps/application_launcher.h"

namespace lw::platform {

class FakeApplicationLauncher final : public ApplicationLauncher {
 public:
  struct Call {
    std::string what;                    // "launch", "open", "start", "activate"
    std::vector<std::string> arguments;  // the path and files, or the argv, or the pid
    EnvironmentOverlay environment;
  };

  Result<std::vector<pid_t>> launch(const std::string& path, const std::vector<std::string>& files,
                                    const EnvironmentOverlay& environment,
                                    std::function<void(ProcessExit)> onExit = {}) override {
    std::vector<std::string> arguments{path};
    arguments.insert(arguments.end(), files.begin(), files.end());
    record({"launch", arguments, environment});
    if (failure) return Error{*failure, failureCode};
    std::lock_guard lock(mutex_);
    exitHandlers.push_back(std::move(onExit));
    return std::vector<pid_t>{nextPidLocked()};
  }
  Result<Opened> open(const std::string& path, const EnvironmentOverlay& environment,
                      std::function<void(ProcessExit)> onExit = {}) override {
    record({"open", {path}, environment});
    if (failure) return Error{*failure, failureCode};
    std::lock_guard lock(mutex_);
    if (running.contains(path)) return Opened{1, true};
    exitHandlers.push_back(std::move(onExit));
    return Opened{nextPidLocked(), false};
  }
  Result<Opened> openAmong(const std::vector<RunningApplication>&, const std::string& path,
                           const EnvironmentOverlay& environment,
                           std::function<void(ProcessExit)> onExit = {}) override {
    return open(path, environment, std::move(onExit));
  }
  Result<pid_t> start(const std::vector<std::string>& argv, const EnvironmentOverlay& environment,
                      std::function<void(ProcessExit)> onExit) override {
    record({"start", argv, environment});
    if (failure) return Error{*failure};
    std::lock_guard lock(mutex_);
    exitHandlers.push_back(std::move(onExit));
    return nextPidLocked();
  }
  bool activate(pid_t pid) override {
    record({"activate", {std::to_string(pid)}, {}});
    return true;
  }

  std::vector<Call> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }

  // The processes started so far, in order (exitHandlers holds their ends at the same index).
  std::vector<pid_t> startedPids() const {
    std::lock_guard lock(mutex_);
    return started_;
  }

  void clearCalls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
  }

  std::optional<std::string> failure;  // every request fails with this
  int failureCode = 0;                 // and this code
  std::set<std::string> running;       // paths that "open" finds running
  // One per process started (launch, open and start), in order.
  std::vector<std::function<void(ProcessExit)>> exitHandlers;

 private:
  void record(Call call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }
  pid_t nextPidLocked() {
    started_.push_back(pid_);
    return pid_++;
  }

  mutable std::mutex mutex_;
  std::vector<Call> calls_;
  std::vector<pid_t> started_;
  pid_t pid_ = 5000;
};

}  // namespace lw::platform
