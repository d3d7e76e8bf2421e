#pragma once
// Drag-to-snap: watches left-button drags of every application, tells which window moves (and that
// it is not being resized), finds the snap area under the cursor on whichever screen it is, shows
// the footprint of its action, and on release posts the action's request for the dragged window.
// Main thread, except `filterMissionControlDrag`, which runs on the pointer reader's thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/geometry.h"
#include "base/observers.h"
#include "geometry/screen_detection.h"
#include "tiling-extras/event_monitor.h"
#include "tiling-extras/snap_areas.h"

namespace lw {

struct AccessibilityContext;
class AccessibilityElement;
class Defaults;
class Footprint;
class NotificationCenter;
class WindowCalculationFactory;
namespace platform {
class ActiveWindowSource;
}

// How many of minX, maxX, minY and maxY the two rects have in common.
int countSharedEdges(const Rect& a, const Rect& b);

class SnappingManager {
 public:
  struct Dependencies {
    const AccessibilityContext& context;
    const WindowCalculationFactory& calculations;
    const SnapAreaModel& snapAreas;
    NotificationCenter& center;
    platform::PointerMonitor& pointer;
    Executor& main;
    Clock& clock;  // uptime of the top-edge hold
    std::function<std::unique_ptr<Footprint>()> makeFootprint;
    // Its changes refresh the full-screen state; none leaves that to `receiveWorkspaceNote` calls.
    platform::ActiveWindowSource* activeWindows = nullptr;
    // The rule of a compound entry; none uses the engine's own (`makeCalculation`).
    std::function<std::unique_ptr<CompoundSnapAreaCalculation>(CompoundSnapArea, const Defaults&)> compoundCalculation;
  };

  // Listens at once when allowed and the settings say so.
  SnappingManager(Dependencies deps, bool allowListening);
  ~SnappingManager();
  SnappingManager(const SnappingManager&) = delete;
  SnappingManager& operator=(const SnappingManager&) = delete;

  std::vector<std::string> fullIgnoreIds;

  void setAllowListening(bool allow);
  void updateListening();
  void receiveWorkspaceNote();
  void enableSnapping();
  void disableSnapping();
  void startEventMonitor();

  void handle(const PointerEvent& event);
  // Never swallows; may hold the event below the main screen's top edge (not applicable on X11).
  bool filterMissionControlDrag(PointerEvent& event);
  bool canSnap(const PointerEvent& event) const;
  // `cursor` in screen coordinates (bottom-left origin, y up).
  std::optional<SnapArea> snapAreaContainingCursor(Point cursor, const ScreenContext& screens,
                                                   const std::optional<SnapArea>& prior) const;
  std::optional<Directional> directionalForCursor(const Screen& screen, Point cursor) const;

  EventMonitor* eventMonitor() const { return eventMonitor_.get(); }
  Footprint* footprint() const { return box_.get(); }
  const std::optional<SnapArea>& currentSnapArea() const { return currentSnapArea_; }
  std::optional<std::uint32_t> windowId() const { return windowId_; }
  int windowIdAttempt() const { return windowIdAttempt_; }
  bool isFullScreen() const { return isFullScreen_; }

 private:
  void readMargins();
  void hideFootprint();
  void postRequest(const SnapArea& area);
  void resetDrag();
  void mouseDown();
  void mouseDragged(const PointerEvent& event, const ScreenContext& screens, Point cursor);
  void mouseUp(const PointerEvent& event, const ScreenContext& screens, Point cursor);
  void noteMainScreenTop(const ScreenContext& screens);

  Dependencies deps_;
  const Defaults& defaults_;
  std::unique_ptr<EventMonitor> eventMonitor_;
  std::shared_ptr<AccessibilityElement> windowElement_;
  std::optional<std::uint32_t> windowId_;
  int windowIdAttempt_ = 0;
  std::optional<double> lastWindowIdAttempt_;
  bool windowMoving_ = false;
  bool isFullScreen_ = false;
  bool allowListening_ = false;
  bool paused_ = false;  // by a "windowSnapping" false notice
  std::optional<Rect> initialWindowRect_;
  std::optional<SnapArea> currentSnapArea_;
  std::unique_ptr<Footprint> box_;
  double marginTop_ = 5, marginBottom_ = 5, marginLeft_ = 5, marginRight_ = 5;
  bool hapticLogged_ = false;

  // The reader thread's: the top-edge hold.
  std::optional<double> dragPrevY_;
  std::uint64_t dragRestrictionExpirationTimestamp_ = 0;
  // The main screen's top edge in event coordinates, kept by the main thread for the reader.
  std::atomic<double> mainScreenTop_;
  std::atomic<bool> hasMainScreen_{false};

  Subscription activeWindowWatch_;
  Subscription snappingNote_;
};

}  // namespace lw
