#pragma once
// Whether this session lets the application move, resize and switch other applications' windows,
// and if not, why: what stands for the accessibility permission on X11.

namespace lw::platform {

enum class WindowControlStatus {
  available,        // an X11 session with an EWMH window manager
  waylandSession,   // the session is Wayland: other clients' windows are out of reach
  noWindowManager,  // an X server, but no EWMH window manager answers
  noDisplay,        // no X server could be reached
};

}  // namespace lw::platform
