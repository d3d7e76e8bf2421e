/*
 * Declares the launcher that joins two collaborators: a ProcessRunner that starts processes and a
 * RunningApplications that lists and activates them. Both open variants ask for a running instance
 * first and start a process only when none matches. The object keeps no record of what it started;
 * pids and exit callbacks go to the caller and the runner.
 */
#pragma once
// ApplicationLauncher over desktop files and ProcessRunner: every start is detached, with an
// explicit environment; "open" brings a running instance of the same identity forward.

#include <filesystem>
#include <vector>

#include "platform/apps/application_launcher.h"

namespace lw::platform {

class RunningApplications;

class DesktopApplicationLauncher final : public ApplicationLauncher {
 public:
  // Both references are kept, not copied, so the runner and the application list must outlive the
  // launcher.
  DesktopApplicationLauncher(ProcessRunner& runner, RunningApplications& apps,
                             std::vector<std::filesystem::path> executableSearchPath);

  Result<std::vector<pid_t>> launch(const std::string& path, const std::vector<std::string>& files,
                                    const EnvironmentOverlay& environment,
                                    std::function<void(ProcessExit)> onExit = {}) override;
  Result<Opened> open(const std::string& path, const EnvironmentOverlay& environment,
                      std::function<void(ProcessExit)> onExit = {}) override;
  Result<Opened> openAmong(const std::vector<RunningApplication>& running, const std::string& path,
                           const EnvironmentOverlay& environment,
                           std::function<void(ProcessExit)> onExit = {}) override;
  Result<pid_t> start(const std::vector<std::string>& argv, const EnvironmentOverlay& environment,
                      std::function<void(ProcessExit)> onExit = {}) override;
  bool activate(pid_t pid) override;

 private:
  // The argument vectors to spawn for `path`, each with its program already resolved through
  // searchPath_; an error when the path, its Exec line or a program is unusable.
  Result<std::vector<std::vector<std::string>>> commandsFor(const std::string& path,
                                                            const std::vector<std::string>& files) const;

  ProcessRunner& runner_;
  RunningApplications& apps_;
  std::vector<std::filesystem::path> searchPath_;
};

}  // namespace lw::platform
