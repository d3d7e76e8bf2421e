#include "platform/windows/x11/x11_window_system.h"

#include <unistd.h>
#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <array>
#include <fstream>

#include "platform/windows/x11/xcb_connection.h"

namespace lw::platform::x11 {

namespace {

constexpr std::uint32_t kStickyDesktop = 0xFFFFFFFF;
constexpr std::int32_t kDockLayer = 20;
// Pager-style requests: window managers honour them without focus-stealing checks.
constexpr xcb_ewmh_client_source_type_t kSource = XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER;

std::optional<std::string> processName(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  if (!in || !std::getline(in, name) || name.empty()) return std::nullopt;
  return name;
}

}  // namespace

struct X11WindowSystem::Impl {
  std::shared_ptr<XcbConnection> x;

  xcb_connection_t* c() const { return x->conn(); }
  xcb_ewmh_connection_t* e() const { return x->ewmh(); }

  std::vector<xcb_window_t> stacking() const {
    std::vector<xcb_window_t> out;
    if (!x->ok()) return out;
    xcb_ewmh_get_windows_reply_t r;
    if (xcb_ewmh_get_client_list_stacking_reply(e(), xcb_ewmh_get_client_list_stacking(e(), x->screenNumber()), &r,
                                                nullptr)) {
      out.assign(r.windows, r.windows + r.windows_len);
      xcb_ewmh_get_windows_reply_wipe(&r);
    }
    return out;
  }

  std::vector<xcb_window_t> clientList() const {
    std::vector<xcb_window_t> out;
    if (!x->ok()) return out;
    xcb_ewmh_get_windows_reply_t r;
    if (xcb_ewmh_get_client_list_reply(e(), xcb_ewmh_get_client_list(e(), x->screenNumber()), &r, nullptr)) {
      out.assign(r.windows, r.windows + r.windows_len);
      xcb_ewmh_get_windows_reply_wipe(&r);
    }
    return out;
  }

  // The manager updates its two lists one after the other; a window in either is managed.
  // Client-list order (oldest first), then any window only the stacking list has yet.
  std::vector<xcb_window_t> managedWindows() const {
    auto list = clientList();
    for (auto w : stacking())
      if (std::find(list.begin(), list.end(), w) == list.end()) list.push_back(w);
    return list;
  }

  bool managed(xcb_window_t w) const {
    auto list = managedWindows();
    return std::find(list.begin(), list.end(), w) != list.end();
  }

  // A pid names a process only on the machine the client runs on: a remote client's pid would
  // name some unrelated local process, which terminate must never signal.
  std::optional<pid_t> pid(xcb_window_t w) const {
    std::uint32_t p = 0;
    if (!xcb_ewmh_get_wm_pid_reply(e(), xcb_ewmh_get_wm_pid(e(), w), &p, nullptr) || p == 0) return std::nullopt;
    if (auto machine = x->text(w, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING); machine && !machine->empty()) {
      std::string name(machine->c_str());  // the property may carry a trailing NUL
      if (name != localHostName()) return std::nullopt;
    }
    return static_cast<pid_t>(p);
  }

  static const std::string& localHostName() {
    static const std::string name = [] {
      char buf[256] = {};
      if (::gethostname(buf, sizeof buf - 1) != 0) return std::string();
      return std::string(buf);
    }();
    return name;
  }

  std::vector<xcb_atom_t> states(xcb_window_t w) const {
    std::vector<xcb_atom_t> out;
    xcb_ewmh_get_atoms_reply_t r;
    if (xcb_ewmh_get_wm_state_reply(e(), xcb_ewmh_get_wm_state(e(), w), &r, nullptr)) {
      out.assign(r.atoms, r.atoms + r.atoms_len);
      xcb_ewmh_get_atoms_reply_wipe(&r);
    }
    return out;
  }

  std::vector<xcb_atom_t> types(xcb_window_t w) const {
    std::vector<xcb_atom_t> out;
    xcb_ewmh_get_atoms_reply_t r;
    if (xcb_ewmh_get_wm_window_type_reply(e(), xcb_ewmh_get_wm_window_type(e(), w), &r, nullptr)) {
      out.assign(r.atoms, r.atoms + r.atoms_len);
      xcb_ewmh_get_atoms_reply_wipe(&r);
    }
    return out;
  }

  static bool has(const std::vector<xcb_atom_t>& list, xcb_atom_t a) {
    return std::find(list.begin(), list.end(), a) != list.end();
  }

  std::optional<std::string> title(xcb_window_t w) const {
    xcb_ewmh_get_utf8_strings_reply_t r;
    if (xcb_ewmh_get_wm_name_reply(e(), xcb_ewmh_get_wm_name(e(), w), &r, nullptr)) {
      std::string s(r.strings, r.strings_len);
      xcb_ewmh_get_utf8_strings_reply_wipe(&r);
      return s;
    }
    return x->text(w, XCB_ATOM_WM_NAME, XCB_ATOM_ANY);
  }

  std::optional<std::string> className(xcb_window_t w) const {
    xcb_icccm_get_wm_class_reply_t r;
    if (!xcb_icccm_get_wm_class_reply(c(), xcb_icccm_get_wm_class(c(), w), &r, nullptr)) return std::nullopt;
    std::string s = r.class_name ? r.class_name : "";
    xcb_icccm_get_wm_class_reply_wipe(&r);
    if (s.empty()) return std::nullopt;
    return s;
  }

  struct Extents {
    std::uint32_t left = 0, right = 0, top = 0, bottom = 0;
  };
  Extents extents(xcb_window_t w) const {
    Extents out;
    xcb_ewmh_get_extents_reply_t r;
    if (xcb_ewmh_get_frame_extents_reply(e(), xcb_ewmh_get_frame_extents(e(), w), &r, nullptr))
      out = {r.left, r.right, r.top, r.bottom};
    return out;
  }

  // Frame in root coordinates, decorations included.
  std::optional<Rect> rootFrame(xcb_window_t w) const {
    auto gc = xcb_get_geometry(c(), w);
    auto tc = xcb_translate_coordinates(c(), w, x->root(), 0, 0);
    Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c(), gc, nullptr));
    Reply<xcb_translate_coordinates_reply_t> t(xcb_translate_coordinates_reply(c(), tc, nullptr));
    if (!g || !t) return std::nullopt;
    auto ex = extents(w);
    return Rect(t->dst_x - static_cast<double>(ex.left), t->dst_y - static_cast<double>(ex.top),
                g->width + static_cast<double>(ex.left + ex.right),
                g->height + static_cast<double>(ex.top + ex.bottom));
  }

  bool viewable(xcb_window_t w) const {
    Reply<xcb_get_window_attributes_reply_t> a(
        xcb_get_window_attributes_reply(c(), xcb_get_window_attributes(c(), w), nullptr));
    return a && a->map_state == XCB_MAP_STATE_VIEWABLE;
  }

  bool minimized(xcb_window_t w) const {
    if (has(states(w), e()->_NET_WM_STATE_HIDDEN)) return true;
    auto wmState = x->cardinals(w, x->atom("WM_STATE"), x->atom("WM_STATE"));
    return wmState && !wmState->empty() && (*wmState)[0] == XCB_ICCCM_WM_STATE_ICONIC;
  }

  std::optional<WindowListEntry> entry(xcb_window_t w, Point origin) const {
    auto t = types(w);
    if (has(t, e()->_NET_WM_WINDOW_TYPE_DESKTOP)) return std::nullopt;
    auto f = rootFrame(w);
    if (!f) return std::nullopt;
    WindowListEntry out;
    out.windowNumber = w;
    out.layer = has(t, e()->_NET_WM_WINDOW_TYPE_DOCK) ? kDockLayer : 0;
    out.bounds = f->offsetBy(-origin.x, -origin.y);
    out.ownerPid = pid(w).value_or(0);
    out.ownerName = className(w);
    if (!out.ownerName && out.ownerPid > 0) out.ownerName = processName(out.ownerPid);
    out.isOnscreen = viewable(w) && !minimized(w);
    out.title = title(w);
    return out;
  }

  bool clientMessageToRoot(xcb_window_t w, xcb_atom_t type, std::array<std::uint32_t, 5> data) const {
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = w;
    ev.type = type;
    for (std::size_t i = 0; i < 5; ++i) ev.data.data32[i] = data[i];
    xcb_send_event(c(), 0, x->root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
    x->flush();
    return true;
  }
};

X11WindowSystem::X11WindowSystem() : X11WindowSystem(std::make_shared<XcbConnection>()) {}

X11WindowSystem::X11WindowSystem(std::shared_ptr<XcbConnection> connection) : impl_(std::make_unique<Impl>()) {
  impl_->x = std::move(connection);
}

X11WindowSystem::~X11WindowSystem() = default;

bool X11WindowSystem::isTrusted() const { return impl_->x->ok() && impl_->x->hasEwmhWindowManager(); }

std::vector<WindowListEntry> X11WindowSystem::windowList(bool onScreenOnly) const {
  std::vector<WindowListEntry> out;
  if (!impl_->x->ok()) return out;
  auto origin = impl_->x->primaryOrigin();
  auto stack = impl_->stacking();
  // The stacking list runs bottom to top; callers want front to back.
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    auto entry = impl_->entry(*it, origin);
    if (!entry || (onScreenOnly && !entry->isOnscreen)) continue;
    out.push_back(std::move(*entry));
  }
  return out;
}

std::vector<WindowListEntry> X11WindowSystem::describeWindows(const std::vector<WindowNumber>& windows) const {
  std::vector<WindowListEntry> out;
  if (!impl_->x->ok()) return out;
  auto origin = impl_->x->primaryOrigin();
  for (auto w : windows) {
    if (!impl_->managed(w)) continue;
    if (auto entry = impl_->entry(w, origin)) out.push_back(std::move(*entry));
  }
  return out;
}

std::vector<WindowNumber> X11WindowSystem::stackingOrder() const {
  auto stack = impl_->stacking();
  return {stack.rbegin(), stack.rend()};
}

std::vector<WindowNumber> X11WindowSystem::windowsOfProcess(pid_t pid) const {
  std::vector<WindowNumber> out;
  for (auto w : impl_->managedWindows())
    if (impl_->pid(w) == pid && !Impl::has(impl_->types(w), impl_->e()->_NET_WM_WINDOW_TYPE_DESKTOP)) out.push_back(w);
  return out;
}

std::optional<pid_t> X11WindowSystem::pidOfWindow(WindowNumber window) const {
  if (!impl_->x->ok()) return std::nullopt;
  return impl_->pid(window);
}

std::optional<WindowKind> X11WindowSystem::kind(WindowNumber window) const {
  if (!impl_->x->ok() || !impl_->managed(window)) return std::nullopt;
  auto t = impl_->types(window);
  auto* e = impl_->e();
  if (Impl::has(t, e->_NET_WM_WINDOW_TYPE_DIALOG)) return WindowKind::dialog;
  if (Impl::has(t, e->_NET_WM_WINDOW_TYPE_UTILITY)) return WindowKind::utility;
  if (t.empty() || Impl::has(t, e->_NET_WM_WINDOW_TYPE_NORMAL)) return WindowKind::standard;
  return WindowKind::other;
}

std::optional<std::string> X11WindowSystem::title(WindowNumber window) const {
  if (!impl_->x->ok()) return std::nullopt;
  return impl_->title(window);
}

std::optional<Rect> X11WindowSystem::frame(WindowNumber window) const {
  if (!impl_->x->ok()) return std::nullopt;
  auto f = impl_->rootFrame(window);
  if (!f) return std::nullopt;
  auto origin = impl_->x->primaryOrigin();
  return f->offsetBy(-origin.x, -origin.y);
}

bool X11WindowSystem::setPosition(WindowNumber window, Point topLeft) {
  if (!impl_->x->ok() || !impl_->managed(window)) return false;
  auto origin = impl_->x->primaryOrigin();
  auto ex = impl_->extents(window);
  // Static gravity names the client window's own corner, so the decorations are added back here.
  auto flags =
      static_cast<xcb_ewmh_moveresize_window_opt_flags_t>(XCB_EWMH_MOVERESIZE_WINDOW_X | XCB_EWMH_MOVERESIZE_WINDOW_Y);
  xcb_ewmh_request_moveresize_window(
      impl_->e(), impl_->x->screenNumber(), window, XCB_GRAVITY_STATIC, kSource, flags,
      static_cast<std::uint32_t>(static_cast<std::int32_t>(topLeft.x + origin.x + ex.left)),
      static_cast<std::uint32_t>(static_cast<std::int32_t>(topLeft.y + origin.y + ex.top)), 0, 0);
  impl_->x->flush();
  return true;
}

bool X11WindowSystem::setSize(WindowNumber window, Size size) {
  if (!impl_->x->ok() || !impl_->managed(window)) return false;
  auto ex = impl_->extents(window);
  double w = size.width - ex.left - ex.right;
  double h = size.height - ex.top - ex.bottom;
  if (w < 1 || h < 1) return false;
  auto flags = static_cast<xcb_ewmh_moveresize_window_opt_flags_t>(XCB_EWMH_MOVERESIZE_WINDOW_WIDTH |
                                                                   XCB_EWMH_MOVERESIZE_WINDOW_HEIGHT);
  xcb_ewmh_request_moveresize_window(impl_->e(), impl_->x->screenNumber(), window, XCB_GRAVITY_STATIC, kSource, flags,
                                     0, 0, static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h));
  impl_->x->flush();
  return true;
}

std::optional<bool> X11WindowSystem::isMinimized(WindowNumber window) const {
  if (!impl_->x->ok() || !impl_->managed(window)) return std::nullopt;
  return impl_->minimized(window);
}

bool X11WindowSystem::setMinimized(WindowNumber window, bool minimized) {
  if (!impl_->x->ok() || !impl_->managed(window)) return false;
  if (minimized)
    return impl_->clientMessageToRoot(window, impl_->x->atom("WM_CHANGE_STATE"),
                                      {XCB_ICCCM_WM_STATE_ICONIC, 0, 0, 0, 0});
  // Activation is the EWMH way to bring an iconified window back.
  return activate(window);
}

std::optional<bool> X11WindowSystem::isFullScreen(WindowNumber window) const {
  if (!impl_->x->ok() || !impl_->managed(window)) return std::nullopt;
  return Impl::has(impl_->states(window), impl_->e()->_NET_WM_STATE_FULLSCREEN);
}

std::optional<bool> X11WindowSystem::isSticky(WindowNumber window) const {
  if (!impl_->x->ok() || !impl_->managed(window)) return std::nullopt;
  std::uint32_t desktop = 0;
  if (xcb_ewmh_get_wm_desktop_reply(impl_->e(), xcb_ewmh_get_wm_desktop(impl_->e(), window), &desktop, nullptr) &&
      desktop == kStickyDesktop)
    return true;
  return Impl::has(impl_->states(window), impl_->e()->_NET_WM_STATE_STICKY);
}

std::optional<WindowNumber> X11WindowSystem::activeWindow() const {
  if (!impl_->x->ok()) return std::nullopt;
  xcb_window_t w = 0;
  if (!xcb_ewmh_get_active_window_reply(impl_->e(), xcb_ewmh_get_active_window(impl_->e(), impl_->x->screenNumber()),
                                        &w, nullptr) ||
      w == 0)
    return std::nullopt;
  return w;
}

bool X11WindowSystem::activate(WindowNumber window) {
  if (!impl_->x->ok() || !impl_->managed(window)) return false;
  xcb_ewmh_request_change_active_window(impl_->e(), impl_->x->screenNumber(), window, kSource, XCB_CURRENT_TIME, 0);
  impl_->x->flush();
  return true;
}

bool X11WindowSystem::close(WindowNumber window) {
  if (!impl_->x->ok() || !impl_->managed(window)) return false;
  auto* c = impl_->c();
  xcb_atom_t protocols = impl_->x->atom("WM_PROTOCOLS");
  xcb_atom_t deleteWindow = impl_->x->atom("WM_DELETE_WINDOW");
  xcb_icccm_get_wm_protocols_reply_t r;
  bool polite = false;
  if (xcb_icccm_get_wm_protocols_reply(c, xcb_icccm_get_wm_protocols(c, window, protocols), &r, nullptr)) {
    polite = std::find(r.atoms, r.atoms + r.atoms_len, deleteWindow) != r.atoms + r.atoms_len;
    xcb_icccm_get_wm_protocols_reply_wipe(&r);
  }
  if (!polite) {
    // Without the protocol only the window manager can close it, and it will do so as politely as it can.
    xcb_ewmh_request_close_window(impl_->e(), impl_->x->screenNumber(), window, XCB_CURRENT_TIME, kSource);
    impl_->x->flush();
    return true;
  }
  xcb_client_message_event_t ev{};
  ev.response_type = XCB_CLIENT_MESSAGE;
  ev.format = 32;
  ev.window = window;
  ev.type = protocols;
  ev.data.data32[0] = deleteWindow;
  ev.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev));
  impl_->x->flush();
  return true;
}

std::optional<Point> X11WindowSystem::pointerLocation() const {
  if (!impl_->x->ok()) return std::nullopt;
  Reply<xcb_query_pointer_reply_t> r(
      xcb_query_pointer_reply(impl_->c(), xcb_query_pointer(impl_->c(), impl_->x->root()), nullptr));
  if (!r) return std::nullopt;
  auto origin = impl_->x->primaryOrigin();
  return Point{r->root_x - origin.x, r->root_y - origin.y};
}

}  // namespace lw::platform::x11
