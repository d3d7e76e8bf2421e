// The windows and displays layers against the test display: real openbox, real xterms.

#include <gtest/gtest.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "base/clock.h"
#include "base/executor.h"
#include "base/uuid.h"
#include "platform/desktops/x11/ewmh_desktop_system.h"
#include "platform/displays/x11/randr_display_source.h"
#include "platform/windows/window_arrivals.h"
#include "platform/windows/x11/answer_watch.h"
#include "platform/windows/x11/x11_window_system.h"
#include "support/process.h"
#include "support/randr_monitors.h"
#include "support/x11_desktops.h"

namespace {

using lw::Rect;
using lw::platform::WindowNumber;
using lw::platform::x11::X11WindowSystem;
using lw::testing::ChildProcess;
using lw::testing::terminalShellStarted;
using lw::testing::waitFor;

std::optional<WindowNumber> waitForWindowOf(X11WindowSystem& ws, pid_t pid) {
  std::optional<WindowNumber> found;
  waitFor([&] {
    for (const auto& e : ws.windowList(true))
      if (e.ownerPid == pid) found = e.windowNumber;
    return found.has_value();
  });
  return found;
}

// openbox and fluxbox put windows of other Desktops in the iconic state without the hidden hint:
// such a window is elsewhere, not minimised, in every reading.
TEST(X11Windows, AWindowOnAnotherDesktopIsNotMinimisedButAMinimisedOneIs) {
  X11WindowSystem ws;
  lw::platform::x11::EwmhDesktopSystem desktops;
  LW_REQUIRE_DESKTOPS(desktops, 2u);
  ChildProcess elsewhere({"xterm", "-T", "larchwise-elsewhere", "-geometry", "40x10+40+50"});
  ChildProcess minimised({"xterm", "-T", "larchwise-minimised", "-geometry", "40x10+400+50"});
  auto away = waitForWindowOf(ws, elsewhere.pid());
  auto iconic = waitForWindowOf(ws, minimised.pid());
  ASSERT_TRUE(away && iconic);
  ASSERT_TRUE(desktops.moveWindowToDesktop(*away, 1));
  ASSERT_TRUE(ws.setMinimized(*iconic, true));

  EXPECT_EQ(ws.isMinimized(*away), false);
  EXPECT_EQ(ws.isMinimized(*iconic), true);
  auto described = ws.describeWindows({*away, *iconic});
  ASSERT_EQ(described.size(), 2u);
  EXPECT_FALSE(described[0].isMinimized);
  EXPECT_TRUE(described[1].isMinimized);
}

TEST(X11Windows, ListsXtermWithOwnerPidTitleAndBounds) {
  X11WindowSystem ws;
  ASSERT_TRUE(ws.isTrusted());
  ChildProcess xterm({"xterm", "-T", "larchwise-list", "-geometry", "80x24+40+50"});
  auto window = waitForWindowOf(ws, xterm.pid());
  ASSERT_TRUE(window);

  auto entries = ws.describeWindows({*window});
  ASSERT_EQ(entries.size(), 1u);
  const auto& e = entries[0];
  EXPECT_EQ(e.layer, 0);
  EXPECT_TRUE(e.isOnscreen);
  EXPECT_EQ(e.title, "larchwise-list");
  EXPECT_EQ(e.ownerName, "XTerm");
  EXPECT_GT(e.bounds.size.width, 100);
  EXPECT_GT(e.bounds.size.height, 100);
  // Decorations are part of the frame: openbox's title bar makes it taller than the client area.
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  auto* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, *window), nullptr);
  ASSERT_TRUE(geometry);
  EXPECT_GT(e.bounds.size.height, geometry->height);
  EXPECT_GE(e.bounds.size.width, geometry->width);
  free(geometry);
  xcb_disconnect(c);
  EXPECT_EQ(ws.windowsOfProcess(xterm.pid()), std::vector<WindowNumber>{*window});
  EXPECT_EQ(ws.pidOfWindow(*window), xterm.pid());
  EXPECT_EQ(ws.kind(*window), lw::platform::WindowKind::standard);
}

std::string describe(const std::optional<Rect>& r) {
  if (!r) return "no frame";
  return std::to_string(r->origin.x) + "," + std::to_string(r->origin.y) + " " + std::to_string(r->size.width) + "x" +
         std::to_string(r->size.height);
}

TEST(X11Windows, MovesResizesMinimisesActivatesAndClosesAnXterm) {
  X11WindowSystem ws;
  ASSERT_TRUE(ws.isTrusted());
  ChildProcess xterm({"xterm", "-T", "larchwise-move"});
  auto window = waitForWindowOf(ws, xterm.pid());
  ASSERT_TRUE(window);

  // xterm resizes in character cells: the size read back is the one its hints allow.
  auto hints = ws.sizeHints(*window);
  ASSERT_TRUE(hints);
  EXPECT_GT(hints->increment.width, 1);
  EXPECT_FALSE(hints->fixedSize());
  ASSERT_TRUE(ws.setPosition(*window, {200, 150})) << describe(ws.frame(*window));
  ASSERT_TRUE(ws.setSize(*window, {640, 420})) << describe(ws.frame(*window));
  auto f = ws.frame(*window);
  ASSERT_TRUE(f);
  EXPECT_NEAR(f->origin.x, 200, 2);
  EXPECT_NEAR(f->origin.y, 150, 2);
  EXPECT_TRUE(lw::platform::sizeAnswers({640, 420}, f->size, hints, 2)) << describe(f);
  EXPECT_LE(f->size.width, 641);

  // One request for the whole frame lands where it is asked, size as the hints allow.
  Rect asked(300, 40, 700, 500);
  ASSERT_TRUE(ws.setFrame(*window, asked)) << describe(ws.frame(*window));
  f = ws.frame(*window);
  ASSERT_TRUE(f);
  EXPECT_NEAR(f->origin.x, 300, 2);
  EXPECT_NEAR(f->origin.y, 40, 2);
  EXPECT_TRUE(lw::platform::sizeAnswers(asked.size, f->size, hints, 2)) << describe(f);

  ASSERT_TRUE(ws.setMinimized(*window, true));
  EXPECT_EQ(ws.isMinimized(*window), true);
  auto list = ws.windowList(true);
  EXPECT_TRUE(std::none_of(list.begin(), list.end(), [&](const auto& e) { return e.windowNumber == *window; }))
      << "a minimised window is not on screen";

  ASSERT_TRUE(ws.setMinimized(*window, false));
  EXPECT_EQ(ws.isMinimized(*window), false);

  ASSERT_TRUE(ws.activate(*window));
  EXPECT_EQ(ws.activeWindow(), *window);
  EXPECT_EQ(ws.windowList(true).front().windowNumber, *window);
  EXPECT_EQ(ws.stackingOrder().front(), *window);

  ASSERT_TRUE(waitFor([&] { return terminalShellStarted(xterm.pid()); }));
  ASSERT_TRUE(ws.close(*window));
  EXPECT_TRUE(xterm.waitForExit(std::chrono::seconds(10))) << "xterm did not close on WM_DELETE_WINDOW";
}

// The asynchronous forms return at once; the answer comes in steps posted on the caller's executor.
TEST(X11Windows, MovesAndActivatesWithoutWaitingAnsweringOnTheExecutor) {
  X11WindowSystem ws;
  ASSERT_TRUE(ws.isTrusted());
  ChildProcess xterm({"xterm", "-T", "larchwise-async"});
  ChildProcess other({"xterm", "-T", "larchwise-async-other"});
  auto window = waitForWindowOf(ws, xterm.pid());
  auto otherWindow = waitForWindowOf(ws, other.pid());
  ASSERT_TRUE(window && otherWindow);
  ASSERT_TRUE(ws.activate(*otherWindow));

  lw::FakeClock clock;
  lw::ManualExecutor main(clock);
  // Half a step of virtual time for every 10 ms of real time: the manager gets about the second
  // of real time the waiting form would give it.
  auto answer = [&](const std::function<void(std::function<void(bool)>)>& start) {
    std::optional<bool> result;
    start([&](bool ok) { result = ok; });
    EXPECT_FALSE(result) << "answered before the executor ran";
    waitFor([&] {
      main.advanceBy(lw::platform::x11::kAnswerStep / 2);
      return result.has_value();
    });
    return result;
  };

  auto hints = ws.sizeHints(*window);
  Rect asked(260, 90, 700, 500);
  EXPECT_EQ(answer([&](auto done) { ws.setFrameAsync(*window, asked, main, done); }), true);
  auto f = ws.frame(*window);
  ASSERT_TRUE(f);
  EXPECT_NEAR(f->origin.x, 260, 2);
  EXPECT_NEAR(f->origin.y, 90, 2);
  EXPECT_TRUE(lw::platform::sizeAnswers(asked.size, f->size, hints, 2)) << describe(f);
  // Already there: answered without a request, still on the executor.
  EXPECT_EQ(answer([&](auto done) { ws.setFrameAsync(*window, asked, main, done); }), true);

  EXPECT_EQ(answer([&](auto done) { ws.activateAsync(*window, main, done); }), true);
  EXPECT_EQ(ws.activeWindow(), *window);

  WindowNumber bogus = 0x7ffffff0;
  EXPECT_EQ(answer([&](auto done) { ws.setFrameAsync(bogus, asked, main, done); }), false);
  EXPECT_EQ(answer([&](auto done) { ws.activateAsync(bogus, main, done); }), false);
}

// A client of another machine names its pid there; here that pid is some unrelated process.
// Arrivals: the windows mapped before the watch come once as its first batch; a new xterm comes
// with its process once it is mapped; moving it to another Desktop reports it again.
TEST(X11Windows, ArrivalsReportMappedWindowsWithTheirProcessAndTheirChanges) {
  X11WindowSystem ws;
  lw::platform::x11::EwmhDesktopSystem desktops;
  LW_REQUIRE_DESKTOPS(desktops, 2u);
  ChildProcess before({"xterm", "-T", "larchwise-arrival-before", "-geometry", "40x10+40+50"});
  auto old = waitForWindowOf(ws, before.pid());
  ASSERT_TRUE(old);

  std::mutex mutex;
  std::vector<lw::platform::WindowArrival> heard;
  auto* source = ws.arrivals();
  ASSERT_NE(source, nullptr);
  auto subscription = source->observeArrivals([&](const std::vector<lw::platform::WindowArrival>& batch) {
    std::lock_guard lock(mutex);
    heard.insert(heard.end(), batch.begin(), batch.end());
  });
  auto count = [&](WindowNumber w) {
    std::lock_guard lock(mutex);
    return std::count_if(heard.begin(), heard.end(), [&](const auto& a) { return a.window == w; });
  };
  ASSERT_TRUE(waitFor([&] { return count(*old) == 1; })) << "the window mapped before the watch";

  ChildProcess launched({"xterm", "-T", "larchwise-arrival-new", "-geometry", "40x10+400+50"});
  auto fresh = waitForWindowOf(ws, launched.pid());
  ASSERT_TRUE(fresh);
  ASSERT_TRUE(waitFor([&] { return count(*fresh) >= 1; }));
  {
    std::lock_guard lock(mutex);
    auto first = std::find_if(heard.begin(), heard.end(), [&](const auto& a) { return a.window == *fresh; });
    EXPECT_EQ(first->pid, launched.pid());
  }
  const auto arrivalsOfFresh = count(*fresh);
  ASSERT_TRUE(desktops.moveWindowToDesktop(*fresh, 1));
  EXPECT_TRUE(waitFor([&] { return count(*fresh) > arrivalsOfFresh; })) << "its Desktop changed";
  EXPECT_EQ(count(*old), 1) << "an unchanged window is not reported again";
}

TEST(X11Windows, APidFromAnotherMachineIsNotTrusted) {
  X11WindowSystem ws;
  ASSERT_TRUE(ws.isTrusted());
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  auto* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  auto intern = [&](const char* name) {
    auto* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    xcb_atom_t a = r->atom;
    free(r);
    return a;
  };
  auto makeWindow = [&](const char* machine) {
    xcb_window_t w = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 10, 10, 300, 200, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, 0, nullptr);
    std::uint32_t pid = static_cast<std::uint32_t>(::getpid());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, intern("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(std::strlen(machine)), machine);
    xcb_map_window(c, w);
    xcb_flush(c);
    return w;
  };
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  xcb_window_t local = makeWindow(host);
  xcb_window_t remote = makeWindow("elsewhere.example");
  ASSERT_TRUE(waitFor([&] { return ws.describeWindows({local, remote}).size() == 2; }));
  EXPECT_EQ(ws.pidOfWindow(local), ::getpid());
  EXPECT_FALSE(ws.pidOfWindow(remote));
  EXPECT_EQ(ws.describeWindows({remote}).at(0).ownerPid, 0);
  auto mine = ws.windowsOfProcess(::getpid());
  EXPECT_EQ(mine, std::vector<WindowNumber>{local});
  xcb_disconnect(c);
}

TEST(X11Windows, TheTestDisplayWithItsManagerGivesWindowControlAndAWaylandSessionDoesNot) {
  ::unsetenv("WAYLAND_DISPLAY");
  ::setenv("XDG_SESSION_TYPE", "x11", 1);
  X11WindowSystem ws;
  EXPECT_EQ(ws.windowControlStatus(), lw::platform::WindowControlStatus::available);
  ::setenv("XDG_SESSION_TYPE", "wayland", 1);
  EXPECT_EQ(ws.windowControlStatus(), lw::platform::WindowControlStatus::waylandSession);
  ::unsetenv("XDG_SESSION_TYPE");
}

TEST(X11Windows, UnknownWindowReadsAbsentAndWritesFail) {
  X11WindowSystem ws;
  // Without a window manager every answer below would hold for the wrong reason.
  ASSERT_TRUE(ws.isTrusted());
  WindowNumber bogus = 0x7fffff;
  EXPECT_FALSE(ws.frame(bogus));
  EXPECT_FALSE(ws.isMinimized(bogus));
  EXPECT_FALSE(ws.sizeHints(bogus));
  EXPECT_FALSE(ws.setPosition(bogus, {0, 0}));
  EXPECT_FALSE(ws.setFrame(bogus, {0, 0, 300, 200}));
  EXPECT_FALSE(ws.setMinimized(bogus, true));
  EXPECT_FALSE(ws.activate(bogus));
  EXPECT_FALSE(ws.close(bogus));
  EXPECT_TRUE(ws.describeWindows({bogus}).empty());
}

TEST(X11Displays, ReadsTheScreenAndASecondMonitorWithStableIdentities) {
  lw::platform::x11::RandrDisplaySource first;
  auto alone = first.displays();
  ASSERT_EQ(alone.size(), 1u);
  EXPECT_TRUE(alone[0].isPrimary);
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  auto* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  Rect whole(0, 0, screen->width_in_pixels, screen->height_in_pixels);
  xcb_disconnect(c);
  EXPECT_EQ(alone[0].frame, whole);
  EXPECT_EQ(alone[0].globalFrame, whole);
  // A manager's own taskbar takes its share of the screen.
  EXPECT_TRUE(whole.contains(alone[0].visibleFrame));
  EXPECT_GT(alone[0].visibleFrame.size.height, whole.size.height / 2);
  EXPECT_TRUE(lw::Uuid::parse(alone[0].identity));

  {
    lw::testing::RandrMonitors extra;
    ASSERT_TRUE(extra.add("larchwise-second", Rect(960, 540, 960, 540)));
    // The list read before is kept until RandR announces the change.
    std::vector<lw::platform::Display> both;
    ASSERT_TRUE(waitFor([&] {
      both = first.displays();
      return both.size() == 2u;
    }));
    EXPECT_EQ(both[0].identity, alone[0].identity) << "the primary stays first";
    EXPECT_EQ(both[1].name, "larchwise-second");
    EXPECT_FALSE(both[1].isPrimary);
    EXPECT_EQ(both[1].globalFrame, Rect(960, 540, 960, 540));
    // Bottom-left screen space: the lower half of a 1080-high primary starts at y 0.
    EXPECT_EQ(both[1].frame, Rect(960, 0, 960, 540));
    EXPECT_NE(both[1].identity, both[0].identity);

    lw::platform::x11::RandrDisplaySource second;  // another connection, as a second run would have
    auto again = second.displays();
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0].identity, both[0].identity);
    EXPECT_EQ(again[1].identity, both[1].identity);
  }
  // Nothing is left behind for the next test.
  EXPECT_TRUE(waitFor([&] { return first.displays().size() == 1u; }));
}

}  // namespace

namespace {

TEST(X11Displays, ReportsAWorkAreaChange) {
  lw::platform::x11::RandrDisplaySource source;
  std::atomic<int> changes{0};
  auto sub = source.observeChanges([&] { ++changes; });

  // Rewriting the work area as a panel would makes the window manager's clients hear of it. The
  // same value goes back, so the manager's own reservations (icewm's taskbar) outlive the test.
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  auto* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  auto* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 13, "_NET_WORKAREA"), nullptr);
  ASSERT_TRUE(atom);
  std::vector<std::uint32_t> area = {0, 0, screen->width_in_pixels, screen->height_in_pixels};
  if (auto* now = xcb_get_property_reply(
          c, xcb_get_property(c, 0, screen->root, atom->atom, XCB_ATOM_CARDINAL, 0, 1024), nullptr)) {
    auto* values = static_cast<std::uint32_t*>(xcb_get_property_value(now));
    if (now->format == 32 && now->value_len >= 4) area.assign(values, values + now->value_len);
    free(now);
  }
  EXPECT_TRUE(lw::testing::waitFor([&] {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, atom->atom, XCB_ATOM_CARDINAL, 32,
                        static_cast<std::uint32_t>(area.size()), area.data());
    xcb_flush(c);
    return lw::testing::waitFor([&] { return changes.load() > 0; }, std::chrono::milliseconds(500));
  }));
  free(atom);
  xcb_disconnect(c);
}

}  // namespace
