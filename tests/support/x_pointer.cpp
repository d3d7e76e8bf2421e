/*
 * Moves the pointer and works its buttons through XTEST on a connection of its own. Each call
 * becomes one fake event followed by a round trip, so the server has handled it when the call
 * returns. Callers check ok() before the first move or press.
 */
#include "support/x_pointer.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>

namespace lw::testing {

struct XPointer::Impl {
  xcb_connection_t* conn = nullptr;
  xcb_window_t root = 0;

  // Every request handled by the server before the next step.
  void fake(std::uint8_t type, std::uint8_t detail, int x = 0, int y = 0) {
    // Only a motion needs the root window, which its coordinates are relative to; a button event
    // happens wherever the pointer already is.
    xcb_test_fake_input(conn, type, detail, 0, type == XCB_MOTION_NOTIFY ? root : XCB_NONE,
                        static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0);
    std::free(xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr));
  }
};

XPointer::XPointer() : impl_(std::make_unique<Impl>()) {
  int screen = 0;
  impl_->conn = xcb_connect(nullptr, &screen);
  if (xcb_connection_has_error(impl_->conn)) return;
  auto it = xcb_setup_roots_iterator(xcb_get_setup(impl_->conn));
  for (int i = 0; i < screen; ++i) xcb_screen_next(&it);
  impl_->root = it.data->root;
}

XPointer::~XPointer() {
  if (impl_->conn) xcb_disconnect(impl_->conn);
}

// The root stays 0 when the connection fails.
bool XPointer::ok() const { return impl_->root != 0; }
void XPointer::moveTo(int rootX, int rootY) { impl_->fake(XCB_MOTION_NOTIFY, 0, rootX, rootY); }
void XPointer::press(int button) { impl_->fake(XCB_BUTTON_PRESS, static_cast<std::uint8_t>(button)); }
void XPointer::release(int button) { impl_->fake(XCB_BUTTON_RELEASE, static_cast<std::uint8_t>(button)); }

}  // namespace lw::testing
