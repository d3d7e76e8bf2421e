/*
 * Picks the windows worth keeping by position and size. credibleWindowNumbers drops placeholders,
 * flips the remaining bounds into the screens' coordinates, and lets realWindowIndices filter and
 * sort them. The resulting indices lead back to the window entries.
 */
#include "capture/window_filters.h"

#include <algorithm>

#include "platform/displays/display_source.h"

namespace lw {

std::vector<int> realWindowIndices(const std::vector<Rect>& windowFrames, const std::vector<Rect>& screenFrames) {
  std::vector<int> real;
  for (std::size_t i = 0; i < windowFrames.size(); ++i) {
    const Rect& w = windowFrames[i];
    bool onScreen =
        std::any_of(screenFrames.begin(), screenFrames.end(), [&](const Rect& s) { return s.intersects(w); });
    if (!onScreen) continue;
    if (w.height() <= 60) continue;
    // A 200 × 100 window passes; 199 × 300 and 300 × 99 do not.
    if (w.width() < 200 || w.height() < 100) continue;
    real.push_back(static_cast<int>(i));
  }
  std::stable_sort(real.begin(), real.end(), [&](int a, int b) {
    return windowFrames[static_cast<std::size_t>(a)].area() > windowFrames[static_cast<std::size_t>(b)].area();
  });
  return real;
}

std::vector<std::uint32_t> credibleWindowNumbers(const std::vector<ProcessWindow>& entries,
                                                 const std::vector<Rect>& screenFrames, double primaryHeight) {
  // Top-left coordinates, so it is compared before flipping: a primary height of 1080 puts it at y
  // 580.
  const Rect placeholder{0, primaryHeight - 500, 500, 500};
  std::vector<const ProcessWindow*> kept;
  std::vector<Rect> frames;
  for (const auto& e : entries) {
    if (!e.isOnscreen && e.bounds == placeholder) continue;
    // kept and frames must grow together, because the indices returned below address both.
    kept.push_back(&e);
    frames.push_back(platform::flipToScreen(e.bounds, primaryHeight));
  }
  std::vector<std::uint32_t> onScreen, offScreen;
  for (int i : realWindowIndices(frames, screenFrames)) {
    const ProcessWindow& e = *kept[static_cast<std::size_t>(i)];
    (e.isOnscreen ? onScreen : offScreen).push_back(e.windowNumber);
  }
  // Each group keeps the area order, so a small on-screen window still precedes a large off-screen
  // one.
  onScreen.insert(onScreen.end(), offScreen.begin(), offScreen.end());
  return onScreen;
}

}  // namespace lw
