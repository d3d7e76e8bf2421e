#include "platform/windows/x11/taskbar_entry.h"

#include <algorithm>
#include <cstdlib>

#include "platform/windows/x11/xcb_connection.h"

namespace lw::platform::x11 {

std::optional<bool> skipsTaskbar(XcbConnection& x, std::uint32_t window) {
  if (!x.ok()) return std::nullopt;
  auto* e = x.ewmh();
  auto states = x.cardinals(window, e->_NET_WM_STATE, XCB_ATOM_ATOM);
  if (!states) {
    // A window without the property at all has no state set; a missing window has no attributes.
    auto cookie = xcb_get_window_attributes(x.conn(), window);
    auto* reply = xcb_get_window_attributes_reply(x.conn(), cookie, nullptr);
    if (!reply) return std::nullopt;
    free(reply);
    return false;
  }
  return std::find(states->begin(), states->end(), e->_NET_WM_STATE_SKIP_TASKBAR) != states->end();
}

bool setSkipsTaskbar(XcbConnection& x, std::uint32_t window, bool skip, Clock& clock, Seconds limit) {
  if (!x.ok()) return false;
  auto* e = x.ewmh();
  xcb_ewmh_request_change_wm_state(e, x.screenNumber(), window, skip ? XCB_EWMH_WM_STATE_ADD : XCB_EWMH_WM_STATE_REMOVE,
                                   e->_NET_WM_STATE_SKIP_TASKBAR, 0, XCB_EWMH_CLIENT_SOURCE_TYPE_NORMAL);
  x.flush();
  const Instant until = clock.monotonicNow() + toSteady(limit);
  while (true) {
    if (skipsTaskbar(x, window) == skip) return true;
    if (clock.monotonicNow() >= until) return false;
    clock.sleepFor(Seconds(0.05));
  }
}

}  // namespace lw::platform::x11
