#pragma once
// The names of the tiling engine's notifications on the notification centre. Action requests go
// under the action's own name (`name(WindowAction)`).

namespace lw::engine_notification {

inline constexpr const char* configImported = "configImported";
inline constexpr const char* windowSnapping = "windowSnapping";  // payload: a bool
inline constexpr const char* frontAppChanged = "frontAppChanged";
inline constexpr const char* allowAnyShortcutToggle = "allowAnyShortcutToggle";
inline constexpr const char* changeDefaults = "changeDefaults";
inline constexpr const char* todoMenuToggled = "todoMenuToggled";
inline constexpr const char* appWillBecomeActive = "appWillBecomeActive";
inline constexpr const char* missionControlDragging = "missionControlDragging";
inline constexpr const char* menuBarIconHidden = "menuBarIconHidden";
inline constexpr const char* windowTitleBar = "windowTitleBar";
inline constexpr const char* defaultSnapAreas = "defaultSnapAreas";

}  // namespace lw::engine_notification
