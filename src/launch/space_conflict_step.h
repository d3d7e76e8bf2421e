#pragma once
// The launch's side of Space conflicts: before a restore across Desktops starts anything, finds the
// workspace's applications running on another Desktop, decides which to move (the workspace's policy
// on this machine, or the user's answer), moves them one after the other with progress on the card,
// and reports the statistics to the rest of the launch. Main thread throughout;
// nothing waits: each step continues from the answer of the one before.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/space_layout.h"

namespace lw {

class AnalyticsService;
class Clock;
class LaunchHUD;
class LaunchRun;
class ProfileManager;
class SpaceConflictPresenter;
class SpaceConflictResolver;
struct BrowserProfile;
namespace platform {
class DisplaySource;
}

using DeviceSpaceMaps = std::map<std::string, DeviceSpaceMap>;

struct ConflictResolutionStats {
  std::int64_t considered = 0;
  std::int64_t relaunched = 0;
  std::int64_t skipped = 0;
  bool userCancelled = false;
  bool operator==(const ConflictResolutionStats&) const = default;
};

// What the step leaves for the rest of the launch.
struct ConflictStepOutcome {
  // The launch's resolver; the end of the restore asks it which moved applications landed elsewhere.
  std::shared_ptr<SpaceConflictResolver> resolver;
  // None when the launch stopped before anything was decided.
  std::optional<ConflictResolutionStats> stats;
  // How long the user took to answer the question (0 without one).
  std::int64_t userWaitMs = 0;
};

class SpaceConflictStep {
 public:
  struct Dependencies {
    Clock& clock;
    LaunchHUD& hud;
    AnalyticsService& analytics;
    ProfileManager& store;
    SpaceConflictPresenter& presenter;
    platform::DisplaySource& displays;
    // A resolver over a fresh look at the Desktops, one per launch.
    std::function<std::shared_ptr<SpaceConflictResolver>()> makeResolver;
  };

  explicit SpaceConflictStep(Dependencies deps) : deps_(std::move(deps)) {}

  // `maps` may be refreshed by the Desktop switches of the moves. `done` runs on the main thread
  // once the step has ended (also when the run was stopped). An application it relaunched is
  // noted in the run.
  void resolveSpaceConflicts(LaunchRun& run, const std::vector<SpaceLayout>& layouts,
                             std::shared_ptr<DeviceSpaceMaps> maps, std::function<void(ConflictStepOutcome)> done);

 private:
  struct Resolution;
  void scan(const std::shared_ptr<Resolution>& run);
  void decided(const std::shared_ptr<Resolution>& run);
  void moveNext(const std::shared_ptr<Resolution>& run);
  void finish(const std::shared_ptr<Resolution>& run);

  Dependencies deps_;
};

}  // namespace lw
