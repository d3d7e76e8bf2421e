#include "platform/windows/x11/x11_window_system.h"

#include <poll.h>
#include <unistd.h>
#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>

#include "base/clock.h"
#include "base/executor.h"
#include "base/log.h"
#include "platform/windows/x11/answer_watch.h"
#include "platform/windows/x11/client_lists.h"
#include "platform/windows/x11/window_arrival_watcher.h"
#include "platform/windows/x11/xcb_connection.h"

namespace lw::platform::x11 {

namespace {

constexpr std::uint32_t kStickyDesktop = 0xFFFFFFFF;
constexpr std::int32_t kDockLayer = 20;
// Pager-style requests: window managers honour them without focus-stealing checks.
constexpr xcb_ewmh_client_source_type_t kSource = XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER;
constexpr double kPositionTolerance = 2;
// How long the window must stay still after the manager's last change before a frame that is not
// the one asked for counts as final (the manager's answer limit is kAnswerLimit).
constexpr Seconds kQuiet{0.12};

std::optional<std::string> processName(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  if (!in || !std::getline(in, name) || name.empty()) return std::nullopt;
  return name;
}

bool near(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance; }

// The property may carry a trailing NUL.
std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == '\0') s.pop_back();
  return s;
}

const std::string& localHostName() {
  static const std::string name = [] {
    char buf[256] = {};
    if (::gethostname(buf, sizeof buf - 1) != 0) return std::string();
    return std::string(buf);
  }();
  return name;
}

bool has(const std::vector<std::uint32_t>& list, xcb_atom_t a) {
  return std::find(list.begin(), list.end(), a) != list.end();
}

}  // namespace

struct X11WindowSystem::Impl {
  std::shared_ptr<XcbConnection> x;
  Clock* clock = &SystemClock::shared();
  // A connection of its own hears the manager's answers, so no event mixes with the replies
  // other threads wait for on the shared one; one waiter at a time.
  std::mutex eventsMutex;
  std::unique_ptr<XcbConnection> events;
  std::mutex warnedMutex;
  std::vector<std::string> warned;
  std::once_flag arrivalsOnce;
  std::unique_ptr<X11WindowArrivalWatcher> arrivals;

  xcb_connection_t* c() const { return x->conn(); }
  xcb_ewmh_connection_t* e() const { return x->ewmh(); }
  xcb_atom_t wmState() const { return x->atom("WM_STATE"); }

  // Says once a session that the manager lacks what a request needs.
  void unsupported(const std::string& what) {
    std::lock_guard lock(warnedMutex);
    if (std::find(warned.begin(), warned.end(), what) != warned.end()) return;
    warned.push_back(what);
    log::line("⚠️ [X11] " + what + " is not supported by this window manager (" + x->windowManagerName() + ")");
  }

  // ICCCM managers put WM_STATE on every client they manage and take it off (or mark it
  // withdrawn) when they let go: one read, however many windows there are. A manager may list a
  // window a moment before it sets the state, so a window without one is looked up in the lists.
  static std::optional<bool> stateSaysManaged(const std::optional<std::vector<std::uint32_t>>& state) {
    if (!state || state->empty()) return std::nullopt;
    return (*state)[0] != XCB_ICCCM_WM_STATE_WITHDRAWN;
  }
  bool listed(xcb_window_t w) const {
    auto list = ClientLists::read(*x).managed();
    return std::find(list.begin(), list.end(), w) != list.end();
  }
  bool managed(xcb_window_t w) const {
    if (auto byState = stateSaysManaged(x->cardinals(w, wmState(), XCB_ATOM_ANY))) return *byState;
    return listed(w);
  }

  // A pid names a process only on the machine the client runs on: a remote client's pid would
  // name some unrelated local process, which terminate must never signal.
  static std::optional<pid_t> trustedPid(const std::optional<std::vector<std::uint32_t>>& pid,
                                         const std::optional<std::string>& machine) {
    if (!pid || pid->empty() || (*pid)[0] == 0) return std::nullopt;
    if (machine && !trimmed(*machine).empty() && trimmed(*machine) != localHostName()) return std::nullopt;
    return static_cast<pid_t>((*pid)[0]);
  }

  std::optional<pid_t> pid(xcb_window_t w) const {
    auto p = x->askProperty(w, e()->_NET_WM_PID, XCB_ATOM_CARDINAL, 1);
    auto m = x->askProperty(w, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING);
    auto pidValue = x->cardinalsReply(p);
    return trustedPid(pidValue, x->textReply(m));
  }

  std::vector<std::uint32_t> atoms(xcb_window_t w, xcb_atom_t property) const {
    return x->cardinalsReply(x->askProperty(w, property, XCB_ATOM_ATOM)).value_or(std::vector<std::uint32_t>{});
  }

  static std::optional<WindowKind> kindOf(const std::vector<std::uint32_t>& t, xcb_ewmh_connection_t* e) {
    if (has(t, e->_NET_WM_WINDOW_TYPE_DIALOG)) return WindowKind::dialog;
    if (has(t, e->_NET_WM_WINDOW_TYPE_UTILITY)) return WindowKind::utility;
    if (t.empty() || has(t, e->_NET_WM_WINDOW_TYPE_NORMAL)) return WindowKind::standard;
    return WindowKind::other;
  }

  std::optional<std::string> title(xcb_window_t w) const {
    auto net = x->askProperty(w, e()->_NET_WM_NAME, e()->UTF8_STRING);
    auto plain = x->askProperty(w, XCB_ATOM_WM_NAME, XCB_ATOM_ANY);
    auto n = x->textReply(net);
    auto p = x->textReply(plain);
    return n ? n : p;
  }

  struct Extents {
    double left = 0, right = 0, top = 0, bottom = 0;
  };
  static Extents extentsOf(const std::optional<std::vector<std::uint32_t>>& v) {
    if (!v || v->size() < 4) return {};
    return {double((*v)[0]), double((*v)[1]), double((*v)[2]), double((*v)[3])};
  }

  // The manager's frame window around a client: the client's ancestor just below the root.
  std::optional<xcb_window_t> frameWindow(xcb_window_t w) const {
    for (int depth = 0; depth < 8; ++depth) {
      Reply<xcb_query_tree_reply_t> t(xcb_query_tree_reply(c(), xcb_query_tree(c(), w), nullptr));
      if (!t) return std::nullopt;
      if (t->parent == t->root || t->parent == XCB_WINDOW_NONE) return w;
      w = t->parent;
    }
    return w;
  }

  // Client geometry (root coordinates) and decorations, requested together.
  struct Geometry {
    Rect client;
    Extents extents;
    Rect frame() const {
      return {client.origin.x - extents.left, client.origin.y - extents.top,
              client.size.width + extents.left + extents.right, client.size.height + extents.top + extents.bottom};
    }
  };
  struct GeometryCookies {
    xcb_get_geometry_cookie_t geometry;
    xcb_translate_coordinates_cookie_t translate;
    xcb_get_property_cookie_t extents;
  };
  GeometryCookies askGeometry(xcb_window_t w) const {
    return {xcb_get_geometry(c(), w), xcb_translate_coordinates(c(), w, x->root(), 0, 0),
            x->askProperty(w, e()->_NET_FRAME_EXTENTS, XCB_ATOM_CARDINAL, 4)};
  }
  std::optional<Geometry> geometryReply(xcb_window_t w, const GeometryCookies& k) const {
    Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c(), k.geometry, nullptr));
    Reply<xcb_translate_coordinates_reply_t> t(xcb_translate_coordinates_reply(c(), k.translate, nullptr));
    auto ex = x->cardinalsReply(k.extents);
    if (!g || !t) return std::nullopt;
    Geometry out{Rect(t->dst_x, t->dst_y, g->width, g->height), extentsOf(ex)};
    if (!ex && !x->supports(e()->_NET_FRAME_EXTENTS)) out.extents = parentExtents(w, out.client);
    return out;
  }
  // Without _NET_FRAME_EXTENTS the decorations are what the manager's frame window adds.
  Extents parentExtents(xcb_window_t w, const Rect& client) const {
    auto frame = frameWindow(w);
    if (!frame || *frame == w) return {};
    auto k = xcb_get_geometry(c(), *frame);
    auto t = xcb_translate_coordinates(c(), *frame, x->root(), 0, 0);
    Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c(), k, nullptr));
    Reply<xcb_translate_coordinates_reply_t> r(xcb_translate_coordinates_reply(c(), t, nullptr));
    if (!g || !r) return {};
    double left = client.origin.x - r->dst_x, top = client.origin.y - r->dst_y;
    return {left, g->width + 2.0 * g->border_width - client.size.width - left, top,
            g->height + 2.0 * g->border_width - client.size.height - top};
  }
  std::optional<Geometry> geometry(xcb_window_t w) const { return geometryReply(w, askGeometry(w)); }

  std::optional<Rect> globalFrame(xcb_window_t w) const {
    auto monitors = x->askMonitors();
    auto g = geometryReply(w, askGeometry(w));
    auto origin = x->primaryOriginReply(monitors);
    if (!g) return std::nullopt;
    return g->frame().offsetBy(-origin.x, -origin.y);
  }

  // Managers that know _NET_WM_STATE_HIDDEN mark minimised windows with it, and several (openbox,
  // fluxbox) also put windows of other Desktops in the iconic state without it: there the iconic
  // state alone is not minimised. Only a manager without the hint is read by the iconic state.
  bool iconicMeansMinimized() const { return !x->supports(e()->_NET_WM_STATE_HIDDEN); }
  static bool minimizedFrom(const std::vector<std::uint32_t>& netState, xcb_atom_t hidden,
                            const std::optional<std::vector<std::uint32_t>>& wmState, bool iconicMeansMinimized) {
    if (has(netState, hidden)) return true;
    return iconicMeansMinimized && wmState && !wmState->empty() && (*wmState)[0] == XCB_ICCCM_WM_STATE_ICONIC;
  }
  bool minimized(xcb_window_t w) const {
    auto net = x->askProperty(w, e()->_NET_WM_STATE, XCB_ATOM_ATOM);
    auto icccm = x->askProperty(w, wmState(), XCB_ATOM_ANY);
    auto netState = x->cardinalsReply(net).value_or(std::vector<std::uint32_t>{});
    return minimizedFrom(netState, e()->_NET_WM_STATE_HIDDEN, x->cardinalsReply(icccm), iconicMeansMinimized());
  }

  std::optional<SizeHints> sizeHints(xcb_window_t w) const {
    auto k = x->askProperty(w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 18);
    auto g = geometry(w);
    auto v = x->cardinalsReply(k);
    if (!g) return std::nullopt;
    if (!v || v->size() < 15) return SizeHints{};
    const auto& h = *v;
    std::uint32_t flags = h[0];
    auto pair = [&](std::size_t i) {
      return Size{double(static_cast<std::int32_t>(h[i])), double(static_cast<std::int32_t>(h[i + 1]))};
    };
    Size decorations{g->extents.left + g->extents.right, g->extents.top + g->extents.bottom};
    auto framed = [&](Size s) { return Size{s.width + decorations.width, s.height + decorations.height}; };
    SizeHints out;
    std::optional<Size> base, minimum;
    if (flags & XCB_ICCCM_SIZE_HINT_BASE_SIZE && h.size() >= 17) base = pair(15);
    if (flags & XCB_ICCCM_SIZE_HINT_P_MIN_SIZE) minimum = pair(5);
    // Each stands in for the other when only one is given.
    if (!base) base = minimum;
    if (!minimum) minimum = base;
    out.base = framed(base.value_or(Size{}));
    if (minimum) out.minimum = framed(*minimum);
    if (flags & XCB_ICCCM_SIZE_HINT_P_MAX_SIZE) {
      Size m = pair(7);
      if (m.width > 0 && m.height > 0) out.maximum = framed(m);
    }
    if (flags & XCB_ICCCM_SIZE_HINT_P_RESIZE_INC) out.increment = pair(9);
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

  // Sends a request and waits for the manager's answer: until `done` holds, or the window has
  // been still for a moment after the manager answered, or the time is up. The window, its frame
  // and the root are watched, so a frame change, a state change or a new active window wakes the
  // wait at once. Without `answered` any event counts as the answer; with it, only a reading it
  // accepts does, so other windows' changes on a busy display never end the wait early.
  // Returns whether `done` holds at the end.
  bool requestAndWait(xcb_window_t w, const std::function<void()>& request, const std::function<bool()>& done,
                      const std::function<bool()>& answered = {}) {
    std::lock_guard lock(eventsMutex);
    if (!events) events = std::make_unique<XcbConnection>();
    if (!events->ok()) {
      request();
      return done();
    }
    auto* ec = events->conn();
    std::uint32_t windowMask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    std::uint32_t rootMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    auto frame = frameWindow(w).value_or(w);
    xcb_change_window_attributes(ec, w, XCB_CW_EVENT_MASK, &windowMask);
    if (frame != w) xcb_change_window_attributes(ec, frame, XCB_CW_EVENT_MASK, &windowMask);
    xcb_change_window_attributes(ec, events->root(), XCB_CW_EVENT_MASK, &rootMask);
    events->sync();
    while (auto* ev = xcb_poll_for_event(ec)) std::free(ev);

    request();
    bool heard = false;
    Instant deadline = clock->monotonicNow() + toSteady(kAnswerLimit);
    Instant quietFrom = deadline;
    bool result = done();
    while (!result) {
      Instant now = clock->monotonicNow();
      Instant until = heard ? std::min(deadline, quietFrom) : deadline;
      if (now >= until) break;
      auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count();
      pollfd fd{xcb_get_file_descriptor(ec), POLLIN, 0};
      ::poll(&fd, 1, static_cast<int>(std::max<long long>(1, ms)));
      bool any = false;
      while (auto* ev = xcb_poll_for_event(ec)) {
        std::free(ev);
        any = true;
      }
      if (xcb_connection_has_error(ec)) {
        events.reset();
        break;
      }
      if (any) {
        result = done();
        if (!result && (!answered || answered())) {
          heard = true;
          quietFrom = clock->monotonicNow() + toSteady(kQuiet);
        }
      }
    }
    if (events) {
      std::uint32_t none = XCB_EVENT_MASK_NO_EVENT;
      xcb_change_window_attributes(ec, w, XCB_CW_EVENT_MASK, &none);
      if (frame != w) xcb_change_window_attributes(ec, frame, XCB_CW_EVENT_MASK, &none);
      xcb_change_window_attributes(ec, events->root(), XCB_CW_EVENT_MASK, &none);
      xcb_flush(ec);
    }
    return result || done();
  }

  // A frame request is answered by the position asked for and a size the hints allow.
  static bool answers(const std::optional<Rect>& f, const Rect& asked, const std::optional<SizeHints>& hints) {
    return f && near(f->origin.x, asked.origin.x, kPositionTolerance) &&
           near(f->origin.y, asked.origin.y, kPositionTolerance) &&
           sizeAnswers(asked.size, f->size, hints, kPositionTolerance);
  }

  void sendFrame(xcb_window_t w, const Rect& frame, const Extents& ex) {
    auto origin = x->primaryOrigin();
    // NorthWest gravity: x and y place the frame's own top-left; width and height are the client's.
    auto flags = static_cast<xcb_ewmh_moveresize_window_opt_flags_t>(
        XCB_EWMH_MOVERESIZE_WINDOW_X | XCB_EWMH_MOVERESIZE_WINDOW_Y | XCB_EWMH_MOVERESIZE_WINDOW_WIDTH |
        XCB_EWMH_MOVERESIZE_WINDOW_HEIGHT);
    double cw = std::max(1.0, frame.size.width - ex.left - ex.right);
    double ch = std::max(1.0, frame.size.height - ex.top - ex.bottom);
    xcb_ewmh_request_moveresize_window(
        e(), x->screenNumber(), w, XCB_GRAVITY_NORTH_WEST, kSource, flags,
        static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(frame.origin.x + origin.x))),
        static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(frame.origin.y + origin.y))),
        static_cast<std::uint32_t>(std::lround(cw)), static_cast<std::uint32_t>(std::lround(ch)));
    x->flush();
  }

  bool movable(xcb_window_t w, const Rect& asked) {
    if (!x->ok() || !managed(w)) return false;
    if (!x->supports(e()->_NET_MOVERESIZE_WINDOW)) {
      unsupported("Moving windows (_NET_MOVERESIZE_WINDOW)");
      return false;
    }
    return asked.size.width >= 1 && asked.size.height >= 1;
  }

  // Where a frame that landed off by an offset is asked for again: offset by what the manager added.
  static Rect correctedFrame(const Rect& asked, const Rect& landed) {
    return asked.offsetBy(asked.origin.x - landed.origin.x, asked.origin.y - landed.origin.y);
  }

  bool setFrame(xcb_window_t w, const Rect& asked) {
    if (!movable(w, asked)) return false;
    auto g = geometry(w);
    if (!g) return false;
    auto hints = sizeHints(w);
    auto read = [&] { return globalFrame(w); };
    auto before = read();
    if (answers(before, asked, hints)) return true;
    auto done = [&] { return answers(read(), asked, hints); };
    // The manager's answer is a frame that moved: until then the wait runs to the answer limit.
    auto moved = [&] { return read() != before; };
    requestAndWait(
        w, [&] { sendFrame(w, asked, g->extents); }, done, moved);
    auto landed = read();
    if (!landed || answers(landed, asked, hints)) return landed.has_value();
    // Unanswered: an offset from a frame the manager never moved says nothing, and a second
    // request would land on top of the first one answered late.
    if (landed == before) return false;
    // Some managers shift a frame by their decorations or a panel: ask once more, offset by what
    // they added. The decorations may have changed with the first request, so they are re-read.
    Rect corrected = correctedFrame(asked, *landed);
    auto now = geometry(w);
    if (!now) return false;
    before = landed;
    requestAndWait(
        w, [&] { sendFrame(w, corrected, now->extents); }, done, moved);
    return done();
  }

  // A move heard without waiting: the frame is re-read in steps on the caller's executor until it
  // answers, the window has been still for a moment after a change, or the answer limit passed;
  // a frame off by an offset is asked for once more, as the waiting form does.
  struct FrameWatch {
    Executor& on;
    xcb_window_t window;
    Rect asked;
    std::optional<SizeHints> hints;
    std::function<void(bool)> done;
    std::optional<Rect> last;
    bool heard = false;
    bool corrected = false;
    int steps = 0;
    int stillSteps = 0;
  };
  static void watchFrame(std::weak_ptr<Impl> weak, std::shared_ptr<FrameWatch> k) {
    k->on.postAfter(kAnswerStep, [weak, k] {
      auto self = weak.lock();
      if (!self) return k->done(false);
      auto f = self->globalFrame(k->window);
      if (answers(f, k->asked, k->hints)) return k->done(true);
      if (f != k->last) {
        k->heard = true;
        k->stillSteps = 0;
        k->last = f;
      } else if (k->heard) {
        ++k->stillSteps;
      }
      ++k->steps;
      bool settled = k->heard && k->stillSteps * kAnswerStep >= kQuiet;
      bool late = k->steps * kAnswerStep >= kAnswerLimit;
      if (!settled && !late) return watchFrame(weak, k);
      // Unanswered: no offset to correct by, and a second request would land on the late first.
      if (k->corrected || !f || !k->heard) return k->done(false);
      auto g = self->geometry(k->window);
      if (!g) return k->done(false);
      k->corrected = true;
      k->heard = false;
      k->steps = k->stillSteps = 0;
      self->sendFrame(k->window, correctedFrame(k->asked, *f), g->extents);
      watchFrame(weak, k);
    });
  }
};

X11WindowSystem::X11WindowSystem() : X11WindowSystem(std::make_shared<XcbConnection>()) {}

X11WindowSystem::X11WindowSystem(std::shared_ptr<XcbConnection> connection) : impl_(std::make_shared<Impl>()) {
  impl_->x = std::move(connection);
}

X11WindowSystem::~X11WindowSystem() = default;

WindowArrivalSource* X11WindowSystem::arrivals() {
  std::call_once(impl_->arrivalsOnce, [&] { impl_->arrivals = std::make_unique<X11WindowArrivalWatcher>(); });
  return impl_->arrivals.get();
}

// Trust and its explanation are one reading: under Wayland the X server reaches only its own clients.
bool X11WindowSystem::isTrusted() const { return windowControlStatus() == WindowControlStatus::available; }

WindowControlStatus X11WindowSystem::windowControlStatus() const {
  auto env = [](const char* name) -> std::string_view {
    const char* value = std::getenv(name);
    return value ? value : "";
  };
  const bool connected = impl_->x->ok();
  return windowControlStatusOf(env("XDG_SESSION_TYPE"), env("WAYLAND_DISPLAY"), connected,
                               connected && impl_->x->hasEwmhWindowManager());
}

std::vector<WindowListEntry> X11WindowSystem::windowList(bool onScreenOnly) const {
  auto stacked = ClientLists::read(*impl_->x).stackedByTheServer(*impl_->x);
  // Front to back for callers; the stacking runs bottom to top.
  std::reverse(stacked.begin(), stacked.end());
  auto out = describeWindows(stacked);
  if (onScreenOnly) std::erase_if(out, [](const WindowListEntry& e) { return !e.isOnscreen; });
  return out;
}

std::vector<WindowListEntry> X11WindowSystem::describeWindows(const std::vector<WindowNumber>& windows) const {
  std::vector<WindowListEntry> out;
  auto& x = *impl_->x;
  if (!x.ok() || windows.empty()) return out;
  auto* e = impl_->e();
  auto* c = impl_->c();
  // Every request of every window is sent before the first reply is read: one round trip for the
  // whole list instead of a dozen a window.
  struct Cookies {
    xcb_get_property_cookie_t wmState, types, pid, machine, netState, netName, wmName, wmClass;
    Impl::GeometryCookies geometry;
    xcb_get_window_attributes_cookie_t attributes;
  };
  auto monitors = x.askMonitors();
  std::vector<Cookies> cookies;
  cookies.reserve(windows.size());
  for (auto w : windows)
    cookies.push_back(
        {x.askProperty(w, impl_->wmState(), XCB_ATOM_ANY, 2), x.askProperty(w, e->_NET_WM_WINDOW_TYPE, XCB_ATOM_ATOM),
         x.askProperty(w, e->_NET_WM_PID, XCB_ATOM_CARDINAL, 1),
         x.askProperty(w, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING),
         x.askProperty(w, e->_NET_WM_STATE, XCB_ATOM_ATOM), x.askProperty(w, e->_NET_WM_NAME, e->UTF8_STRING),
         x.askProperty(w, XCB_ATOM_WM_NAME, XCB_ATOM_ANY), x.askProperty(w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING),
         impl_->askGeometry(w), xcb_get_window_attributes(c, w)});
  auto origin = x.primaryOriginReply(monitors);
  const bool iconicMeansMinimized = impl_->iconicMeansMinimized();
  for (std::size_t i = 0; i < windows.size(); ++i) {
    auto w = windows[i];
    auto& k = cookies[i];
    auto wmState = x.cardinalsReply(k.wmState);
    auto types = x.cardinalsReply(k.types).value_or(std::vector<std::uint32_t>{});
    auto pid = x.cardinalsReply(k.pid);
    auto machine = x.textReply(k.machine);
    auto netState = x.cardinalsReply(k.netState).value_or(std::vector<std::uint32_t>{});
    auto netName = x.textReply(k.netName);
    auto wmName = x.textReply(k.wmName);
    auto wmClass = x.textReply(k.wmClass);
    auto geometry = impl_->geometryReply(w, k.geometry);
    Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(c, k.attributes, nullptr));
    auto byState = Impl::stateSaysManaged(wmState);
    bool isManaged = byState ? *byState : impl_->listed(w);
    if (!isManaged || !geometry || has(types, e->_NET_WM_WINDOW_TYPE_DESKTOP)) continue;
    WindowListEntry entry;
    entry.windowNumber = w;
    entry.layer = has(types, e->_NET_WM_WINDOW_TYPE_DOCK) ? kDockLayer : 0;
    entry.bounds = geometry->frame().offsetBy(-origin.x, -origin.y);
    entry.ownerPid = Impl::trustedPid(pid, machine).value_or(0);
    // WM_CLASS holds the instance name, a NUL, then the class name.
    if (wmClass) {
      auto nul = wmClass->find('\0');
      std::string className = nul == std::string::npos ? std::string() : trimmed(wmClass->substr(nul + 1));
      if (!className.empty()) entry.ownerName = className;
    }
    if (!entry.ownerName && entry.ownerPid > 0) entry.ownerName = processName(entry.ownerPid);
    entry.isMinimized = Impl::minimizedFrom(netState, e->_NET_WM_STATE_HIDDEN, wmState, iconicMeansMinimized);
    entry.isOnscreen = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && !entry.isMinimized;
    entry.title = netName ? netName : wmName;
    out.push_back(std::move(entry));
  }
  return out;
}

std::vector<WindowNumber> X11WindowSystem::stackingOrder() const {
  auto stacked = ClientLists::read(*impl_->x).stackedByTheServer(*impl_->x);
  return {stacked.rbegin(), stacked.rend()};
}

std::vector<WindowNumber> X11WindowSystem::windowsOfProcess(pid_t pid) const {
  auto all = windowsOfProcesses();
  auto it = all.find(pid);
  return it == all.end() ? std::vector<WindowNumber>{} : std::move(it->second);
}

std::map<pid_t, std::vector<WindowNumber>> X11WindowSystem::windowsOfProcesses() const {
  std::map<pid_t, std::vector<WindowNumber>> out;
  auto& x = *impl_->x;
  if (!x.ok()) return out;
  auto managed = ClientLists::read(x).managed();
  struct Cookies {
    xcb_get_property_cookie_t pid, machine, types;
  };
  std::vector<Cookies> cookies;
  for (auto w : managed)
    cookies.push_back({x.askProperty(w, impl_->e()->_NET_WM_PID, XCB_ATOM_CARDINAL, 1),
                       x.askProperty(w, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING),
                       x.askProperty(w, impl_->e()->_NET_WM_WINDOW_TYPE, XCB_ATOM_ATOM)});
  for (std::size_t i = 0; i < managed.size(); ++i) {
    auto p = x.cardinalsReply(cookies[i].pid);
    auto machine = x.textReply(cookies[i].machine);
    auto types = x.cardinalsReply(cookies[i].types).value_or(std::vector<std::uint32_t>{});
    auto pid = Impl::trustedPid(p, machine);
    if (pid && !has(types, impl_->e()->_NET_WM_WINDOW_TYPE_DESKTOP)) out[*pid].push_back(managed[i]);
  }
  return out;
}

std::optional<pid_t> X11WindowSystem::pidOfWindow(WindowNumber window) const {
  if (!impl_->x->ok()) return std::nullopt;
  return impl_->pid(window);
}

std::optional<WindowKind> X11WindowSystem::kind(WindowNumber window) const {
  if (!impl_->x->ok() || !impl_->managed(window)) return std::nullopt;
  return Impl::kindOf(impl_->atoms(window, impl_->e()->_NET_WM_WINDOW_TYPE), impl_->e());
}

std::optional<std::string> X11WindowSystem::title(WindowNumber window) const {
  if (!impl_->x->ok()) return std::nullopt;
  return impl_->title(window);
}

std::optional<std::string> X11WindowSystem::startupId(WindowNumber window) const {
  auto& x = *impl_->x;
  if (!x.ok()) return std::nullopt;
  auto id = x.textReply(x.askProperty(window, x.atom("_NET_STARTUP_ID"), impl_->e()->UTF8_STRING));
  if (!id) return std::nullopt;
  auto text = trimmed(*id);
  if (text.empty()) return std::nullopt;
  return text;
}

std::vector<std::optional<std::string>> X11WindowSystem::startupIds(const std::vector<WindowNumber>& windows) const {
  auto& x = *impl_->x;
  std::vector<std::optional<std::string>> out(windows.size());
  if (!x.ok()) return out;
  const auto atom = x.atom("_NET_STARTUP_ID");
  std::vector<xcb_get_property_cookie_t> cookies;
  for (auto w : windows) cookies.push_back(x.askProperty(w, atom, impl_->e()->UTF8_STRING));
  for (std::size_t i = 0; i < windows.size(); ++i)
    if (auto id = x.textReply(cookies[i]))
      if (auto text = trimmed(*id); !text.empty()) out[i] = std::move(text);
  return out;
}

std::optional<Rect> X11WindowSystem::frame(WindowNumber window) const {
  if (!impl_->x->ok()) return std::nullopt;
  return impl_->globalFrame(window);
}

std::optional<SizeHints> X11WindowSystem::sizeHints(WindowNumber window) const {
  if (!impl_->x->ok()) return std::nullopt;
  return impl_->sizeHints(window);
}

bool X11WindowSystem::setFrame(WindowNumber window, const Rect& frame) { return impl_->setFrame(window, frame); }

void X11WindowSystem::setFrameAsync(WindowNumber window, const Rect& frame, Executor& on,
                                    std::function<void(bool)> done) {
  auto answer = [&on, &done](bool placed) { on.post([done = std::move(done), placed] { done(placed); }); };
  auto& impl = *impl_;
  auto g = impl.movable(window, frame) ? impl.geometry(window) : std::nullopt;
  if (!g) return answer(false);
  auto watch = std::make_shared<Impl::FrameWatch>(
      Impl::FrameWatch{on, window, frame, impl.sizeHints(window), std::move(done), impl.globalFrame(window)});
  if (Impl::answers(watch->last, frame, watch->hints)) {
    on.post([watch] { watch->done(true); });
    return;
  }
  impl.sendFrame(window, frame, g->extents);
  Impl::watchFrame(impl_, watch);
}

bool X11WindowSystem::setPosition(WindowNumber window, Point topLeft) {
  auto f = impl_->x->ok() ? impl_->globalFrame(window) : std::nullopt;
  return f && impl_->setFrame(window, Rect(topLeft, f->size));
}

bool X11WindowSystem::setSize(WindowNumber window, Size size) {
  auto f = impl_->x->ok() ? impl_->globalFrame(window) : std::nullopt;
  return f && impl_->setFrame(window, Rect(f->origin, size));
}

std::optional<bool> X11WindowSystem::isMinimized(WindowNumber window) const {
  if (!impl_->x->ok() || !impl_->managed(window)) return std::nullopt;
  return impl_->minimized(window);
}

bool X11WindowSystem::setMinimized(WindowNumber window, bool minimized) {
  if (!impl_->x->ok() || !impl_->managed(window)) return false;
  if (!minimized) {
    // Activation is the EWMH way to bring an iconified window back.
    return impl_->requestAndWait(
        window,
        [&] {
          xcb_ewmh_request_change_active_window(impl_->e(), impl_->x->screenNumber(), window, kSource, XCB_CURRENT_TIME,
                                                0);
          impl_->x->flush();
        },
        [&] { return !impl_->minimized(window); });
  }
  return impl_->requestAndWait(
      window,
      [&] {
        impl_->clientMessageToRoot(window, impl_->x->atom("WM_CHANGE_STATE"), {XCB_ICCCM_WM_STATE_ICONIC, 0, 0, 0, 0});
      },
      [&] { return impl_->minimized(window); });
}

std::optional<bool> X11WindowSystem::isFullScreen(WindowNumber window) const {
  if (!impl_->x->ok() || !impl_->managed(window)) return std::nullopt;
  return has(impl_->atoms(window, impl_->e()->_NET_WM_STATE), impl_->e()->_NET_WM_STATE_FULLSCREEN);
}

std::optional<bool> X11WindowSystem::isSticky(WindowNumber window) const {
  if (!impl_->x->ok() || !impl_->managed(window)) return std::nullopt;
  std::uint32_t desktop = 0;
  if (xcb_ewmh_get_wm_desktop_reply(impl_->e(), xcb_ewmh_get_wm_desktop(impl_->e(), window), &desktop, nullptr) &&
      desktop == kStickyDesktop)
    return true;
  return has(impl_->atoms(window, impl_->e()->_NET_WM_STATE), impl_->e()->_NET_WM_STATE_STICKY);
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
  if (!impl_->x->supports(impl_->e()->_NET_ACTIVE_WINDOW)) {
    impl_->unsupported("Activating windows (_NET_ACTIVE_WINDOW)");
    return false;
  }
  return impl_->requestAndWait(
      window,
      [&] {
        xcb_ewmh_request_change_active_window(impl_->e(), impl_->x->screenNumber(), window, kSource, XCB_CURRENT_TIME,
                                              0);
        impl_->x->flush();
      },
      [&] { return activeWindow() == window; });
}

void X11WindowSystem::activateAsync(WindowNumber window, Executor& on, std::function<void(bool)> done) {
  auto& impl = *impl_;
  bool possible = impl.x->ok() && impl.managed(window);
  if (possible && !impl.x->supports(impl.e()->_NET_ACTIVE_WINDOW)) {
    impl.unsupported("Activating windows (_NET_ACTIVE_WINDOW)");
    possible = false;
  }
  if (!possible) {
    on.post([done = std::move(done)] { done(false); });
    return;
  }
  xcb_ewmh_request_change_active_window(impl.e(), impl.x->screenNumber(), window, kSource, XCB_CURRENT_TIME, 0);
  impl.x->flush();
  std::weak_ptr<Impl> weak = impl_;
  awaitAnswer(
      on,
      [weak, window] {
        auto self = weak.lock();
        xcb_window_t active = 0;
        return self &&
               xcb_ewmh_get_active_window_reply(
                   self->e(), xcb_ewmh_get_active_window(self->e(), self->x->screenNumber()), &active, nullptr) &&
               active == window;
      },
      std::move(done));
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
    if (!impl_->x->supports(impl_->e()->_NET_CLOSE_WINDOW)) {
      impl_->unsupported("Closing windows (_NET_CLOSE_WINDOW)");
      return false;
    }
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

void X11WindowSystem::warpPointer(Point point) {
  if (!impl_->x->ok()) return;
  auto origin = impl_->x->primaryOrigin();
  xcb_warp_pointer(impl_->c(), XCB_NONE, impl_->x->root(), 0, 0, 0, 0,
                   static_cast<std::int16_t>(std::lround(point.x + origin.x)),
                   static_cast<std::int16_t>(std::lround(point.y + origin.y)));
  impl_->x->flush();
}

void X11WindowSystem::beep() {
  if (!impl_->x->ok()) return;
  xcb_bell(impl_->c(), 0);
  impl_->x->flush();
}

}  // namespace lw::platform::x11
