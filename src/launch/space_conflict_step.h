#pragma once
// The launch's side of Space conflicts: before a restore across Desktops starts anything, finds the
// workspace's applications running on another Desktop, decides which to move (the workspace's policy
// on this machine, or the user's answer), moves them one after the other with progress on the card,
// and leaves the statistics in the launcher for the rest of the launch. Main thread throughout;
// nothing waits: each step continues from the answer of the one before.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/space_layout.h"

namespace lw {

class AnalyticsService;
class BrowserLauncher;
class Clock;
class LaunchHUD;
class ProfileManager;
class SpaceConflictPresenter;
class SpaceConflictResolver;
struct BrowserProfile;
namespace platform {
class DisplaySource;
}

using DeviceSpaceMaps = std::map<std::string, DeviceSpaceMap>;

class SpaceConflictStep {
 public:
  struct Dependencies {
    BrowserLauncher& launcher;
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
  // once the step has ended (also when superseded), with the launch's resolver.
  void resolveSpaceConflicts(const BrowserProfile& profile, const std::vector<SpaceLayout>& layouts,
                             std::shared_ptr<DeviceSpaceMaps> maps, std::int64_t generation,
                             std::function<void(std::shared_ptr<SpaceConflictResolver>)> done);

 private:
  struct Run;
  void scan(const std::shared_ptr<Run>& run);
  void decided(const std::shared_ptr<Run>& run);
  void moveNext(const std::shared_ptr<Run>& run);
  void finish(const std::shared_ptr<Run>& run);

  Dependencies deps_;
};

}  // namespace lw
