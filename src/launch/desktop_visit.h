#pragma once
// A restore across Desktops: the state it builds once before the first Desktop switch, and the
// work done on each Desktop it visits (its browsers, Firefox sweep, applications and frames), the
// frame sweep, and the return to the primary Desktop that ends the restore.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/uuid.h"
#include "hud/launch_outcome.h"
#include "launch/app_plan.h"
#include "launch/space_conflict_step.h"
#include "model/browser_profile.h"

namespace lw {

class LaunchRun;
class SpaceConflictResolver;

// How long the parts of a restore across Desktops took, and how it came out, for its analytics.
struct LaunchPhaseMetrics {
  std::int64_t conflictMs = 0;
  std::int64_t userWaitMs = 0;
  std::string outcome = "complete";
};

// The part of a launch's run that only a restore across Desktops has (`LaunchRun::acrossSpaces`).
// Main thread.
struct AcrossSpacesRestore {
  // The snapshots of the conflict step, the not-in-map set and the screens.
  AppPlanFacts facts;
  // application identity → (Desktop index → captured windows)
  std::map<std::string, std::map<std::int64_t, int>> identityToSpaceIndices;
  std::int64_t primarySpaceIndex = 1;
  std::map<std::int64_t, std::vector<ApplicationInfo>> appsBySpace;
  std::map<std::int64_t, std::vector<BrowserGroup>> browsersBySpace;
  // Desktops the user chose on a specific monitor: (Desktop index, display identity).
  std::vector<std::pair<std::int64_t, std::string>> overrides;
  std::vector<SpaceLayout> effectiveLayouts;
  std::vector<std::int64_t> visitOrder;
  std::size_t visitPosition = 0;
  // The applications the plan opened on the Desktop being visited.
  std::vector<ApplicationInfo> launchList;
  std::set<Uuid> sweptFirefoxGroups;
  // Refreshed by the Desktop switches; stored when the restore returns.
  std::shared_ptr<std::map<std::string, DeviceSpaceMap>> deviceMap;
  std::shared_ptr<SpaceConflictResolver> resolver;
  // What the conflict step decided; none when it stopped before deciding.
  std::optional<ConflictResolutionStats> conflictStats;
  LaunchPhaseMetrics metrics;

  std::int64_t currentSpaceIndex() const { return visitOrder.at(visitPosition); }
  bool isLastVisit() const { return visitPosition + 1 >= visitOrder.size(); }
};

// Main thread. Each step answers once: true to go on, false when the restore stopped on the way
// (the run was cancelled or replaced). The run's `acrossSpaces` holds the restore's state.
class DesktopVisit {
 public:
  using Next = std::function<void(bool goOn)>;
  // The final card of the restore; none when it ended without one (stopped).
  using Finished = std::function<void(std::optional<HUDState>)>;

  virtual ~DesktopVisit() = default;
  // The browsers and applications of the Desktop at the restore's visit position, now current.
  virtual void launchOnSpace(LaunchRun& run, Next next) = 0;
  // The windows of the Desktop's applications and of those captured on it get their frames.
  virtual void frameSweep(LaunchRun& run, Next next) = 0;
  // Back to the primary Desktop, its browsers and folders, and the end of the restore.
  virtual void returnToPrimaryAndFinish(LaunchRun& run, Finished finished) = 0;
};

}  // namespace lw
