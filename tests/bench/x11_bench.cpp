// The windows layer's speed on the current display with 10, 50 and 200 xterms: the list next to the
// least any xcb client can spend on the same information, and a run of frame moves read back.
// Started by scripts/bench, which brings up a private Xvfb with a window manager.

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/windows/x11/x11_window_system.h"
#include "support/process.h"

namespace {

using Clock = std::chrono::steady_clock;
using lw::platform::WindowNumber;
using lw::platform::x11::X11WindowSystem;
using lw::testing::ChildProcess;

constexpr int kListRuns = 9;
constexpr int kMoves = 20;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

template <typename F>
double medianMilliseconds(F&& run) {
  std::vector<double> times;
  for (int i = 0; i < kListRuns; ++i) {
    auto start = Clock::now();
    run();
    times.push_back(millisecondsSince(start));
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// The floor: the stacking list, then every request the list needs for every window sent before the
// first reply is read, on a connection and atoms prepared beforehand.
class XcbFloor {
 public:
  XcbFloor() : c_(xcb_connect(nullptr, nullptr)) {
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    for (auto* name : {"_NET_CLIENT_LIST_STACKING", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_PID", "_NET_WM_STATE",
                       "_NET_WM_NAME", "UTF8_STRING", "_NET_FRAME_EXTENTS"}) {
      auto* r = xcb_intern_atom_reply(
          c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::string(name).size()), name), nullptr);
      atoms_.push_back(r ? r->atom : xcb_atom_t{XCB_ATOM_NONE});
      free(r);
    }
  }
  ~XcbFloor() { xcb_disconnect(c_); }
  XcbFloor(const XcbFloor&) = delete;
  XcbFloor& operator=(const XcbFloor&) = delete;

  // Returns how many windows answered, so the work cannot be optimised away.
  std::size_t list() {
    enum { stacking, wmState, type, pid, state, name, utf8, extents };
    auto* r =
        xcb_get_property_reply(c_, xcb_get_property(c_, 0, root_, atoms_[stacking], XCB_ATOM_WINDOW, 0, 4096), nullptr);
    if (!r) return 0;
    auto* first = static_cast<xcb_window_t*>(xcb_get_property_value(r));
    std::vector<xcb_window_t> windows(first, first + xcb_get_property_value_length(r) / 4);
    free(r);
    struct Cookies {
      xcb_get_property_cookie_t properties[9];
      xcb_get_geometry_cookie_t geometry;
      xcb_translate_coordinates_cookie_t translate;
      xcb_get_window_attributes_cookie_t attributes;
    };
    std::vector<Cookies> cookies;
    cookies.reserve(windows.size());
    for (auto w : windows) {
      auto ask = [&](xcb_atom_t property, xcb_atom_t kind, std::uint32_t length) {
        return xcb_get_property(c_, 0, w, property, kind, 0, length);
      };
      cookies.push_back({{ask(atoms_[wmState], XCB_ATOM_ANY, 2), ask(atoms_[type], XCB_ATOM_ATOM, 64),
                          ask(atoms_[pid], XCB_ATOM_CARDINAL, 1), ask(XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 64),
                          ask(atoms_[state], XCB_ATOM_ATOM, 64), ask(atoms_[name], atoms_[utf8], 256),
                          ask(XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 256), ask(XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 256),
                          ask(atoms_[extents], XCB_ATOM_CARDINAL, 4)},
                         xcb_get_geometry(c_, w),
                         xcb_translate_coordinates(c_, w, root_, 0, 0),
                         xcb_get_window_attributes(c_, w)});
    }
    std::size_t answered = 0;
    for (auto& k : cookies) {
      for (auto& p : k.properties) free(xcb_get_property_reply(c_, p, nullptr));
      auto* g = xcb_get_geometry_reply(c_, k.geometry, nullptr);
      answered += g != nullptr;
      free(g);
      free(xcb_translate_coordinates_reply(c_, k.translate, nullptr));
      free(xcb_get_window_attributes_reply(c_, k.attributes, nullptr));
    }
    return answered;
  }

 private:
  xcb_connection_t* c_;
  xcb_window_t root_ = XCB_NONE;
  std::vector<xcb_atom_t> atoms_;
};

// Starts xterms until `count` run and waits until the window manager lists them all.
bool startXterms(std::vector<std::unique_ptr<ChildProcess>>& xterms, std::size_t count, X11WindowSystem& ws) {
  while (xterms.size() < count) {
    auto title = "larchwise-bench-" + std::to_string(xterms.size());
    xterms.push_back(std::make_unique<ChildProcess>(
        std::vector<std::string>{"xterm", "-T", title, "-geometry", "40x10+20+20", "-e", "sleep", "100000"}));
  }
  if (!lw::testing::waitFor([&] { return ws.stackingOrder().size() >= count; }, std::chrono::seconds(300)))
    return false;
  // Fresh xterms keep the server and the manager busy for a moment; measure once they are quiet.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  return true;
}

}  // namespace

int main() {
  X11WindowSystem ws;
  if (!ws.isTrusted()) {
    std::fprintf(stderr, "larchwise-x11-bench: needs an X display with an EWMH window manager (run scripts/bench)\n");
    return 1;
  }
  XcbFloor floor;
  std::vector<std::unique_ptr<ChildProcess>> xterms;
  int status = 0;
  std::printf("%8s %12s %12s %8s %16s %s\n", "windows", "list ms", "floor ms", "ratio", "20 moves ms",
              "moves read back");
  for (std::size_t count : {10u, 50u, 200u}) {
    if (!startXterms(xterms, count, ws)) {
      std::fprintf(stderr, "larchwise-x11-bench: the window manager did not list %zu xterms in time\n", count);
      status = 1;
      break;
    }
    std::size_t listed = 0, answered = 0;
    double list = medianMilliseconds([&] { listed = ws.windowList(false).size(); });
    double floorTime = medianMilliseconds([&] { answered = floor.list(); });
    if (listed < count || answered < count) {
      std::fprintf(stderr, "larchwise-x11-bench: listed %zu, the floor %zu of %zu windows\n", listed, answered, count);
      status = 1;
    }
    // The frontmost window goes back and forth; every move waits for the manager and reads back.
    WindowNumber window = ws.stackingOrder().front();
    const lw::Rect frames[] = {lw::Rect(100, 100, 500, 300), lw::Rect(300, 200, 500, 300)};
    int verified = 0;
    auto start = Clock::now();
    for (int i = 0; i < kMoves; ++i) verified += ws.setFrame(window, frames[i % 2]);
    double moves = millisecondsSince(start);
    if (verified != kMoves) status = 1;
    std::printf("%8zu %12.2f %12.2f %7.2fx %16.1f %d/%d\n", count, list, floorTime, list / floorTime, moves, verified,
                kMoves);
    std::fflush(stdout);
  }
  for (auto& xterm : xterms) xterm->terminate(std::chrono::seconds(2));
  return status;
}
