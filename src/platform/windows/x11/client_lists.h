#pragma once
// The windows the manager keeps. It updates _NET_CLIENT_LIST and _NET_CLIENT_LIST_STACKING one
// after the other, and some managers leave the stacking list off the root while they manage a
// single window, so a window in either list counts.

#include <xcb/xcb.h>

#include <vector>

namespace lw::platform::x11 {

class XcbConnection;

struct ClientLists {
  std::vector<xcb_window_t> clients;   // oldest first
  std::vector<xcb_window_t> stacking;  // bottom to top

  // Both lists in one round trip.
  static ClientLists read(XcbConnection& x);
  // Oldest first: the client list, then any window only the stacking list has yet.
  std::vector<xcb_window_t> managed() const;
  // Bottom to top: the stacking list, then any window only the client list has (newest, so on top).
  std::vector<xcb_window_t> stacked() const;
  // Bottom to top as the server stacks them: `stacked()` ordered by where each window's frame (its
  // ancestor among the root's children) lies. fluxbox never reorders its stacking list when it
  // raises a window; the server's own order is right under every manager. Windows sharing a frame,
  // and any whose frame cannot be read, keep the lists' order.
  std::vector<xcb_window_t> stackedByTheServer(XcbConnection& x) const;
};

}  // namespace lw::platform::x11
