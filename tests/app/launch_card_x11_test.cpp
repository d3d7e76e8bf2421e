// The launch card on the private display with openbox, which composites nothing: it appears
// without taking the focus from the active program, on every desktop, dims nothing, and leaves the
// keys of the application's other windows to them. Its window is shaped to the card (no black
// margin), stays above windows opened after it, and its Cancel button or a click on it lets its
// keys reach it while another program had the keyboard; the question's Yes button cancels. With two
// monitors it comes up on the one under the pointer.

#include <gtest/gtest.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QKeyEvent>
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
#include "support/randr_monitors.h"
#include "support/x_keyboard.h"
#include "support/x_pointer.h"
#include "ui/hud/launch_hud_views.h"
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

// Whether the window manager has let the window go: no WM_STATE, or the Withdrawn state.
bool withdrawn(xcb_connection_t* c, xcb_window_t w) {
  auto* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 8, "WM_STATE"), nullptr);
  if (!atom) return false;
  auto* reply = xcb_get_property_reply(c, xcb_get_property(c, 0, w, atom->atom, XCB_ATOM_ANY, 0, 2), nullptr);
  free(atom);
  const bool gone = reply && (xcb_get_property_value_length(reply) < 4 ||
                              *static_cast<const std::uint32_t*>(xcb_get_property_value(reply)) == 0);
  free(reply);
  return gone;
}

// Counts the Escape presses a window receives.
class EscapeCounter final : public QObject {
 public:
  explicit EscapeCounter(QObject* watched) { watched->installEventFilter(this); }
  int presses = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    presses += e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape;
    return false;
  }
};

TEST(LaunchCardOnOpenbox, AppearsWithoutTakingTheFocusAndLeavesOtherWindowsTheirKeys) {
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
      // A window is mapped again only once its manager has withdrawn it (ICCCM 4.1.4): icewm
      // drops a map request that comes before.
      ASSERT_TRUE(
          waitWithEvents([&] { return !viewable(connection->conn(), card) && withdrawn(connection->conn(), card); }));
      surface.orderFront();
      ASSERT_TRUE(waitWithEvents([&] { return viewable(connection->conn(), card); }));
    }
  }
  EXPECT_EQ(windows.activeWindow(), terminal);
  // Without a compositor a dim window would black the screen out.
  EXPECT_TRUE(surface.dimWindows().empty());

  // Escape in another window of the application (a dialog, say) is that window's, not the card's.
  QWidget own;
  own.setWindowTitle("larchwise-card-owner");
  own.resize(200, 100);
  own.show();
  EscapeCounter ownKeys(&own);
  ASSERT_TRUE(waitWithEvents([&] { return viewable(connection->conn(), static_cast<xcb_window_t>(own.winId())); }));
  windows.activate(static_cast<WindowNumber>(own.winId()));
  ASSERT_TRUE(waitWithEvents([&] { return own.isActiveWindow(); }));
  XKeyboard keyboard;
  ASSERT_TRUE(keyboard.ok());
  keyboard.chord({0xff1b});  // Escape
  EXPECT_TRUE(waitWithEvents([&] { return ownKeys.presses == 1; }));
  EXPECT_FALSE(hud.confirmingCancel());
  hud.dismiss();
  EXPECT_TRUE(xterm.terminate());
}

// The extents of the window's bounding shape; none when the window is not shaped.
std::optional<QRect> boundingShape(xcb_connection_t* c, xcb_window_t w) {
  auto* reply = xcb_shape_query_extents_reply(c, xcb_shape_query_extents(c, w), nullptr);
  std::optional<QRect> shape;
  if (reply && reply->bounding_shaped)
    shape = QRect(reply->bounding_shape_extents_x, reply->bounding_shape_extents_y, reply->bounding_shape_extents_width,
                  reply->bounding_shape_extents_height);
  free(reply);
  return shape;
}

std::optional<WindowNumber> windowOf(const platform::x11::X11WindowSystem& windows, pid_t pid) {
  for (const auto& e : windows.windowList(true))
    if (e.ownerPid == pid) return e.windowNumber;
  return std::nullopt;
}

// The root position of a window's top-left corner, as X has it.
QPoint rootOriginOf(xcb_connection_t* c, xcb_window_t w) {
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  auto* moved = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr);
  const QPoint at = moved ? QPoint(moved->dst_x, moved->dst_y) : QPoint(-1, -1);
  free(moved);
  return at;
}

// The innermost window X finds at a root point, shapes counted: what a click there reaches.
xcb_window_t windowAt(xcb_connection_t* c, QPoint at) {
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  xcb_window_t found = root;
  for (int depth = 0; depth < 8; ++depth) {
    auto* r = xcb_translate_coordinates_reply(
        c,
        xcb_translate_coordinates(c, root, found, static_cast<std::int16_t>(at.x()), static_cast<std::int16_t>(at.y())),
        nullptr);
    const xcb_window_t child = r ? r->child : xcb_window_t{XCB_WINDOW_NONE};
    free(r);
    if (child == XCB_WINDOW_NONE) break;
    found = child;
  }
  return found;
}

// Clicks at a point of the card window, given in its own coordinates, aimed by where X has the
// window (Qt learns of a move a moment later), once a click there reaches the card: the manager
// moves and resizes a taller card a moment after the card has taken its new shape.
bool clickOnCard(xcb_connection_t* c, XPointer& pointer, QWidget& card, QPointF at) {
  const auto window = static_cast<xcb_window_t>(card.winId());
  QPoint root;
  if (!waitWithEvents([&] {
        root = rootOriginOf(c, window) + at.toPoint();
        return windowAt(c, root) == window;
      }))
    return false;
  pointer.moveTo(root.x(), root.y());
  pointer.press();
  pointer.release();
  return true;
}

TEST(LaunchCardOnOpenbox, IsShapedStaysAboveNewWindowsAndItsCancelButtonAndKeysWorkOverAnotherProgram) {
  ensureApplication();
  auto connection = std::make_shared<platform::x11::XcbConnection>();
  ASSERT_TRUE(connection->ok());
  platform::x11::X11WindowSystem windows(connection);
  ASSERT_FALSE(platform::x11::compositingManagerRunning(*connection));

  ChildProcess xterm({"xterm", "-T", "larchwise-card-cancel", "-geometry", "80x24+40+50"});
  std::optional<WindowNumber> terminal;
  ASSERT_TRUE(waitFor([&] { return (terminal = windowOf(windows, xterm.pid())).has_value(); }));
  windows.activate(*terminal);
  ASSERT_TRUE(waitFor([&] { return windows.activeWindow() == terminal; }));

  QtMainExecutor main;
  platform::FakeRunningApplications apps;
  int cancels = 0;
  QtHudSurface::Options options;
  options.compositingManagerRunning = [connection] { return platform::x11::compositingManagerRunning(*connection); };
  QtHudSurface surface(options);
  LaunchHUD hud({surface, main, SystemClock::shared(), apps, {}, [&] { ++cancels; }, {}});
  surface.setHandlers({.keyDown = [&hud](HudKey key) { return hud.handleKeyDown(key); },
                       .control = [&hud](HudControl control) { hud.handleControl(control); },
                       .click = [&hud] { hud.handleClick(); }});

  hud.show(HUDState::Loading{"Work", "Preparing", 0, 0}, {});
  ASSERT_TRUE(waitWithEvents([&] { return surface.window() && surface.window()->isVisible(); }));
  QWidget& cardWindow = *surface.window();
  const auto card = static_cast<xcb_window_t>(cardWindow.winId());
  ASSERT_TRUE(waitWithEvents([&] { return viewable(connection->conn(), card); }));
  EXPECT_EQ(windows.activeWindow(), terminal);

  // Shaped to the card: the translucent margin that would be drawn black is not part of the window.
  const auto shape = boundingShape(connection->conn(), card);
  ASSERT_TRUE(shape);
  const QRectF cardRect = surface.hostView()->contentSubview()->cardRect();
  EXPECT_NEAR(shape->width(), cardRect.width(), 2);
  EXPECT_NEAR(shape->left(), cardRect.left(), 2);
  EXPECT_LT(shape->width(), cardWindow.width());

  // A window opened by the launch after the card comes up below it.
  const QPoint cardOrigin = cardWindow.mapToGlobal(QPoint(0, 0));
  ChildProcess opened({"xterm", "-T", "larchwise-card-newcomer", "-geometry",
                       "80x24+" + std::to_string(cardOrigin.x()) + "+" + std::to_string(cardOrigin.y())});
  std::optional<WindowNumber> newcomer;
  ASSERT_TRUE(waitFor([&] { return (newcomer = windowOf(windows, opened.pid())).has_value(); }));
  hud.updateState(HUDState::Loading{"Work", "Terminal", 1, 2});
  EXPECT_TRUE(waitWithEvents([&] {
    const auto order = windows.stackingOrder();
    const auto cardAt = std::find(order.begin(), order.end(), static_cast<WindowNumber>(card));
    const auto newAt = std::find(order.begin(), order.end(), *newcomer);
    return cardAt != order.end() && newAt != order.end() && cardAt < newAt;
  }));
  windows.activate(*terminal);
  ASSERT_TRUE(waitFor([&] { return windows.activeWindow() == terminal; }));

  // The Cancel button asks, and having taken the keyboard, Return answers.
  XPointer pointer;
  ASSERT_TRUE(pointer.ok());
  XKeyboard keyboard;
  ASSERT_TRUE(keyboard.ok());
  surface.resetToRest();
  const auto cancelButton = surface.hostView()->contentSubview()->cancelControlRect();
  ASSERT_TRUE(cancelButton);
  ASSERT_TRUE(clickOnCard(connection->conn(), pointer, cardWindow, cancelButton->center()));
  ASSERT_TRUE(waitWithEvents([&] { return hud.confirmingCancel(); }));
  ASSERT_TRUE(waitWithEvents([&] { return windows.activeWindow() == static_cast<WindowNumber>(card); }));
  keyboard.chord({0xff0d});  // Return
  EXPECT_TRUE(waitWithEvents([&] { return cancels == 1; }));

  // A click anywhere on a loading card takes the keyboard from the terminal; Escape then asks.
  hud.show(HUDState::Loading{"Work", "Preparing", 0, 0}, {});
  ASSERT_TRUE(waitWithEvents([&] { return viewable(connection->conn(), card); }));
  windows.activate(*terminal);
  ASSERT_TRUE(waitFor([&] { return windows.activeWindow() == terminal; }));
  surface.resetToRest();
  ASSERT_TRUE(clickOnCard(connection->conn(), pointer, cardWindow, cardRect.bottomLeft() + QPointF(40, -8)));
  ASSERT_TRUE(waitWithEvents([&] { return windows.activeWindow() == static_cast<WindowNumber>(card); }));
  EXPECT_FALSE(hud.confirmingCancel());
  keyboard.chord({0xff1b});  // Escape
  EXPECT_TRUE(waitWithEvents([&] { return hud.confirmingCancel(); }));
  keyboard.chord({0xff1b});  // and leaves the question again
  EXPECT_TRUE(waitWithEvents([&] { return !hud.confirmingCancel(); }));
  EXPECT_EQ(cancels, 1);

  // The whole question lies on the card's window as X shapes it, and its Yes button cancels.
  EXPECT_TRUE(opened.terminate());  // nothing of the launch's lies over the card
  keyboard.chord({0xff1b});
  ASSERT_TRUE(waitWithEvents([&] { return hud.confirmingCancel(); }));
  const auto question = surface.hostView()->contentSubview()->questionLayout();
  ASSERT_TRUE(question);
  ASSERT_TRUE(waitWithEvents([&] {
    const auto asked = boundingShape(connection->conn(), card);
    return asked && asked->contains(question->confirmCancel.toAlignedRect()) &&
           asked->contains(question->keepOpening.toAlignedRect());
  }));
  surface.resetToRest();
  ASSERT_TRUE(clickOnCard(connection->conn(), pointer, cardWindow, question->confirmCancel.center()));
  EXPECT_TRUE(waitWithEvents([&] { return cancels == 2; }));
  hud.dismiss();
  EXPECT_TRUE(xterm.terminate());
}

// The root position of a window's centre, as X has it.
QPoint rootCentreOf(xcb_connection_t* c, xcb_window_t w) {
  QPoint centre;
  auto* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  auto* moved = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr);
  if (geometry && moved) centre = QPoint(moved->dst_x + geometry->width / 2, moved->dst_y + geometry->height / 2);
  free(geometry);
  free(moved);
  return centre;
}

QPoint pointerOnRoot(xcb_connection_t* c) {
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  auto* reply = xcb_query_pointer_reply(c, xcb_query_pointer(c, root), nullptr);
  const QPoint at = reply ? QPoint(reply->root_x, reply->root_y) : QPoint();
  free(reply);
  return at;
}

TEST(LaunchCardOnOpenbox, ComesUpOnTheMonitorUnderThePointer) {
  // The primary monitor on the left, a second one on the right; both go when the test ends.
  RandrMonitors split;
  split.clearUserMonitors();
  ASSERT_TRUE(split.add("larchwise-card-left", {0, 0, 960, 1080}, true, true) &&
              split.add("larchwise-card-right", {960, 0, 960, 1080}));
  ensureApplication();
  ASSERT_TRUE(waitWithEvents([] { return QGuiApplication::screens().size() == 2; }))
      << "Qt sees " << QGuiApplication::screens().size() << " screens";
  auto connection = std::make_shared<platform::x11::XcbConnection>();
  ASSERT_TRUE(connection->ok());
  XPointer pointer;
  ASSERT_TRUE(pointer.ok());
  const QPoint pointerWas = pointerOnRoot(connection->conn());

  QtMainExecutor main;
  platform::FakeRunningApplications apps;
  QtHudSurface::Options options;
  options.compositingManagerRunning = [connection] { return platform::x11::compositingManagerRunning(*connection); };
  QtHudSurface surface(options);
  LaunchHUD hud({surface, main, SystemClock::shared(), apps, {}, {}, {}});

  struct Case {
    QPoint pointerAt;
    QRect monitor;
  };
  const Case cases[] = {{{1500, 300}, {960, 0, 960, 1080}}, {{200, 800}, {0, 0, 960, 1080}}};
  for (const auto& c : cases) {
    pointer.moveTo(c.pointerAt.x(), c.pointerAt.y());
    ASSERT_TRUE(waitWithEvents([&] { return pointerOnRoot(connection->conn()) == c.pointerAt; }));
    hud.show(HUDState::Loading{"Work", "Preparing", 0, 0}, {});
    ASSERT_TRUE(waitWithEvents([&] { return surface.window() && surface.window()->isVisible(); }));
    const auto card = static_cast<xcb_window_t>(surface.window()->winId());
    ASSERT_TRUE(waitWithEvents([&] { return viewable(connection->conn(), card); }));
    EXPECT_TRUE(waitWithEvents([&] { return c.monitor.contains(rootCentreOf(connection->conn(), card)); }))
        << "pointer at " << c.pointerAt.x() << "," << c.pointerAt.y() << ", card centred at "
        << rootCentreOf(connection->conn(), card).x() << "," << rootCentreOf(connection->conn(), card).y();
    hud.dismiss();
    // Shown again only once the manager has withdrawn it: icewm drops the move of a window it
    // is still letting go.
    ASSERT_TRUE(
        waitWithEvents([&] { return !viewable(connection->conn(), card) && withdrawn(connection->conn(), card); }));
  }
  pointer.moveTo(pointerWas.x(), pointerWas.y());
}

}  // namespace
}  // namespace lw::testing
