/*
 * Copies the connected displays once, so a launch step keeps working from the same set while
 * screens come and go. capture fills the displays and primaryHeight, and the other methods only
 * read the copied frames and names.
 */
#include "launch/launch_screens.h"

#include <algorithm>
#include <cstdio>

#include "platform/displays/display_source.h"

namespace lw {

namespace {

std::string number(double v) {
  char buffer[32];
  // %g drops trailing zeros, so 1440.0 is written as 1440.
  std::snprintf(buffer, sizeof buffer, "%g", v);
  return buffer;
}

std::string rectText(const Rect& r) {
  return "{{" + number(r.origin.x) + ", " + number(r.origin.y) + "}, {" + number(r.size.width) + ", " +
         number(r.size.height) + "}}";
}

}  // namespace

LaunchScreens LaunchScreens::capture(const platform::DisplaySource& source) {
  LaunchScreens snapshot;
  for (const auto& d : source.displays()) snapshot.displays.push_back({d.frame, d.visibleFrame, d.name});
  // The display whose frame starts at (0, 0) gives the primary height; without one the first
  // display does, and with no displays it stays 0.
  auto atOrigin = std::find_if(snapshot.displays.begin(), snapshot.displays.end(), [](const Display& d) {
    return d.frame.origin == Point{0, 0};
  });
  if (atOrigin != snapshot.displays.end())
    snapshot.primaryHeight = atOrigin->frame.height();
  else if (!snapshot.displays.empty())
    snapshot.primaryHeight = snapshot.displays.front().frame.height();
  return snapshot;
}

std::vector<Rect> LaunchScreens::frames() const {
  std::vector<Rect> out;
  for (const auto& d : displays) out.push_back(d.frame);
  return out;
}

std::optional<LaunchScreens::Display> LaunchScreens::displayIntersecting(const Rect& frame) const {
  // The first match in list order wins, even if a later display overlaps more.
  for (const auto& d : displays)
    if (d.frame.intersects(frame)) return d;
  return std::nullopt;
}

std::string LaunchScreens::logDescription() const {
  std::string out;
  for (const auto& d : displays) out += (out.empty() ? "'" : " | '") + d.name + "' frame=" + rectText(d.frame);
  return out;
}

}  // namespace lw
