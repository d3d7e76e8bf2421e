// Window control on the real display is trusted exactly when the session says it is available:
// the same X server inside a Wayland session reaches only the clients that use it.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "platform/windows/x11/x11_window_system.h"

namespace lw::platform {
namespace {

// Sets a variable for one scope and puts the old value back.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~ScopedVariable() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(WindowTrust, TrustedOnlyWhenWindowControlIsAvailable) {
  struct Case {
    const char* name;
    const char* sessionType;
    const char* waylandDisplay;
    WindowControlStatus status;
  };
  for (const auto& c : {Case{"an X11 session", "x11", nullptr, WindowControlStatus::available},
                        Case{"a Wayland session type", "wayland", nullptr, WindowControlStatus::waylandSession},
                        Case{"a Wayland display", nullptr, "wayland-0", WindowControlStatus::waylandSession}}) {
    SCOPED_TRACE(c.name);
    ScopedVariable session("XDG_SESSION_TYPE", c.sessionType);
    ScopedVariable wayland("WAYLAND_DISPLAY", c.waylandDisplay);
    x11::X11WindowSystem windows;
    EXPECT_EQ(windows.windowControlStatus(), c.status);
    EXPECT_EQ(windows.isTrusted(), c.status == WindowControlStatus::available);
  }
}

}  // namespace
}  // namespace lw::platform
