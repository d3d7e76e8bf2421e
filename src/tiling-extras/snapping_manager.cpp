/*
 * Follows a left-button drag from press to release and turns it into a snap request. Pointer
 * events reach handle, which flips the cursor into screen coordinates; the press or an early drag
 * event finds the window, later drag events keep the current snap area and its footprint up to
 * date, and the release posts the action and clears the drag state. Whether events arrive at all
 * is decided in updateListening from permission, full screen, pause and settings. A separate
 * filter may adjust drag events at the main screen's top edge.
 */
#include "tiling-extras/snapping_manager.h"

#include "base/json.h"
#include "base/log.h"
#include "base/notification_center.h"
#include "geometry/accessibility_element.h"
#include "geometry/defaults.h"
#include "geometry/execution.h"
#include "geometry/screens.h"
#include "geometry/stage_util.h"
#include "geometry/todo_manager.h"
#include "geometry/window_util.h"
#include "platform/windows/active_window_source.h"
#include "tiling-extras/engine_notifications.h"
#include "tiling-extras/footprint.h"
#include "tiling-extras/snap_footprint.h"

namespace lw {

namespace {

// The first attempt is immediate and the others wait a tenth of a second each, so a drag spends at
// least 1.9 seconds before it gives up.
constexpr int kMaxWindowIdAttempts = 20;
constexpr double kWindowIdAttemptInterval = 0.1;
// Modifier flags without their device-dependent low bits.
constexpr std::uint64_t kDeviceIndependentModifierMask = ~std::uint64_t{0xFFFF};

constexpr EventMask kSnapEventMask = platform::eventMaskBit(PointerEventType::leftMouseDown) |
                                     platform::eventMaskBit(PointerEventType::leftMouseUp) |
                                     platform::eventMaskBit(PointerEventType::leftMouseDragged);

}  // namespace

// Tells a resize from a move. Pulling the right edge of a 100 by 100 window out to 120 leaves
// minX, minY and maxY equal, giving 3; pulling a corner leaves 2. A window that changes size while
// it also moves usually shares at most one. The comparison is exact, without tolerance.
int countSharedEdges(const Rect& a, const Rect& b) {
  return (a.minX() == b.minX()) + (a.maxX() == b.maxX()) + (a.minY() == b.minY()) + (a.maxY() == b.maxY());
}

SnappingManager::SnappingManager(Dependencies deps, bool allowListening)
    : deps_(std::move(deps)), defaults_(deps_.context.defaults), allowListening_(allowListening), mainScreenTop_(0) {
  if (deps_.activeWindows)
    activeWindowWatch_ = deps_.activeWindows->observeActiveWindow(deps_.main, [this] { receiveWorkspaceNote(); });
  // A disabled application in front pauses snapping; the settings page posts its switch here too.
  // The pause holds until the notice says true again, whatever the active window does meanwhile.
  snappingNote_ = deps_.center.addObserver(engine_notification::windowSnapping, [this](const json::Json& on) {
    // Only an explicit false pauses; a notice without a boolean lifts the pause.
    paused_ = on.is_boolean() && !on.get<bool>();
    updateListening();
  });
  // Runs last, when the members it reads are set and the notice observer is registered.
  updateListening();
}

SnappingManager::~SnappingManager() { disableSnapping(); }

void SnappingManager::setAllowListening(bool allow) {
  allowListening_ = allow;
  updateListening();
}

// Every change of state ends here, and calling it again without a change is harmless: enabling
// creates only what is missing and disabling returns early without a monitor. An unset
// windowSnapping counts as on.
void SnappingManager::updateListening() {
  if (allowListening_ && !isFullScreen_ && !paused_ && defaults_.windowSnapping.enabled().value_or(true)) {
    enableSnapping();
  } else {
    box_.reset();
    disableSnapping();
  }
}

// Without a front window the state counts as not full screen, so listening can resume.
void SnappingManager::receiveWorkspaceNote() {
  auto front = AccessibilityElement::getFrontWindowElement(deps_.context);
  isFullScreen_ = front && front->isFullScreen() == true;
  updateListening();
}

void SnappingManager::enableSnapping() {
  if (!box_ && deps_.makeFootprint) box_ = deps_.makeFootprint();
  if (!eventMonitor_) startEventMonitor();
}

void SnappingManager::disableSnapping() {
  if (!eventMonitor_) return;
  eventMonitor_->stop();
  eventMonitor_.reset();
}

// The monitor kind is chosen here, so a changed missionControlDragging setting takes effect at the
// next start, not on a running monitor. Unset counts as on and gives the passive monitor, which
// has no filter.
void SnappingManager::startEventMonitor() {
  auto handler = [this](const PointerEvent& e) { handle(e); };
  if (defaults_.missionControlDragging.enabled().value_or(true)) {
    eventMonitor_ = std::make_unique<PassiveEventMonitor>(deps_.pointer, deps_.main, kSnapEventMask, handler);
  } else {
    // The filter holds nothing until a main screen is noted, so this comes before the monitor
    // starts.
    noteMainScreenTop(readScreens(deps_.context));
    eventMonitor_ = std::make_unique<ActiveEventMonitor>(
        deps_.pointer, deps_.main, kSnapEventMask, [this](PointerEvent& e) { return filterMissionControlDrag(e); },
        handler);
  }
  eventMonitor_->start();
}

void SnappingManager::readMargins() {
  marginTop_ = defaults_.snapEdgeMarginTop.value();
  marginBottom_ = defaults_.snapEdgeMarginBottom.value();
  marginLeft_ = defaults_.snapEdgeMarginLeft.value();
  marginRight_ = defaults_.snapEdgeMarginRight.value();
}

// Converts the main screen's upper edge to event coordinates, where y grows downward from the top
// of the first screen. With the first screen's top at 1080 and the main screen's at 900, the
// result is 180. The value is stored before the flag, so a reader that sees the flag set also
// finds a value.
void SnappingManager::noteMainScreenTop(const ScreenContext& screens) {
  if (screens.screens.empty() || !screens.mainScreen) {
    hasMainScreen_ = false;
    return;
  }
  mainScreenTop_ = screens.screens.front().frame.maxY() - screens.mainScreen->frame.maxY();
  hasMainScreen_ = true;
}

// Margins are read again for each event, and the screens for each drag and release, so changed
// settings or displays apply in the middle of a drag.
void SnappingManager::handle(const PointerEvent& event) {
  readMargins();
  switch (event.type) {
    case PointerEventType::leftMouseDown:
      return mouseDown();
    case PointerEventType::leftMouseDragged:
    case PointerEventType::leftMouseUp: {
      ScreenContext screens = readScreens(deps_.context);
      noteMainScreenTop(screens);
      // With a flip line of 1080, an event at y 10 becomes 1070.
      const Point cursor{event.location.x, screens.flipLine() - event.location.y};
      if (event.type == PointerEventType::leftMouseUp) return mouseUp(event, screens, cursor);
      return mouseDragged(event, screens, cursor);
    }
  }
}

// With obtainWindowOnClick off, the first drag event looks up the window instead.
void SnappingManager::mouseDown() {
  if (!defaults_.obtainWindowOnClick.enabled().value_or(true)) return;
  windowElement_ = AccessibilityElement::getWindowElementUnderCursor(deps_.context);
  windowId_ = windowElement_ ? windowElement_->getWindowId() : std::nullopt;
  initialWindowRect_ = windowElement_ ? windowElement_->frame() : std::nullopt;
}

void SnappingManager::mouseDragged(const PointerEvent& event, const ScreenContext& screens, Point cursor) {
  if (!windowId_ && windowIdAttempt_ < kMaxWindowIdAttempts) {
    // Times are milliseconds as seconds: a tenth apart must not read as a hair under it.
    if (lastWindowIdAttempt_ && event.timestamp - *lastWindowIdAttempt_ < kWindowIdAttemptInterval - 1e-9) return;
    // A window already found is kept; only its id and starting frame are read again, so movement
    // is measured from the latest attempt.
    if (!windowElement_) windowElement_ = AccessibilityElement::getWindowElementUnderCursor(deps_.context);
    if (windowElement_) {
      windowId_ = windowElement_->getWindowId();
      initialWindowRect_ = windowElement_->frame();
    } else {
      windowId_.reset();
      initialWindowRect_.reset();
    }
    ++windowIdAttempt_;
    lastWindowIdAttempt_ = event.timestamp;
  }
  if (!windowElement_) return;
  const auto currentRect = windowElement_->frame();
  if (!windowId_ || !currentRect) return;

  // Once a move is recognised it stays one until release, so the resize test is not repeated for
  // later size changes.
  if (!windowMoving_) {
    if (!initialWindowRect_) return;
    // A size change with more than one edge held is a resize, never a move.
    if (currentRect->size != initialWindowRect_->size && countSharedEdges(*currentRect, *initialWindowRect_) > 1)
      return;
    if (currentRect->origin == initialWindowRect_->origin) return;
    windowMoving_ = true;
  }

  // Checked on every drag event, so letting go of a required modifier takes the footprint away at
  // once and pressing it again can bring it back.
  if (!canSnap(event)) {
    if (currentSnapArea_) {
      hideFootprint();
      currentSnapArea_.reset();
    }
    return;
  }

  auto snapArea = snapAreaContainingCursor(cursor, screens, currentSnapArea_);
  if (!snapArea) {
    if (currentSnapArea_) {
      hideFootprint();
      currentSnapArea_.reset();
    }
    return;
  }
  // Equality covers screen, position and action, so staying within one area does not restart the
  // animation.
  if (snapArea == currentSnapArea_) return;

  if (defaults_.hapticFeedbackOnSnap.enabled() == true && !hapticLogged_) {
    log::line("Drag-to-snap: haptic feedback is unavailable on this system");
    hapticLogged_ = true;
  }
  // A missing rect only skips the drawing; the area still becomes current and its action is posted
  // on release.
  if (auto rect = footprintRect(deps_.context, deps_.calculations, screens, snapArea->screen, snapArea->action,
                                *windowId_, *currentRect);
      rect && box_)
    showFootprint(*box_, defaults_, snapArea->directional, *rect);
  currentSnapArea_ = snapArea;
}

// Uses the area found by the last drag event when there is one, without looking at the cursor
// again. resetDrag comes last because postRequest still needs the window and its id.
void SnappingManager::mouseUp(const PointerEvent& event, const ScreenContext& screens, Point cursor) {
  if (currentSnapArea_) {
    hideFootprint();
    postRequest(*currentSnapArea_);
    currentSnapArea_.reset();
  } else if (windowElement_ && windowId_ && initialWindowRect_) {
    // A short drag that never showed a footprint still snaps where it ends.
    auto currentRect = windowElement_->frame();
    // Stricter than during the drag: any size change rules out a snap here, since no earlier event
    // has confirmed a move.
    if (currentRect && currentRect->size == initialWindowRect_->size &&
        currentRect->origin != initialWindowRect_->origin) {
      if (auto snapArea = snapAreaContainingCursor(cursor, screens, std::nullopt)) {
        hideFootprint();
        if (canSnap(event)) postRequest(*snapArea);
      }
    }
  }
  resetDrag();
}

void SnappingManager::resetDrag() {
  windowElement_.reset();
  windowId_.reset();
  initialWindowRect_.reset();
  windowIdAttempt_ = 0;
  lastWindowIdAttempt_.reset();
  windowMoving_ = false;
}

void SnappingManager::hideFootprint() {
  if (box_) box_->orderOut();
}

// The action's name is also the notification's name, so observers of that action receive the
// request. The screen is copied, so the request does not depend on the current snap area, which is
// cleared afterwards.
void SnappingManager::postRequest(const SnapArea& area) {
  ExecutionParameters params{area.action,    false,     std::make_shared<const Screen>(area.screen),
                             windowElement_, windowId_, ExecutionSource::dragToSnap};
  deps_.center.post(std::string(name(area.action)), params.toJson());
}

// A required value above zero must match exactly once the low 16 bits are cleared: flags 0x20102
// compare as 0x20000, and an additional modifier makes the match fail. Zero or less accepts any
// modifiers.
bool SnappingManager::canSnap(const PointerEvent& event) const {
  const std::int64_t required = defaults_.snapModifiers.value();
  if (required > 0 && (event.modifierFlags & kDeviceIndependentModifierMask) != static_cast<std::uint64_t>(required))
    return false;
  // A window that belongs to a group in the stage strip is not snapped.
  if (windowId_ && StageUtil::stageManagerEnabled()) {
    std::optional<Rect> mainScreen;
    auto screens = readScreens(deps_.context);
    if (!screens.screens.empty()) mainScreen = screens.screens.front().frame;
    if (StageUtil::getStageStripWindowGroup(deps_.context, *windowId_, mainScreen)) return false;
  }
  return true;
}

// Tries the screens in order. A screen with no zone under the cursor, no table entry or an empty
// entry passes the search on, which matters on a border two screens share, where both contain the
// cursor.
std::optional<SnapArea> SnappingManager::snapAreaContainingCursor(Point cursor, const ScreenContext& screens,
                                                                  const std::optional<SnapArea>& prior) const {
  for (const Screen& screen : screens.screens) {
    auto position = directionalForCursor(screen, cursor);
    if (!position) continue;

    if (windowId_ && defaults_.todo.enabled() == true && defaults_.todoMode.enabled() && deps_.context.todo) {
      auto todoWindow = deps_.context.todo->getTodoWindowElement(deps_.context);
      if (todoWindow && todoWindow->getWindowId() == windowId_) {
        const auto side = defaults_.todoSidebarSide.value();
        if (side == TodoSidebarSide::left && *position == Directional::l)
          return SnapArea{screen, Directional::l, WindowAction::leftTodo};
        if (side == TodoSidebarSide::right && *position == Directional::r)
          return SnapArea{screen, Directional::r, WindowAction::rightTodo};
      }
    }

    const SnapAreaTable table = deps_.snapAreas.snapAreas(orientationOf(screen.frame));
    auto entry = table.find(*position);
    if (entry == table.end()) continue;
    if (entry->second.action) return SnapArea{screen, *position, *entry->second.action};
    if (entry->second.compound) {
      // Whatever the compound answers ends the lookup, none included.
      auto calculation = deps_.compoundCalculation ? deps_.compoundCalculation(*entry->second.compound, defaults_)
                                                   : makeCalculation(*entry->second.compound, defaults_);
      return calculation ? calculation->calculateSnapArea(cursor, screen, *position, prior) : std::nullopt;
    }
  }
  return std::nullopt;
}

// Corners are tested before edges, because near a corner the cursor also lies within an edge
// margin. For a 1920 by 1080 screen at the origin with margins of 5 and a corner size of 20, (20,
// 1078) is tl, (3, 540) is l, (960, 1078) is t and (20, 540) is nothing.
std::optional<Directional> SnappingManager::directionalForCursor(const Screen& screen, Point p) const {
  const Rect& f = screen.frame;
  const double c = defaults_.cornerSnapAreaSize.value();
  // The bounds are inclusive because a cursor pushed against the top flips to exactly maxY.
  if (p.x < f.minX() || p.x > f.maxX() || p.y < f.minY() || p.y > f.maxY()) return std::nullopt;
  if (p.x < f.minX() + marginLeft_ + c) {
    if (p.y >= f.maxY() - marginTop_ - c) return Directional::tl;
    if (p.y <= f.minY() + marginBottom_ + c) return Directional::bl;
    if (p.x < f.minX() + marginLeft_) return Directional::l;
  }
  if (p.x > f.maxX() - marginRight_ - c) {
    if (p.y >= f.maxY() - marginTop_ - c) return Directional::tr;
    if (p.y <= f.minY() + marginBottom_ + c) return Directional::br;
    if (p.x > f.maxX() - marginRight_) return Directional::r;
  }
  if (p.y > f.maxY() - marginTop_) return Directional::t;
  if (p.y < f.minY() + marginBottom_) return Directional::b;
  return std::nullopt;
}

// Holds a drag one unit below the top edge when it pushes upward too hard. With the top at 0 and
// an allowed distance of 25, a delta of -30 moves the event to y 1 and starts the disallowed
// period, during which gentler pushes can be held as well.
bool SnappingManager::filterMissionControlDrag(PointerEvent& event) {
  if (event.type == PointerEventType::leftMouseDragged && hasMainScreen_) {
    const double top = mainScreenTop_;
    const std::uint64_t now = uptimeMilliseconds(deps_.clock);
    // Both this event and the previous one must lie exactly on the edge, so first reaching it is
    // let through.
    if (event.location.y == top && dragPrevY_ && *dragPrevY_ == top) {
      if (event.delta.y < -static_cast<double>(defaults_.missionControlDraggingAllowedOffscreenDistance.value())) {
        event.location = {event.location.x, top + 1};
        dragRestrictionExpirationTimestamp_ =
            now + static_cast<std::uint64_t>(defaults_.missionControlDraggingDisallowedDuration.value());
      } else if (dragRestrictionExpirationTimestamp_ >= now) {
        event.location = {event.location.x, top + 1};
      }
    }
    dragPrevY_ = event.location.y;
  } else if (event.type == PointerEventType::leftMouseUp) {
    // The next drag starts without a previous position, so its first event is not held.
    dragPrevY_.reset();
  }
  return false;
}

}  // namespace lw
