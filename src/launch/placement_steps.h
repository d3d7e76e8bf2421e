#pragma once
// The window moves a launched application gets once its window is up: its monitor, its saved
// position or frames, its arrangement. The launch schedules them; the placement code fills them.

#include <cstdint>
#include <string>
#include <vector>

#include "hud/launch_outcome.h"
#include "model/application_info.h"

namespace lw {

class PlacementSteps {
 public:
  virtual ~PlacementSteps() = default;
  // True when the workspace leaves minimised windows alone and this application's windows are minimised.
  virtual bool isAppLeftMinimized(const ApplicationInfo& app, std::int64_t generation) = 0;
  // On the placement queue.
  virtual void moveAppToMonitor(const ApplicationInfo& app, int attempt, std::int64_t generation) = 0;
  virtual void restoreSavedPositionDirectly(const ApplicationInfo& app, int attempt, std::int64_t generation) = 0;
  // Answers the names of the applications it could not place.
  virtual std::vector<std::string> applyWindowFrames(const std::vector<ApplicationInfo>& apps, int maxAttempts,
                                                     std::int64_t generation, bool onOwnDesktop,
                                                     bool skipWindowless) = 0;
  // On the main thread; arranges the application's window when the launch is still the current one.
  virtual void applyArrangementIfCurrent(std::int64_t generation, const ApplicationInfo& app) = 0;
};

}  // namespace lw
