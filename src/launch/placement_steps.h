#pragma once
// The window moves a launched application gets once its window is up: its monitor, its saved
// position or frames, its arrangement. The launch schedules them; the placement code fills them.

#include <string>
#include <vector>

#include "hud/launch_outcome.h"
#include "model/application_info.h"

namespace lw {

class LaunchRun;

class PlacementSteps {
 public:
  virtual ~PlacementSteps() = default;
  // True when the workspace leaves minimised windows alone and this application's windows are minimised.
  virtual bool isAppLeftMinimized(const ApplicationInfo& app, LaunchRun& run) = 0;
  // On the placement queue.
  virtual void moveAppToMonitor(const ApplicationInfo& app, int attempt, LaunchRun& run) = 0;
  virtual void restoreSavedPositionDirectly(const ApplicationInfo& app, int attempt, LaunchRun& run) = 0;
  // Answers the names of the applications it could not place.
  virtual std::vector<std::string> applyWindowFrames(const std::vector<ApplicationInfo>& apps, int maxAttempts,
                                                     LaunchRun& run, bool onOwnDesktop, bool skipWindowless) = 0;
  // On the main thread; arranges the application's window unless the run was stopped.
  virtual void applyArrangementIfCurrent(LaunchRun& run, const ApplicationInfo& app) = 0;
};

}  // namespace lw
