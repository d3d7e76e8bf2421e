#pragma once
// Restoring a workspace that carries Desktop layouts, Desktop by Desktop: the Space-conflict step
// with the process snapshots around it, the assignment of every application and browser group to
// a Desktop, the order of the visits, and the switch to each Desktop before its work (a
// `DesktopVisit`). Main thread; nothing waits: each step continues from the answer of the one
// before, and every step that changes the desktop first checks that no newer restore took over.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/date.h"
#include "launch/desktop_visit.h"
#include "launch/launch_stages.h"
#include "platform/process_id.h"

namespace lw {

class AnalyticsService;
class Clock;
class LaunchHUD;
class LaunchLineLog;
class LaunchTelemetry;
class ProfileManager;
class SpaceConflictStep;
class SpaceRestorer;
namespace platform {
class DisplaySource;
class RunningApplications;
class WindowSystem;
}  // namespace platform

class AcrossSpacesLaunch final : public LaunchStrategy {
 public:
  struct Dependencies {
    Clock& clock;
    LaunchHUD& hud;
    AnalyticsService& analytics;
    LaunchTelemetry& telemetry;
    ProfileManager& store;
    platform::RunningApplications& apps;
    platform::WindowSystem& windows;
    platform::DisplaySource& displays;
    SpaceConflictStep& conflicts;
    SpaceRestorer& restorer;
    DesktopVisit& visit;
    const LaunchLineLog& log;
    std::function<std::optional<std::string>(const std::string& path)> appIdentityAtPath;
    // os-release(5), for the system's name in the launch line (/etc/os-release when empty).
    std::filesystem::path osReleasePath;
  };

  using PidSnapshot = std::map<std::string, pid_t>;
  using Override = std::pair<std::int64_t, std::string>;

  explicit AcrossSpacesLaunch(Dependencies deps) : deps_(std::move(deps)) {}

  // The whole restore of the run's Desktop layouts, with its analytics and the stored Desktop maps.
  void launch(LaunchRun& run, const std::string& source) override;
  // `ended` runs once, when the restore has finished (with its final card) or stopped.
  void launchAcrossSpaces(LaunchRun& run, const std::vector<SpaceLayout>& layouts,
                          std::shared_ptr<std::map<std::string, DeviceSpaceMap>> deviceMap,
                          DesktopVisit::Finished ended);

  // A chosen Desktop within 1…64, else the Desktop with most captured windows (the lowest of a
  // tie), else the fallback.
  static std::int64_t chooseDesktopIndex(std::optional<std::int64_t> preferred,
                                         const std::map<std::int64_t, int>& counts, std::int64_t fallback);
  // The layouts, then one empty user layout per override that no layout covers.
  static std::vector<SpaceLayout> synthesizeLayoutForOverride(const std::vector<SpaceLayout>& layouts,
                                                              const std::vector<Override>& overrides);
  // How an application's process changed through the conflict step, for its snapshot line.
  static std::string pidSnapshotStatus(std::optional<pid_t> before, std::optional<pid_t> after);
  // Ascending, without repeats: the Desktops with applications or browsers, and the primary one.
  static std::vector<std::int64_t> visitOrder(const std::vector<std::int64_t>& assigned, std::int64_t primary);

 private:
  struct Ending;
  void afterConflicts(LaunchRun& run, ConflictStepOutcome outcome, std::vector<SpaceLayout> layouts,
                      const std::shared_ptr<Ending>& ending, Date conflictStartedAt);
  void assign(LaunchRun& run, const std::vector<SpaceLayout>& layouts);
  void switchToDesktop(LaunchRun& run, const std::shared_ptr<Ending>& ending);
  void advance(LaunchRun& run, const std::shared_ptr<Ending>& ending);
  PidSnapshot pidSnapshot() const;
  std::string systemName() const;

  Dependencies deps_;
};

}  // namespace lw
