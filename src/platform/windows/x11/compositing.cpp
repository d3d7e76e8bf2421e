/*
 * Asks the server who owns the screen's compositing manager selection, and treats no owner, a
 * failed reply and an unusable connection alike as no compositor.
 */
#include "platform/windows/x11/compositing.h"

#include <xcb/xcb_ewmh.h>

#include "platform/windows/x11/xcb_connection.h"

namespace lw::platform::x11 {

bool compositingManagerRunning(XcbConnection& connection) {
  if (!connection.ok()) return false;
  xcb_window_t owner = XCB_NONE;
  auto cookie = xcb_ewmh_get_wm_cm_owner(connection.ewmh(), connection.screenNumber());
  if (!xcb_ewmh_get_wm_cm_owner_reply(connection.ewmh(), cookie, &owner, nullptr)) return false;
  return owner != XCB_NONE;
}

}  // namespace lw::platform::x11
