/*
 * Types keys and grabs them as an X client separate from the code under test. Keysyms are turned
 * into keycodes through the symbol table loaded at connection, then sent as XTEST events. Typing
 * and ungrabbing end in sync(), so their effects are in place on the server when the call returns.
 * Callers check ok() first, because the other methods need the connection and the table.
 */
#include "support/x_keyboard.h"

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdlib>

namespace lw::testing {

struct XKeyboard::Impl {
  xcb_connection_t* conn = nullptr;
  xcb_window_t root = 0;
  xcb_key_symbols_t* symbols = nullptr;

  xcb_keycode_t keycode(std::uint32_t keysym) {
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym);
    // The first keycode that carries the keysym is used; 0 means the keyboard has no such key.
    xcb_keycode_t k = codes ? codes[0] : 0;
    std::free(codes);
    return k;
  }
  // `delay` (milliseconds) lets the server's time move on, so that a press never shares the
  // timestamp of the release before it, which is how a key's auto-repeat looks.
  void fake(std::uint8_t type, std::uint32_t keysym, std::uint32_t delay = 0) {
    xcb_test_fake_input(conn, type, keycode(keysym), delay, XCB_NONE, 0, 0, 0);
  }
};

XKeyboard::XKeyboard() : impl_(std::make_unique<Impl>()) {
  int screen = 0;
  impl_->conn = xcb_connect(nullptr, &screen);
  // xcb_connect returns an object even on failure, so the destructor still has to disconnect it;
  // the null symbol table is what makes ok() false.
  if (xcb_connection_has_error(impl_->conn)) return;
  auto it = xcb_setup_roots_iterator(xcb_get_setup(impl_->conn));
  for (int i = 0; i < screen; ++i) xcb_screen_next(&it);
  impl_->root = it.data->root;
  impl_->symbols = xcb_key_symbols_alloc(impl_->conn);
}

XKeyboard::~XKeyboard() {
  if (impl_->symbols) xcb_key_symbols_free(impl_->symbols);
  if (impl_->conn) xcb_disconnect(impl_->conn);
}

bool XKeyboard::ok() const { return impl_->symbols != nullptr; }

void XKeyboard::chord(const std::vector<std::uint32_t>& keysyms) {
  hold(keysyms);
  release(keysyms);
}

void XKeyboard::hold(const std::vector<std::uint32_t>& keysyms) {
  // For two different keys the delays are 2 and 0 ms: only the first press has to be set apart
  // from an earlier release. An empty list never reaches front().
  for (auto k : keysyms) impl_->fake(XCB_KEY_PRESS, k, k == keysyms.front() ? 2 : 0);
  sync();
}

void XKeyboard::release(const std::vector<std::uint32_t>& keysyms) {
  for (auto it = keysyms.rbegin(); it != keysyms.rend(); ++it) impl_->fake(XCB_KEY_RELEASE, *it);
  sync();
}

bool XKeyboard::toggleNumLock() {
  chord({0xff7f});
  // chord() has already synced, so this mask includes the toggle.
  auto* pointer = xcb_query_pointer_reply(impl_->conn, xcb_query_pointer(impl_->conn, impl_->root), nullptr);
  bool on = pointer && (pointer->mask & XCB_MOD_MASK_2);
  std::free(pointer);
  return on;
}

bool XKeyboard::grab(std::uint32_t keysym, std::uint16_t modifiers) {
  auto cookie = xcb_grab_key_checked(impl_->conn, 0, impl_->root, modifiers, impl_->keycode(keysym),
                                     XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
  // Waits for the server's verdict; a combination that another client has grabbed comes back as an
  // error.
  xcb_generic_error_t* error = xcb_request_check(impl_->conn, cookie);
  bool granted = error == nullptr;
  std::free(error);
  return granted;
}

void XKeyboard::ungrab(std::uint32_t keysym, std::uint16_t modifiers) {
  xcb_ungrab_key(impl_->conn, impl_->keycode(keysym), impl_->root, modifiers);
  sync();
}

// The server handles one client's requests in order, so a reply to this one proves the earlier
// ones are done. The focus itself is not used.
void XKeyboard::sync() { std::free(xcb_get_input_focus_reply(impl_->conn, xcb_get_input_focus(impl_->conn), nullptr)); }

}  // namespace lw::testing
