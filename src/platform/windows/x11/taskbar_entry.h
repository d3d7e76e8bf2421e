#pragma once
// A window's taskbar entry: _NET_WM_STATE_SKIP_TASKBAR, asked of the window manager.

#include <cstdint>
#include <optional>

#include "base/clock.h"

namespace lw::platform::x11 {

class XcbConnection;

// Whether the window carries the state; none when it cannot be read (no such window).
std::optional<bool> skipsTaskbar(XcbConnection& x, std::uint32_t window);
// Writes the state straight onto a window that is not mapped yet, where the window manager reads it
// when it takes the window on, and waits until the server has it (one round trip), so a toolkit
// that writes the window's states as it maps it finds it there. False (and nothing written) when the
// window is mapped already or unknown: a mapped window's state is the window manager's to change.
// False once the window is unmapped (hidden or withdrawn) or gone: no manager acts on it then.
bool isMapped(XcbConnection& x, std::uint32_t window);

bool setSkipsTaskbarBeforeMap(XcbConnection& x, std::uint32_t window, bool skip);
// Asks the window manager to leave the managed window out of the taskbar (or put it back) and
// waits up to `limit` for the state to read back so; true when it does.
bool setSkipsTaskbar(XcbConnection& x, std::uint32_t window, bool skip, Clock& clock, Seconds limit = Seconds(2.0));

}  // namespace lw::platform::x11
