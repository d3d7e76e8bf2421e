#pragma once
// The monitors, as the logic reads them. Screen frames use the bottom-left origin with y up
// (the primary monitor at (0, 0)); `globalFrame` is the same monitor in window coordinates
// (top-left origin, y down), for matching windows to monitors.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/geometry.h"
#include "base/observers.h"

namespace lw::platform {

struct Display {
  std::string identity;         // UUID-formatted, from the EDID (or the output name), stable across runs
  std::string name;             // the monitor's product name when it gives one, else the output name
  std::uint32_t displayID = 0;  // stable while the monitor stays connected
  bool isPrimary = false;
  Rect frame;         // bottom-left origin, y up
  Rect visibleFrame;  // frame less the docks' and panels' struts on this monitor
  Rect globalFrame;   // top-left origin, y down
  bool operator==(const Display&) const = default;
};

class DisplaySource {
 public:
  virtual ~DisplaySource() = default;
  // Primary first, then the others in the server's order. Empty without a display server.
  virtual std::vector<Display> displays() const = 0;
  // Called (on a background thread) after monitors, their arrangement or the work area changed.
  [[nodiscard]] virtual Subscription observeChanges(std::function<void()> callback) = 0;
};

// The identity of a monitor: a UUID-formatted digest of its EDID, or of its output name when
// it has none (virtual and some built-in panels).
std::string displayIdentity(const std::string& edid, const std::string& outputName);

// One monitor as its identity is made: its EDID (empty without one) and its connector's name.
struct MonitorEdid {
  std::string edid;
  std::string connector;
};
// The identities of the connected monitors, in order. Two panels of one model without serial
// numbers (or cloned outputs) share an EDID: each of them then adds its connector's name, so
// they stay apart, while a monitor whose EDID is its own keeps its EDID-only identity.
std::vector<std::string> displayIdentities(const std::vector<MonitorEdid>& monitors);

// Turns a top-left global rect into bottom-left screen coordinates against the primary height.
inline Rect flipToScreen(const Rect& r, double primaryHeight) {
  return {r.origin.x, primaryHeight - (r.origin.y + r.size.height), r.size.width, r.size.height};
}

class FakeDisplaySource final : public DisplaySource {
 public:
  // Builds a display from its window-space frame; frames are flipped against the first display.
  static Display make(std::string identity, Rect globalFrame, std::string name = "Fake");

  void setDisplays(std::vector<Display> displays) {
    displays_ = std::move(displays);
    changed_.notify();
  }
  std::vector<Display> displays() const override { return displays_; }
  Subscription observeChanges(std::function<void()> callback) override { return changed_.add(std::move(callback)); }

 private:
  std::vector<Display> displays_;
  ObserverList<> changed_;
};

// Arranges displays given in window space: the first is primary, frames flip against its height.
std::vector<Display> arrangeDisplays(std::vector<Display> displays);

}  // namespace lw::platform
