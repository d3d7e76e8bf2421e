#pragma once
// Screen geometry shared by the Desktop code: the primary screen's height (the line about which
// window and screen coordinates flip), overlaps of a rect with screens, and a diagnostic print.

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/geometry.h"
#include "base/observers.h"
#include "platform/displays/display_source.h"

namespace lw {

// The monitors as last read, kept current on changes; readable from any thread.
class ScreenSnapshot {
 public:
  explicit ScreenSnapshot(platform::DisplaySource& source);
  std::vector<platform::Display> displays() const;
  double primaryScreenHeight() const;
  // The same value; kept for callers on the main thread.
  double primaryScreenHeightOnMain() const { return primaryScreenHeight(); }
  void refresh();

 private:
  platform::DisplaySource& source_;
  mutable std::mutex mutex_;
  std::vector<platform::Display> displays_;
  Subscription subscription_;
};

// The height of the screen at the origin, else of the first screen; 0 without screens.
double primaryScreenHeight(const std::vector<platform::Display>& displays);
// The screen with the largest positive overlap; an earlier screen wins a tie.
std::optional<int> largestOverlapScreenIndex(const std::vector<Rect>& screens, const Rect& rect);
// The largest share (0...1) of the rect that lies on one screen.
double largestScreenOverlapFraction(const std::vector<Rect>& screens, const Rect& rect);
// Prints the screen picture under "🧭 [COORD/<tag>]".
void logScreenDiagnostics(const std::string& tag, const std::vector<platform::Display>& displays,
                          const std::optional<std::string>& mainDisplayIdentity);

}  // namespace lw
