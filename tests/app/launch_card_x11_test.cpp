// The launch card on the private display with openbox, which composites nothing: it appears
// without taking the focus from the active program, on every desktop, dims nothing, and Escape in
// the application asks whether to cancel the loading launch.

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QWidget>
#include <cstdlib>

#include "app/qt_main_executor.h"
#include "app/sticky_window.h"
#include "base/clock.h"
#include "base/serial_queue.h"
#include "hud/launch_hud.h"
#include "platform/apps/fake_running_applications.h"
#include "platform/desktops/x11/ewmh_desktop_system.h"
#include "platform/windows/x11/compositing.h"
#include "platform/windows/x11/x11_window_system.h"
#include "platform/windows/x11/xcb_connection.h"
#include "support/process.h"
#include "support/qt_application.h"
#include "support/x_keyboard.h"
#include "ui/hud/qt_hud_surface.h"

namespace lw::testing {
namespace {

using platform::WindowNumber;

bool viewable(xcb_connection_t* c, xcb_window_t w) {
  auto* reply = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
  const bool mapped = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
  free(reply);
  return mapped;
}

TEST(LaunchCardOnOpenbox, AppearsWithoutTakingTheFocusAndEscapeAsksToCancel) {
  ensureApplication();
  auto connection = std::make_shared<platform::x11::XcbConnection>();
  ASSERT_TRUE(connection->ok());
  platform::x11::X11WindowSystem windows(connection);

  ChildProcess xterm({"xterm", "-T", "larchwise-card-focus", "-geometry", "80x24+40+50"});
  std::optional<WindowNumber> terminal;
  ASSERT_TRUE(waitFor([&] {
    for (const auto& e : windows.windowList(true))
      if (e.ownerPid == xterm.pid()) terminal = e.windowNumber;
    return terminal.has_value();
  }));
  windows.activate(*terminal);
  ASSERT_TRUE(waitFor([&] { return windows.activeWindow() == terminal; }));

  QtMainExecutor main;
  platform::FakeRunningApplications apps;
  platform::x11::EwmhDesktopSystem desktops(connection, SystemClock::shared());
  SerialQueue worker("test.sticky", SystemClock::shared());
  QtHudSurface::Options options;
  options.compositingManagerRunning = [connection] { return platform::x11::compositingManagerRunning(*connection); };
  options.makeSticky = stickyOnAllDesktops(desktops, worker, SystemClock::shared());
  QtHudSurface surface(options);
  LaunchHUD hud({surface, main, SystemClock::shared(), apps, {}, {}, {}});
  surface.setHandlers(
      {.keyDown = [&hud](HudKey key) { return hud.handleKeyDown(key); }, .click = [&hud] { hud.handleClick(); }});

  hud.show(HUDState::Loading{"Work", "Preparing", 0, 0}, {});
  ASSERT_TRUE(waitWithEvents([&] { return surface.window() && surface.window()->isVisible(); }));
  const auto card = static_cast<xcb_window_t>(surface.window()->winId());
  ASSERT_TRUE(waitWithEvents([&] { return viewable(connection->conn(), card); }));
  EXPECT_EQ(windows.activeWindow(), terminal);
  // On every desktop (openbox reports it as the desktop 0xFFFFFFFF only, never as a sticky state),
  // asked for again each time the card comes back.
  for (int shown = 0; shown < 2; ++shown) {
    EXPECT_TRUE(waitWithEvents([&] { return desktops.desktopOfWindow(card) == platform::kAllDesktops; }));
    if (shown == 0) {
      surface.orderOut();
      ASSERT_TRUE(waitWithEvents([&] { return !viewable(connection->conn(), card); }));
      surface.orderFront();
      ASSERT_TRUE(waitWithEvents([&] { return viewable(connection->conn(), card); }));
    }
  }
  EXPECT_EQ(windows.activeWindow(), terminal);
  // Without a compositor a dim window would black the screen out.
  EXPECT_TRUE(surface.dimWindows().empty());

  // Escape reaches the card while the application has the keyboard.
  QWidget own;
  own.setWindowTitle("larchwise-card-owner");
  own.resize(200, 100);
  own.show();
  ASSERT_TRUE(waitWithEvents([&] { return viewable(connection->conn(), static_cast<xcb_window_t>(own.winId())); }));
  windows.activate(static_cast<WindowNumber>(own.winId()));
  ASSERT_TRUE(waitWithEvents([&] { return own.isActiveWindow(); }));
  XKeyboard keyboard;
  ASSERT_TRUE(keyboard.ok());
  keyboard.chord({0xff1b});  // Escape
  EXPECT_TRUE(waitWithEvents([&] { return hud.confirmingCancel(); }));
  EXPECT_TRUE(xterm.terminate());
}

}  // namespace
}  // namespace lw::testing
