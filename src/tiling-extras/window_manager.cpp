/*
 * Turns a requested action into a new window frame. execute finds the window and its screen, lets
 * the action's calculation propose a rect, applies the gaps, then hands over to apply, which runs
 * the mover chain and sets the frame, and to recordExecution, which stores the outcome. history_
 * links one call to the next: the stored frame is compared with the window's present one to tell a
 * repeat from a fresh start. Calculations use screen coordinates and windows their own top-left
 * ones, so rects pass through flipRect wherever they cross over.
 */
#include "tiling-extras/window_manager.h"

#include "geometry/accessibility_element.h"
#include "geometry/browser_window_manager.h"
#include "geometry/defaults.h"
#include "geometry/screens.h"
#include "geometry/todo_manager.h"
#include "platform/windows/window_system.h"
#include "tiling-extras/engine_log.h"
#include "tiling-extras/engine_screens.h"

namespace lw {

namespace {

// Order matters: the first mover settles the size, and BestEffort then shifts that final size onto
// the screen. BestEffort needs the displays for its flip line, so without them it is left out.
WindowManager::MoverChain defaultChain(const AccessibilityContext& context, bool fixedSize) {
  WindowManager::MoverChain chain;
  if (fixedSize)
    chain.push_back(std::make_shared<CenteringFixedSizedWindowMover>());
  else
    chain.push_back(std::make_shared<StandardWindowMover>());
  if (context.displays) chain.push_back(std::make_shared<BestEffortWindowMover>(context.defaults, *context.displays));
  return chain;
}

Point centre(const Rect& r) { return {r.origin.x + r.size.width * 0.5, r.origin.y + r.size.height * 0.5}; }

}  // namespace

WindowManager::WindowManager(const AccessibilityContext& context, const WindowCalculationFactory& calculations,
                             WindowHistory& history, const EngineLog& log)
    : WindowManager(context, calculations, history, log, defaultChain(context, false), defaultChain(context, true)) {}

// The context, calculations, history and log are kept by reference and must outlive this object.
WindowManager::WindowManager(const AccessibilityContext& context, const WindowCalculationFactory& calculations,
                             WindowHistory& history, const EngineLog& log, MoverChain standard, MoverChain fixedSize)
    : context_(context),
      calculations_(calculations),
      history_(history),
      log_(log),
      screenDetection_(context.defaults),
      standardWindowMoverChain_(std::move(standard)),
      fixedSizeWindowMoverChain_(std::move(fixedSize)) {}

// Counts repeats by the action the calculation ended on, not the one requested. If the last entry
// is leftHalf with count 2, another leftHalf gives 3, while any other result gives 1.
int WindowManager::nextCount(std::uint32_t windowId, WindowAction resulting) const {
  auto it = history_.lastTilvaneActions.find(windowId);
  if (it != history_.lastTilvaneActions.end() && it->second.action == resulting) return it->second.count + 1;
  return 1;
}

void WindowManager::execute(const ExecutionParameters& params) {
  auto beep = [this] { context_.windows.beep(); };

  AccessibilityElementPtr window = params.windowElement;
  if (!window) window = AccessibilityElement::getFrontWindowElement(context_);
  if (!window) return beep();

  // An id given by the caller wins over the window's own; it is the key for both history maps.
  auto windowId = params.windowId ? params.windowId : window->getWindowId();
  if (!windowId) return beep();

  // Handled before any screen is read. The saved rect is already in window coordinates, so it goes
  // back without flip, gaps or movers. It stays in the map, but the last action is erased so that
  // the next action starts at count 1. With no saved rect the window stays where it is.
  if (params.action == WindowAction::restore) {
    if (auto it = history_.restoreRects.find(*windowId); it != history_.restoreRects.end())
      window->setFrame(it->second, false);
    history_.lastTilvaneActions.erase(*windowId);
    return;
  }

  ScreenContext screens = readScreens(context_);
  std::optional<UsableScreens> usable;
  // A caller's screen replaces detection and becomes the whole set, so the calculation gets no
  // other screen from usable.
  if (params.screen) {
    const Screen& s = *params.screen;
    usable = UsableScreens{s, std::nullopt, s.frame, 1, {s}};
  } else {
    usable = screenDetection_.detectScreens(window->frame().value_or(nullRect()), screens);
  }
  if (!usable) return beep();

  Rect currentFrame = window->frame().value_or(nullRect());

  std::optional<TilvaneAction> lastAction;
  if (auto it = history_.lastTilvaneActions.find(*windowId); it != history_.lastTilvaneActions.end()) {
    // An exact match works because history holds the frame read back from the window, not the one
    // asked for. If the window was moved or resized since, the entry is dropped and the count
    // starts again.
    if (it->second.rect == currentFrame)
      lastAction = it->second;
    else
      history_.lastTilvaneActions.erase(it);
  }

  // Keeps the frame from before a run of actions. An 800x600 window sent to the left half and then
  // to the right half still restores to 800x600, because the second call finds both a valid last
  // action and a saved rect.
  if (params.updateRestoreRect && !(lastAction && history_.restoreRects.count(*windowId)))
    history_.restoreRects[*windowId] = currentFrame;

  bool isTodoWindow = false;
  if (context_.todo)
    if (auto todoWindow = context_.todo->getTodoWindowElement(context_))
      isTodoWindow = todoWindow->windowId() == windowId;

  // A frame that could not be read became nullRect above and is refused here, before it can reach
  // the calculation.
  if (window->isSheet() == true || isNull(currentFrame) || isNull(usable->frameOfCurrentScreen) ||
      isNull(adjustedVisibleFrame(usable->currentScreen, isTodoWindow, false, screens, context_.defaults)))
    return beep();

  Rect normalized = flipRect(currentFrame, screens.flipLine());

  const WindowCalculation* calculation = calculations_.calculation(params.action);
  if (!calculation) return beep();

  CalculationParameters calcParams{{*windowId, normalized}, *usable, params.action, lastAction, isTodoWindow, screens};
  auto result = calculation->calculate(calcParams);
  if (!result) return beep();

  // Gaps follow the resulting action, which the calculation may have set to something other than
  // the requested one.
  result->rect =
      GapCalculation::applyGaps(result->rect, result->resultingAction, result->resultingSubAction, context_.defaults);

  // The window is already in place, so nothing is moved, yet the history entry is renewed so that
  // a repeat still counts. It stores currentFrame, in window coordinates, to match the comparison
  // made on the next call.
  if (normalized == result->rect) {
    history_.lastTilvaneActions[*windowId] = {result->resultingAction, result->resultingSubAction, currentFrame,
                                              nextCount(*windowId, result->resultingAction)};
    return;
  }

  ResultParameters rp;
  rp.windowId = *windowId;
  rp.action = params.action;
  rp.windowElement = window;
  // Without a frame of its own from the calculation, the movers get the visible frame of the
  // destination screen, not of the one the window is leaving.
  rp.visibleFrameOfScreen = result->resultingScreenFrame
                                ? *result->resultingScreenFrame
                                : adjustedVisibleFrame(result->screen, isTodoWindow, false, screens, context_.defaults);
  rp.isFixedSize = isFixedSize(*window, params.action);
  rp.calcResult = *result;
  rp.usableScreens = *usable;
  rp.source = params.source;
  rp.screens = screens;

  bool sameDisplay = sameScreen(result->screen, usable->currentScreen);
  Rect resulting = apply(rp);
  if (!sameDisplay) {
    window->bringToFront(true);
    if (context_.defaults.moveCursorAcrossDisplays.enabled() == true) context_.windows.warpPointer(centre(resulting));
  }
  recordExecution(rp, resulting);
}

// Picks the chain used by apply. A size that is settable, or whose settability cannot be read,
// makes the window fixed only if it is a system dialog.
bool WindowManager::isFixedSize(const AccessibilityElement& window, WindowAction action) const {
  auto systemDialog = [&] { return window.isSystemDialog() == true; };
  auto settable = context_.windows.isSizeSettable(window.wrappedElement().window);
  if (!settable || *settable) return systemDialog();
  using A = WindowAction;
  // From here the size is known not to be settable. Display changes and centring still take the
  // standard chain unless the window is a system dialog; directional moves also count as fixed
  // when resizeOnDirectionalMove is on.
  switch (action) {
    case A::previousDisplay:
    case A::nextDisplay:
    case A::center:
    case A::centerProminently:
      return systemDialog();
    case A::moveLeft:
    case A::moveRight:
    case A::moveUp:
    case A::moveDown:
      return context_.defaults.resizeOnDirectionalMove.enabled() || systemDialog();
    default:
      return true;
  }
}

// Each mover receives the previous one's output, and a mover that answers none leaves the rect as
// it stands. The flip comes first because movers expect window coordinates.
Rect WindowManager::apply(const ResultParameters& params) {
  const MoverChain& chain = params.isFixedSize ? fixedSizeWindowMoverChain_ : standardWindowMoverChain_;
  Rect r = flipRect(params.calcResult.rect, params.screens.flipLine());
  for (const auto& mover : chain)
    if (auto moved = mover->moveWindowRect(r, params.usableScreens.frameOfCurrentScreen, params.visibleFrameOfScreen,
                                           params.windowElement.get(), params.action))
      r = *moved;
  params.windowElement->setFrame(r, false);
  // A window may settle on another size than the one set, so the real frame is read back; a failed
  // read gives nullRect.
  return params.windowElement->frame().value_or(nullRect());
}

void WindowManager::recordExecution(const ResultParameters& params, const Rect& resultingFrame) {
  if (context_.defaults.moveCursor.enabled() == true && params.source == ExecutionSource::keyboardShortcut)
    context_.windows.warpPointer(centre(resultingFrame));

  const auto& result = params.calcResult;
  // The right-hand side is evaluated before the map entry is created or replaced, so nextCount
  // still sees the previous action.
  history_.lastTilvaneActions[params.windowId] = {result.resultingAction, result.resultingSubAction, resultingFrame,
                                                  nextCount(params.windowId, result.resultingAction)};

  if (!log_.logging()) return;
  std::string line = std::string(name(params.action));
  line += ", display: " + describeRect(params.visibleFrameOfScreen);
  // Flipped so that it can be compared directly with resultRect; the display rect above stays in
  // screen coordinates.
  line += ", calculatedRect: " + describeRect(flipRect(result.rect, params.screens.flipLine()));
  line += ", resultRect: " + describeRect(resultingFrame);
  line += ", srcScreen: " + screenName(context_, params.usableScreens.currentScreen);
  line += ", destScreen: " + screenName(context_, result.screen);
  if (auto after = screenDetection_.detectScreens(resultingFrame, params.screens))
    line += ", resultScreen: " + screenName(context_, after->currentScreen);
  log_.append(line);
}

}  // namespace lw
