#include "launch/terminal_launcher.h"

#include <array>
#include <utility>

#include "base/log.h"
#include "base/text.h"
#include "launch/terminal_table.h"
#include "model/launch_rules.h"
#include "platform/apps/application_index.h"
#include "platform/apps/desktop_entry.h"
#include "platform/process/process_runner.h"

namespace lw {

namespace fs = std::filesystem;

TerminalLauncher::TerminalLauncher(platform::ProcessRunner& runner, Environment environment)
    : runner_(runner), environment_(std::move(environment)) {}

std::vector<std::string> TerminalLauncher::shellArgv(const fs::path& shell, const std::string& commands) {
  // The last line keeps the terminal open on an interactive shell of the same kind.
  return {shell.string(), "-c", commands + "\nexec \"$0\" -i", shell.string()};
}

std::optional<fs::path> TerminalLauncher::terminalExecutable(const ApplicationInfo& application) const {
  std::optional<fs::path> executable;
  fs::path path(application.path);
  if (path.extension() == ".desktop") {
    if (auto entry = apps::readDesktopEntry(path, path.filename().string()))
      executable = apps::entryExecutable(*entry, environment_.searchPath);
  } else {
    executable = apps::findExecutable(application.path, environment_.searchPath);
  }
  if (executable && executable->filename() == "x-terminal-emulator") {
    std::error_code ec;
    fs::path target = fs::canonical(*executable, ec);
    if (!ec) executable = target;
  }
  return executable;
}

std::optional<std::vector<std::string>> TerminalLauncher::terminalArgv(const fs::path& executable,
                                                                       const std::string& commands) const {
  // Debian's alternatives point at wrappers that take the same options.
  auto prefix = launch::terminalCommandPrefix(executable.filename().string());
  if (!prefix) return std::nullopt;
  std::vector<std::string> argv = {executable.string()};
  argv.insert(argv.end(), prefix->begin(), prefix->end());
  auto shell = shellArgv(launch::chooseShell(environment_.shell), commands);
  argv.insert(argv.end(), shell.begin(), shell.end());
  return argv;
}

TerminalLaunchOutcome TerminalLauncher::launchTerminalWithCommand(const ApplicationInfo& application,
                                                                  const TerminalCommand& command) {
  const std::string& name = application.name;
  std::vector<std::string> names;
  for (const auto& [variable, value] : command.environment) {
    if (!launch::isValidVariableName(variable)) {
      log::line("❌ Refusing to launch " + name + ": an environment variable name is not a valid shell name");
      return TerminalLaunchOutcome::refused;
    }
    names.push_back(variable);
  }
  auto executable = terminalExecutable(application);
  auto argv = executable ? terminalArgv(*executable, command.commands) : std::nullopt;
  if (!argv) {
    log::line("⚠️ " + name + " takes no command from larchwise — opening it without the command");
    return TerminalLaunchOutcome::openedWithoutCommand;
  }

  // Values never reach a log line: only the variables' names.
  log::line("🖥️ Launching " + name + " with command: " + command.commands +
            (names.empty() ? "" : " (environment: " + joined(names, ", ") + ")"));
  log::line("   Command: " + argv->front());
  log::line("   Arguments: " + joined(std::vector<std::string>(argv->begin() + 1, argv->end()), " "));
  auto pid = runner_.spawn(*argv, command.environment, [name](platform::ProcessExit exit) {
    if (exit.signal == 0 && exit.exitCode != 0)
      log::line("⚠️ " + name + " ended with status " + std::to_string(exit.exitCode));
  });
  if (!pid) {
    log::line("❌ Failed to launch " + name + ": " + pid.error().message);
    return TerminalLaunchOutcome::failed;
  }
  log::line("✅ Successfully launched " + name + " with command");
  return TerminalLaunchOutcome::launchedWithCommand;
}

}  // namespace lw
