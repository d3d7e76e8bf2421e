#pragma once
// The screen in front of the user as Qt knows it: the screen of the application's active window,
// else the primary screen, turned into the displays layer's bottom-left frame.

#include <QRect>
#include <optional>
#include <vector>

#include "platform/displays/display_source.h"
#include "spaces/monitor_labels.h"

namespace lw {

class QtKeyScreenSource final : public KeyScreenSource {
 public:
  explicit QtKeyScreenSource(const platform::DisplaySource& displays) : displays_(displays) {}
  std::optional<Rect> keyScreenFrame() const override;

  // A screen's frame from Qt's root coordinates: both lists describe the same monitors, so their
  // top-left corners differ by the primary monitor's offset in the root window.
  static Rect frameOf(const QRect& screen, const std::vector<QRect>& screens,
                      const std::vector<platform::Display>& displays);

 private:
  const platform::DisplaySource& displays_;
};

}  // namespace lw
