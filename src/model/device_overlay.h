#pragma once
// The half of a workspace that stays on this machine: saved window geometry, the content of the
// monitor arrangements, the saved monitors, the Desktop maps and the Space-conflict policy.
// Its id maps join per-machine state to the synced items by id.

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json_fwd.h"
#include "model/arrangement.h"
#include "model/hashing.h"
#include "model/space_layout.h"

namespace lw {

// What a launch does with an application of the workspace that is open on another Desktop.
enum class SpaceConflictPolicy { alwaysAskUser, alwaysMoveAll, alwaysSkipAll };

struct ApplicationOverlay {
  std::optional<Point> savedWindowPosition;
  std::optional<Size> savedWindowSize;
  std::optional<std::vector<Rect>> savedWindowFrames;  // an empty list is not an absent one

  static ApplicationOverlay fromJson(const json::Json& j, const std::string& path);
  json::Json toJson() const;
  void hashInto(Hasher& h) const;
  bool operator==(const ApplicationOverlay&) const = default;
};

struct BrowserGroupOverlay {
  std::optional<Point> savedWindowPosition;
  std::optional<Size> savedWindowSize;

  static BrowserGroupOverlay fromJson(const json::Json& j, const std::string& path);
  json::Json toJson() const;
  void hashInto(Hasher& h) const;
  bool operator==(const BrowserGroupOverlay&) const = default;
};

struct MonitorArrangementOverlay {
  std::vector<MonitorContext> monitors;
  std::vector<WindowPlacement> windowPlacements;
  std::map<std::string, WindowPlacement> browserWindowPlacements;
  bool isActive = false;

  static MonitorArrangementOverlay fromJson(const json::Json& j, const std::string& path);
  json::Json toJson() const;
  void hashInto(Hasher& h) const;
  bool operator==(const MonitorArrangementOverlay&) const = default;
};

struct DeviceOverlay {
  std::optional<Point> savedWindowPosition;  // the first browser group's at the last split
  std::optional<Size> savedWindowSize;
  std::vector<MonitorContext> savedMonitorContexts;
  std::optional<Uuid> activeMonitorArrangementId;
  std::map<Uuid, ApplicationOverlay> applicationOverlays;
  std::map<Uuid, MonitorArrangementOverlay> monitorArrangementOverlays;
  std::map<Uuid, BrowserGroupOverlay> browserGroupOverlays;
  std::optional<std::map<std::string, DeviceSpaceMap>> spaceMapsByDisplay;  // by display UUID text
  // Absent means alwaysAskUser to every reader, but stays apart from an explicit alwaysAskUser.
  std::optional<SpaceConflictPolicy> spaceConflictPolicy;

  // The shared empty overlay: nothing saved, no maps, no policy.
  static const DeviceOverlay& empty();

  // The policy in force: the stored one, else alwaysAskUser.
  SpaceConflictPolicy effectiveSpaceConflictPolicy() const {
    return spaceConflictPolicy.value_or(SpaceConflictPolicy::alwaysAskUser);
  }

  static DeviceOverlay fromJson(const json::Json& j, const std::string& path);
  json::Json toJson() const;
  void hashInto(Hasher& h) const;
  bool operator==(const DeviceOverlay&) const = default;
};

}  // namespace lw

template <>
struct lw::json::EnumTexts<lw::SpaceConflictPolicy> {
  using E = lw::SpaceConflictPolicy;
  static constexpr std::array<std::pair<E, std::string_view>, 3> entries{{
      {E::alwaysAskUser, "alwaysAskUser"},
      {E::alwaysMoveAll, "alwaysMoveAll"},
      {E::alwaysSkipAll, "alwaysSkipAll"},
  }};
};
