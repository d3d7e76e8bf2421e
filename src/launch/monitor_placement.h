#pragma once
// A workspace entry's monitor ("Any Monitor" or "Monitor N"), arrangement and saved frame turned
// into one verified placement request, with the retries of an application on the placement queue,
// and an application's arrangement, whose result is the application's verdict.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "launch/placement_steps.h"
#include "model/browser_group.h"
#include "platform/displays/display_source.h"
#include "platform/process_id.h"
#include "spaces/monitor_manager.h"

namespace lw {

class LaunchQueues;
class LaunchRun;
class VerifiedWindowPlacer;
class WindowFrameRestore;

class MonitorPlacement final : public PlacementSteps {
 public:
  struct Dependencies {
    LaunchQueues& queues;
    VerifiedWindowPlacer& placer;
    // The screens as the displays layer reports them (readable from any thread).
    platform::DisplaySource& displays;
    // The monitor manager's numbered displays: "Monitor N" is the N-th.
    std::function<std::vector<DisplayInfo>()> connectedDisplays;
    std::function<std::optional<std::string>(const std::string& path)> appIdentityAtPath;
    // The running Firefox that has the profile open.
    std::function<std::optional<pid_t>(const std::string& profileDirectory)> runningFirefoxInstance;
    // The frame restore, the arrangement with its verdict and the left-minimised test.
    WindowFrameRestore& frames;
  };

  struct MonitorScreen {
    std::size_t displayCount = 0;
    std::string displayName;
    std::optional<platform::Display> screen;
  };

  explicit MonitorPlacement(Dependencies deps);
  ~MonitorPlacement() override;

  // The monitor a label names: "Monitor N" gives N, anything else 1.
  static long long monitorNumber(const std::string& preferredMonitor);
  MonitorScreen screenForMonitorNumber(long long number) const;
  // The screen a label names, or none after a log line saying why; `what` names the item ("app X").
  std::optional<MonitorScreen> targetMonitor(const std::string& preferredMonitor, const std::string& what) const;
  // The screen containing a point (screen coordinates), else the main screen, with a description
  // for the log ("<name>, height: <h>").
  std::optional<std::pair<platform::Display, std::string>> screenContainingPoint(Point point) const;

  // PlacementSteps. The application entry points run on the placement queue.
  bool isAppLeftMinimized(const ApplicationInfo& app, LaunchRun& run) override;
  void moveAppToMonitor(const ApplicationInfo& app, int attempt, LaunchRun& run) override;
  void restoreSavedPositionDirectly(const ApplicationInfo& app, int attempt, LaunchRun& run) override;
  std::vector<std::string> applyWindowFrames(const std::vector<ApplicationInfo>& apps, int maxAttempts, LaunchRun& run,
                                             bool onOwnDesktop, bool skipWindowless) override;
  void applyArrangementIfCurrent(LaunchRun& run, const ApplicationInfo& app) override;

  // One attempt each; false when the window was not placed and a retry makes sense.
  bool moveBrowserToMonitor(const BrowserGroup& group, LaunchRun& run);
  bool restoreBrowserSavedPositionDirectly(const BrowserGroup& group, LaunchRun& run);

 private:
  // Retries an application's placement later on the placement queue, or gives up after the last attempt.
  void retryOrGiveUp(const ApplicationInfo& app, int attempt, LaunchRun& run, bool direct);
  // The application's window is where the workspace wants it.
  void placedUnlessArranged(const ApplicationInfo& app, LaunchRun& run);
  // The application cannot be placed: the card must not show it as placed.
  void recordUnplaced(const ApplicationInfo& app, LaunchRun& run);
  // The running Firefox of the group's profile; none (with the refusing line): another profile's
  // window must never be moved in its place.
  std::optional<pid_t> firefoxInstanceOrRefuse(const BrowserGroup& group) const;

  Dependencies deps_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace lw
