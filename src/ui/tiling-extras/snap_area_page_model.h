#pragma once
// The tiling engine's snap-area page without widgets: what its five boxes show and store, and what
// each of its sixteen pop-ups offers and selects. Main thread only.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tiling-extras/snap_areas.h"

namespace lw {

class Defaults;
class NotificationCenter;

struct SnapAreaBoxStates {
  bool windowSnapping = false;
  bool unsnapRestore = false;
  bool animateFootprint = false;
  bool hapticFeedback = false;
  bool missionControlDragging = false;
  // Shown only once the setting has been switched off some other way.
  bool missionControlDraggingHidden = true;
};

struct SnapAreaMenuItem {
  bool separator = false;
  std::string title;
  int tag = 0;            // -1 "-", a compound's raw value (-2 … -9), or an action's raw value
  std::string imageName;  // actions only
};

struct SnapAreaMenu {
  std::vector<SnapAreaMenuItem> items;
  int selectedTag = -1;
};

inline constexpr int kNoSnapAreaTag = -1;

// The pop-ups' positions, in the order the page lists them.
const std::array<Directional, 8>& snapAreaPopUpPositions();
// The actions a pop-up offers, in order.
const std::array<WindowAction, 32>& snapAreaMenuActions();

class SnapAreaPageModel {
 public:
  struct Dependencies {
    Defaults& defaults;
    NotificationCenter& center;
    SnapAreaModel& snapAreas;
    // Switching snapping on looks for the platform's own edge tiling again.
    std::function<void()> checkTilingConflict;
  };

  explicit SnapAreaPageModel(Dependencies deps) : deps_(std::move(deps)) {}
  const Dependencies& dependencies() const { return deps_; }

  SnapAreaBoxStates loadBoxStates() const;
  bool windowSnappingChecked() const;

  // None for a tag that is no position: the pop-up stays as it is.
  std::optional<SnapAreaMenu> menu(DisplayOrientation orientation, int positionTag) const;
  // What an item's tag stands for; none removes the position's entry.
  static std::optional<SnapAreaConfig> configForTag(int tag);
  void choose(DisplayOrientation orientation, int positionTag, int itemTag);

  void toggleWindowSnapping(bool on);
  void toggleUnsnapRestore(bool on);
  void toggleAnimateFootprint(bool on);
  void toggleHapticFeedback(bool on);
  // The box on holds windows back from the screen's top while dragging.
  void toggleMissionControlDragging(bool on);

  static bool portraitRowVisible(const ScreenContext& screens);

 private:
  Dependencies deps_;
};

}  // namespace lw
