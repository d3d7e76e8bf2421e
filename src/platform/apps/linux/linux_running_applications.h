/*
 * Declares the Linux implementation of RunningApplications, whose public calls all start from a
 * pid or from the window system's current state. The private helpers split the work:
 * windowsFrontToBack() orders one process's windows, describe() builds the answer from a Snapshot,
 * and signalable() guards the signals.
 */
#pragma once
// Running applications found through the windows' owner pids (_NET_WM_PID) and /proc, named
// through the installed applications' desktop files and the identity table.

#include <filesystem>
#include <memory>
#include <vector>

#include "platform/apps/running_applications.h"
#include "platform/windows/window_system.h"

namespace lw::apps {
class ApplicationIndex;
}

namespace lw::platform {

class WindowSystem;

class LinuxRunningApplications final : public RunningApplications {
 public:
  LinuxRunningApplications(WindowSystem& windows, std::shared_ptr<const apps::ApplicationIndex> index,
                           std::vector<std::filesystem::path> executableSearchPath,
                           std::filesystem::path procRoot = "/proc");

  std::vector<RunningApplication> runningApplications() const override;
  std::optional<RunningApplication> application(pid_t pid) const override;
  std::optional<RunningApplication> frontmostApplication() const override;
  bool activate(pid_t pid) override;
  void activateAsync(pid_t pid, Executor& on, std::function<void(bool)> done) override;
  bool hide(pid_t pid) override;
  bool unhide(pid_t pid) override;
  bool terminate(pid_t pid) override;
  bool forceTerminate(pid_t pid) override;

 private:
  // Defined in the source file, since only the member functions there need its contents.
  struct Snapshot;
  std::optional<RunningApplication> describe(pid_t pid, const Snapshot& snapshot) const;
  std::vector<WindowListEntry> windowsFrontToBack(pid_t pid) const;
  bool signalable(pid_t pid) const;

  // Held by reference, so the window system must outlive this object.
  WindowSystem& windows_;
  // May be null; applications are then named without desktop files.
  std::shared_ptr<const apps::ApplicationIndex> index_;
  std::vector<std::filesystem::path> searchPath_;
  std::filesystem::path procRoot_;
};

}  // namespace lw::platform
