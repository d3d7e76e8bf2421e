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
#include "model/browser_profile.h"

namespace lw {

class SpaceConflictResolver;

struct AcrossSpacesRestore {
  BrowserProfile profile;
  std::int64_t generation = 0;
  // The snapshots of the conflict step, the not-in-map set and the screens.
  AppPlanFacts facts;
  // bundle identifier → (Desktop index → captured windows)
  std::map<std::string, std::map<std::int64_t, int>> bundleToSpaceIndices;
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

  std::int64_t currentSpaceIndex() const { return visitOrder.at(visitPosition); }
  bool isLastVisit() const { return visitPosition + 1 >= visitOrder.size(); }
};

// Main thread. Each step answers once: true to go on, false when the restore stopped on the way
// (a newer restore took over).
class DesktopVisit {
 public:
  using Next = std::function<void(bool goOn)>;
  // The final card of the restore; none when it ended without one (superseded).
  using Finished = std::function<void(std::optional<HUDState>)>;

  virtual ~DesktopVisit() = default;
  // The browsers and applications of the Desktop at the restore's visit position, now current.
  virtual void launchOnSpace(const std::shared_ptr<AcrossSpacesRestore>& restore, Next next) = 0;
  // The windows of the Desktop's applications and of those captured on it get their frames.
  virtual void frameSweep(const std::shared_ptr<AcrossSpacesRestore>& restore, Next next) = 0;
  // Back to the primary Desktop, its browsers and folders, and the end of the restore.
  virtual void returnToPrimaryAndFinish(const std::shared_ptr<AcrossSpacesRestore>& restore, Finished finished) = 0;
};

}  // namespace lw
