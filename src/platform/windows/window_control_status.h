#pragma once
// Whether this session lets the application move, resize and switch other applications' windows,
// and if not, why: what stands for the accessibility permission on X11.

#include <string_view>

namespace lw::platform {

enum class WindowControlStatus {
  available,        // an X11 session with an EWMH window manager
  waylandSession,   // the session is Wayland: other clients' windows are out of reach
  noWindowManager,  // an X server, but no EWMH window manager answers
  noDisplay,        // no X server could be reached
};

// The answer from the session's environment ("XDG_SESSION_TYPE", "WAYLAND_DISPLAY") and what the
// X server said. A Wayland session wins: its X server serves only the clients that use it.
inline WindowControlStatus windowControlStatusOf(std::string_view sessionType, std::string_view waylandDisplay,
                                                 bool displayConnected, bool ewmhWindowManager) {
  if (sessionType == "wayland" || !waylandDisplay.empty()) return WindowControlStatus::waylandSession;
  if (!displayConnected) return WindowControlStatus::noDisplay;
  return ewmhWindowManager ? WindowControlStatus::available : WindowControlStatus::noWindowManager;
}

}  // namespace lw::platform
