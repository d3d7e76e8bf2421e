#pragma once
// Opens a workspace's terminal application with the user's commands. The commands reach the shell as
// one argument; environment values travel only through the terminal's environment, never through an
// argument vector or a log line.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/application_info.h"
#include "platform/process_id.h"

namespace lw {

namespace platform {
class ProcessRunner;
}

struct TerminalCommand {
  std::string commands;                            // the user's commands, one text
  std::map<std::string, std::string> environment;  // name -> value
};

enum class TerminalLaunchOutcome {
  launchedWithCommand,
  openedWithoutCommand,  // not a terminal we can hand a command to: not started, the caller opens it plainly
  refused,               // an environment variable name no shell accepts
  failed,                // the terminal could not be started
};

class TerminalLauncher {
 public:
  struct Environment {
    std::vector<std::filesystem::path> searchPath;  // $PATH
    std::optional<std::string> shell;               // $SHELL
  };

  TerminalLauncher(platform::ProcessRunner& runner, Environment environment);

  // `started` gets the terminal's process when it was started.
  TerminalLaunchOutcome launchTerminalWithCommand(const ApplicationInfo& application, const TerminalCommand& command,
                                                  pid_t* started = nullptr);

  // The program the application starts: its desktop file's Exec program, or the path itself;
  // x-terminal-emulator is followed to the terminal it stands for.
  std::optional<std::filesystem::path> terminalExecutable(const ApplicationInfo& application) const;

  // The terminal's argument vector that runs `commands` and then stays open on an interactive
  // shell; nothing for a terminal without a known way to take a command.
  std::optional<std::vector<std::string>> terminalArgv(const std::filesystem::path& executable,
                                                       const std::string& commands) const;

  // shell -c "<commands>\nexec "$0" -i" shell
  static std::vector<std::string> shellArgv(const std::filesystem::path& shell, const std::string& commands);

  // What a running terminal was started to run, as the one text a "Startup Command" holds: the
  // arguments after the table's prefix for `program`, as shell words; the commands this launcher
  // gave a terminal come back as they were given. Nothing for a terminal started without a
  // command, one the table does not know, or one whose command cannot be told from its options.
  static std::optional<std::string> startedCommand(const std::vector<std::string>& argv, std::string_view program);

 private:
  platform::ProcessRunner& runner_;
  Environment environment_;
};

}  // namespace lw
