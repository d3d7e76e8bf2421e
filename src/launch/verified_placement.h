#pragma once
// Puts the main window of a running application at a requested place on a requested screen and
// proves it by reading the window back: true only when the frame it then reports matches within
// the tolerances, never because a write was sent. Blocking (the one move waits for the window
// manager's answer): run it on the placement queue, never on the main thread.
//
// Screen frames and saved positions use screen coordinates (bottom-left origin, y up); window
// positions the windows layer's (top-left origin, y down, decorations included).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/geometry.h"
#include "platform/displays/display_source.h"
#include "platform/process_id.h"
#include "platform/windows/window_system.h"

namespace lw {

class LaunchRun;
namespace platform {
class RunningApplications;
}

struct PlacementRequest {
  std::string appIdentity;
  // The workspace entry whose start's windows come first (`LaunchItem::key`); empty: none.
  std::string entryKey;
  Rect targetScreen;  // the screen's frame
  // Without a saved frame: keep the window's relative place on its current screen.
  bool preserveRelativePosition = false;
  std::optional<Point> savedPosition;  // the window's bottom-left corner
  std::optional<Size> savedSize;
  // Carry a saved frame that lies on another screen onto the target screen.
  bool remapToTargetScreen = false;
  // Only this instance qualifies (one browser profile among several instances).
  std::optional<pid_t> processIdentifier;
  // The launch the placement works for; none: a placement outside a launch.
  std::shared_ptr<LaunchRun> run;
};

// The screen reads one placement makes.
struct TargetScreenFrames {
  double primaryHeight = 0;
  Rect target;
  Rect current;  // the screen of the window's top-left corner
  std::optional<Rect> savedFrameScreen;
};

// Carries a frame saved on `source` onto `target`, keeping its offset in proportion to the screen
// and shrinking (never scaling) its size to fit; `frame` is kept when `source` has no area.
Rect mapFrameBetweenScreens(const Rect& frame, const Rect& source, const Rect& target);
// The screen that overlaps the saved frame most (the first of equal ones); none when none overlaps.
std::optional<Rect> screenFrameForSavedFrame(const std::vector<platform::Display>& screens, Point savedPosition,
                                             Size savedSize);
// The first screen containing the point (screen coordinates), else the main screen (the first).
std::optional<platform::Display> screenAtPoint(const std::vector<platform::Display>& screens, Point point);
// The screen holding a window's top-left corner given in window coordinates. The point is compared
// in window coordinates, so the corner on a screen's top row counts as on that screen.
std::optional<platform::Display> screenAtWindowPoint(const std::vector<platform::Display>& screens, Point topLeft,
                                                     double primaryHeight);
TargetScreenFrames resolveTargetScreenFrame(const std::vector<platform::Display>& screens, const Rect& target,
                                            Point currentTopLeft, std::optional<Point> savedPosition,
                                            std::optional<Size> savedSize);

class VerifiedWindowPlacer {
 public:
  // The windows cached for an application before the launch changed anything; empty when there
  // are none or they are no longer valid.
  using PreflightWindows =
      std::function<std::vector<platform::WindowNumber>(LaunchRun& run, const std::string& appIdentity, pid_t pid)>;

  struct Dependencies {
    Clock& clock;
    platform::WindowSystem& windows;
    platform::RunningApplications& apps;
    platform::DisplaySource& displays;
    PreflightWindows preflightWindows;  // none: nothing cached
    // Whether a window shows on the Desktop in front; none: every window counts as shown.
    std::function<bool(platform::WindowNumber)> onThisDesktop;
  };

  static constexpr double positionTolerance = 5;
  static constexpr double sizeTolerance = 2;
  static constexpr double fallbackInset = 100;  // from the target screen's left edge
  static constexpr double fallbackDrop = 200;   // the window's top below the target screen's top

  explicit VerifiedWindowPlacer(Dependencies deps);

  bool placeWindowsByMove(const PlacementRequest& request);

 private:
  std::vector<platform::WindowNumber> cachedWindows(LaunchRun* run, const std::string& appIdentity, pid_t pid) const;
  // "window gone" or "write refused", as the window reads now.
  std::string failureOf(platform::WindowNumber window) const;

  Dependencies deps_;
};

}  // namespace lw
