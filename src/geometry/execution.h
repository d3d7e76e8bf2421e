#pragma once
// Records shared with the tiling engine's executor: the request to run one action and the last
// action executed on each window. The application's own placement path never writes them.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/geometry.h"
#include "base/json_fwd.h"
#include "geometry/window_action.h"

namespace lw {

class AccessibilityElement;
struct Screen;

enum class ExecutionSource { keyboardShortcut, dragToSnap, menuItem, url, titleBar };

namespace json {
template <>
struct EnumTexts<ExecutionSource> {
  static constexpr std::array<std::pair<ExecutionSource, std::string_view>, 5> entries{{
      {ExecutionSource::keyboardShortcut, "keyboardShortcut"},
      {ExecutionSource::dragToSnap, "dragToSnap"},
      {ExecutionSource::menuItem, "menuItem"},
      {ExecutionSource::url, "url"},
      {ExecutionSource::titleBar, "titleBar"},
  }};
};
}  // namespace json

// A request to run one action; built from an action alone it targets the frontmost window.
struct ExecutionParameters {
  WindowAction action = WindowAction::leftHalf;
  bool updateRestoreRect = true;
  std::shared_ptr<const Screen> screen;
  std::shared_ptr<AccessibilityElement> windowElement;
  std::optional<std::uint32_t> windowId;
  ExecutionSource source = ExecutionSource::keyboardShortcut;

  // The notification payload: the action by raw value, the plain fields, the screen (id, frame,
  // visible frame) and the element as {"pid", "window"}. Reading remakes the screen; the element
  // needs a context, so its handler remakes it with `elementOf`.
  json::Json toJson() const;
  static ExecutionParameters fromJson(const json::Json& j, const std::string& path);
  // The element's pid and window of a payload, when it names one.
  static std::optional<std::pair<std::int64_t, std::uint32_t>> elementOf(const json::Json& j);
};

// The last action executed on one window; `rect` is in top-left (window) coordinates.
struct TilvaneAction {
  WindowAction action = WindowAction::leftHalf;
  std::optional<SubWindowAction> subAction;
  Rect rect;
  int count = 1;
  bool operator==(const TilvaneAction&) const = default;
};

// Per-window memory of the engine's executor.
struct WindowHistory {
  std::map<std::uint32_t, Rect> restoreRects;
  std::map<std::uint32_t, TilvaneAction> lastTilvaneActions;
};

}  // namespace lw
