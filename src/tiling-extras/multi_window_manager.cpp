/*
 * Moves many windows of one screen in a single pass: into a grid, into a cascade, or to their
 * mirrored places. Tiling and cascading share one gathering step, which takes the screen from the
 * given or front window and filters the others against it; mirroring makes its own, looser
 * selection. Work areas come in screen coordinates and are flipped into window coordinates before
 * windows are placed, except for mirroring, which changes only x.
 */
#include "tiling-extras/multi_window_manager.h"

#include <algorithm>
#include <cmath>

#include "geometry/defaults.h"
#include "geometry/screens.h"
#include "geometry/todo_manager.h"
#include "platform/windows/window_system.h"
#include "tiling-extras/engine_screens.h"

namespace lw {

namespace {

// The todo window, only while "todo" is explicitly on.
std::optional<CGWindowID> todoWindowId(const AccessibilityContext& context) {
  if (context.defaults.todo.enabled() != true || !context.todo) return std::nullopt;
  auto todo = context.todo->getTodoWindowElement(context);
  return todo ? todo->windowId() : std::nullopt;
}

bool isTodoWindow(const AccessibilityElement& window, const std::optional<CGWindowID>& todoId) {
  if (!todoId) return false;
  auto id = window.windowId();
  return id && *id == *todoId;
}

// The screen's work area in window coordinates; none for the null frame (an unusable screen).
std::optional<Rect> workArea(const AccessibilityContext& context, const Screen& screen, const ScreenContext& screens) {
  Rect r = adjustedVisibleFrame(screen, false, false, screens, context.defaults);
  if (isNull(r)) return std::nullopt;
  return flipRect(r, screens.flipLine());
}

double cascadeStep(const AccessibilityContext& context) { return context.defaults.cascadeAllDeltaSize.value(); }

}  // namespace

std::optional<MultiWindowManager::WindowsOnScreen> MultiWindowManager::allWindowsOnScreen(
    const AccessibilityContext& context, AccessibilityElementPtr window, bool sortByPid) {
  if (!window) window = AccessibilityElement::getFrontWindowElement(context);
  if (!window) {
    context.windows.beep();
    return std::nullopt;
  }
  ScreenContext screens = readScreens(context);
  ScreenDetection detection(context.defaults);
  // An unreadable frame becomes the null rect, which leaves the choice of screen to the detection.
  auto usable = detection.detectScreens(window->frame().value_or(nullRect()), screens);
  if (!usable) {
    context.windows.beep();
    return std::nullopt;
  }
  auto all = AccessibilityElement::getAllWindowElements(context);
  if (sortByPid) {
    auto pidOf = [](const AccessibilityElementPtr& e) { return e->pid().value_or(0); };
    // Grouping by process id keeps each application's windows together; an unreadable id counts as
    // 0 and sorts last.
    std::stable_sort(all.begin(), all.end(), [&](const auto& a, const auto& b) { return pidOf(a) > pidOf(b); });
  }
  auto todoId = todoWindowId(context);
  WindowsOnScreen out{*usable, screens, {}};
  for (auto& w : all) {
    if (isTodoWindow(*w, todoId)) continue;
    auto frame = w->frame();
    if (!frame) continue;
    auto own = detection.detectScreens(*frame, screens);
    if (!own || !sameScreen(own->currentScreen, usable->currentScreen)) continue;
    // A window must be known to be one, while the exclusions below need a definite true: an
    // unreadable minimized state does not drop it.
    if (w->isWindow() != true) continue;
    if (w->isSheet() == true || w->isMinimized() == true || w->isHidden() == true || w->isSystemDialog() == true)
      continue;
    out.windows.push_back(w);
  }
  return out;
}

void MultiWindowManager::tileAllWindows(const AccessibilityContext& context, AccessibilityElementPtr window) {
  auto gathered = allWindowsOnScreen(context, std::move(window), true);
  if (!gathered) return;
  auto area = workArea(context, gathered->screens.currentScreen, gathered->allScreens);
  if (!area) return context.windows.beep();
  auto n = static_cast<double>(gathered->windows.size());
  if (n == 0) return;
  // The grid is close to square: 5 windows give ceil(2.24) = 3 columns and ceil(5 / 3) = 2 rows,
  // with the last cell left empty.
  int columns = static_cast<int>(std::ceil(std::sqrt(n)));
  int rows = static_cast<int>(std::ceil(n / columns));
  double cellWidth = area->width() / columns, cellHeight = area->height() / rows;
  for (std::size_t i = 0; i < gathered->windows.size(); ++i) {
    // Fills row by row from the top left: with 3 columns, index 4 lands in column 1 of row 1.
    int column = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
    gathered->windows[i]->setFrame(
        {area->minX() + column * cellWidth, area->minY() + row * cellHeight, cellWidth, cellHeight}, false);
  }
}

void MultiWindowManager::cascadeAllWindows(const AccessibilityContext& context, AccessibilityElementPtr window) {
  auto gathered = allWindowsOnScreen(context, std::move(window), true);
  if (!gathered) return;
  auto area = workArea(context, gathered->screens.currentScreen, gathered->allScreens);
  if (!area) return context.windows.beep();
  double d = cascadeStep(context);
  for (std::size_t i = 0; i < gathered->windows.size(); ++i) {
    auto& w = gathered->windows[i];
    auto frame = w->frame();
    if (!frame) continue;
    // The offset follows the index, so a window skipped for an unreadable frame leaves a gap of
    // one step.
    double offset = static_cast<double>(i) * d;
    w->setFrame({area->minX() + offset, area->minY() + offset, frame->size.width, frame->size.height}, false);
    w->bringToFront(false);
  }
}

// The given window picks the screen, but the front window picks the application. When that
// application has no eligible window on the screen, nothing moves.
void MultiWindowManager::cascadeActiveAppWindows(const AccessibilityContext& context, AccessibilityElementPtr window) {
  auto gathered = allWindowsOnScreen(context, std::move(window), true);
  if (!gathered) return;
  auto front = AccessibilityElement::getFrontWindowElement(context);
  if (!front) return;
  auto area = workArea(context, gathered->screens.currentScreen, gathered->allScreens);
  if (!area) return context.windows.beep();
  double d = cascadeStep(context);
  auto frontPid = front->pid();
  std::vector<AccessibilityElementPtr> kept;
  for (auto& w : gathered->windows)
    if (w->pid() == frontPid) kept.push_back(w);
  if (kept.empty()) return;
  auto first = kept.front();
  auto firstFrame = first->frame();
  auto firstSize = first->size();
  // Without the first window's size there is nothing to size the stack by.
  if (!firstFrame || !firstSize) return;
  // The first window goes to the end so that it is placed and raised last: a, b, c becomes b, c,
  // a.
  std::rotate(kept.begin(), kept.begin() + 1, kept.end());
  auto n = static_cast<double>(kept.size());
  // The stack leans towards the half of the work area that holds the first window's centre. Window
  // y grows downward, so a larger middle y means the lower half.
  bool anchorRight = firstFrame->midX() > area->midX();
  bool anchorBottom = firstFrame->midY() > area->midY();
  // Leaves room for every step: in an area 1000 wide, 5 windows with a step of 30 are at most 1000
  // - 4 * 30 = 880 wide.
  double width = std::min(area->width() - (n - 1) * d, firstSize->width);
  double height = std::min(area->height() - (n - 1) * d, firstSize->height);
  for (std::size_t i = 0; i < kept.size(); ++i) {
    auto step = static_cast<double>(i);
    double x = anchorRight ? area->maxX() - width - step * d : area->minX() + step * d;
    // Later windows sit lower under either anchor, while the right anchor makes them step left.
    // Anchored at the bottom, 3 windows with a step of 30 start 60, 30 and 0 above the lowest
    // position.
    double y = anchorBottom ? area->maxY() - height - (n - 1 - step) * d : area->minY() + step * d;
    kept[i]->setFrame({x, y, width, height}, false);
    kept[i]->bringToFront(false);
  }
}

void ReverseAllManager::reverseAll(const AccessibilityContext& context, AccessibilityElementPtr window) {
  if (!window) window = AccessibilityElement::getFrontWindowElement(context);
  ScreenContext screens = readScreens(context);
  ScreenDetection detection(context.defaults);
  Rect frame = window ? window->frame().value_or(nullRect()) : Rect{0, 0, 0, 0};
  auto usable = detection.detectScreens(frame, screens);
  if (!usable) return;
  Rect v = adjustedVisibleFrame(usable->currentScreen, false, false, screens, context.defaults);
  if (isNull(v)) return;
  auto todoId = todoWindowId(context);
  for (auto& w : AccessibilityElement::getAllWindowElements(context)) {
    auto f = w->frame();
    if (!f) continue;
    auto own = detection.detectScreens(*f, screens);
    if (isTodoWindow(*w, todoId) || !own || !sameScreen(own->currentScreen, usable->currentScreen)) continue;
    // The gap on the left becomes the gap on the right: in an area from 0 to 1000, a window at 100
    // that is 300 wide moves to 1000 - 100 - 300 = 600. The area is still in screen coordinates,
    // which is fine because flipping y leaves x alone.
    w->setFrame({v.maxX() - (f->minX() - v.minX()) - f->size.width, f->minY(), f->size.width, f->size.height}, false);
  }
}

}  // namespace lw
