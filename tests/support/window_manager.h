#pragma once
// What the x11 tests know of the window manager on their display: its name (LARCHWISE_TEST_WM, as
// scripts/test starts it; openbox when unset) and whether it holds a system tray. A test that
// expects another answer under one manager names that manager and its rule.

#include <xcb/xcb.h>

#include <cstdlib>
#include <string>

namespace lw::testing {

inline std::string testWindowManager() {
  const char* name = std::getenv("LARCHWISE_TEST_WM");
  return name && *name ? name : "openbox";
}

// True when a system tray owns the display's first screen's tray selection (icewm's and fluxbox's
// task bars hold one).
inline bool displayHasTray(xcb_connection_t* connection) {
  const std::string name = "_NET_SYSTEM_TRAY_S0";
  auto* atom = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr);
  if (!atom) return false;
  auto* owner = xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
  const bool held = owner && owner->owner != XCB_NONE;
  std::free(owner);
  std::free(atom);
  return held;
}

}  // namespace lw::testing
