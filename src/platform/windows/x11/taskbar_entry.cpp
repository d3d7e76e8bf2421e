/*
 * Reads and changes one state atom in a window's _NET_WM_STATE by two routes. Before the window is
 * mapped, the property is rewritten directly; for a managed window a request goes to the window
 * manager, and skipsTaskbar() is polled until it matches. That polling blocks the calling thread,
 * sleeping on the clock passed in.
 */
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

bool setSkipsTaskbarBeforeMap(XcbConnection& x, std::uint32_t window, bool skip) {
  if (!x.ok()) return false;
  Reply<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(x.conn(), xcb_get_window_attributes(x.conn(), window), nullptr));
  if (!attributes || attributes->map_state != XCB_MAP_STATE_UNMAPPED) return false;
  auto* e = x.ewmh();
  auto states = x.cardinals(window, e->_NET_WM_STATE, XCB_ATOM_ATOM).value_or(std::vector<std::uint32_t>{});
  // Removing the atom first keeps it from appearing twice, and the other states read above survive
  // the full replacement below.
  std::erase(states, e->_NET_WM_STATE_SKIP_TASKBAR);
  if (skip) states.push_back(e->_NET_WM_STATE_SKIP_TASKBAR);
  xcb_change_property(x.conn(), XCB_PROP_MODE_REPLACE, window, e->_NET_WM_STATE, XCB_ATOM_ATOM, 32,
                      static_cast<std::uint32_t>(states.size()), states.data());
  // The round trip: once answered, the server holds the property for every client.
  Reply<xcb_get_input_focus_reply_t> synced(
      xcb_get_input_focus_reply(x.conn(), xcb_get_input_focus(x.conn()), nullptr));
  return synced != nullptr;
}

bool isMapped(XcbConnection& x, std::uint32_t window) {
  if (!x.ok()) return false;
  Reply<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(x.conn(), xcb_get_window_attributes(x.conn(), window), nullptr));
  // An unviewable window counts as mapped: it is mapped itself, but one of its ancestors is not.
  return attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
}

bool setSkipsTaskbar(XcbConnection& x, std::uint32_t window, bool skip, Clock& clock, Seconds limit) {
  if (!x.ok()) return false;
  auto* e = x.ewmh();
  xcb_ewmh_request_change_wm_state(e, x.screenNumber(), window, skip ? XCB_EWMH_WM_STATE_ADD : XCB_EWMH_WM_STATE_REMOVE,
                                   e->_NET_WM_STATE_SKIP_TASKBAR, 0, XCB_EWMH_CLIENT_SOURCE_TYPE_NORMAL);
  x.flush();
  const Instant until = clock.monotonicNow() + toSteady(limit);
  while (true) {
    // An unreadable window gives none, which equals neither true nor false, so a vanished window
    // is polled until the limit. The read comes before the time check, so even a zero limit gets
    // one reading.
    if (skipsTaskbar(x, window) == skip) return true;
    if (clock.monotonicNow() >= until) return false;
    clock.sleepFor(Seconds(0.05));
  }
}

}  // namespace lw::platform::x11
