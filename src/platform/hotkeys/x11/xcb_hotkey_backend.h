#pragma once
// Hotkeys as key grabs on the root window, over an xcb connection of the backend's own with an
// event thread; presses are posted to the main executor. Without an X display, or in a Wayland
// session, every registration answers unavailable.

#include <memory>
#include <optional>
#include <string>

#include "platform/hotkeys/hotkey_backend.h"

namespace lw {

class Executor;

class XcbHotkeyBackend final : public HotkeyBackend {
 public:
  struct Options {
    std::optional<std::string> displayName;  // $DISPLAY when absent
    bool waylandSession = false;             // grabs there reach only X clients: not offered
    // The session as the environment says ($WAYLAND_DISPLAY set).
    static Options fromEnvironment();
  };

  XcbHotkeyBackend(Executor& main, Options options);
  ~XcbHotkeyBackend() override;
  XcbHotkeyBackend(const XcbHotkeyBackend&) = delete;
  XcbHotkeyBackend& operator=(const XcbHotkeyBackend&) = delete;

  bool available() const;
  HotkeyRegistration registerHotkey(Keysym keysym, std::uint32_t modifiers, HotkeyId id) override;
  bool unregisterHotkey(HotkeyId id) override;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace lw
