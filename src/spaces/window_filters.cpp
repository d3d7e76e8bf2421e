/*
 * Sifts window lists by size and screen overlap, and works out which numbered monitor a window
 * belongs to. Window bounds arrive measured from the top left and are flipped against the primary
 * screen's height before they are compared with screen frames, which are measured from the bottom
 * left. A CaptureScreens value is read once and then handed to the matching functions, so one
 * capture works from one picture of the monitors. Monitor numbers come from positions in its
 * connectedDisplays list.
 */
#include "spaces/window_filters.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/log.h"
#include "geometry/screens.h"
#include "model/application_info.h"
#include "platform/displays/display_source.h"
#include "spaces/screen_geometry.h"

namespace lw {

std::vector<int> realWindowIndices(const std::vector<Rect>& windowFrames, const std::vector<Rect>& screenFrames) {
  std::vector<int> real;
  for (std::size_t i = 0; i < windowFrames.size(); ++i) {
    const Rect& w = windowFrames[i];
    bool onScreen =
        std::any_of(screenFrames.begin(), screenFrames.end(), [&](const Rect& s) { return s.intersects(w); });
    if (!onScreen) continue;
    if (w.height() <= 60) continue;
    // Both limits are inclusive: a 200 × 100 window stays, while 199 × 500 and 500 × 99 are
    // dropped.
    if (w.width() < 200 || w.height() < 100) continue;
    real.push_back(static_cast<int>(i));
  }
  // The result holds indices, so the areas are looked up in the input again; the stable sort is
  // what keeps windows of equal area in input order.
  std::stable_sort(real.begin(), real.end(), [&](int a, int b) {
    return windowFrames[static_cast<std::size_t>(a)].area() > windowFrames[static_cast<std::size_t>(b)].area();
  });
  return real;
}

std::vector<std::uint32_t> credibleWindowNumbers(const std::vector<ProcessWindow>& entries,
                                                 const std::vector<Rect>& screenFrames, double primaryHeight) {
  // This is in the entries' own top-left coordinates, so it must be compared before the flip. With
  // a primary height of 1080 it starts at y = 580 and fills the bottom-left corner of the primary
  // screen.
  const Rect placeholder{0, primaryHeight - 500, 500, 500};
  std::vector<const ProcessWindow*> kept;
  std::vector<Rect> frames;
  for (const auto& e : entries) {
    // Both conditions are needed: an on-screen window that happens to have exactly this frame is
    // kept.
    if (!e.isOnscreen && e.bounds == placeholder) continue;
    // kept and frames grow together, so an index returned for frames also finds its entry in kept.
    // The pointers refer into entries, which must not change meanwhile.
    kept.push_back(&e);
    frames.push_back(platform::flipToScreen(e.bounds, primaryHeight));
  }
  std::vector<std::uint32_t> onScreen, offScreen;
  for (int i : realWindowIndices(frames, screenFrames)) {
    const ProcessWindow& e = *kept[static_cast<std::size_t>(i)];
    (e.isOnscreen ? onScreen : offScreen).push_back(e.windowNumber);
  }
  // Each group already has its largest window first, so appending keeps that order inside the
  // groups: a small on-screen window still comes before a large off-screen one.
  onScreen.insert(onScreen.end(), offScreen.begin(), offScreen.end());
  return onScreen;
}

std::vector<Rect> CaptureScreens::frames() const {
  std::vector<Rect> out;
  for (const auto& s : screens) out.push_back(s.frame);
  return out;
}

double CaptureScreens::primaryHeight() const { return primaryScreenHeight(screens); }

CaptureScreens readCaptureScreens(const MonitorManager& monitors, const platform::DisplaySource& displays,
                                  const platform::WindowSystem* windows) {
  CaptureScreens out;
  out.connectedDisplays = monitors.connectedDisplays();
  out.screens = displays.displays();
  // The main screen is determined from the list just stored, so that its identity refers to one of
  // these screens.
  out.mainScreenIdentity = mainDisplayIdentity(out.screens, windows);
  return out;
}

std::string decimalText(double value) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  std::string out(buffer, ec == std::errc() ? end : buffer);
  // A whole number is printed without a point, so 5 first gives "5" and then "5.0". Infinity and
  // NaN keep their bare text.
  if (std::isfinite(value) && out.find('.') == std::string::npos) out += ".0";
  return out;
}

std::string wholeText(double value) {
  // The cut is toward zero, so -3.7 gives "-3". The finite test comes first because converting
  // infinity or NaN to an integer is undefined.
  return std::isfinite(value) ? std::to_string(static_cast<long long>(std::trunc(value))) : std::string("0");
}

namespace {
std::string frameText(const Rect& r) {
  return "(" + decimalText(r.origin.x) + ", " + decimalText(r.origin.y) + ", " + decimalText(r.size.width) + ", " +
         decimalText(r.size.height) + ")";
}

std::string monitorName(std::size_t index) { return "Monitor " + std::to_string(index + 1); }
}  // namespace

WindowScreenMatch convertWindowFrame(const CaptureScreens& screens, double x, double y, double width, double height) {
  const double primaryHeight = screens.primaryHeight();
  log::line("  \U0001F501 convertAXFrame: AX in=(" + wholeText(x) + "," + wholeText(y) + ") size=" + wholeText(width) +
            "\u00D7" + wholeText(height) + " primaryHeight=" + wholeText(primaryHeight));
  // y runs down from the top to the window's upper edge, and the result runs up to its lower edge.
  // With a primary height of 1080, y = 100 and height = 300, the lower edge is at 680. A window
  // above the primary screen has a negative y and lands beyond 1080.
  const double bottomLeftY = primaryHeight - y - height;
  log::line("  \U0001F4CD Window NS position (bottom-left): (" + decimalText(x) + ", " + decimalText(bottomLeftY) +
            ")");
  const Rect window{x, bottomLeftY, width, height};

  const auto frames = screens.frames();
  // This loop only logs; the choice of screen is made below.
  for (const auto& s : screens.screens) {
    double area = s.frame.intersects(window) ? s.frame.intersection(window).area() : 0;
    log::line("  \U0001F5A5\uFE0F Checking screen '" + s.name + "' frame=" + frameText(s.frame) +
              " intersectArea=" + decimalText(area));
  }
  // Stays null only when there are no screens at all; then the frame match is skipped and the
  // centre point decides.
  const platform::Display* target = nullptr;
  if (auto index = largestOverlapScreenIndex(frames, window)) {
    target = &screens.screens[static_cast<std::size_t>(*index)];
  } else {
    for (const auto& s : screens.screens)
      if (screens.mainScreenIdentity && s.identity == *screens.mainScreenIdentity) target = &s;
    if (!target && !screens.screens.empty()) target = &screens.screens.front();
  }

  const auto& displays = screens.connectedDisplays;
  std::optional<std::string> name;
  if (target) {
    log::line("  \U0001F3AF Window on screen: '" + target->name + "'");
    // Frames must be exactly equal here. The test on name ends the loop at the first match, so the
    // lowest number wins if two displays share a frame.
    for (std::size_t i = 0; i < displays.size() && !name; ++i)
      if (displays[i].frame == target->frame) {
        name = monitorName(i);
        log::line("  \u2705 Window is on Monitor " + std::to_string(i + 1) + " (matched by screen frame)");
      }
  }
  if (!name) {
    // The centre is taken from the flipped origin, as display frames are measured from the bottom
    // left too.
    const Point centre{x + width / 2, bottomLeftY + height / 2};
    for (std::size_t i = 0; i < displays.size() && !name; ++i)
      if (displays[i].frame.contains(centre)) {
        name = monitorName(i);
        log::line("  \u2705 Window is on Monitor " + std::to_string(i + 1) + " (matched by center point)");
      }
  }
  if (!name) {
    log::line("  \u26A0\uFE0F Could not determine monitor - defaulting to 'Any Monitor'");
    name = std::string(kAnyMonitor);
  }
  // The origin is the flipped one whichever way the monitor was found, even for "Any Monitor".
  return {*name, {x, bottomLeftY}};
}

std::map<std::string, std::string> monitorNamesByDisplayUUID(const CaptureScreens& screens) {
  std::map<std::string, std::string> out;
  const auto& displays = screens.connectedDisplays;
  for (std::size_t i = 0; i < displays.size(); ++i) {
    const std::string& id = displays[i].id;
    std::uint32_t number = 0;
    auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), number);
    // The whole id must be a decimal number that fits 32 bits: an empty id, "12a" and "0" are all
    // skipped.
    if (ec != std::errc() || end != id.data() + id.size() || number == 0) continue;
    for (const auto& s : screens.screens)
      if (s.displayID == number && !s.identity.empty()) {
        // Skipped displays still count in i, so the names agree with those convertWindowFrame
        // gives. If two displays lead to one identity, the later one replaces the earlier.
        out[s.identity] = monitorName(i);
        break;
      }
  }
  return out;
}

}  // namespace lw
