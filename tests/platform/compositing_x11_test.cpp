// Whether a compositing manager runs is read from the owner of _NET_WM_CM_S<screen>.

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/windows/x11/compositing.h"
#include "platform/windows/x11/xcb_connection.h"

namespace lw::platform::x11 {
namespace {

TEST(CompositingManager, RunningOnlyWhileTheSelectionHasAnOwner) {
  auto connection = std::make_shared<XcbConnection>();
  ASSERT_TRUE(connection->ok());
  // Openbox composites nothing.
  EXPECT_FALSE(compositingManagerRunning(*connection));

  // A client of its own stands in for a compositor by taking the selection.
  int screen = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screen);
  ASSERT_FALSE(xcb_connection_has_error(c));
  const xcb_screen_t* root = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_window_t owner = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, owner, root->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    XCB_COPY_FROM_PARENT, 0, nullptr);
  const xcb_atom_t selection = connection->atom("_NET_WM_CM_S" + std::to_string(connection->screenNumber()));
  xcb_set_selection_owner(c, owner, selection, XCB_CURRENT_TIME);
  free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));  // round trip: the request is done

  EXPECT_TRUE(compositingManagerRunning(*connection));
  xcb_set_selection_owner(c, XCB_NONE, selection, XCB_CURRENT_TIME);
  free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  EXPECT_FALSE(compositingManagerRunning(*connection));
  xcb_disconnect(c);
}

}  // namespace
}  // namespace lw::platform::x11
