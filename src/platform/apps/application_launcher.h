#pragma once
// Starting applications: a desktop entry's Exec line with its field codes expanded, or an
// executable, started detached with the parent's environment and an overlay (never setenv), and a
// running instance brought forward instead of a second one where the caller asks to "open" it.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/apps/running_applications.h"
#include "platform/process/process_runner.h"
#include "platform/process_id.h"

namespace lw::platform {

class ApplicationLauncher {
 public:
  struct Opened {
    pid_t pid = 0;
    bool wasRunning = false;  // an instance of the same identity was activated; its environment stays
  };

  // The error code of an application that is not on this computer (no desktop file or no program).
  static constexpr int notInstalled = 2;  // ENOENT

  virtual ~ApplicationLauncher() = default;

  // Starts the application at `path` (a desktop file, or an executable) with `files` handed over
  // as its Exec line asks; one pid per process started. `onExit` hears how each process ended
  // (from the reaper's thread).
  virtual Result<std::vector<pid_t>> launch(const std::string& path, const std::vector<std::string>& files,
                                            const EnvironmentOverlay& environment,
                                            std::function<void(ProcessExit)> onExit = {}) = 0;
  // Activates a running instance of the application; starts it when none runs (and `onExit`
  // hears how the started process ended).
  virtual Result<Opened> open(const std::string& path, const EnvironmentOverlay& environment,
                              std::function<void(ProcessExit)> onExit = {}) = 0;
  // The same among the running applications the caller has read already: a launch reads them once
  // for all its starts.
  virtual Result<Opened> openAmong(const std::vector<RunningApplication>& running, const std::string& path,
                                   const EnvironmentOverlay& environment,
                                   std::function<void(ProcessExit)> onExit = {}) = 0;
  // Starts a command line that the caller built (a browser with its switches).
  virtual Result<pid_t> start(const std::vector<std::string>& argv, const EnvironmentOverlay& environment,
                              std::function<void(ProcessExit)> onExit = {}) = 0;
  // Brings the process's front window forward.
  virtual bool activate(pid_t pid) = 0;
};

// What an Exec line's field codes stand for.
struct ExecContext {
  std::vector<std::string> files;  // paths or URLs to open
  std::string icon;                // Icon key
  std::string name;                // Name key (localised)
  std::filesystem::path desktopFile;
};

// Expands the field codes of a split Exec line: %f %u (one file; one command per file when there are
// several), %F %U (every file, each an argument), %i ("--icon" and the icon), %c, %k and %%. The
// deprecated and unknown codes are dropped; an argument that held only a code that expands to
// nothing is dropped too. Always at least one command.
std::vector<std::vector<std::string>> expandExecFieldCodes(const std::vector<std::string>& arguments,
                                                           const ExecContext& context);

}  // namespace lw::platform
