/*
 * Implements application and window elements on top of the window system and the list of running
 * applications. A reference with window 0 takes the application branch, which lists windows and
 * finds the active one; another number takes the window branch, which reads or writes that window.
 * Window-state calls go through windowElement first, application-wide ones through
 * applicationElement. Several static lookups find a process, build a temporary application element
 * and pick from its windows. Predicates have three outcomes, true, false and absent, which is why
 * the code compares them with true.
 */
#include "geometry/accessibility_element.h"

#include <algorithm>

#include "geometry/defaults.h"
#include "geometry/execution.h"
#include "geometry/front_application.h"
#include "geometry/stage_util.h"
#include "platform/apps/running_applications.h"
#include "platform/displays/display_source.h"
#include "platform/windows/window_system.h"

namespace lw {

namespace {

std::optional<std::string> subroleOf(platform::WindowKind kind) {
  switch (kind) {
    case platform::WindowKind::standard:
      return std::string(ax::kStandardWindowSubrole);
    case platform::WindowKind::dialog:
      return std::string(ax::kDialogSubrole);
    case platform::WindowKind::utility:
      return std::string(ax::kFloatingWindowSubrole);
    case platform::WindowKind::other:
      return std::string(ax::kUnknownSubrole);
  }
  return std::nullopt;
}

// Keeps "could not be read" apart from "is something else": an absent value stays absent instead
// of turning into false.
std::optional<bool> equals(const std::optional<std::string>& value, std::string_view expected) {
  if (!value) return std::nullopt;
  return *value == expected;
}

}  // namespace

// Only the address of the context is kept, so the context must outlive the element and everything
// made from it.
AccessibilityElement::AccessibilityElement(const AccessibilityContext& context, WindowRef element)
    : context_(&context), wrappedElement_(element) {}

AccessibilityElementPtr AccessibilityElement::make(WindowRef element) const {
  return std::make_shared<AccessibilityElement>(*context_, element);
}

// The process in the reference wins, so an element that carries one still names its application
// after the window is gone. Only a window without a process asks the window system.
std::optional<pid_t> AccessibilityElement::pid() const {
  if (wrappedElement_.pid > 0) return wrappedElement_.pid;
  if (wrappedElement_.window == 0) return std::nullopt;
  return context_->windows.pidOfWindow(wrappedElement_.window);
}

std::optional<std::string> AccessibilityElement::role() const {
  if (wrappedElement_.window == 0) {
    if (wrappedElement_.pid <= 0) return std::nullopt;
    return std::string(ax::kApplicationRole);
  }
  // The kind serves as the test of existence: a window the system has no kind for gets no role, so
  // isWindow is absent for it, not false.
  if (!context_->windows.kind(wrappedElement_.window)) return std::nullopt;
  return std::string(ax::kWindowRole);
}

AccessibilityElementPtr AccessibilityElement::getElementValue(std::string_view attribute) const {
  if (wrappedElement_.window != 0) return nullptr;  // windows here have no element-valued attributes
  // Only the focused and main window can be asked for, and both give the same answer. Another
  // attribute, kWindow included, yields null.
  if (attribute != ax::kFocusedWindow && attribute != ax::kMainWindow) return nullptr;
  auto p = pid();
  // The active window may belong to another application, so its process is compared before it is
  // used. If it differs, the first entry of the ordered window list stands in.
  if (!p) return nullptr;
  // The active window when it is this application's; else its front-most window.
  if (auto active = context_->windows.activeWindow(); active && context_->windows.pidOfWindow(*active) == *p)
    return make({*p, *active});
  auto windows = getElementsValue(ax::kWindows);
  if (!windows || windows->empty()) return nullptr;
  return windows->front();
}

std::optional<std::vector<AccessibilityElementPtr>> AccessibilityElement::getElementsValue(
    std::string_view attribute) const {
  if (attribute != ax::kWindows && attribute != ax::kChildren) return std::nullopt;
  std::vector<AccessibilityElementPtr> out;
  if (wrappedElement_.window != 0) {
    // A window answers only for its children, and only while it exists. An absent result means the
    // question cannot be answered; an empty list means there are none.
    if (attribute == ax::kWindows || !context_->windows.kind(wrappedElement_.window)) return std::nullopt;
    return out;  // a window has no children here
  }
  auto p = pid();
  if (!p) return std::nullopt;
  auto owned = context_->windows.windowsOfProcess(*p);
  // Front to back, as an application reports its windows; unlisted windows keep their order at the end.
  auto stack = context_->windows.stackingOrder();
  // find returns the end for an unlisted window, so its rank is the stack's size, behind every
  // listed one. With a stack of 7, 3, 9 and owned windows 9, 4, 7 the ranks are 2, 3, 0, and the
  // result is 7, 9, 4.
  auto rank = [&](platform::WindowNumber w) {
    return static_cast<std::size_t>(std::find(stack.begin(), stack.end(), w) - stack.begin());
  };
  std::stable_sort(owned.begin(), owned.end(), [&](auto a, auto b) { return rank(a) < rank(b); });
  for (auto w : owned) out.push_back(make({*p, w}));
  return out;
}

std::optional<bool> AccessibilityElement::isApplication() const { return equals(role(), ax::kApplicationRole); }
std::optional<bool> AccessibilityElement::isWindow() const { return equals(role(), ax::kWindowRole); }
// role yields only the application or window role, so this is false for a readable element and
// absent otherwise.
std::optional<bool> AccessibilityElement::isSheet() const { return equals(role(), ax::kSheetRole); }

std::optional<std::string> AccessibilityElement::subrole() const {
  if (wrappedElement_.window == 0) return std::nullopt;
  auto kind = context_->windows.kind(wrappedElement_.window);
  if (!kind) return std::nullopt;
  return subroleOf(*kind);
}

// No window kind maps to the system dialog subrole, so a window with a known kind gives false;
// applications and vanished windows give absent.
std::optional<bool> AccessibilityElement::isSystemDialog() const { return equals(subrole(), ax::kSystemDialogSubrole); }

std::optional<Point> AccessibilityElement::position() const {
  if (wrappedElement_.window == 0) return std::nullopt;
  auto f = context_->windows.frame(wrappedElement_.window);
  if (!f) return std::nullopt;
  return f->origin;
}

void AccessibilityElement::setPosition(std::optional<Point> position) {
  // An application element has no position of its own, so writing one to it does nothing; setSize
  // and setFrame treat window 0 the same way.
  if (!position || wrappedElement_.window == 0) return;
  context_->windows.setPosition(wrappedElement_.window, *position);
}

std::optional<Size> AccessibilityElement::size() const {
  if (wrappedElement_.window == 0) return std::nullopt;
  auto f = context_->windows.frame(wrappedElement_.window);
  if (!f) return std::nullopt;
  return f->size;
}

void AccessibilityElement::setSize(std::optional<Size> size) {
  if (!size || wrappedElement_.window == 0) return;
  context_->windows.setSize(wrappedElement_.window, *size);
}

std::optional<Rect> AccessibilityElement::frame() const {
  if (wrappedElement_.window == 0) return std::nullopt;
  return context_->windows.frame(wrappedElement_.window);
}

void AccessibilityElement::setFrame(const Rect& rect, bool /*sizeFirst*/) {
  // The flag is switched off before the frame is written and restored afterwards only under the
  // disableEnable setting. Here the flag reads as absent, which does not equal true, so both steps
  // are skipped unless an override reports it as on.
  auto app = applicationElement();
  bool enhancedWasOn = false;
  if (app && app->isEnhancedUserInterfaceEnabled() == true) {
    enhancedWasOn = true;
    app->setEnhancedUserInterface(false);
  }
  // One request for position and size together: managers that take the two halves apart
  // misplace the window, so the order a caller asks for no longer matters.
  if (wrappedElement_.window != 0) context_->windows.setFrame(wrappedElement_.window, rect);
  if (app && enhancedWasOn && context_->defaults.enhancedUI.value() == EnhancedUI::disableEnable)
    app->setEnhancedUserInterface(true);
}

AccessibilityElementPtr AccessibilityElement::getChildElement(std::string_view role) const {
  auto children = getChildElements(role);
  if (!children) return nullptr;
  // front needs no emptiness check because getChildElements returns absent rather than an empty
  // list.
  return children->front();
}

std::optional<std::vector<AccessibilityElementPtr>> AccessibilityElement::getChildElements(
    std::string_view role) const {
  auto children = getElementsValue(ax::kChildren);
  if (!children) return std::nullopt;
  std::vector<AccessibilityElementPtr> kept;
  // For an application the children are its windows. A child whose role is absent never matches,
  // so windows that vanished since the listing drop out.
  for (auto& child : *children)
    if (child->role() == role) kept.push_back(child);
  if (kept.empty()) return std::nullopt;
  return kept;
}

std::optional<CGWindowID> AccessibilityElement::windowId() const {
  // The number is given out only while the window system still knows the window; a stale reference
  // gives none.
  if (wrappedElement_.window == 0 || !context_->windows.kind(wrappedElement_.window)) return std::nullopt;
  return wrappedElement_.window;
}

std::optional<CGWindowID> AccessibilityElement::getWindowId() const {
  // Without a live number of its own, the element is matched against the window list by process
  // and exactly equal frame. An element without a frame, such as an application, matches nothing.
  if (auto id = windowId()) return id;
  auto f = frame();
  auto p = pid();
  if (!p) return std::nullopt;
  for (const auto& info : context_->windowUtil.getWindowList())
    if (info.pid == *p && f && info.frame == *f) return info.id;
  return std::nullopt;
}

AccessibilityElementPtr AccessibilityElement::windowElement() const {
  // Both results are plain elements, so overrides of a derived element do not carry over. For an
  // application the kWindow request gives null, which makes the minimized, full-screen and
  // main-window readings absent and their setters do nothing.
  if (isWindow() == true) return make(wrappedElement_);
  return getElementValue(ax::kWindow);
}

std::optional<bool> AccessibilityElement::isMainWindow() const {
  auto window = windowElement();
  if (!window) return std::nullopt;
  auto app = window->applicationElement();
  if (!app) return std::nullopt;
  auto main = app->getElementValue(ax::kMainWindow);
  // Absent means the window or its application could not be determined; an application that
  // reports no main window gives false. Elements are equal when both process and window number
  // match.
  return main && *main == *window;
}

void AccessibilityElement::setMainWindow(std::optional<bool> main) {
  if (main != true) return;  // a window cannot be made to stop being main
  if (auto window = windowElement()) context_->windows.activate(window->wrappedElement().window);
}

std::optional<bool> AccessibilityElement::isMinimized() const {
  auto window = windowElement();
  if (!window) return std::nullopt;
  return context_->windows.isMinimized(window->wrappedElement().window);
}

void AccessibilityElement::setMinimized(std::optional<bool> minimized) {
  if (!minimized) return;
  if (auto window = windowElement()) context_->windows.setMinimized(window->wrappedElement().window, *minimized);
}

// The full-screen state is a window-manager state here, read directly.
std::optional<bool> AccessibilityElement::isFullScreen() const {
  auto window = windowElement();
  if (!window) return std::nullopt;
  return context_->windows.isFullScreen(window->wrappedElement().window);
}

AccessibilityElementPtr AccessibilityElement::applicationElement() const {
  // An application returns a copy of itself; a window gives its process with window 0. A vanished
  // window still works here if its reference carries the process.
  if (isApplication() == true) return make(wrappedElement_);
  auto p = pid();
  if (!p) return nullptr;
  return make({*p, 0});
}

AccessibilityElementPtr AccessibilityElement::focusedWindowElement() const {
  auto app = applicationElement();
  return app ? app->getElementValue(ax::kFocusedWindow) : nullptr;
}

std::optional<std::vector<AccessibilityElementPtr>> AccessibilityElement::windowElements() const {
  auto app = applicationElement();
  if (!app) return std::nullopt;
  return app->getElementsValue(ax::kWindows);
}

// Hiding belongs to the application, so each window of a process reports the same value.
std::optional<bool> AccessibilityElement::isHidden() const {
  auto p = pid();
  if (!p) return std::nullopt;
  auto app = context_->apps.application(*p);
  if (!app) return std::nullopt;
  return app->isHidden;
}

// No X11 application has an enhanced user interface flag: it reads as absent and is never written.
std::optional<bool> AccessibilityElement::isEnhancedUserInterfaceEnabled() const { return std::nullopt; }
void AccessibilityElement::setEnhancedUserInterface(std::optional<bool>) {}

void AccessibilityElement::bringToFront(bool force) {
  // The window is activated first, and the application's state is read afterwards, so a second
  // activation is sent only if the application is still reported inactive or force is set. An
  // application element has no window to activate and relies on that second part alone.
  if (isMainWindow() != true) setMainWindow(true);
  auto p = pid();
  if (!p) return;
  auto app = context_->apps.application(*p);
  if (!app) return;
  if (!app->isActive || force) context_->apps.activate(*p);
}

AccessibilityElementPtr AccessibilityElement::makeForAppIdentity(const AccessibilityContext& context,
                                                                 std::string_view appIdentity) {
  for (const auto& app : context.apps.runningApplications())
    if (app.appIdentity == appIdentity) return std::make_shared<AccessibilityElement>(context, WindowRef{app.pid, 0});
  return nullptr;
}

AccessibilityElementPtr AccessibilityElement::getElementAtPosition(const AccessibilityContext& context, Point point) {
  // The hit test finds the top-most window under the point; X11 offers nothing finer.
  for (const auto& e : context.windows.windowList(true))
    if (e.bounds.contains(point))
      return std::make_shared<AccessibilityElement>(context, WindowRef{e.ownerPid, e.windowNumber});
  return nullptr;
}

AccessibilityElementPtr AccessibilityElement::getFrontWindowElement(const AccessibilityContext& context) {
  auto front = context.apps.frontmostApplication();
  if (!front) return nullptr;
  // This element is temporary, but the ones it returns hold their own reference and point to the
  // shared context, so they may outlive it.
  AccessibilityElement app(context, {front->pid, 0});
  if (auto focused = app.focusedWindowElement()) return focused;
  auto windows = app.windowElements();
  if (!windows || windows->empty()) return nullptr;
  return windows->front();
}

std::vector<AccessibilityElementPtr> AccessibilityElement::getAllWindowElements(const AccessibilityContext& context) {
  // Each process is kept once, in order of first appearance; otherwise its windows would be added
  // once per list entry. Entries of processes 5, 8, 5 give 5, 8.
  std::vector<pid_t> pids;
  for (const auto& info : context.windowUtil.getWindowList())
    if (std::find(pids.begin(), pids.end(), info.pid) == pids.end()) pids.push_back(info.pid);
  std::vector<AccessibilityElementPtr> out;
  for (auto p : pids) {
    AccessibilityElement app(context, {p, 0});
    if (auto windows = app.windowElements()) out.insert(out.end(), windows->begin(), windows->end());
  }
  return out;
}

std::optional<WindowInfo> AccessibilityElement::getWindowInfoAtPoint(const AccessibilityContext& context, Point point) {
  for (const auto& info : context.windowUtil.getWindowList()) {
    // Skipped entries do not end the search, so a window beneath one of them can still be found.
    // The first remaining entry that contains the point wins, which makes the list's order decide
    // between overlapping windows.
    if (info.level >= 23) continue;
    if (info.processName == "Dock" || info.processName == "WindowManager") continue;
    if (info.frame.contains(point)) return info;
  }
  return std::nullopt;
}

AccessibilityElementPtr AccessibilityElement::getWindowElementById(const AccessibilityContext& context,
                                                                   CGWindowID windowId) {
  // The list supplies the owning process; the element itself must then be found among that
  // process's windows. A number that is listed but not found there gives null.
  auto list = context.windowUtil.getWindowList(std::vector<CGWindowID>{windowId});
  if (list.empty()) return nullptr;
  AccessibilityElement app(context, {list.front().pid, 0});
  auto windows = app.windowElements();
  if (!windows) return nullptr;
  for (auto& w : *windows)
    if (w->windowId() == windowId) return w;
  return nullptr;
}

AccessibilityElementPtr AccessibilityElement::getWindowElementUnderCursor(const AccessibilityContext& context) {
  auto point = context.windows.pointerLocation();
  if (!point) return nullptr;

  // An explicit setting decides, even when it is false. Only an unset one lets the front
  // application's membership in the configured set decide, and without a front application or a
  // set the answer is false.
  bool hitTestFirst = false;
  if (auto setting = context.defaults.systemWideMouseDown.enabled()) {
    hitTestFirst = *setting;
  } else if (auto front = FrontApplication::id()) {
    const auto& apps = context.defaults.systemWideMouseDownApps.typedValue();
    hitTestFirst = apps && apps->count(*front) != 0;
  }
  auto windowOfHit = [&]() -> AccessibilityElementPtr {
    auto hit = getElementAtPosition(context, *point);
    if (!hit) return nullptr;
    if (hit->isWindow() == true) return hit;
    return hit->getElementValue(ax::kWindow);
  };
  // A miss here does not end the search: the window list below is still tried.
  if (hitTestFirst)
    if (auto w = windowOfHit()) return w;

  if (auto info = getWindowInfoAtPoint(context, *point)) {
    auto dragFromStage = context.defaults.dragFromStage.enabled();
    // An unset drag option counts as on, so only an explicit false skips the strip handling.
    if (dragFromStage.value_or(true) && StageUtil::stageManagerEnabled()) {
      std::optional<Rect> mainScreen;
      if (context.displays) {
        auto displays = context.displays->displays();
        if (!displays.empty()) mainScreen = displays.front().frame;
      }
      auto group = StageUtil::getStageStripWindowGroup(context, info->id, mainScreen);
      // A window behind another in its strip group is replaced by the group's front one: with a
      // group of 41, 57 and the pointer over 57, the result stands for 41. If 41 has no element,
      // the ordinary search below continues with 57.
      if (group && !group->empty() && group->front() != info->id)
        if (auto found = getWindowElementById(context, group->front()))
          return std::make_shared<StageWindowAccessibilityElement>(*found, group->front());
    }
    AccessibilityElement app(context, {info->pid, 0});
    if (auto windows = app.windowElements()) {
      // Two passes, so that a matching number anywhere in the list beats an equal frame earlier in
      // it. The frame is only a fallback for when no number matches.
      for (auto& w : *windows)
        if (w->windowId() == info->id) return w;
      for (auto& w : *windows)
        if (w->frame() == info->frame) return w;
    }
  }
  // The hit test has already failed in this case, so it is not repeated; otherwise it is the last
  // resort.
  if (hitTestFirst) return nullptr;
  return windowOfHit();
}

// Combines two sources: the size comes from the window system, the origin from the window list.
// With an inherited frame at (100, 100) of 800 × 600 and a listed origin of (0, 300), the result
// is (0, 300) of 800 × 600. If the number is no longer listed, the inherited frame is returned
// unchanged.
std::optional<Rect> StageWindowAccessibilityElement::frame() const {
  auto inherited = AccessibilityElement::frame();
  if (!inherited) return inherited;
  auto list = context().windowUtil.getWindowList(std::vector<CGWindowID>{windowId_});
  if (!list.empty()) inherited->origin = list.front().frame.origin;
  return inherited;
}

}  // namespace lw
