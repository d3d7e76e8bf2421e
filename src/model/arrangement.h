#pragma once
// The small shared vocabulary of a workspace: window arrangements, workspace colours, and the
// records that describe a monitor setup and the window placements made for it.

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

// Where a window goes on its screen; stored by the case name.
enum class WindowArrangement {
  leftHalf,
  rightHalf,
  topHalf,
  bottomHalf,
  topLeft,
  topRight,
  bottomLeft,
  bottomRight,
  fullscreen,
  center,
  none,
};

// The label shown for an arrangement ("Left Half", "No Arrangement").
std::string_view displayName(WindowArrangement arrangement);
// The symbol image drawn for an arrangement ("rectangle.lefthalf.inset.filled", "xmark").
std::string_view symbolName(WindowArrangement arrangement);

// The colour of a workspace; stored by the capitalised case name ("Blue").
enum class ProfileColor { blue, green, orange, red, purple, pink, yellow, teal, indigo, mint, cyan, brown };

struct RgbColor {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  bool operator==(const RgbColor&) const = default;
};

// The desktop's standard colour of that name, as drawn for the workspace.
RgbColor color(ProfileColor profileColor);

// One display of a monitor setup.
struct MonitorContext {
  std::string displayId;
  std::string displayName;
  std::string resolution;
  Point position;
  bool isPrimary = false;

  static MonitorContext fromJson(const json::Json& j, const std::string& path);
  json::Json toJson() const;
  void hashInto(Hasher& h) const;
  bool operator==(const MonitorContext&) const = default;
};

// Where one application's window goes in a monitor arrangement.
struct WindowPlacement {
  Uuid appId;
  std::string monitorId;
  WindowArrangement arrangement = WindowArrangement::none;
  std::optional<Rect> customFrame;

  static WindowPlacement fromJson(const json::Json& j, const std::string& path);
  json::Json toJson() const;
  void hashInto(Hasher& h) const;
  bool operator==(const WindowPlacement&) const = default;
};

// A named set of window placements made for one monitor setup. Nothing makes these or reads their
// content: they are kept as read, coded, compared, split and merged.
struct MonitorArrangementProfile {
  Uuid id;
  std::string name;
  std::vector<MonitorContext> monitors;
  std::vector<WindowPlacement> windowPlacements;
  std::map<std::string, WindowPlacement> browserWindowPlacements;
  Date createdDate;
  bool isActive = false;

  static MonitorArrangementProfile fromJson(const json::Json& j, const std::string& path);
  json::Json toJson() const;
  void hashInto(Hasher& h) const;
  bool operator==(const MonitorArrangementProfile&) const = default;
};

}  // namespace lw

template <>
struct lw::json::EnumTexts<lw::WindowArrangement> {
  using E = lw::WindowArrangement;
  static constexpr std::array<std::pair<E, std::string_view>, 11> entries{{
      {E::leftHalf, "leftHalf"},
      {E::rightHalf, "rightHalf"},
      {E::topHalf, "topHalf"},
      {E::bottomHalf, "bottomHalf"},
      {E::topLeft, "topLeft"},
      {E::topRight, "topRight"},
      {E::bottomLeft, "bottomLeft"},
      {E::bottomRight, "bottomRight"},
      {E::fullscreen, "fullscreen"},
      {E::center, "center"},
      {E::none, "none"},
  }};
};

template <>
struct lw::json::EnumTexts<lw::ProfileColor> {
  using E = lw::ProfileColor;
  static constexpr std::array<std::pair<E, std::string_view>, 12> entries{{
      {E::blue, "Blue"},
      {E::green, "Green"},
      {E::orange, "Orange"},
      {E::red, "Red"},
      {E::purple, "Purple"},
      {E::pink, "Pink"},
      {E::yellow, "Yellow"},
      {E::teal, "Teal"},
      {E::indigo, "Indigo"},
      {E::mint, "Mint"},
      {E::cyan, "Cyan"},
      {E::brown, "Brown"},
  }};
};
