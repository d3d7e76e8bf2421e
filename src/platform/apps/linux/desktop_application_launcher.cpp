/*
 * Turns a path into command lines and hands them to the ProcessRunner, or brings an already
 * running instance forward. launch gets its commands from commandsFor, which reads and expands a
 * desktop file or takes the path itself as the program. open reads the running applications and
 * passes them to openAmong, which activates the first match and falls back to launch. start skips
 * all of this and spawns the caller's argv as it is.
 */
#include "platform/apps/linux/desktop_application_launcher.h"

#include "platform/apps/app_identity_at_path.h"
#include "platform/apps/application_index.h"
#include "platform/apps/desktop_entry.h"
#include "platform/apps/running_applications.h"

namespace lw::platform {

namespace fs = std::filesystem;

DesktopApplicationLauncher::DesktopApplicationLauncher(ProcessRunner& runner, RunningApplications& apps,
                                                       std::vector<fs::path> executableSearchPath)
    : runner_(runner), apps_(apps), searchPath_(std::move(executableSearchPath)) {}

Result<std::vector<std::vector<std::string>>> DesktopApplicationLauncher::commandsFor(
    const std::string& path, const std::vector<std::string>& files) const {
  fs::path file(path);
  std::vector<std::vector<std::string>> commands;
  std::error_code ec;
  // The error_code overload does not throw; a path that cannot be examined is reported as not
  // installed as well.
  if (!fs::exists(file, ec)) return Error{path + " does not exist", notInstalled};
  if (file.extension() == ".desktop") {
    auto entry = apps::readDesktopEntry(file, file.filename().string());
    if (!entry) return Error{path + " is not an application's desktop file"};
    auto arguments = apps::splitExec(entry->exec);
    if (!arguments || arguments->empty()) return Error{path + " has no usable Exec line"};
    // Can give several commands: with %f and two files there is one command per file.
    commands = expandExecFieldCodes(*arguments, {files, entry->icon, entry->name, file});
  } else {
    std::vector<std::string> command{path};
    command.insert(command.end(), files.begin(), files.end());
    commands.push_back(std::move(command));
  }
  // Every program is resolved before the caller spawns anything, so a missing one fails the launch
  // with no process started.
  for (auto& command : commands) {
    if (command.empty()) return Error{path + " names no program"};
    auto program = apps::findExecutable(command.front(), searchPath_);
    if (!program) return Error{"no executable program " + command.front(), notInstalled};
    command.front() = program->string();
  }
  return commands;
}

Result<std::vector<pid_t>> DesktopApplicationLauncher::launch(const std::string& path,
                                                              const std::vector<std::string>& files,
                                                              const EnvironmentOverlay& environment,
                                                              std::function<void(ProcessExit)> onExit) {
  auto commands = commandsFor(path, files);
  if (!commands) return commands.error();
  std::vector<pid_t> pids;
  for (const auto& command : commands.value()) {
    // onExit is copied, not moved, because each command's process reports its own end through it.
    auto pid = runner_.spawn(command, environment, onExit);
    if (!pid) return pid.error();
    pids.push_back(static_cast<pid_t>(pid.value()));
  }
  return pids;
}

Result<ApplicationLauncher::Opened> DesktopApplicationLauncher::open(const std::string& path,
                                                                     const EnvironmentOverlay& environment,
                                                                     std::function<void(ProcessExit)> onExit) {
  return openAmong(apps_.runningApplications(), path, environment, std::move(onExit));
}

Result<ApplicationLauncher::Opened> DesktopApplicationLauncher::openAmong(
    const std::vector<RunningApplication>& running, const std::string& path, const EnvironmentOverlay& environment,
    std::function<void(ProcessExit)> onExit) {
  auto identity = apps::appIdentityAtPath(path);
  for (const auto& app : running) {
    // Identity is preferred, since the same application may be running from another path; the path
    // is compared only when no identity can be found for it.
    bool same = identity ? app.appIdentity == identity : app.bundlePath == path;
    if (!same) continue;
    // A failed activation is an error and does not fall through to launch, which would start a
    // second instance.
    if (!apps_.activate(app.pid)) return Error{app.localizedName + " runs but could not be brought forward"};
    return Opened{app.pid, true};
  }
  auto pids = launch(path, {}, environment, std::move(onExit));
  if (!pids) return pids.error();
  // front() relies on launch returning at least one pid on success, which holds because
  // commandsFor yields at least one command.
  return Opened{pids.value().front(), false};
}

Result<pid_t> DesktopApplicationLauncher::start(const std::vector<std::string>& argv,
                                                const EnvironmentOverlay& environment,
                                                std::function<void(ProcessExit)> onExit) {
  auto pid = runner_.spawn(argv, environment, std::move(onExit));
  if (!pid) return pid.error();
  return static_cast<pid_t>(pid.value());
}

bool DesktopApplicationLauncher::activate(pid_t pid) { return apps_.activate(pid); }

}  // namespace lw::platform
