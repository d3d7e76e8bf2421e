#pragma once
// A recording stand-in for the work of a restore on each Desktop: every call lands in `calls`
// ("launch:S2", "sweep:S2", "finish"); the end goes through the run's own ending.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "launch/desktop_visit.h"
#include "launch/launch_run.h"

namespace lw::testing {

class RecordingDesktopVisit final : public DesktopVisit {
 public:
  void launchOnSpace(LaunchRun& run, Next next) override {
    const auto& restore = run.acrossSpaces;
    calls.push_back("launch:S" + std::to_string(restore->currentSpaceIndex()));
    restores.push_back(restore);
    if (onLaunch) onLaunch(*restore);
    next(!run.isStopped());
  }
  void frameSweep(LaunchRun& run, Next next) override {
    calls.push_back("sweep:S" + std::to_string(run.acrossSpaces->currentSpaceIndex()));
    next(true);
  }
  void returnToPrimaryAndFinish(LaunchRun& run, Finished finished) override {
    calls.push_back("finish");
    finished(run.finish(static_cast<int>(run.acrossSpaces->visitOrder.size())));
  }

  std::vector<std::string> calls;
  std::vector<std::shared_ptr<AcrossSpacesRestore>> restores;
  // Runs inside each visit, before it answers.
  std::function<void(AcrossSpacesRestore&)> onLaunch;
};

}  // namespace lw::testing
