#pragma once
// The connected screens as one launch step sees them. Frames have the bottom-left origin.

#include <optional>
#include <string>
#include <vector>

#include "base/geometry.h"

namespace lw {

namespace platform {
class DisplaySource;
}

struct LaunchScreens {
  struct Display {
    Rect frame;
    Rect visibleFrame;
    std::string name;
  };
  std::vector<Display> displays;
  double primaryHeight = 0;

  // Readable from any thread: the displays layer answers from its cache.
  static LaunchScreens capture(const platform::DisplaySource& source);
  std::vector<Rect> frames() const;
  std::optional<Display> displayIntersecting(const Rect& frame) const;
  // "'<name>' frame={{x, y}, {w, h}} | …"
  std::string logDescription() const;
};

}  // namespace lw
