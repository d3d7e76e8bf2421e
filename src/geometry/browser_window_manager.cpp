/*
 * Turns a workspace arrangement into a window frame by two routes that share the same action
 * mapping, calculation, gap and flip steps. The traced route, from scheduleArrangement through
 * arrangeWindow to settleThenReport, computes on the main executor, moves the window on the
 * placement executor, then polls from main and reports to the log. The retrying route, ending in
 * attemptArrangement, blocks its caller, visits main just for the calculation and returns whether
 * the frame was verified. Tasks posted for later carry a weak copy of alive_ and do nothing once
 * the manager is gone. Calculations use screen coordinates and windows use flipped ones, so a
 * frame is flipped once on the way in and once on the way out.
 */
#include "geometry/browser_window_manager.h"

#include <cmath>

#include "base/executor.h"
#include "base/json.h"
#include "base/log.h"
#include "geometry/accessibility_element.h"
#include "geometry/defaults.h"
#include "geometry/preferred_monitor.h"
#include "geometry/screens.h"
#include "geometry/todo_manager.h"
#include "geometry/window_calculation.h"
#include "model/application_info.h"
#include "model/arrangement.h"
#include "model/browser_group.h"
#include "model/browser_type.h"
#include "platform/displays/display_source.h"
#include "platform/windows/window_system.h"

namespace lw {

namespace {

// attemptArrangement insists on a standard window for this identity alone; other applications get
// their first window whatever its role.
constexpr const char* kFirefox = "org.mozilla.firefox";
// Applies to x and y separately: for a target x of 960 an actual 962 passes and 963 fails. The
// size check receives the same value.
constexpr double kVerifyTolerance = 2;
// How often, and how many times, the main thread's report re-reads a frame the manager applies later.
constexpr Seconds kSettlePoll{0.02};
// Together with kSettlePoll this bounds the wait at about 25 × 0.02 s = 0.5 s; the report then
// describes whatever frame the window has.
constexpr int kSettlePolls = 25;

void arrangeLine(const std::string& text) { log::line(text); }
std::string trueFalse(bool v) { return v ? "true" : "false"; }
std::string label(WindowArrangement a) { return std::string(displayName(a)); }
std::string caseName(WindowArrangement a) { return std::string(json::enumText(a)); }

// In place: the position within the tolerance, the size as asked or as the window's size
// increments round it (a terminal asked for 960x1080 may become 958x1070).
bool placed(const std::optional<Rect>& actual, const Rect& target, const std::optional<platform::SizeHints>& hints) {
  // The test for a missing frame must come first, since the rest dereferences it; a window whose
  // frame can't be read counts as not placed.
  return actual && std::fabs(actual->origin.x - target.origin.x) <= kVerifyTolerance &&
         std::fabs(actual->origin.y - target.origin.y) <= kVerifyTolerance &&
         platform::sizeAnswers(target.size, actual->size, hints, kVerifyTolerance);
}

// What the log says about resizing, from the window's own size hints.
std::string resizable(const std::optional<platform::SizeHints>& hints) {
  if (!hints) return "unknown (size hints unavailable)";
  return trueFalse(!hints->fixedSize());
}

// Un-minimises on the window itself, or on the element's window.
void unminimise(AccessibilityElement& element) {
  // Any answer but a definite true goes on to the second branch, which looks for the window that
  // holds the element. If there is none either, nothing is changed.
  if (element.isWindow() == true) {
    element.setMinimized(false);
  } else if (auto window = element.getElementValue(ax::kWindow)) {
    window->setMinimized(false);
  }
}

}  // namespace

// Insets the rect by a full gap on each chosen axis, then gives half a gap back on every shared
// edge. With a gap of 10, a left half spanning x 0 to 960 becomes 10 to 955 and the right half
// spanning 960 to 1920 becomes 965 to 1910, which leaves 10 between them and 10 at the outer
// sides.
Rect GapCalculation::applyGaps(const Rect& rect, WindowAction action, std::optional<SubWindowAction> subAction,
                               const Defaults& defaults) {
  double gap = defaults.gapSize.value();
  Dimension dims = gapsToApply(action, defaults);
  // Written as a negated comparison so that a NaN gap, like zero or a negative one, leaves the
  // rect unchanged.
  if (!(gap > 0) || dims.isEmpty()) return rect;
  // A sub-action describes the cell really used, so its shared edges take precedence over those of
  // the broader action.
  Edge edges = subAction ? gapSharedEdges(*subAction) : gapSharedEdges(action, defaults);
  bool horizontal = dims.contains(dimension::horizontal), vertical = dims.contains(dimension::vertical);
  Rect r = rect.insetBy(horizontal ? gap : 0, vertical ? gap : 0);
  double half = gap * 0.5;
  if (horizontal) {
    // Moving the origin alone would shift the far edge too; widening by the same half gap keeps
    // the right edge where the inset put it.
    if (edges.contains(edge::left)) {
      r.origin.x -= half;
      r.size.width += half;
    }
    if (edges.contains(edge::right)) r.size.width += half;
  }
  if (vertical) {
    // The rect is still in screen coordinates, where y grows upwards, so the bottom edge is the
    // one that moves the origin. Applying gaps after the flip would swap the roles of top and
    // bottom.
    if (edges.contains(edge::bottom)) {
      r.origin.y -= half;
      r.size.height += half;
    }
    if (edges.contains(edge::top)) r.size.height += half;
  }
  return r;
}

std::optional<WindowAction> windowAction(WindowArrangement arrangement) {
  using W = WindowArrangement;
  using A = WindowAction;
  switch (arrangement) {
    case W::leftHalf:
      return A::leftHalf;
    case W::rightHalf:
      return A::rightHalf;
    case W::topHalf:
      return A::topHalf;
    case W::bottomHalf:
      return A::bottomHalf;
    case W::topLeft:
      return A::topLeft;
    case W::topRight:
      return A::topRight;
    case W::bottomLeft:
      return A::bottomLeft;
    case W::bottomRight:
      return A::bottomRight;
    // Treated as an ordinary tiling action, so it passes through the same calculation, gap and
    // set-frame steps as the halves and quarters.
    case W::fullscreen:
      return A::maximize;
    case W::center:
      return A::center;
    case W::none:
      return std::nullopt;
  }
  // Reached only by a value outside the enumerators. Without a default label, the compiler can
  // warn when a new arrangement has no case here.
  return std::nullopt;
}

TilvaneIntegrationManager::TilvaneIntegrationManager() {
  arrangeLine("📐 TilvaneIntegrationManager initialized (simplified version)");
}

void TilvaneIntegrationManager::handleTilvaneAction() {
  arrangeLine("⚠️ Tilvane action handling disabled - types not available in this module");
}

// Everything except the resolver is held by reference, so the context, displays, settings,
// calculations, executors and clock must outlive the manager.
BrowserWindowManager::BrowserWindowManager(const AccessibilityContext& accessibility, platform::DisplaySource& displays,
                                           const Defaults& defaults, const WindowCalculationFactory& calculations,
                                           Executor& main, Executor& placement, Clock& clock,
                                           AppIdentityResolver resolver)
    : accessibility_(accessibility),
      displays_(displays),
      defaults_(defaults),
      calculations_(calculations),
      main_(main),
      placement_(placement),
      clock_(clock),
      resolver_(std::move(resolver)) {}

// Releasing alive_ along with the other members is what makes tasks still queued find their weak
// pointer expired.
BrowserWindowManager::~BrowserWindowManager() = default;

// Reads the displays anew on each call. A caller that needs several steps to agree should take one
// context and pass it along, as arrangeWindow and calculateTargetFrame do.
ScreenContext BrowserWindowManager::screens() const { return readScreens(displays_, accessibility_); }

void BrowserWindowManager::scheduleArrangement(const ApplicationInfo& app, Seconds delay) {
  if (app.windowArrangement == WindowArrangement::none) {
    arrangeLine("📱 No window arrangement specified for app " + app.name);
    return;
  }
  // The identity is resolved now, not when the delay ends, so an unresolvable path is logged at
  // once and nothing is posted.
  auto appIdentity = resolver_(app.path);
  if (!appIdentity) {
    arrangeLine("❌ Could not get bundle identifier for app " + app.name);
    return;
  }
  std::weak_ptr<int> alive = alive_;
  // The values needed are copied into the task because the caller's ApplicationInfo may be gone by
  // the time it runs.
  main_.postAfter(
      delay, [this, alive, id = *appIdentity, arrangement = app.windowArrangement, monitor = app.preferredMonitor] {
        if (alive.lock()) arrangeWindow(id, arrangement, monitor);
      });
}

std::optional<Screen> BrowserWindowManager::resolveTargetScreen(const std::string& preferredMonitor,
                                                                const ScreenContext& context) const {
  // Stays empty only when there is no main screen and the list of screens is empty too, so callers
  // must handle a missing result.
  std::optional<Screen> fallback = context.mainScreen;
  if (!fallback && !context.screens.empty()) fallback = context.screens.front();
  // "Any Monitor", a label that names no number and a number without a screen all take the fallback.
  auto n = preferredMonitorNumber(preferredMonitor);
  // Labels count from 1: with two screens, 2 picks index 1, while 0 and 3 take the fallback. The
  // range check has to precede the conversion to an unsigned index below.
  if (!n || *n < 1 || *n > static_cast<long long>(context.screens.size())) return fallback;
  return context.screens[static_cast<std::size_t>(*n - 1)];
}

// The core shared by both routes. It takes the window frame in window coordinates but returns a
// rect in screen coordinates without gaps, so callers still have to apply the gaps and flip.
std::optional<WindowCalculationResult> BrowserWindowManager::calculate(std::uint32_t windowId, WindowAction action,
                                                                       const WindowCalculation& calculation,
                                                                       const Rect& windowFrame,
                                                                       const ScreenContext& context) const {
  // The screens are detected from the window's present frame; the preferred monitor plays no part
  // in where the window goes.
  auto usable = ScreenDetection(defaults_).detectScreens(windowFrame, context);
  if (!usable) {
    arrangeLine("❌ Unable to detect screens");
    return std::nullopt;
  }
  // The frame is flipped here because the calculation works in screen coordinates. The context
  // passed along is the one used for detection, so both see the same display layout.
  CalculationParameters params{
      {windowId, flipRect(windowFrame, context.flipLine())}, *usable, action, std::nullopt, false, context};
  auto result = calculation.calculate(params);
  if (!result) arrangeLine("❌ Calculation failed");
  return result;
}

std::optional<Rect> BrowserWindowManager::calculateTargetFrame(std::uint32_t windowId, WindowAction action,
                                                               const WindowCalculation& calculation,
                                                               const Rect& windowFrame) {
  ScreenContext context = screens();
  auto result = calculate(windowId, action, calculation, windowFrame, context);
  if (!result) return std::nullopt;
  // The gaps follow the action and sub-action the calculation settled on, which need not be the
  // requested one; the shared edges must match the rect actually produced.
  Rect gapped = GapCalculation::applyGaps(result->rect, result->resultingAction, result->resultingSubAction, defaults_);
  // Uses the flip line of the same context as the calculation. A fresh read could give another
  // line if the displays changed in between, and the window would land at the wrong height.
  return flipRect(gapped, context.flipLine());
}

void BrowserWindowManager::arrangeWindow(const std::string& appIdentity, WindowArrangement arrangement,
                                         const std::string& preferredMonitor) {
  arrangeLine("📐 Arranging window for " + appIdentity + " using " + label(arrangement));
  arrangeLine("🔄 Following Tilvane execution flow DIRECTLY...");
  auto action = windowAction(arrangement);
  if (!action) {
    arrangeLine("❌ Could not convert arrangement to Tilvane action: " + caseName(arrangement));
    return;
  }
  arrangeLine("🚀 Step 3: WindowManager.execute() - Main execution entry point");
  arrangeLine("🎯 Step 3.1: Getting target window for specific app: " + appIdentity);
  // With an empty chooser and no demand for a standard window, this is simply the application's
  // first window.
  AccessibilityElementPtr window = windowToArrange(appIdentity, false, {});
  // A missing window and a window without an id both end as an empty value, so one check below
  // covers the two cases.
  auto windowId = window ? window->getWindowId() : std::nullopt;
  if (!windowId) {
    arrangeLine("❌ Could not get window for app " + appIdentity);
    arrangeLine("   - Make sure the app is running");
    arrangeLine("   - Check if accessibility permissions are granted");
    arrangeLine("   - Verify the bundle ID is correct");
    return;
  }
  // Un-minimising waits for the window manager: it runs with the move, on the placement executor.
  bool minimized = window->isMinimized() == true;
  if (minimized) arrangeLine("🔓 First window for " + appIdentity + " is minimized — deminiaturizing before arrange");
  arrangeLine("✅ Found window for " + appIdentity + ", window ID: " + std::to_string(*windowId));

  arrangeLine("🖥️ Step 4: ScreenDetection.detectScreens() - Identifying available screens");
  // One snapshot serves detection, calculation and the final flip.
  ScreenContext context = screens();
  Rect frame = window->frame().value_or(nullRect());
  // The detected screens are not kept, as calculate detects them again; this check ends the run
  // before the later steps are logged.
  if (!ScreenDetection(defaults_).detectScreens(frame, context)) {
    arrangeLine("❌ Unable to detect screens");
    return;
  }
  arrangeLine("📐 Step 4.1: NSScreen.adjustedVisibleFrame() - Calculating usable screen area");
  // An empty target only turns the logged visible frame into the null rect; it doesn't stop the
  // arrangement.
  auto target = resolveTargetScreen(preferredMonitor, context);
  Rect targetVisible = target ? adjustedVisibleFrame(*target, false, false, context, defaults_) : nullRect();

  arrangeLine("📊 Step 5: Position Calculation");
  arrangeLine("🔧 Step 5.1: WindowCalculationFactory.calculationsByAction[action] - Getting calculation class");
  const WindowCalculation* calculation = calculations_.calculation(*action);
  if (!calculation) {
    arrangeLine("❌ No calculation found for action: " + std::string(name(*action)));
    return;
  }
  arrangeLine("📏 Step 5.2: WindowCalculation.calculate() - Computing the new window frame");
  // Read again so that the calculation starts from the window's latest frame, not the one used for
  // the early screen check.
  frame = window->frame().value_or(nullRect());
  arrangeLine("🎯 Step 5.3: WindowCalculation.calculateRect() - Core calculation");
  auto result = calculate(*windowId, *action, *calculation, frame, context);
  if (!result) return;

  arrangeLine("📐 Step 6: GapCalculation.applyGaps() - Applying spacing between windows");
  Rect gapped = GapCalculation::applyGaps(result->rect, result->resultingAction, result->resultingSubAction, defaults_);

  arrangeLine("🚀 Step 7: Window Movement");
  // The baseline for the report: settleThenReport measures position and size changes against it,
  // so it must be read before the move is posted.
  Rect before = window->frame().value_or(nullRect());
  arrangeLine("📊 Original window frame: " + describeRect(before));
  arrangeLine("📊 Calculated result rect (normalized): " + describeRect(gapped));
  arrangeLine("⚡ Step 7.1: WindowManager.apply() - Applying calculated position");
  Rect flipped = flipRect(gapped, context.flipLine());
  arrangeLine("📐 Calculated frame (flipped screen coordinates): " + describeRect(flipped));
  arrangeLine("🖥️ Target screen visible frame: " + describeRect(targetVisible));
  arrangeLine("🔧 Window is resizable: " + resizable(accessibility_.windows.sizeHints(*windowId)));
  arrangeLine("📱 Step 7.2: WindowMover.moveWindowRect() - Actually moving/resizing window");
  arrangeLine("🎯 Step 7.3: AccessibilityElement.setFrame() - Setting window position via Accessibility API");
  std::weak_ptr<int> alive = alive_;
  // The shared window pointer keeps the element alive across both executors, and the rects are
  // copied since this function returns before the task runs.
  placement_.post([this, alive, window, before, flipped, minimized] {
    if (!alive.lock()) return;
    // Restoring comes before setting the frame, so that the frame is requested for a window that
    // is no longer minimised.
    if (minimized) unminimise(*window);
    // Passing false leaves out the wait and correction that attemptArrangement requests with true;
    // settleThenReport watches for the outcome instead.
    window->setFrame(flipped, false);
    // The report returns to the main executor and checks alive again, since the manager may be
    // destroyed after the check above.
    main_.post([this, alive, window, before, flipped] {
      if (alive.lock()) settleThenReport(window, before, flipped, 0);
    });
  });
}

// Re-posts itself with a higher count until the frame matches or the polls run out, so the main
// executor is free between reads. The count starts at 0, which allows one immediate read and up to
// 25 more.
void BrowserWindowManager::settleThenReport(std::shared_ptr<AccessibilityElement> window, Rect before, Rect flipped,
                                            int polls) {
  // The hints are read again at each step, so every comparison uses the window's current size
  // increments.
  auto hints = accessibility_.windows.sizeHints(window->wrappedElement().window);
  auto frame = window->frame();
  if (!placed(frame, flipped, hints) && polls < kSettlePolls) {
    std::weak_ptr<int> alive = alive_;
    main_.postAfter(kSettlePoll, [this, alive, window, before, flipped, polls] {
      if (alive.lock()) settleThenReport(window, before, flipped, polls + 1);
    });
    return;
  }
  Rect actual = frame.value_or(nullRect());
  arrangeLine("✅ Window positioning completed");
  arrangeLine("📊 Original frame: " + describeRect(before));
  arrangeLine("📊 Calculated frame: " + describeRect(flipped));
  arrangeLine("📊 Actual result frame: " + describeRect(actual));
  // The 10-unit threshold affects only the wording of the report. A window that was already in
  // place is still a success, logged with both changes false.
  bool positionChanged =
      std::fabs(actual.origin.x - before.origin.x) > 10 || std::fabs(actual.origin.y - before.origin.y) > 10;
  bool sizeChanged =
      std::fabs(actual.size.width - before.size.width) > 10 || std::fabs(actual.size.height - before.size.height) > 10;
  // Judges the same frame that ended the polling, so the verdict and the logged actual frame can't
  // disagree.
  if (placed(frame, flipped, hints)) {
    arrangeLine("✅ SUCCESS: Window arrangement applied!");
    arrangeLine("   Position changed: " + trueFalse(positionChanged));
    arrangeLine("   Size changed: " + trueFalse(sizeChanged));
  } else if (!positionChanged && !sizeChanged) {
    arrangeLine("⚠️ WARNING: Window may not have changed significantly");
    arrangeLine("   This could indicate:");
    arrangeLine("   - Window is not resizable");
    arrangeLine("   - Accessibility permissions not granted");
    arrangeLine("   - Window is already in the target position");
    arrangeLine("   - Application is preventing window changes");
  } else {
    arrangeLine("⚠️ WARNING: Window moved but did not reach the calculated frame");
    arrangeLine("   Position changed: " + trueFalse(positionChanged));
    arrangeLine("   Size changed: " + trueFalse(sizeChanged));
  }
}

// A launched window named by the chooser wins over the list of the application's windows, and it
// is returned without the standardOnly test.
AccessibilityElementPtr BrowserWindowManager::windowToArrange(const std::string& appIdentity, bool standardOnly,
                                                              const LaunchedWindowChooser& chooser) const {
  // An empty chooser is not called. It counts as naming no window, and the search falls through to
  // the first window.
  if (auto launched = chooser ? chooser(appIdentity) : std::nullopt) {
    // Returning null makes the attempt fail, so a retry can pick up the new window later. Falling
    // through would arrange an older window of the same application.
    if (*launched == 0) {
      arrangeLine("⏳ The window launched for " + appIdentity + " has not appeared yet");
      return nullptr;
    }
    return AccessibilityElement::getWindowElementById(accessibility_, *launched);
  }
  auto app = AccessibilityElement::makeForAppIdentity(accessibility_, appIdentity);
  auto windows = app ? app->windowElements() : std::nullopt;
  if (!windows) return nullptr;
  // Takes the first match in the order windowElements gives. Without standardOnly that is the
  // first entry, and an empty list falls through to null.
  for (const auto& w : *windows)
    if (!standardOnly || (w->role() == ax::kWindowRole && w->subrole() == ax::kStandardWindowSubrole)) return w;
  return nullptr;
}

bool BrowserWindowManager::attemptArrangement(const std::string& appIdentity, WindowArrangement arrangement,
                                              std::optional<pid_t> processIdentifier,
                                              const LaunchedWindowChooser& chooser) {
  arrangeLine("📐 Attempting window arrangement for " + appIdentity + " using " + label(arrangement));
  auto action = windowAction(arrangement);
  if (!action) {
    arrangeLine("❌ Could not convert arrangement to Tilvane action: " + caseName(arrangement));
    return false;
  }
  bool isFirefox = appIdentity == kFirefox;
  AccessibilityElementPtr window;
  // A known process id decides the window by itself: the chooser is not consulted on this path.
  if (processIdentifier) {
    // The reference has a process id and window 0, so the element stands for the application,
    // whose windows are then listed.
    auto app = std::make_shared<AccessibilityElement>(accessibility_, WindowRef{*processIdentifier, 0});
    if (auto windows = app->windowElements()) {
      for (const auto& w : *windows) {
        if (!isFirefox || (w->role() == ax::kWindowRole && w->subrole() == ax::kStandardWindowSubrole)) {
          window = w;
          break;
        }
      }
    }
  } else {
    window = windowToArrange(appIdentity, isFirefox, chooser);
  }
  // No process, no matching window and no id all arrive here as an empty value, which callers may
  // treat as not ready yet.
  auto windowId = window ? window->getWindowId() : std::nullopt;
  if (!windowId) {
    arrangeLine("⚠️ Window not ready yet for app " + appIdentity);
    return false;
  }
  if (window->isMinimized() == true) {
    arrangeLine("🔓 [ARRANGE] '" + appIdentity + "' first window is minimized — deminiaturizing before setFrame");
    // Done directly, unlike in arrangeWindow, because this method already runs where waiting for
    // the window manager is allowed.
    unminimise(*window);
  }
  const WindowCalculation* calculation = calculations_.calculation(*action);
  if (!calculation) {
    arrangeLine("❌ No calculation found for action: " + std::string(name(*action)));
    return false;
  }
  Rect frame = window->frame().value_or(nullRect());
  // Capturing locals by reference works because this call doesn't return until main has run the
  // lambda. The calculation reads the screens, which belongs on the main thread.
  auto target = runAndWait(main_, [&] { return calculateTargetFrame(*windowId, *action, *calculation, frame); });
  if (!target) return false;
  // One request for the whole frame, read back once the manager answered and corrected once.
  window->setFrame(*target, true);
  auto actual = window->frame();
  // Compared with a frame read after the move, not with the request, so a window that refuses or
  // alters the frame makes the attempt fail.
  bool verified = placed(actual, *target, accessibility_.windows.sizeHints(*windowId));
  arrangeLine("📐 [ARRANGE/VERIFY] expected=" + describeRect(*target) +
              " actual=" + describeRect(actual.value_or(nullRect())) + " verified=" + trueFalse(verified));
  return verified;
}

bool BrowserWindowManager::arrangeBrowserWindow(const BrowserGroup& group, std::optional<pid_t> processIdentifier) {
  // Nothing to arrange counts as done here, whereas applyArrangementWithRetries returns false for
  // the same arrangement.
  if (group.windowArrangement == WindowArrangement::none) return true;
  auto id = appIdentity(group.browserType);
  if (!id) return false;
  // Firefox needs a known process; without one the call fails here and no window is looked up.
  if (json::enumText(group.browserType) == "Firefox" && !processIdentifier) return false;
  if (!accessibility_.windows.isTrusted()) return false;
  // A single attempt with no chooser and no retry; a caller that gets false has to decide whether
  // to try again.
  return attemptArrangement(std::string(*id), group.windowArrangement, processIdentifier);
}

bool BrowserWindowManager::applyArrangementWithRetries(const ApplicationInfo& app, int attempts,
                                                       const LaunchedWindowChooser& chooser) {
  const std::string& n = app.name;
  if (app.windowArrangement == WindowArrangement::none) {
    arrangeLine("📐 [ARRANGE] '" + n + "' arrangement=.none → skip");
    return false;
  }
  auto id = resolver_(app.path);
  if (!id) {
    arrangeLine("📐 [ARRANGE] ❌ '" + n + "' bundle ID unresolvable");
    return false;
  }
  // Checked once before the loop, because without the permission each attempt would fail and the
  // sleeps between them would be wasted.
  if (!accessibility_.windows.isTrusted()) {
    arrangeLine("📐 [ARRANGE] ⛔️ '" + n + "' — no Accessibility permission, skipping (would have burned " +
                std::to_string(attempts >= 2 ? attempts - 1 : 0) + "s retrying)");
    return false;
  }
  arrangeLine("📐 [ARRANGE] '" + n + "' (" + *id + ") sync apply: " + label(app.windowArrangement) + " on '" +
              app.preferredMonitor + "'");
  // Zero or negative attempts still give one try.
  int max = attempts >= 2 ? attempts : 1;
  // There is no loop condition: the exits are a verified attempt and the check against max at the
  // bottom.
  for (int k = 1;; ++k) {
    if (attemptArrangement(*id, app.windowArrangement, std::nullopt, chooser)) {
      arrangeLine("📐 [ARRANGE] ✅ '" + n + "' applied on attempt " + std::to_string(k));
      return true;
    }
    arrangeLine("📐 [ARRANGE] ⏳ '" + n + "' attempt " + std::to_string(k) + "/" + std::to_string(attempts) +
                " — window not ready, sleep 1s and retry");
    // Sleeps only between attempts: with 3 there are two sleeps, after the first and second, so a
    // failing run sleeps 2 s in total. This matches the figure logged when the permission is
    // missing.
    if (k < attempts) clock_.sleepFor(Seconds(1.0));
    if (k == max) {
      arrangeLine(
          "📐 [ARRANGE] ⚠ '" + n + "' could not be arranged after " + std::to_string(attempts) +
          " attempts (AX could not find window — likely on a different Space, or app needs accessibility permission)");
      return false;
    }
  }
}

}  // namespace lw
