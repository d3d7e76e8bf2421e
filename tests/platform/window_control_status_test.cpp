// Why window control is or is not available, from the session's environment and the X server.

#include "platform/windows/window_control_status.h"

#include <gtest/gtest.h>

namespace lw::platform {
namespace {

TEST(WindowControlStatus, AWaylandSessionWinsThenTheDisplayThenTheWindowManager) {
  struct Case {
    const char* sessionType;
    const char* waylandDisplay;
    bool connected;
    bool manager;
    WindowControlStatus expected;
  };
  // Either Wayland sign, the session type or a non-empty display name, outweighs a connected
  // server with a running manager. An empty session type does not stand in the way of control. The
  // tty row lacks both connection and manager and expects noDisplay, which fixes the order of
  // those two reasons.
  for (const auto& c : std::vector<Case>{
           {"x11", "", true, true, WindowControlStatus::available},
           {"", "", true, true, WindowControlStatus::available},
           {"wayland", "", true, true, WindowControlStatus::waylandSession},
           {"x11", "wayland-0", true, true, WindowControlStatus::waylandSession},
           {"tty", "", false, false, WindowControlStatus::noDisplay},
           {"x11", "", true, false, WindowControlStatus::noWindowManager},
       }) {
    SCOPED_TRACE(::testing::Message() << c.sessionType << "/" << c.waylandDisplay << "/" << c.connected << c.manager);
    EXPECT_EQ(windowControlStatusOf(c.sessionType, c.waylandDisplay, c.connected, c.manager), c.expected);
  }
}

}  // namespace
}  // namespace lw::platform
