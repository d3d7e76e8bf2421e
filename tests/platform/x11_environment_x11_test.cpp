// The test display itself: an EWMH window manager runs, and a real client shows up in its list.

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <algorithm>
#include <memory>

#include "support/process.h"

namespace {

// Owns one connection to the display and its EWMH atoms. Check ready before calling the methods:
// until the atoms are loaded, ewmh.screens is null and root() would dereference it.
struct EwmhConnection {
  xcb_connection_t* conn = nullptr;
  xcb_ewmh_connection_t ewmh{};
  int screen = 0;
  bool ready = false;

  EwmhConnection() {
    conn = xcb_connect(nullptr, &screen);
    // xcb_connect reports failure through the connection's error state, not a null pointer, and
    // even a failed connection has to be disconnected, which the destructor does.
    if (xcb_connection_has_error(conn)) return;
    ready = xcb_ewmh_init_atoms_replies(&ewmh, xcb_ewmh_init_atoms(conn, &ewmh), nullptr) != 0;
  }
  ~EwmhConnection() {
    if (ready) xcb_ewmh_connection_wipe(&ewmh);
    if (conn) xcb_disconnect(conn);
  }
  xcb_window_t root() const { return ewmh.screens[screen]->root; }

  std::vector<xcb_window_t> clientList() {
    xcb_ewmh_get_windows_reply_t reply;
    std::vector<xcb_window_t> out;
    if (xcb_ewmh_get_client_list_reply(&ewmh, xcb_ewmh_get_client_list(&ewmh, screen), &reply, nullptr)) {
      // The window array lives in the reply's memory, so it is copied out before the wipe releases
      // it. A failed read leaves the list empty.
      out.assign(reply.windows, reply.windows + reply.windows_len);
      xcb_ewmh_get_windows_reply_wipe(&reply);
    }
    return out;
  }

  // A window without a readable _NET_WM_PID gives nullopt, which compares unequal to every pid, so
  // the search for xterm's window passes over it.
  std::optional<std::uint32_t> pidOf(xcb_window_t w) {
    std::uint32_t pid = 0;
    if (xcb_ewmh_get_wm_pid_reply(&ewmh, xcb_ewmh_get_wm_pid(&ewmh, w), &pid, nullptr)) return pid;
    return std::nullopt;
  }
};

TEST(X11Environment, WindowManagerIsFoundThroughSupportingWmCheck) {
  EwmhConnection x;
  ASSERT_TRUE(x.ready) << "no X display";
  xcb_window_t check = 0;
  ASSERT_TRUE(xcb_ewmh_get_supporting_wm_check_reply(&x.ewmh, xcb_ewmh_get_supporting_wm_check(&x.ewmh, x.root()),
                                                     &check, nullptr));
  // Zero is no window, so the second query below needs this to hold.
  ASSERT_NE(check, 0u);
  // The check window names itself as well, which is how a live manager is told from a stale property.
  xcb_window_t self = 0;
  ASSERT_TRUE(xcb_ewmh_get_supporting_wm_check_reply(&x.ewmh, xcb_ewmh_get_supporting_wm_check(&x.ewmh, check), &self,
                                                     nullptr));
  EXPECT_EQ(self, check);

  xcb_ewmh_get_utf8_strings_reply_t name;
  ASSERT_TRUE(xcb_ewmh_get_wm_name_reply(&x.ewmh, xcb_ewmh_get_wm_name(&x.ewmh, check), &name, nullptr));
  // The strings carry a length and need not end in a null byte, hence the explicit count. The
  // reply is wiped only after this copy.
  EXPECT_FALSE(std::string(name.strings, name.strings_len).empty()) << "any manager, named";
  xcb_ewmh_get_utf8_strings_reply_wipe(&name);
}

TEST(X11Environment, StartedXtermAppearsInTheClientList) {
  EwmhConnection x;
  ASSERT_TRUE(x.ready) << "no X display";
  lw::testing::ChildProcess xterm({"xterm", "-T", "larchwise-env-test"});

  std::optional<xcb_window_t> found;
  // The window appears some time after the process starts, so the list is read anew on each try.
  ASSERT_TRUE(lw::testing::waitFor([&] {
    for (auto w : x.clientList())
      if (x.pidOf(w) == static_cast<std::uint32_t>(xterm.pid())) found = w;
    return found.has_value();
  })) << "xterm never reached _NET_CLIENT_LIST";

  // The assertion above guarantees that found is set, so the wait below can dereference it while
  // it watches for the manager to drop the window.
  ASSERT_TRUE(xterm.terminate());
  EXPECT_TRUE(lw::testing::waitFor([&] {
    auto list = x.clientList();
    return std::find(list.begin(), list.end(), *found) == list.end();
  }));
}

}  // namespace
