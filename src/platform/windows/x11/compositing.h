#pragma once
// Whether a compositing manager runs: without one, translucent windows are drawn black.

namespace lw::platform::x11 {

class XcbConnection;

// True while some client owns the selection _NET_WM_CM_S<screen> of the connection's screen.
bool compositingManagerRunning(XcbConnection& connection);

}  // namespace lw::platform::x11
