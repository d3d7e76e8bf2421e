/*
 * Decides whether the preview box counts as shown, and provides a recording footprint that applies
 * each request at once and notes it as a short text.
 */
#include "tiling-extras/footprint.h"

#include <cstdio>

#include "geometry/defaults.h"

namespace lw {

bool footprintShown(const Footprint& footprint, const Defaults& defaults) {
  // Exact equality: a box part-way through a fade is not shown yet.
  if (footprint.fades()) return footprint.alphaValue() == static_cast<double>(defaults.footprintAlpha.value());
  return footprint.isOnScreen();
}

namespace {
std::string describe(const Rect& r) {
  char text[96];
  std::snprintf(text, sizeof text, "%g,%g %gx%g", r.origin.x, r.origin.y, r.size.width, r.size.height);
  return text;
}
}  // namespace

void FakeFootprint::setFrame(const Rect& rect, bool) {
  frame_ = rect;
  calls_.push_back("frame " + describe(rect));
}

void FakeFootprint::orderFront() {
  onScreen_ = true;
  // If the setting changes while the box is up, this alpha stays behind and `footprintShown`
  // answers false until the next show.
  if (fades_) alpha_ = defaults_.footprintAlpha.value();
  calls_.push_back("front");
}

void FakeFootprint::orderOut() {
  onScreen_ = false;
  if (fades_) alpha_ = 0;
  calls_.push_back("out");
}

void FakeFootprint::animateFrame(const Rect& rect, Seconds duration) {
  frame_ = rect;
  char d[32];
  std::snprintf(d, sizeof d, " %g", duration.count());
  calls_.push_back("animate " + describe(rect) + d);
}

}  // namespace lw
