/*
 * Builds a terminal's argument vector around the user's commands and spawns it, and can read such
 * a vector back into the commands. Launching checks the variable names, resolves the application
 * to an executable, looks up by file name the prefix with which that terminal takes a command, and
 * appends a shell invocation. shellArgv and startedCommand depend on the same four-argument shape
 * and stay-open suffix, so they must change together.
 */
#include "launch/terminal_launcher.h"

#include <algorithm>
#include <array>
#include <cctype>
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

namespace {
// The last line keeps the terminal open on an interactive shell of the same kind.
constexpr std::string_view kStayOpen = "\nexec \"$0\" -i";

// The word as the shell reads it back: bare when it holds nothing the shell would take apart.
std::string shellWord(const std::string& word) {
  // An empty word is not bare: it becomes '' so that it still counts as an argument.
  const bool bare = !word.empty() && std::all_of(word.begin(), word.end(), [](unsigned char c) {
    return std::isalnum(c) || std::string_view("-_./=:,+@%").find(static_cast<char>(c)) != std::string_view::npos;
  });
  if (bare) return word;
  std::string out = "'";
  // A quote cannot be escaped inside single quotes, so the string is closed, an escaped quote
  // added, and the string reopened: it's becomes 'it'\''s'.
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}
}  // namespace

std::vector<std::string> TerminalLauncher::shellArgv(const fs::path& shell, const std::string& commands) {
  // The shell appears twice because the argument after the -c text becomes $0, which the stay-open
  // line executes.
  return {shell.string(), "-c", commands + std::string(kStayOpen), shell.string()};
}

std::optional<std::string> TerminalLauncher::startedCommand(const std::vector<std::string>& argv,
                                                            std::string_view program) {
  auto prefix = launch::terminalCommandPrefix(program);
  // Without a prefix the command cannot be told from the terminal's own options.
  if (!prefix || prefix->empty() || argv.empty()) return std::nullopt;
  // The search skips argv[0], the program itself, and takes the first place where the whole prefix
  // occurs in sequence.
  auto at = std::search(argv.begin() + 1, argv.end(), prefix->begin(), prefix->end());
  if (at == argv.end()) return std::nullopt;
  const std::vector<std::string> command(at + static_cast<std::ptrdiff_t>(prefix->size()), argv.end());
  if (command.empty()) return std::nullopt;
  // Recognises the shape made by shellArgv and strips the suffix, so "make" plus the stay-open
  // line comes back as "make". Empty commands count as no command.
  if (command.size() == 4 && command[1] == "-c" && command[0] == command[3] && command[2].ends_with(kStayOpen)) {
    std::string given = command[2].substr(0, command[2].size() - kStayOpen.size());
    if (given.empty()) return std::nullopt;
    return given;
  }
  // Any other command is rebuilt as shell text, quoting where needed: the arguments vim and "my
  // file" become vim 'my file'.
  std::vector<std::string> words;
  for (const auto& argument : command) words.push_back(shellWord(argument));
  return joined(words, " ");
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
  // The prefix is looked up by file name, so the generic link is resolved to its real target
  // first. If that fails, the link itself is kept.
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
                                                                  const TerminalCommand& command, pid_t* started) {
  const std::string& name = application.name;
  std::vector<std::string> names;
  // All names are checked before anything is started; a single invalid one refuses the whole
  // launch.
  for (const auto& [variable, value] : command.environment) {
    if (!launch::isValidVariableName(variable)) {
      log::line("❌ Refusing to launch " + name + ": an environment variable name is not a valid shell name");
      return TerminalLaunchOutcome::refused;
    }
    names.push_back(variable);
  }
  auto executable = terminalExecutable(application);
  auto argv = executable ? terminalArgv(*executable, command.commands) : std::nullopt;
  // Covers both an application with no executable found and a terminal with no known prefix.
  // Nothing has been spawned yet, so the caller can still open it plainly.
  if (!argv) {
    log::line("⚠️ " + name + " takes no command from larchwise — opening it without the command");
    return TerminalLaunchOutcome::openedWithoutCommand;
  }

  // Values never reach a log line: only the variables' names.
  log::line("🖥️ Launching " + name + " with command: " + command.commands +
            (names.empty() ? "" : " (environment: " + joined(names, ", ") + ")"));
  log::line("   Command: " + argv->front());
  log::line("   Arguments: " + joined(std::vector<std::string>(argv->begin() + 1, argv->end()), " "));
  // The exit callback holds its own copy of the name, since the terminal may end long after this
  // call returns. An end by signal or with status 0 is not logged.
  auto pid = runner_.spawn(*argv, command.environment, [name](platform::ProcessExit exit) {
    if (exit.signal == 0 && exit.exitCode != 0)
      log::line("⚠️ " + name + " ended with status " + std::to_string(exit.exitCode));
  });
  if (!pid) {
    log::line("❌ Failed to launch " + name + ": " + pid.error().message);
    return TerminalLaunchOutcome::failed;
  }
  // Written only after a successful spawn; on the other outcomes the caller's value stays
  // untouched.
  if (started) *started = static_cast<pid_t>(pid.value());
  log::line("✅ Successfully launched " + name + " with command");
  return TerminalLaunchOutcome::launchedWithCommand;
}

}  // namespace lw
