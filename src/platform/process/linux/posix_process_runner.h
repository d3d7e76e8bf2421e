#pragma once
// ProcessRunner over posix_spawn: explicit envp, descriptors above 2 closed in the child, waits on
// the injected clock.

#include <memory>

#include "platform/process/process_runner.h"

namespace lw::platform {

class PosixProcessRunner final : public ProcessRunner {
 public:
  struct Timings {
    Seconds terminationGrace{1.0};  // after SIGTERM, and again after SIGKILL
    Seconds outputGrace{10.0};      // for the end of the output after a normal exit
  };

  explicit PosixProcessRunner(Clock& clock) : PosixProcessRunner(clock, Timings{}) {}
  PosixProcessRunner(Clock& clock, Timings timings) : clock_(clock), timings_(timings) {}

  RunOutcome run(const std::vector<std::string>& argv, const EnvironmentOverlay& environment,
                 Seconds timeLimit) override;
  Result<std::int32_t> spawn(const std::vector<std::string>& argv, const EnvironmentOverlay& environment,
                             std::function<void(ProcessExit)> onExit) override;

 private:
  Clock& clock_;
  Timings timings_;
};

}  // namespace lw::platform
