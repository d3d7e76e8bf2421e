/*
 * Answers questions about the Stage Manager strip from the window list and the accessibility
 * elements. The presence check counts the windows that isStageStripWindow assigns to a screen,
 * while the group search goes through the app's elements and the single-group lookup filters its
 * result. Both paths flip window frames about the first screen before comparing them with screen
 * frames.
 */
#include "geometry/stage_util.h"

#include <unicode/locid.h>

#include <algorithm>
#include <cmath>

#include "geometry/accessibility_element.h"
#include "platform/displays/display_source.h"

namespace lw {

namespace {

constexpr const char* kStageManagerBundle = "com.apple.WindowManager";

// The frames stay in display order, since the callers flip about front(); without a displays layer
// the list is empty and the callers give up.
std::vector<Rect> screenFrames(const AccessibilityContext& context) {
  std::vector<Rect> out;
  if (context.displays)
    for (const auto& d : context.displays->displays()) out.push_back(d.frame);
  return out;
}

}  // namespace

// The window manager's settings domain does not exist on this platform.
bool StageUtil::stageManagerEnabled() { return false; }
bool StageUtil::isStageStripShown() { return false; }

bool StageUtil::isStageStripOnRight() { return icu::Locale::getDefault().isRightToLeft(); }

bool StageUtil::isStageStripWindow(const AccessibilityContext& context, const WindowInfo& info,
                                   const Rect& screenFrame) {
  if (info.processName != "WindowManager") return false;
  auto screens = screenFrames(context);
  if (screens.empty()) return false;
  Rect turned = flipToScreenCoordinates(info.frame, screens.front());
  std::optional<Rect> chosen;
  bool onRight = isStageStripOnRight();
  for (const auto& s : screens) {
    // The window must fit the screen's vertical range; horizontally only the distance between
    // edges counts, so it may lie partly outside.
    if (!(s.minY() <= turned.minY() && turned.maxY() <= s.maxY())) continue;
    if (!chosen) {
      chosen = s;
      continue;
    }
    // The distance is measured on the strip's side. With screens starting at x 0 and 1440, a
    // left-hand window at 1450 is 1450 and 10 away, so the second wins; a tie keeps the earlier
    // screen.
    double now = onRight ? std::fabs(s.maxX() - turned.maxX()) : std::fabs(s.minX() - turned.minX());
    double best = onRight ? std::fabs(chosen->maxX() - turned.maxX()) : std::fabs(chosen->minX() - turned.minX());
    if (now < best) chosen = s;
  }
  return chosen && *chosen == screenFrame;
}

bool StageUtil::isStageStripPresent(const AccessibilityContext& context, const std::optional<Rect>& screenFrame) {
  if (!screenFrame) return false;
  int count = 0;
  for (const auto& info : context.windowUtil.getWindowList())
    if (isStageStripWindow(context, info, *screenFrame)) ++count;
  // A single matching window does not count as a strip.
  return count > 1;
}

std::vector<std::vector<CGWindowID>> StageUtil::getStageStripWindowGroups(const AccessibilityContext& context,
                                                                          const std::optional<Rect>& screenFrame) {
  if (!screenFrame) return {};
  auto app = AccessibilityElement::makeForAppIdentity(context, kStageManagerBundle);
  if (!app) return {};
  auto groups = app->getChildElements(ax::kGroupRole);
  if (!groups) return {};
  auto screens = screenFrames(context);
  if (screens.empty()) return {};
  for (const auto& group : *groups) {
    auto frame = group->frame();
    if (!frame || !screenFrame->contains(flipToScreenCoordinates(*frame, screens.front()))) continue;
    // The strip's buttons would carry their windows' ids; no element here has such an attribute.
    auto list = group->getChildElement(ax::kListRole);
    if (!list || !list->getChildElements(ax::kButtonRole)) return {};
    return {};
  }
  return {};
}

// An empty group list and an id found in no group both give no value.
std::optional<std::vector<CGWindowID>> StageUtil::getStageStripWindowGroup(const AccessibilityContext& context,
                                                                           CGWindowID windowId,
                                                                           const std::optional<Rect>& screenFrame) {
  for (auto& group : getStageStripWindowGroups(context, screenFrame))
    if (std::find(group.begin(), group.end(), windowId) != group.end()) return group;
  return std::nullopt;
}

}  // namespace lw
