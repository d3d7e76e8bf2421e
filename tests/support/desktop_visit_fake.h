#pragma once
// A recording stand-in for the work of a restore on each Desktop: every call lands in `calls`
// ("launch:S2", "sweep:S2", "finish"); the end goes through the launcher's own finishRestore.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "launch/browser_launcher.h"
#include "launch/desktop_visit.h"

namespace lw::testing {

class RecordingDesktopVisit final : public DesktopVisit {
 public:
  explicit RecordingDesktopVisit(BrowserLauncher& launcher) : launcher_(launcher) {}

  void launchOnSpace(const std::shared_ptr<AcrossSpacesRestore>& restore, Next next) override {
    calls.push_back("launch:S" + std::to_string(restore->currentSpaceIndex()));
    restores.push_back(restore);
    if (onLaunch) onLaunch(*restore);
    next(!launcher_.isSuperseded(restore->generation));
  }
  void frameSweep(const std::shared_ptr<AcrossSpacesRestore>& restore, Next next) override {
    calls.push_back("sweep:S" + std::to_string(restore->currentSpaceIndex()));
    next(true);
  }
  void returnToPrimaryAndFinish(const std::shared_ptr<AcrossSpacesRestore>& restore, Finished finished) override {
    calls.push_back("finish");
    finished(
        launcher_.finishRestore(restore->profile, restore->generation, static_cast<int>(restore->visitOrder.size())));
  }

  std::vector<std::string> calls;
  std::vector<std::shared_ptr<AcrossSpacesRestore>> restores;
  // Runs inside each visit, before it answers.
  std::function<void(AcrossSpacesRestore&)> onLaunch;

 private:
  BrowserLauncher& launcher_;
};

}  // namespace lw::testing
