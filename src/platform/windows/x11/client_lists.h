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
};

}  // namespace lw::platform::x11
