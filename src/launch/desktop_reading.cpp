/*
 * Reads the window list, the running applications and the windows of each process on first demand,
 * each into an optional filled under one mutex and then left unchanged.
 */
#include "launch/desktop_reading.h"

#include <algorithm>

namespace lw {

// The reference stays valid after the lock is released because managed_ is not assigned again.
const std::set<platform::WindowNumber>& DesktopReading::windows() {
  std::lock_guard guard(mutex_);
  if (!managed_) {
    auto order = windows_.stackingOrder();
    managed_.emplace(order.begin(), order.end());
  }
  return *managed_;
}

const std::vector<platform::RunningApplication>& DesktopReading::running() {
  std::lock_guard guard(mutex_);
  if (!running_) running_ = apps_.runningApplications();
  return *running_;
}

std::vector<platform::WindowNumber> DesktopReading::windowsOf(pid_t pid) {
  std::lock_guard guard(mutex_);
  if (!byPid_) byPid_ = windows_.windowsOfProcesses();
  auto it = byPid_->find(pid);
  return it == byPid_->end() ? std::vector<platform::WindowNumber>{} : it->second;
}

// Takes no lock itself: running() locks the mutex, which is not recursive, so holding it here
// would deadlock.
std::optional<platform::RunningApplication> DesktopReading::application(const std::string& identity) {
  const auto& all = running();
  auto it = std::find_if(all.begin(), all.end(),
                         [&](const platform::RunningApplication& a) { return a.appIdentity == identity; });
  if (it == all.end()) return std::nullopt;
  return *it;
}

}  // namespace lw
