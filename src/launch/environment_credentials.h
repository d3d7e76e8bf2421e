#pragma once
// A workspace's environment credentials: values, secrets, credential files and folders become the
// launch's environment overlay, and setup commands run with the overlay gathered so far. Values
// reach processes only through their environment; no secret value is ever logged.

#include <functional>
#include <optional>
#include <string>

#include "base/clock.h"
#include "launch/launch_environment.h"
#include "model/application_info.h"

namespace lw {

struct BrowserProfile;

namespace platform {
class ProcessRunner;
}

class EnvironmentCredentials {
 public:
  struct Dependencies {
    platform::ProcessRunner& runner;
    std::optional<std::string> shell;  // $SHELL
  };

  explicit EnvironmentCredentials(Dependencies deps) : deps_(std::move(deps)) {}

  // Every enabled entry with a value, in order; logs nothing when there is none. A credential that
  // cannot be set is refused in `environment`, for the launch to count as a failure.
  void applyEnvironmentCredentials(const BrowserProfile& profile, LaunchEnvironment& environment);

  void loadCredentialFile(const AppOption& entry, LaunchEnvironment& environment);
  void loadDotEnvFile(const std::string& path, const std::string& entryName, LaunchEnvironment& environment);
  static void exportGitCredentials(const std::string& path, LaunchEnvironment& environment);
  void exposeCredentialFolder(const AppOption& entry, LaunchEnvironment& environment);
  void runCredentialSetupCommand(const AppOption& entry, const LaunchEnvironment& environment);

 private:
  // Refuses a name no shell accepts.
  bool setVariable(const std::string& key, const std::string& value, const std::string& entryName,
                   LaunchEnvironment& environment);

  Dependencies deps_;
};

}  // namespace lw
