#pragma once
// The one place that turns a stored monitor label ("Any Monitor", "Monitor N") and Desktop number
// into live displays and Desktops: a label's display and its identifier, whether a label can be
// honoured, the label of the display in front, whether a Desktop exists, the Desktop shown now,
// the Desktop the last capture saw an application on, and full-screen Desktops. The displays are
// the monitor manager's, kept current on every screen change; every call reads the Desktop list
// afresh; main thread.
//
// Desktops of a window manager are one list shared by all monitors, reported as one managed
// display: a display without an entry of its own gets that single shared entry.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/geometry.h"
#include "model/space_layout.h"
#include "spaces/spaces_service.h"

namespace lw {

class MonitorManager;

// The screen in front of the user: the one holding the focused window of the application, else
// the primary screen. Its frame has the bottom-left origin of `DisplayInfo::frame`.
class KeyScreenSource {
 public:
  virtual ~KeyScreenSource() = default;
  // Absent when there is no screen at all.
  virtual std::optional<Rect> keyScreenFrame() const = 0;
};

class MonitorLabels {
 public:
  static constexpr std::string_view kMonitorPrefix = "Monitor ";
  static constexpr SpaceTypeCode kFullscreenSpaceType = 4;

  MonitorLabels(MonitorManager& monitors, SpacesService& service, const KeyScreenSource& keyScreen);

  // "Any Monitor" becomes the primary display's "Monitor N" (stays when none is primary); any
  // other label is returned unchanged.
  std::string resolveMonitorLabel(std::string_view label) const;
  // The identifier of the display a "Monitor N" label names; "Any Monitor" is not resolved here.
  std::optional<DisplayIdentifier> displayUUIDForMonitorLabel(std::string_view label) const;
  // The same, for callers that hold the monitor manager but no lookups object.
  static std::optional<DisplayIdentifier> displayUUIDForMonitorLabel(const MonitorManager& monitors,
                                                                     std::string_view label);
  bool isMonitorAvailable(std::string_view label) const;
  std::string currentMonitorLabel() const;
  static std::optional<std::string> appIdentityForAppPath(const std::string& path);

  // Whether the Desktop number exists on the label's display; no number: nothing to check, true.
  bool spaceExists(std::optional<int> number, std::string_view label) const;
  // The 1-based number of the Desktop shown now on the label's display.
  std::optional<int> currentSpaceNumberForMonitorLabel(std::string_view label) const;
  // The Desktop on which the last capture saw the application on the label's display (every
  // display's layouts when the label names none); the smallest number wins.
  std::optional<int> autoDetectedSpace(const std::string& appIdentity, std::string_view label,
                                       const std::optional<std::vector<SpaceLayout>>& layouts) const;
  bool isFullscreenSpace(int number, std::string_view label) const;

  // The entry of the list holding the display's Desktops (see above); null when none.
  static const json::Json* displayEntry(const ManagedDisplaySpaces& list, const DisplayIdentifier& display);
  // The N of a "Monitor N" label: the prefix, then an optionally signed decimal; absent otherwise.
  static std::optional<long long> monitorNumber(std::string_view label);
  static std::string monitorLabel(int index) { return std::string(kMonitorPrefix) + std::to_string(index + 1); }

 private:
  std::optional<DisplayIdentifier> resolvedDisplayUUID(std::string_view label) const;

  MonitorManager& monitors_;
  SpacesService& service_;
  const KeyScreenSource& keyScreen_;
};

}  // namespace lw
