#pragma once
// How a workspace sits on the Desktops of the displays: captured per-Desktop layouts (the same on
// every machine) and, per display of this machine, the map from Desktop numbers to live Desktops.
// A Desktop number is the 1-based position of a Desktop among one display's user Desktops.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json_fwd.h"
#include "model/hashing.h"

namespace lw {

enum class SpaceType { user, fullscreen };

// One window seen on a Desktop when its layout was captured.
struct WindowPlacementRef {
  std::string appIdentity;
  std::string windowTitlePattern;  // the captured title; empty when the window had none

  static WindowPlacementRef fromJson(const json::Json& j, const std::string& path);
  json::Json toJson() const;
  void hashInto(Hasher& h) const;
  bool operator==(const WindowPlacementRef&) const = default;
};

// Which applications had windows on which Desktop of which display.
struct SpaceLayout {
  std::string displayIdentity;  // the display's UUID text
  std::int64_t spaceIndex = 0;  // Desktop number on that display
  SpaceType spaceType = SpaceType::user;
  std::vector<WindowPlacementRef> windowPlacements;

  static SpaceLayout fromJson(const json::Json& j, const std::string& path);
  json::Json toJson() const;
  void hashInto(Hasher& h) const;
  bool operator==(const SpaceLayout&) const = default;
};

// How a binding of a Desktop number to a live Desktop was made.
enum class SpaceBindingSource { capture, inferred, ordinal };

// Ties one Desktop number of one display to a live Desktop.
struct SpaceBinding {
  std::string uuid;        // the Desktop's UUID as the platform reports it
  std::uint64_t id64 = 0;  // the platform's numeric Desktop id at binding time
  SpaceBindingSource source = SpaceBindingSource::capture;
  Date boundAt;

  static SpaceBinding fromJson(const json::Json& j, const std::string& path);
  json::Json toJson() const;
  void hashInto(Hasher& h) const;
  bool operator==(const SpaceBinding&) const = default;
};

// One display's Desktop identities on this machine.
struct DeviceSpaceMap {
  std::string displayUUID;
  std::map<std::int64_t, std::uint64_t> spaceIDsByIndex;  // Desktop number -> numeric Desktop id
  Date lastValidatedAt;
  std::int64_t lastSeenSpaceCount = 0;            // user Desktops at that moment
  std::map<std::int64_t, SpaceBinding> bindings;  // Desktop number -> live Desktop
  std::optional<std::string> layoutFingerprint;

  static DeviceSpaceMap fromJson(const json::Json& j, const std::string& path);
  json::Json toJson() const;
  void hashInto(Hasher& h) const;
  bool operator==(const DeviceSpaceMap&) const = default;
};

}  // namespace lw

template <>
struct lw::json::EnumTexts<lw::SpaceType> {
  static constexpr std::array<std::pair<lw::SpaceType, std::string_view>, 2> entries{{
      {lw::SpaceType::user, "user"},
      {lw::SpaceType::fullscreen, "fullscreen"},
  }};
};

template <>
struct lw::json::EnumTexts<lw::SpaceBindingSource> {
  using E = lw::SpaceBindingSource;
  static constexpr std::array<std::pair<E, std::string_view>, 3> entries{{
      {E::capture, "capture"},
      {E::inferred, "inferred"},
      {E::ordinal, "ordinal"},
  }};
};
