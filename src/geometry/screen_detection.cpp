/*
 * Finds the screen a window is on, ranks the screens to find its neighbours, and cuts a visible
 * frame down to the part windows may fill. Detection sorts the screens first, then searches the
 * sorted list for the window and takes the neighbours from that same list, so the sort settles
 * both ties and traversal. The settings are read from Defaults during each call and the screens
 * come in with the ScreenContext. Window frames are flipped into screen coordinates before they
 * are compared with screens.
 */
#include "geometry/screen_detection.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "geometry/defaults.h"

namespace lw {

// The infinite origin is the marker, and isNull accepts it on either axis; a zero size alone does
// not make a rect null.
Rect nullRect() {
  constexpr double inf = std::numeric_limits<double>::infinity();
  return {inf, inf, 0, 0};
}

bool isNull(const Rect& r) { return std::isinf(r.origin.x) || std::isinf(r.origin.y); }

// The lower edge in one space becomes the origin in the other, hence maxY: with a flip line of
// 900, y 25 and height 800 give 900 - 825 = 75, and flipping again gives 900 - 875 = 25.
Rect flipRect(const Rect& r, double flipLine) {
  if (isNull(r)) return r;
  return {r.origin.x, flipLine - r.maxY(), r.size.width, r.size.height};
}

namespace {
std::string describeNumber(double v) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  std::string out(buf, ec == std::errc() ? end : buf);
  // to_chars writes a whole number as "25", so ".0" is added; forms with a point or exponent, and
  // infinities, stay as they are.
  if (std::isfinite(v) && out.find_first_of(".e") == std::string::npos) out += ".0";
  return out;
}
}  // namespace

std::string describeRect(const Rect& r) {
  return "(" + describeNumber(r.origin.x) + ", " + describeNumber(r.origin.y) + ", " + describeNumber(r.size.width) +
         ", " + describeNumber(r.size.height) + ")";
}

std::optional<UsableScreens> ScreenDetection::detectScreens(const Rect& windowFrame,
                                                            const ScreenContext& context) const {
  const auto& screens = context.screens;
  if (screens.empty()) return std::nullopt;
  if (screens.size() == 1) {
    const Screen& s = screens.front();
    UsableScreens u{s, std::nullopt, s.frame, 1, {s}};
    if (defaults_.traverseSingleScreen.enabled().value_or(false)) u.adjacentScreens = AdjacentScreens{s, s};
    return u;
  }
  std::vector<Screen> ordered = order(screens);
  UsableScreens u;
  // screenContaining already falls back to the main screen, so the else branch runs only when the
  // window matches no screen and no main screen is known.
  if (auto current = screenContaining(windowFrame, ordered, context)) {
    u.currentScreen = *current;
    u.adjacentScreens = adjacentScreens(ordered, current->frame);
    u.frameOfCurrentScreen = current->frame;
  } else {
    u.currentScreen = screens.front();
    u.adjacentScreens = AdjacentScreens{screens.front(), screens.front()};
    u.frameOfCurrentScreen = screens.front().frame;
  }
  u.numScreens = static_cast<int>(screens.size());
  u.screensOrdered = std::move(ordered);
  return u;
}

std::vector<Screen> ScreenDetection::order(const std::vector<Screen>& screens) const {
  bool byX = defaults_.screensOrderedByX.enabled().value_or(false);
  auto before = [byX](const Screen& a, const Screen& b) {
    if (byX) return a.frame.origin.x < b.frame.origin.x;
    if (b.frame.maxY() <= a.frame.minY()) return true;   // b lies wholly below a
    if (a.frame.maxY() <= b.frame.minY()) return false;  // a lies wholly below b
    return a.frame.minX() < b.frame.minX();
  };
  // Insertion sort: stable, and safe for an order that is not strictly weak.
  std::vector<Screen> out;
  for (const Screen& s : screens) {
    auto pos = out.end();
    while (pos != out.begin() && before(s, *(pos - 1))) --pos;
    out.insert(pos, s);
  }
  return out;
}

std::optional<Screen> ScreenDetection::screenContaining(const Rect& windowFrame, const std::vector<Screen>& ordered,
                                                        const ScreenContext& context) const {
  std::optional<Screen> result = context.mainScreen;
  if (ordered.empty()) return result;
  Rect w = flipRect(windowFrame, context.flipLine());
  double area = windowFrame.width() * windowFrame.height();
  double best = 0;
  for (const Screen& s : ordered) {
    if (s.frame.contains(w)) return s;
    // The area test avoids dividing by zero for an empty window. A window split 60 to 40 scores
    // 0.6 and 0.4; equal shares stay with the earlier screen in the order.
    double share = (area > 0 && w.intersects(s.frame)) ? w.intersection(s.frame).area() / area : 0;
    if (share > best) {
      best = share;
      result = s;
    }
  }
  return result;
}

// Screens are matched by frame, not by id. With two, the other one serves as both neighbours; with
// more, the list wraps round, so in A, B, C the neighbours of A are C and B.
std::optional<AdjacentScreens> ScreenDetection::adjacentScreens(const std::vector<Screen>& ordered,
                                                                const Rect& currentFrame) {
  if (ordered.size() < 2) return std::nullopt;
  if (ordered.size() == 2) {
    for (const Screen& s : ordered)
      if (s.frame != currentFrame) return AdjacentScreens{s, s};
    return std::nullopt;
  }
  for (std::size_t i = 0; i < ordered.size(); ++i) {
    if (ordered[i].frame != currentFrame) continue;
    const Screen& prev = i == 0 ? ordered.back() : ordered[i - 1];
    const Screen& next = i + 1 == ordered.size() ? ordered.front() : ordered[i + 1];
    return AdjacentScreens{prev, next};
  }
  return std::nullopt;
}

// A square screen counts as portrait.
bool ScreenDetection::hasPortraitScreen(const ScreenContext& context) {
  for (const Screen& s : context.screens)
    if (s.frame.width() <= s.frame.height()) return true;
  return false;
}

double todoSidebarWidth(double w, const Defaults& d) {
  double v = d.todoSidebarWidth.value();
  // A strip must never collapse: nothing usable falls back to the 400-point default.
  if (!std::isfinite(v) || v <= 0) return 400;
  // Up to 1 it is a fraction of the width whatever the unit: 0.25 is a quarter in points and in percent.
  if (v <= 1) return v * w;
  // A stored 25 on a width of 1440 gives 360 in percent, but stays 25 in points.
  if (d.todoSidebarWidthUnit.value() == TodoSidebarWidthUnit::pct) return std::round(w * v * 0.01);
  return v;
}

Rect adjustedVisibleFrame(const Screen& screen, bool ignoreTodo, bool /*ignoreStage*/, const ScreenContext& context,
                          const Defaults& d) {
  Rect r = screen.visibleFrame;
  if (!ignoreTodo && d.todo.enabled().value_or(false) && d.todoMode.enabled() && context.todoScreenId == screen.id &&
      context.todoWindowPresent) {
    double sidebar = todoSidebarWidth(screen.visibleFrame.size.width, d);
    if (d.todoSidebarSide.value() == TodoSidebarSide::left) r.origin.x += sidebar;
    r.size.width -= sidebar;
  }
  // The sidebar is already taken off here, so a screen that gets no gaps still keeps clear of it.
  if (d.screenEdgeGapsOnMainScreenOnly.enabled() && (context.screens.empty() || context.screens.front() != screen))
    return r;
  double left = d.screenEdgeGapLeft.value(), right = d.screenEdgeGapRight.value();
  double bottom = d.screenEdgeGapBottom.value();
  double notch = d.screenEdgeGapTopNotch.value();
  // The notch gap replaces the normal top gap and does not add to it; a notch gap of 0 falls back
  // to the normal one.
  double top = (screen.safeAreaTopInset != 0 && notch != 0) ? notch : d.screenEdgeGapTop.value();
  r.origin.x += left;
  // With y growing upwards the bottom gap lifts the origin, while the top gap only shortens the
  // height: 875 with gaps of 10 and 5 becomes 860.
  r.origin.y += bottom;
  r.size.width -= left + right;
  r.size.height -= bottom + top;
  return r;
}

}  // namespace lw
