/*
 * Turns the enabled, non-empty credential entries of a workspace into variables of one
 * LaunchEnvironment, walking them in list order and choosing a handler by entry type. Names that
 * come from an entry or from a dotenv file pass through setVariable, which either stores the
 * variable or records a refusal. Order matters: a setup command gets the overlay as filled by the
 * entries before it, never by those after it. Missing paths, unreadable files and failed commands
 * are only logged here, and the walk goes on with the next entry.
 */
#include "launch/environment_credentials.h"

#include <algorithm>
#include <filesystem>

#include "base/files.h"
#include "base/log.h"
#include "launch/launch_timings.h"
#include "model/browser_profile.h"
#include "model/launch_rules.h"
#include "platform/process/process_runner.h"

namespace lw {

namespace fs = std::filesystem;

namespace {

// Limit given to the read of a dotenv file: 1 << 20 is 1,048,576.
constexpr std::size_t kDotEnvLimit = 1 << 20;

}  // namespace

// Returns true only when the variable was stored, so callers log success on that answer alone. The
// refusal is filed under the entry's name, which for a dotenv file is the file's entry and not the
// variable in it. Neither message contains the value.
bool EnvironmentCredentials::setVariable(const std::string& key, const std::string& value, const std::string& entryName,
                                         LaunchEnvironment& environment) {
  if (!launch::isValidVariableName(key)) {
    log::line("❌ Refusing credential " + entryName + ": \"" + key + "\" is not a valid environment variable name");
    environment.refuse(entryName, "\"" + key + "\" is not a valid environment variable name");
    return false;
  }
  environment.set(key, value);
  return true;
}

void EnvironmentCredentials::applyEnvironmentCredentials(const BrowserProfile& profile,
                                                         LaunchEnvironment& environment) {
  // Collected before anything is logged, so that the heading appears only when at least one entry
  // will be handled.
  std::vector<AppOption> entries;
  for (const auto& entry : profile.environmentCredentials)
    if (entry.isEnabled && !entry.value.empty()) entries.push_back(entry);
  if (entries.empty()) return;
  log::line("🔐 Setting up environment credentials...");
  for (const auto& entry : entries) {
    std::string key = launch::environmentVariableKey(entry.name);
    switch (entry.type) {
      case AppOptionType::textField:
      case AppOptionType::dropdown:
        if (setVariable(key, entry.value, entry.name, environment))
          // The value is left out: a plain field may still hold a token.
          log::line("📝 Setting credential value: " + entry.name);
        break;
      case AppOptionType::secretField:
        if (setVariable(key, entry.value, entry.name, environment))
          log::line("🔑 Setting secret credential: " + entry.name);
        break;
      case AppOptionType::file:
        loadCredentialFile(entry, environment);
        break;
      case AppOptionType::folder:
        exposeCredentialFolder(entry, environment);
        break;
      case AppOptionType::terminalCommand:
        runCredentialSetupCommand(entry, environment);
        break;
      // Sets no variable and logs nothing; the case keeps the switch complete.
      case AppOptionType::deeplink:
        break;
    }
  }
}

void EnvironmentCredentials::loadCredentialFile(const AppOption& entry, LaunchEnvironment& environment) {
  const std::string& path = entry.value;
  std::error_code ec;
  if (!fs::exists(path, ec)) {
    log::line("⚠️ Credential file not found: " + path);
    return;
  }
  log::line("📄 Loading credential file: " + entry.name + " at " + path);
  // Only the last path component decides, in lower case, so a folder named git has no influence.
  // The dotenv test comes first: "git.env" is read as variables, while ".gitconfig" falls to the
  // git branch. Other names are just logged and add nothing to the environment.
  std::string file = launch::asciiLowercased(fs::path(path).filename().string());
  if (file.find(".env") != std::string::npos)
    loadDotEnvFile(path, entry.name, environment);
  else if (file.find("git") != std::string::npos)
    exportGitCredentials(path, environment);
  else
    log::line("✅ Credential file available: " + entry.name);
}

void EnvironmentCredentials::loadDotEnvFile(const std::string& path, const std::string& entryName,
                                            LaunchEnvironment& environment) {
  auto text = files::readWholeFile(path, kDotEnvLimit);
  if (!text) {
    log::line("❌ Failed to load .env file: " + text.error().message);
    return;
  }
  // Each pair is checked by itself, so one bad name is refused while the rest of the file still
  // loads.
  for (const auto& [key, value] : launch::parseDotEnv(text.value()))
    if (setVariable(key, value, entryName, environment)) log::line("🔧 Loaded env variable: " + key);
}

void EnvironmentCredentials::exportGitCredentials(const std::string& path, LaunchEnvironment& environment) {
  log::line("🔧 Git credentials available at: " + path);
  // The variable name is a fixed valid one, so it skips setVariable. A git file whose path lacks
  // ".gitconfig" is logged and sets nothing.
  if (path.find(".gitconfig") != std::string::npos) environment.set("GIT_CONFIG_GLOBAL", path);
}

void EnvironmentCredentials::exposeCredentialFolder(const AppOption& entry, LaunchEnvironment& environment) {
  const std::string& path = entry.value;
  std::error_code ec;
  if (!fs::exists(path, ec)) {
    log::line("⚠️ Credential folder not found: " + path);
    return;
  }
  // The suffix is added before the name is checked: a key of TOOLS is stored as TOOLS_PATH.
  if (setVariable(launch::environmentVariableKey(entry.name) + "_PATH", path, entry.name, environment))
    log::line("📁 Credential folder available: " + entry.name + " at " + path);
}

// Blocks until the command ends or the time limit passes. The environment is const because nothing
// flows back: a variable the command exports disappears with its shell.
void EnvironmentCredentials::runCredentialSetupCommand(const AppOption& entry, const LaunchEnvironment& environment) {
  log::line("🖥️ Executing credential setup command: " + entry.name);
  auto shell = launch::chooseShell(deps_.shell);
  // The command is the shell's one argument; what it has gathered so far is its environment.
  auto outcome =
      deps_.runner.run({shell.string(), "-c", entry.value}, environment.overlay(), launch_timings::setupCommandLimit);
  switch (outcome.end) {
    case platform::RunOutcome::End::failedToStart:
      log::line("❌ Failed to execute credential setup command: " + outcome.error);
      return;
    case platform::RunOutcome::End::timedOut:
      log::line("❌ Credential setup command " + entry.name + " was stopped after " +
                std::to_string(static_cast<int>(launch_timings::setupCommandLimit.count())) + " s");
      return;
    case platform::RunOutcome::End::exited:
      break;
  }
  // The signal is looked at before the exit code, because a process ended by a signal has no exit
  // code of its own to report.
  if (outcome.exit.succeeded())
    log::line("✅ Credential setup command executed successfully");
  else if (outcome.exit.signal != 0)
    log::line("❌ Credential setup command ended by signal " + std::to_string(outcome.exit.signal));
  else
    log::line("❌ Credential setup command failed with exit code: " + std::to_string(outcome.exit.exitCode));
}

}  // namespace lw
