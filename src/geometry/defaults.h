#pragma once
// The tiling engine's settings, each under a key equal to its member's name. Every setting reads
// its stored value once, when the registry is built; values stored later by another process are
// seen at the next start.

#include <set>
#include <string>
#include <vector>

#include "geometry/typed_settings.h"

namespace lw {

class Settings;

class Defaults {
 public:
  // The updater reads and writes this key for its automatic checks.
  static constexpr const char* kAutomaticUpdateCheckKey = "automaticallyChecksForUpdates";

  explicit Defaults(Settings& settings);
  Defaults(const Defaults&) = delete;
  Defaults& operator=(const Defaults&) = delete;

  // Every exported setting in declaration order (todoSidebarWidthUnit and internalTilingNotified
  // are not exported).
  const std::vector<Default*>& array() const { return array_; }
  Default* find(const std::string& key) const;

  // Arrangement and calculations.
  FloatDefault gapSize;
  SubsequentExecutionDefault subsequentExecutionMode;
  CycleSizesDefault selectedCycleSizes;
  BoolDefault cycleSizesIsChanged;
  FloatDefault almostMaximizeHeight;
  FloatDefault almostMaximizeWidth;
  OptionalBoolDefault centeredDirectionalMove;
  BoolDefault resizeOnDirectionalMove;
  FloatDefault minimumWindowWidth;
  FloatDefault minimumWindowHeight;
  FloatDefault sizeOffset;
  OptionalBoolDefault curtainChangeSize;
  OptionalBoolDefault centerHalfCycles;
  FloatDefault specifiedHeight;
  FloatDefault specifiedWidth;
  OptionalBoolDefault autoMaximize;
  OptionalBoolDefault applyGapsToMaximize;
  OptionalBoolDefault applyGapsToMaximizeHeight;
  OptionalBoolDefault alwaysAccountForStage;
  OptionalBoolDefault altThirdCycle;
  OptionalBoolDefault attemptMatchOnNextPrevDisplay;

  // Screens, Stage Manager and todo.
  OptionalBoolDefault traverseSingleScreen;
  OptionalBoolDefault screensOrderedByX;
  FloatDefault screenEdgeGapTop;
  FloatDefault screenEdgeGapBottom;
  FloatDefault screenEdgeGapLeft;
  FloatDefault screenEdgeGapRight;
  BoolDefault screenEdgeGapsOnMainScreenOnly;
  FloatDefault screenEdgeGapTopNotch;
  FloatDefault stageSize;
  OptionalBoolDefault dragFromStage;
  OptionalBoolDefault todo;
  BoolDefault todoMode;
  StringDefault todoApplication;
  FloatDefault todoSidebarWidth;
  IntEnumDefault<TodoSidebarWidthUnit> todoSidebarWidthUnit;
  IntEnumDefault<TodoSidebarSide> todoSidebarSide;
  OptionalBoolDefault moveCursorAcrossDisplays;
  OptionalBoolDefault moveCursor;

  // Accessibility and window lookup.
  IntEnumDefault<EnhancedUI> enhancedUI;
  OptionalBoolDefault systemWideMouseDown;
  JSONDefault<std::set<std::string>> systemWideMouseDownApps;
  OptionalBoolDefault obtainWindowOnClick;

  // Snapping and dragging.
  OptionalBoolDefault windowSnapping;
  FloatDefault snapEdgeMarginTop;
  FloatDefault snapEdgeMarginBottom;
  FloatDefault snapEdgeMarginLeft;
  FloatDefault snapEdgeMarginRight;
  IntDefault ignoredSnapAreas;
  FloatDefault cornerSnapAreaSize;
  FloatDefault shortEdgeSnapAreaSize;
  OptionalBoolDefault sixthsSnapArea;
  JSONDefault<json::Json> landscapeSnapAreas;  // carried as JSON only
  JSONDefault<json::Json> portraitSnapAreas;
  IntDefault snapModifiers;
  OptionalBoolDefault unsnapRestore;
  OptionalBoolDefault missionControlDragging;
  FloatDefault missionControlDraggingAllowedOffscreenDistance;
  IntDefault missionControlDraggingDisallowedDuration;
  OptionalBoolDefault hapticFeedbackOnSnap;
  OptionalBoolDefault ignoreDragSnapToo;
  FloatDefault footprintAlpha;
  FloatDefault footprintBorderWidth;
  OptionalBoolDefault footprintFade;
  JSONDefault<CodableColor> footprintColor;
  FloatDefault footprintAnimationDurationMultiplier;

  // Shortcuts, menu, title bar and the engine itself.
  BoolDefault launchOnLogin;
  StringDefault disabledApps;
  BoolDefault hideMenubarIcon;
  BoolDefault alternateDefaultShortcuts;
  BoolDefault allowAnyShortcut;
  BoolDefault relaunchOpensMenu;
  OptionalBoolDefault showAllActionsInMenu;
  BoolDefault automaticUpdateCheck;
  JSONDefault<std::vector<std::string>> fullIgnoreAppIdentities;
  BoolDefault notifiedOfProblemApps;
  FloatDefault cascadeAllDeltaSize;
  IntDefault doubleClickTitleBar;
  OptionalBoolDefault doubleClickTitleBarRestore;
  JSONDefault<std::vector<std::string>> doubleClickTitleBarIgnoredApps;
  BoolDefault internalTilingNotified;

 private:
  std::vector<Default*> array_;
};

}  // namespace lw
