#pragma once
// Every process the application starts goes through a ProcessRunner: an argument vector (never a
// shell string), the parent's environment with an overlay passed through envp, and bounded waits.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/result.h"

namespace lw::platform {

using EnvironmentOverlay = std::map<std::string, std::string>;

// How a child ended.
struct ProcessExit {
  int exitCode = -1;  // when it exited
  int signal = 0;     // when a signal ended it
  bool succeeded() const { return signal == 0 && exitCode == 0; }
  bool operator==(const ProcessExit&) const = default;
};

struct RunOutcome {
  enum class End { exited, timedOut, failedToStart };
  End end = End::failedToStart;
  ProcessExit exit;  // when it exited
  // Standard output and standard error together, when non-empty UTF-8 text that reached its end.
  std::optional<std::string> output;
  std::string error;  // why it could not start
  bool succeeded() const { return end == End::exited && exit.succeeded(); }
};

class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;

  // Runs the command in a process group of its own and waits for it, at most `timeLimit`. At the
  // limit the group gets SIGTERM, then SIGKILL after a grace, and the output is dropped. After a
  // normal exit the output is awaited a little longer (a background child may hold it open).
  virtual RunOutcome run(const std::vector<std::string>& argv, const EnvironmentOverlay& environment,
                         Seconds timeLimit) = 0;

  // Starts the command detached (a session of its own) and returns its pid; `onExit` is called from
  // a reaper thread when it ends, so no zombie is left. Failures to start are returned, not reported.
  virtual Result<std::int32_t> spawn(const std::vector<std::string>& argv, const EnvironmentOverlay& environment,
                                     std::function<void(ProcessExit)> onExit = {}) = 0;
};

}  // namespace lw::platform
