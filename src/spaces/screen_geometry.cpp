/*
 * Keeps a locked copy of the display list, refreshed when the source reports a change, and offers
 * calculations on displays and rectangles. The free functions work only on their arguments, so
 * they also accept lists that did not come from the snapshot. The display at origin (0, 0) counts
 * as primary for both the height and the diagnostics.
 */
#include "spaces/screen_geometry.h"

#include "base/log.h"
#include "geometry/screen_detection.h"

namespace lw {

ScreenSnapshot::ScreenSnapshot(platform::DisplaySource& source) : source_(source) {
  refresh();
  subscription_ = source_.observeChanges([this] { refresh(); });
}

void ScreenSnapshot::refresh() {
  // The source is asked before the lock is taken, so readers wait only for the move.
  auto list = source_.displays();
  std::lock_guard lock(mutex_);
  displays_ = std::move(list);
}

std::vector<platform::Display> ScreenSnapshot::displays() const {
  std::lock_guard lock(mutex_);
  return displays_;
}

double ScreenSnapshot::primaryScreenHeight() const { return lw::primaryScreenHeight(displays()); }

namespace {
// The result points into the caller's vector and is valid only while that vector lives unchanged.
const platform::Display* atOrigin(const std::vector<platform::Display>& displays) {
  for (const auto& d : displays)
    if (d.frame.origin == Point{0, 0}) return &d;
  return nullptr;
}
}  // namespace

double primaryScreenHeight(const std::vector<platform::Display>& displays) {
  if (displays.empty()) return 0;
  const platform::Display* primary = atOrigin(displays);
  return (primary ? *primary : displays.front()).frame.size.height;
}

std::optional<int> largestOverlapScreenIndex(const std::vector<Rect>& screens, const Rect& rect) {
  std::optional<int> best;
  double bestArea = 0;
  for (std::size_t i = 0; i < screens.size(); ++i) {
    double area = screens[i].intersects(rect) ? screens[i].intersection(rect).area() : 0;
    // The strict comparison keeps the earlier screen on a tie and means a screen with zero overlap
    // is never chosen.
    if (area > bestArea) {
      bestArea = area;
      best = static_cast<int>(i);
    }
  }
  return best;
}

double largestScreenOverlapFraction(const std::vector<Rect>& screens, const Rect& rect) {
  double area = rect.size.width * rect.size.height;
  // Written as a negation so that NaN returns 0 too, like an empty rectangle, before the division
  // below.
  if (!(area > 0)) return 0;
  // Overlaps are not added up: a window with 60% on one screen and 40% on another gives 0.6, not
  // 1.
  double best = 0;
  for (const Rect& s : screens)
    if (s.intersects(rect)) best = std::max(best, s.intersection(rect).area() / area);
  return best;
}

void logScreenDiagnostics(const std::string& tag, const std::vector<platform::Display>& displays,
                          const std::optional<std::string>& mainDisplayIdentity) {
  const std::string prefix = "🧭 [COORD/" + tag + "]";
  const platform::Display* primary = atOrigin(displays);
  std::string mainName = "?";
  for (const auto& d : displays)
    if (mainDisplayIdentity && d.identity == *mainDisplayIdentity) mainName = d.name;
  log::line(prefix + " primary='" + (primary ? primary->name : "?") +
            "' height=" + std::to_string(primary ? static_cast<long long>(primary->frame.size.height) : 0) +
            " totalScreens=" + std::to_string(displays.size()) + " NSScreen.main='" + mainName + "'");
  for (std::size_t j = 0; j < displays.size(); ++j)
    log::line(prefix + "   screen[" + std::to_string(j) + "] '" + displays[j].name +
              "' frame=" + describeRect(displays[j].frame) + " visible=" + describeRect(displays[j].visibleFrame));
}

}  // namespace lw
