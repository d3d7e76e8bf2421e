#pragma once
// Drag-to-snap's positions on a screen's border, what each does (one action, or a compound rule
// that picks the action from where the cursor lies and what was shown before), the two stored
// tables with their built-in defaults, and the eight compound rules. Screen coordinates
// (bottom-left origin, y up) throughout.

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "base/geometry.h"
#include "base/json_fwd.h"
#include "geometry/screen_detection.h"
#include "geometry/window_action.h"

namespace lw {

class Defaults;

enum class Directional { tl = 1, t = 2, tr = 3, l = 4, r = 5, bl = 6, b = 7, br = 8, c = 9 };
std::optional<Directional> directionalFromRaw(std::int64_t raw);

enum class DisplayOrientation { landscape, portrait };
// Landscape only when wider than tall.
DisplayOrientation orientationOf(const Rect& frame);

enum class CompoundSnapArea {
  leftTopBottomHalf = -2,
  rightTopBottomHalf = -3,
  thirds = -4,
  portraitThirdsSide = -5,
  halves = -6,
  topSixths = -7,
  bottomSixths = -8,
  fourths = -9,
};
std::optional<CompoundSnapArea> compoundSnapAreaFromRaw(std::int64_t raw);
// In the order they are offered.
std::span<const CompoundSnapArea> allCompoundSnapAreas();
std::string displayName(CompoundSnapArea area);
std::span<const DisplayOrientation> compatibleOrientations(CompoundSnapArea area);
std::span<const Directional> compatibleDirectionals(CompoundSnapArea area);

// An action wins over a compound; neither does nothing.
struct SnapAreaConfig {
  std::optional<CompoundSnapArea> compound;
  std::optional<WindowAction> action;
  bool operator==(const SnapAreaConfig&) const = default;
  json::Json toJson() const;  // {"compound": raw, "action": raw}, each only when set
  static SnapAreaConfig fromJson(const json::Json& j, const std::string& path);
};

struct SnapArea {
  Screen screen;
  Directional directional = Directional::c;
  WindowAction action = WindowAction::leftHalf;
  bool operator==(const SnapArea&) const = default;
};

// Bits of "ignoredSnapAreas" that switch off the half zones at the ends of the side edges.
namespace snap_area_option {
inline constexpr std::int64_t leftTopHalf = 256;
inline constexpr std::int64_t rightTopHalf = 512;
inline constexpr std::int64_t leftBottomHalf = 1024;
inline constexpr std::int64_t rightBottomHalf = 2048;
}  // namespace snap_area_option

using SnapAreaTable = std::map<Directional, SnapAreaConfig>;
// The stored form: one flat array alternating the position's raw value and its config.
json::Json encodeSnapAreaTable(const SnapAreaTable& table);
SnapAreaTable decodeSnapAreaTable(const json::Json& j, const std::string& path);
const SnapAreaTable& defaultSnapAreas(DisplayOrientation orientation);

// The one reader and writer of the two tables ("landscapeSnapAreas", "portraitSnapAreas").
class SnapAreaModel {
 public:
  explicit SnapAreaModel(Defaults& defaults) : defaults_(defaults) {}

  // The stored table, else the built-in one (also for stored text that does not decode).
  SnapAreaTable snapAreas(DisplayOrientation orientation) const;
  // None removes the entry; the whole table is stored from then on.
  void setLandscape(Directional position, std::optional<SnapAreaConfig> config);
  void setPortrait(Directional position, std::optional<SnapAreaConfig> config);
  bool isTopConfigured(const ScreenContext& screens) const;

 private:
  void set(DisplayOrientation orientation, Directional position, std::optional<SnapAreaConfig> config);
  Defaults& defaults_;
};

class CompoundSnapAreaCalculation {
 public:
  virtual ~CompoundSnapAreaCalculation() = default;
  // The cursor in global screen coordinates; of the prior area only the action counts.
  virtual std::optional<SnapArea> calculateSnapArea(Point location, const Screen& screen, Directional directional,
                                                    const std::optional<SnapArea>& prior) const = 0;
};

// The rule of a compound. The rules read their settings at every call, so an import takes effect at
// once. The defaults outlive the calculation.
std::unique_ptr<CompoundSnapAreaCalculation> makeCalculation(CompoundSnapArea area, const Defaults& defaults);

}  // namespace lw
