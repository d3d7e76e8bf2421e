/*
 * Builds what the snap-area page shows out of the stored settings and the snap-area tables, and
 * writes the user's choices back. A pop-up is addressed by the raw value of its position and an
 * item by an integer tag: menu() hands the tags out and choose() turns one back into an entry
 * through configForTag(), so the two must agree on what a tag means. The boxes are read together
 * by loadBoxStates() and written one at a time by the toggles. Nothing is cached here, so each
 * read reflects what the settings and tables hold at that moment.
 */
#include "ui/tiling-extras/snap_area_page_model.h"

#include <algorithm>

#include "base/json.h"
#include "base/notification_center.h"
#include "geometry/defaults.h"
#include "tiling-extras/engine_notifications.h"

namespace lw {

namespace note = engine_notification;

const std::array<Directional, 8>& snapAreaPopUpPositions() {
  using D = Directional;
  // Row by row from the top left, with no entry for the middle of the screen.
  static const std::array<Directional, 8> positions{D::tl, D::t, D::tr, D::l, D::r, D::bl, D::b, D::br};
  return positions;
}

const std::array<WindowAction, 32>& snapAreaMenuActions() {
  using A = WindowAction;
  // The order here is the order in the menu. A new action needs the array size raised here and in
  // the header.
  static const std::array<WindowAction, 32> actions{A::leftHalf,
                                                    A::rightHalf,
                                                    A::centerHalf,
                                                    A::topHalf,
                                                    A::bottomHalf,
                                                    A::topLeft,
                                                    A::topRight,
                                                    A::bottomLeft,
                                                    A::bottomRight,
                                                    A::firstThird,
                                                    A::centerThird,
                                                    A::lastThird,
                                                    A::firstTwoThirds,
                                                    A::centerTwoThirds,
                                                    A::lastTwoThirds,
                                                    A::maximize,
                                                    A::almostMaximize,
                                                    A::maximizeHeight,
                                                    A::center,
                                                    A::firstFourth,
                                                    A::secondFourth,
                                                    A::thirdFourth,
                                                    A::lastFourth,
                                                    A::firstThreeFourths,
                                                    A::centerThreeFourths,
                                                    A::lastThreeFourths,
                                                    A::topLeftSixth,
                                                    A::topCenterSixth,
                                                    A::topRightSixth,
                                                    A::bottomLeftSixth,
                                                    A::bottomCenterSixth,
                                                    A::bottomRightSixth};
  return actions;
}

// Comparing with false instead of testing for truth makes every answer but an explicit false count
// as on. Haptic feedback is the reverse: it needs an explicit true.
SnapAreaBoxStates SnapAreaPageModel::loadBoxStates() const {
  const Defaults& d = deps_.defaults;
  SnapAreaBoxStates s;
  s.windowSnapping = windowSnappingChecked();
  s.unsnapRestore = d.unsnapRestore.enabled() != false;
  // The box stands for a number: a multiplier of 0.5 shows as ticked just as 0.75 does, and 0
  // shows as unticked.
  s.animateFootprint = d.footprintAnimationDurationMultiplier.value() > 0;
  s.hapticFeedback = d.hapticFeedbackOnSnap.enabled() == true;
  // This box is the inverse of its setting, so it is ticked when the setting is off. The next line
  // hides it in every other case, which means it is ticked whenever a load shows it.
  s.missionControlDragging = d.missionControlDragging.enabled() == false;
  s.missionControlDraggingHidden = d.missionControlDragging.enabled() != false;
  return s;
}

bool SnapAreaPageModel::windowSnappingChecked() const { return deps_.defaults.windowSnapping.enabled() != false; }

std::optional<SnapAreaMenu> SnapAreaPageModel::menu(DisplayOrientation orientation, int positionTag) const {
  auto position = directionalFromRaw(positionTag);
  if (!position) return std::nullopt;
  auto table = deps_.snapAreas.snapAreas(orientation);
  SnapAreaMenu menu;
  // A position without an entry keeps the menu's default selection, the "-" item. An entry that
  // holds both an action and a compound selects the action.
  if (auto entry = table.find(*position); entry != table.end()) {
    if (entry->second.action)
      menu.selectedTag = rawValue(*entry->second.action);
    else if (entry->second.compound)
      menu.selectedTag = static_cast<int>(*entry->second.compound);
  }
  menu.items.push_back({false, "-", kNoSnapAreaTag, {}});
  for (CompoundSnapArea area : allCompoundSnapAreas()) {
    auto orientations = compatibleOrientations(area);
    auto positions = compatibleDirectionals(area);
    // A compound is offered only if it suits both this orientation and this position, so pop-ups
    // can differ in length.
    if (std::find(orientations.begin(), orientations.end(), orientation) == orientations.end() ||
        std::find(positions.begin(), positions.end(), *position) == positions.end())
      continue;
    menu.items.push_back({false, displayName(area), static_cast<int>(area), {}});
  }
  menu.items.push_back({true, {}, 0, {}});
  // Actions are not filtered: all 32 appear at every position. One without a display name falls
  // back to its internal name.
  for (WindowAction action : snapAreaMenuActions())
    menu.items.push_back(
        {false, displayName(action).value_or(std::string(name(action))), rawValue(action), imageName(action)});
  return menu;
}

// The sign picks the table: zero and up are actions, negatives are compounds. Tag -1 ("-") is no
// compound and so gives none, as does a tag that neither table knows.
std::optional<SnapAreaConfig> SnapAreaPageModel::configForTag(int tag) {
  if (tag >= 0) {
    if (auto action = windowActionFromRaw(tag)) return SnapAreaConfig{std::nullopt, *action};
  } else if (auto compound = compoundSnapAreaFromRaw(tag)) {
    return SnapAreaConfig{*compound, std::nullopt};
  }
  return std::nullopt;
}

void SnapAreaPageModel::choose(DisplayOrientation orientation, int positionTag, int itemTag) {
  auto position = directionalFromRaw(positionTag);
  if (!position) return;
  // An empty result is passed on deliberately, because it is how "-" removes the position's entry.
  // Only an unknown position leaves the table untouched.
  auto config = configForTag(itemTag);
  if (orientation == DisplayOrientation::landscape)
    deps_.snapAreas.setLandscape(*position, config);
  else
    deps_.snapAreas.setPortrait(*position, config);
}

void SnapAreaPageModel::toggleWindowSnapping(bool on) {
  // The setting is stored before the notification goes out, so an observer that reads it back
  // finds the new value.
  deps_.defaults.windowSnapping.setEnabled(on);
  deps_.center.post(note::windowSnapping, json::Json(on));
  if (on && deps_.checkTilingConflict) deps_.checkTilingConflict();
}

void SnapAreaPageModel::toggleUnsnapRestore(bool on) { deps_.defaults.unsnapRestore.setEnabled(on); }

void SnapAreaPageModel::toggleAnimateFootprint(bool on) {
  // Switching off and on again does not bring back an earlier custom multiplier: 0.5 becomes 0 and
  // then 0.75.
  deps_.defaults.footprintAnimationDurationMultiplier.setValue(on ? 0.75f : 0.0f);
}

void SnapAreaPageModel::toggleHapticFeedback(bool on) { deps_.defaults.hapticFeedbackOnSnap.setEnabled(on); }

void SnapAreaPageModel::toggleMissionControlDragging(bool on) {
  // The setting and the notification both carry the inverted value: ticking the box stores and
  // posts false.
  deps_.defaults.missionControlDragging.setEnabled(!on);
  deps_.center.post(note::missionControlDragging, json::Json(!on));
}

bool SnapAreaPageModel::portraitRowVisible(const ScreenContext& screens) {
  return ScreenDetection::hasPortraitScreen(screens);
}

}  // namespace lw
