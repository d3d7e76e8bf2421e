#include "platform/windows/x11/window_arrival_watcher.h"

#include <algorithm>
#include <set>

#include "platform/windows/x11/client_lists.h"
#include "platform/windows/x11/xcb_event_thread.h"

namespace lw::platform::x11 {

struct X11WindowArrivalWatcher::Impl {
  ObserverList<const std::vector<WindowArrival>&> arrived;

  // The state below is touched on the event thread only.
  XcbConnection* x = nullptr;
  std::set<xcb_window_t> managed;
  // Managed windows seen mapped. A manager unmaps a window it moves to another Desktop or
  // minimises, often right after changing its properties: it stays here while managed, so that
  // change is still reported.
  std::set<xcb_window_t> mapped;
  std::vector<xcb_window_t> due;  // to report after this batch, in the order heard
  std::set<xcb_atom_t> identifying;
  xcb_atom_t startupIdAtom = XCB_ATOM_NONE;

  XcbEventThread events;  // last, so its thread stops before the state goes

  void dueOnce(xcb_window_t w) {
    if (std::find(due.begin(), due.end(), w) == due.end()) due.push_back(w);
  }

  // Watches each window newly in the lists before reading whether it is mapped, so no map or
  // property change between the two goes unheard.
  void readLists(bool reportMapped) {
    auto now = ClientLists::read(*x).managed();
    std::set<xcb_window_t> current(now.begin(), now.end());
    std::vector<xcb_window_t> fresh;
    for (auto w : now)
      if (!managed.count(w)) fresh.push_back(w);
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    for (auto w : fresh) xcb_change_window_attributes(x->conn(), w, XCB_CW_EVENT_MASK, &mask);
    std::vector<xcb_get_window_attributes_cookie_t> cookies;
    for (auto w : fresh) cookies.push_back(xcb_get_window_attributes(x->conn(), w));
    for (std::size_t i = 0; i < fresh.size(); ++i) {
      Reply<xcb_get_window_attributes_reply_t> attributes(
          xcb_get_window_attributes_reply(x->conn(), cookies[i], nullptr));
      if (!attributes) continue;  // gone already
      managed.insert(fresh[i]);
      if (attributes->map_state == XCB_MAP_STATE_UNMAPPED) continue;
      mapped.insert(fresh[i]);
      if (reportMapped) dueOnce(fresh[i]);
    }
    for (auto it = managed.begin(); it != managed.end();) {
      if (current.count(*it)) {
        ++it;
        continue;
      }
      mapped.erase(*it);
      it = managed.erase(it);
    }
  }

  void select(XcbConnection& connection) {
    x = &connection;
    auto* e = x->ewmh();
    startupIdAtom = x->atom("_NET_STARTUP_ID");
    identifying = {XCB_ATOM_WM_CLASS, e->_NET_WM_PID, e->_NET_WM_DESKTOP, startupIdAtom};
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(x->conn(), x->root(), XCB_CW_EVENT_MASK, &mask);
    // The windows mapped before the watch began are reported once, so a window that arrived while
    // the thread was connecting is not missed by a wait that began before it.
    readLists(true);
    report();
  }

  bool heard(const xcb_generic_event_t& ev) {
    switch (ev.response_type & 0x7F) {
      case XCB_PROPERTY_NOTIFY: {
        const auto& p = reinterpret_cast<const xcb_property_notify_event_t&>(ev);
        if (p.window == x->root()) {
          if (p.atom != x->ewmh()->_NET_CLIENT_LIST && p.atom != x->ewmh()->_NET_CLIENT_LIST_STACKING) return false;
          readLists(true);
          return !due.empty();
        }
        if (!identifying.count(p.atom) || !mapped.count(p.window)) return false;
        dueOnce(p.window);
        return true;
      }
      case XCB_MAP_NOTIFY: {
        const auto& m = reinterpret_cast<const xcb_map_notify_event_t&>(ev);
        if (m.event != m.window || !managed.count(m.window)) return false;
        mapped.insert(m.window);
        dueOnce(m.window);
        return true;
      }
      case XCB_DESTROY_NOTIFY: {
        const auto& d = reinterpret_cast<const xcb_destroy_notify_event_t&>(ev);
        managed.erase(d.window);
        mapped.erase(d.window);
        std::erase(due, d.window);
        return false;
      }
      default:
        return false;
    }
  }

  // What identifies each window due, in one round trip, then one notice for the batch.
  void report() {
    std::vector<xcb_window_t> windows;
    windows.swap(due);
    std::erase_if(windows, [&](xcb_window_t w) { return !mapped.count(w); });
    if (windows.empty()) return;
    std::vector<std::pair<xcb_get_property_cookie_t, xcb_get_property_cookie_t>> cookies;
    for (auto w : windows)
      cookies.emplace_back(x->askProperty(w, x->ewmh()->_NET_WM_PID, XCB_ATOM_CARDINAL, 1),
                           x->askProperty(w, startupIdAtom, x->ewmh()->UTF8_STRING, 256));
    std::vector<WindowArrival> batch;
    for (std::size_t i = 0; i < windows.size(); ++i) {
      WindowArrival arrival{.window = windows[i]};
      if (auto pid = x->cardinalsReply(cookies[i].first); pid && !pid->empty() && (*pid)[0] > 0)
        arrival.pid = static_cast<pid_t>((*pid)[0]);
      if (auto id = x->textReply(cookies[i].second)) {
        while (!id->empty() && id->back() == '\0') id->pop_back();  // a trailing NUL is not part of it
        if (!id->empty()) arrival.startupId = std::move(*id);
      }
      batch.push_back(std::move(arrival));
    }
    arrived.notify(batch);
  }

  void start() {
    events.start([this](XcbConnection& connection) { select(connection); },
                 [this](XcbConnection&, const xcb_generic_event_t& ev) { return heard(ev); }, [this] { report(); });
  }
};

X11WindowArrivalWatcher::X11WindowArrivalWatcher() : impl_(std::make_shared<Impl>()) {}
X11WindowArrivalWatcher::~X11WindowArrivalWatcher() = default;

Subscription X11WindowArrivalWatcher::observeArrivals(std::function<void(const std::vector<WindowArrival>&)> callback) {
  auto sub = impl_->arrived.add(std::move(callback));
  impl_->start();
  return sub;
}

}  // namespace lw::platform::x11
