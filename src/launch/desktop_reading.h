#pragma once
// The desktop as a batch of starts finds it: every managed window, the running applications and
// the windows of each process. The starts begun together (a launch on this Desktop, one Desktop's
// visit) share one reading, taken when the first of them asks, after the batch began; the next
// batch reads anew. So the work at a launch's start does not grow with its applications times the
// windows open, and no start is served a reading older than its batch.

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/apps/running_applications.h"
#include "platform/process_id.h"
#include "platform/windows/window_system.h"

namespace lw {

class DesktopReading {
 public:
  DesktopReading(const platform::WindowSystem& windows, const platform::RunningApplications& apps)
      : windows_(windows), apps_(apps) {}
  DesktopReading(const DesktopReading&) = delete;
  DesktopReading& operator=(const DesktopReading&) = delete;

  // Each part is read once, when first asked for; from any thread.
  const std::set<platform::WindowNumber>& windows();  // every managed window
  const std::vector<platform::RunningApplication>& running();
  // The process's managed windows, oldest first.
  std::vector<platform::WindowNumber> windowsOf(pid_t pid);
  // The first running application with this identity; none when none runs.
  std::optional<platform::RunningApplication> application(const std::string& identity);

 private:
  const platform::WindowSystem& windows_;
  const platform::RunningApplications& apps_;
  std::mutex mutex_;
  std::optional<std::set<platform::WindowNumber>> managed_;                    // mutex_
  std::optional<std::vector<platform::RunningApplication>> running_;           // mutex_
  std::optional<std::map<pid_t, std::vector<platform::WindowNumber>>> byPid_;  // mutex_
};

}  // namespace lw
