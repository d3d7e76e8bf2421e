/*
 * Keeps an in-memory table of applications that a test fills with add, remove and setActive, and
 * answers the RunningApplications queries from it. Requests such as hide or terminate are written
 * to a log and leave the table's membership alone, so a test that wants an application gone calls
 * remove itself. One mutex guards the table, the log and the read counter.
 */
#pragma once
// Scriptable running applications for tests: a table of applications and a record of requests.

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "platform/apps/running_applications.h"

namespace lw::platform {

class FakeRunningApplications final : public RunningApplications {
 public:
  void add(RunningApplication app) {
    std::lock_guard lock(mutex_);
    apps_.push_back(std::move(app));
  }
  void remove(pid_t pid) {
    std::lock_guard lock(mutex_);
    std::erase_if(apps_, [&](const auto& a) { return a.pid == pid; });
  }
  void setActive(pid_t pid) {
    std::lock_guard lock(mutex_);
    // Clears the flag everywhere else, so at most the entries with this pid are active; an unknown
    // pid leaves none active.
    for (auto& a : apps_) a.isActive = a.pid == pid;
  }
  // "activate 42", "hide 42", "terminate 42", ...
  std::vector<std::string> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

  std::vector<RunningApplication> runningApplications() const override {
    std::lock_guard lock(mutex_);
    ++reads_;
    return apps_;
  }
  // How many times the whole table was read.
  int reads() const {
    std::lock_guard lock(mutex_);
    return reads_;
  }
  std::optional<RunningApplication> application(pid_t pid) const override {
    std::lock_guard lock(mutex_);
    for (const auto& a : apps_)
      if (a.pid == pid) return a;
    return std::nullopt;
  }
  std::optional<RunningApplication> frontmostApplication() const override {
    std::lock_guard lock(mutex_);
    for (const auto& a : apps_)
      if (a.isActive) return a;
    return std::nullopt;
  }
  bool activate(pid_t pid) override {
    record("activate", pid);
    // record has released the mutex by now. setActive takes it again, and std::mutex must not be
    // locked twice by one thread.
    setActive(pid);
    return true;
  }
  bool hide(pid_t pid) override { return record("hide", pid); }
  bool unhide(pid_t pid) override { return record("unhide", pid); }
  bool terminate(pid_t pid) override { return record("terminate", pid); }
  bool forceTerminate(pid_t pid) override { return record("forceTerminate", pid); }

 private:
  // Logs the request even for an unknown pid; the result says whether the table holds that pid.
  bool record(const char* what, pid_t pid) {
    std::lock_guard lock(mutex_);
    requests_.push_back(std::string(what) + " " + std::to_string(pid));
    return std::any_of(apps_.begin(), apps_.end(), [&](const auto& a) { return a.pid == pid; });
  }

  mutable std::mutex mutex_;
  std::vector<RunningApplication> apps_;
  std::vector<std::string> requests_;
  // Mutable because the const runningApplications counts its calls.
  mutable int reads_ = 0;
};

}  // namespace lw::platform
