// Window texts other programs set in older or broken encodings reach us as UTF-8.

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstring>
#include <string>

#include "platform/windows/x11/x11_window_system.h"
#include "support/process.h"

namespace {

using lw::platform::WindowNumber;
using lw::platform::x11::X11WindowSystem;
using lw::testing::ChildProcess;
using lw::testing::waitFor;

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  auto* r =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  xcb_atom_t a = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  // The caller owns xcb replies and releases them with free, which accepts the null of a failed
  // request.
  free(r);
  return a;
}

void setText(xcb_connection_t* c, WindowNumber w, xcb_atom_t property, xcb_atom_t type, const std::string& bytes) {
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, property, type, 8, static_cast<std::uint32_t>(bytes.size()),
                      bytes.data());
}

TEST(X11WindowTexts, Latin1StringsAreConvertedAndBrokenUtf8IsMended) {
  X11WindowSystem ws;
  ChildProcess xterm({"xterm", "-T", "larchwise-texts"});
  std::optional<WindowNumber> window;
  waitFor([&] {
    for (const auto& e : ws.windowList(true))
      if (e.ownerPid == xterm.pid()) window = e.windowNumber;
    return window.has_value();
  });
  ASSERT_TRUE(window);

  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  xcb_atom_t netName = atom(c, "_NET_WM_NAME"), utf8 = atom(c, "UTF8_STRING");
  // With xterm's own _NET_WM_NAME gone, the title has to come from WM_NAME. Its STRING type means
  // Latin-1, so the byte E9 becomes C3 A9 in UTF-8.
  xcb_delete_property(c, *window, netName);
  setText(c, *window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, "caf\xE9");
  // The length is given because the text holds null bytes: two strings of four bytes, each with
  // its terminator, make 10. The second one is the class, expected as the owner name.
  setText(c, *window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, std::string("caf\xE9\0Caf\xE9\0", 10));
  // Waiting for any reply proves the server has handled the earlier changes on this connection,
  // before ws reads them over its own.
  free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  auto e = ws.describeWindows({*window});
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].title, "caf\xC3\xA9");
  EXPECT_EQ(e[0].ownerName, "Caf\xC3\xA9");

  // E9 followed by a space is broken UTF-8 and turns into U+FFFD (EF BF BD), while the valid
  // three-byte character after it stays.
  setText(c, *window, netName, utf8, "caf\xE9 \xE2\x98\x95");
  free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  e = ws.describeWindows({*window});
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].title, "caf\xEF\xBF\xBD \xE2\x98\x95");
  xcb_disconnect(c);
}

}  // namespace
