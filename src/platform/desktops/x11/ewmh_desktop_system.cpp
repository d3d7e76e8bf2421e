/*
 * Reads and changes virtual desktops through window properties and requests to the window manager.
 * A request is only a message the manager may ignore, so success means that the property reads
 * back as the value asked for. Queries and asynchronous switches use the shared connection; a
 * blocking switch or move opens its own, selects property changes on it, sends the request and
 * waits in awaitReadBack. Observers are served by the Watcher, which has a further connection and
 * a thread.
 */
#include "platform/desktops/x11/ewmh_desktop_system.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/windows/x11/answer_watch.h"
#include "platform/windows/x11/client_lists.h"
#include "platform/windows/x11/xcb_connection.h"

namespace lw::platform::x11 {

namespace {

// How long a switch may take the manager; it usually answers within milliseconds.
constexpr Seconds kSwitchDeadline = kAnswerLimit;

// Waits for the property change a request causes on `events`, which selected it: true once
// `readBack` holds. One overall deadline, however many unrelated changes wake the wait meanwhile.
bool awaitReadBack(XcbConnection& events, Clock& clock, const std::function<bool()>& readBack) {
  // Fixed once before the loop, so each poll gets only the time that remains.
  Instant deadline = clock.monotonicNow() + toSteady(kSwitchDeadline);
  int fd = xcb_get_file_descriptor(events.conn());
  for (;;) {
    // Reading back costs a round trip, so inside the loop it is done only after some event came
    // in. Callers have already checked the value once before sending their request.
    bool any = false;
    while (auto* ev = xcb_poll_for_event(events.conn())) {
      Reply<xcb_generic_event_t> owned(ev);
      any = true;
    }
    if (any && readBack()) return true;
    // A broken connection can bring no more events, and its descriptor could keep waking poll.
    if (xcb_connection_has_error(events.conn())) return false;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock.monotonicNow()).count();
    if (left <= 0) break;
    pollfd wait{fd, POLLIN, 0};
    ::poll(&wait, 1, static_cast<int>(left));
  }
  // One last look after the deadline catches a change that no event led us to check.
  return readBack();
}

}  // namespace

// The observers and the thread that notifies them. The thread starts with the first successful
// start() and runs until the destructor wakes it or its connection fails.
struct EwmhDesktopSystem::Watcher {
  ObserverList<> changed;
  std::mutex mutex;
  std::thread thread;
  int wakePipe[2] = {-1, -1};

  ~Watcher() {
    if (thread.joinable()) {
      // The thread sleeps in poll without a timeout, so without this byte the join could wait
      // forever. The pipe is closed only after the join, as the thread still polls its other end
      // until then.
      [[maybe_unused]] auto n = ::write(wakePipe[1], "x", 1);
      thread.join();
    }
    for (int fd : wakePipe)
      if (fd >= 0) ::close(fd);
  }

  // A connection of its own: events must not mix with the replies other threads wait for. The
  // selection is in place when this returns, so no change after a subscription goes unheard.
  void start() {
    // Subscriptions made at the same time would otherwise each start a thread.
    std::lock_guard lock(mutex);
    if (thread.joinable()) return;
    auto events = std::make_shared<XcbConnection>();
    // On failure no thread exists and the subscription hears nothing for now; the next call to
    // observeChanges tries again.
    if (!events->ok() || ::pipe(wakePipe) != 0) return;
    std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // The checked request waits for the server's verdict, which is what puts the selection in
    // force before start returns.
    if (auto* error = xcb_request_check(events->conn(), xcb_change_window_attributes_checked(
                                                            events->conn(), events->root(), XCB_CW_EVENT_MASK, &mask)))
      std::free(error);
    // The lambda shares ownership of the connection, which keeps it open for as long as the thread
    // uses it.
    thread = std::thread([this, events] {
      const xcb_atom_t current = events->ewmh()->_NET_CURRENT_DESKTOP;
      const xcb_atom_t number = events->ewmh()->_NET_NUMBER_OF_DESKTOPS;
      pollfd fds[2] = {{xcb_get_file_descriptor(events->conn()), POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
      for (;;) {
        bool notify = false;
        while (auto* ev = xcb_poll_for_event(events->conn())) {
          Reply<xcb_generic_event_t> owned(ev);
          // The top bit only marks events sent by another client, so it is masked off before the
          // comparison.
          if ((ev->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) continue;
          auto atom = reinterpret_cast<xcb_property_notify_event_t*>(ev)->atom;
          // Waiting events are drained first and give one notification together: a new desktop and
          // a switch to it in the same batch call the observers once.
          notify |= atom == current || atom == number;
        }
        if (xcb_connection_has_error(events->conn())) return;
        if (notify) changed.notify();
        if (::poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents) return;
      }
    });
  }
};

EwmhDesktopSystem::EwmhDesktopSystem() : EwmhDesktopSystem(std::make_shared<XcbConnection>()) {}
EwmhDesktopSystem::EwmhDesktopSystem(std::shared_ptr<XcbConnection> connection, Clock& clock)
    : x_(std::move(connection)), clock_(clock), watcher_(std::make_unique<Watcher>()) {}
// Defined here because destroying the unique_ptr needs the complete Watcher type, which the header
// only declares.
EwmhDesktopSystem::~EwmhDesktopSystem() = default;

Subscription EwmhDesktopSystem::observeChanges(std::function<void()> callback) {
  // Added before the thread starts, so the first change it sees already reaches this callback.
  auto subscription = watcher_->changed.add(std::move(callback));
  watcher_->start();
  return subscription;
}

bool EwmhDesktopSystem::isAvailable() const { return x_->ok() && x_->hasEwmhWindowManager() && desktopCount(); }

std::optional<std::uint32_t> EwmhDesktopSystem::desktopCount() const {
  if (!x_->ok()) return std::nullopt;
  std::uint32_t n = 0;
  // A count of 0 is treated like no answer, so a returned count is at least 1.
  if (!xcb_ewmh_get_number_of_desktops_reply(
          x_->ewmh(), xcb_ewmh_get_number_of_desktops(x_->ewmh(), x_->screenNumber()), &n, nullptr) ||
      n == 0)
    return std::nullopt;
  return n;
}

std::optional<std::uint32_t> EwmhDesktopSystem::currentDesktop() const {
  if (!x_->ok()) return std::nullopt;
  std::uint32_t d = 0;
  if (!xcb_ewmh_get_current_desktop_reply(x_->ewmh(), xcb_ewmh_get_current_desktop(x_->ewmh(), x_->screenNumber()), &d,
                                          nullptr))
    return std::nullopt;
  return d;
}

bool EwmhDesktopSystem::requestCurrentDesktop(std::uint32_t desktop) {
  auto count = desktopCount();
  // Numbers start at 0: with 4 desktops, 0 to 3 pass and 4 is refused before a connection is
  // opened.
  if (!count || desktop >= *count) return false;
  // A connection of its own hears the manager's property change without mixing events into the
  // shared one; switches are rare enough for the extra connection.
  XcbConnection events;
  if (!events.ok()) return false;
  std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
  // Selected before the request goes out on the same connection. The server handles a connection's
  // requests in order, so the manager's answer cannot come before the selection.
  xcb_change_window_attributes(events.conn(), events.root(), XCB_CW_EVENT_MASK, &mask);
  auto readBack = [&] {
    std::uint32_t now = 0;
    return xcb_ewmh_get_current_desktop_reply(
               events.ewmh(), xcb_ewmh_get_current_desktop(events.ewmh(), events.screenNumber()), &now, nullptr) &&
           now == desktop;
  };
  // Nothing would change if the desktop is already current, so no event would end the wait early.
  if (readBack()) return true;
  xcb_ewmh_request_change_current_desktop(events.ewmh(), events.screenNumber(), desktop, XCB_CURRENT_TIME);
  events.flush();
  return awaitReadBack(events, clock_, readBack);
}

void EwmhDesktopSystem::requestCurrentDesktopAsync(std::uint32_t desktop, Executor& on,
                                                   std::function<void(bool)> done) {
  auto count = desktopCount();
  if (!count || desktop >= *count) {
    // Results known at once also go through the executor instead of being called from here.
    on.post([done = std::move(done)] { done(false); });
    return;
  }
  // The read-back can run after this object is gone, so it captures a shared pointer to the
  // connection and not `this`.
  auto x = x_;
  auto readBack = [x, desktop] {
    std::uint32_t now = 0;
    return xcb_ewmh_get_current_desktop_reply(x->ewmh(), xcb_ewmh_get_current_desktop(x->ewmh(), x->screenNumber()),
                                              &now, nullptr) &&
           now == desktop;
  };
  if (readBack()) {
    on.post([done = std::move(done)] { done(true); });
    return;
  }
  xcb_ewmh_request_change_current_desktop(x->ewmh(), x->screenNumber(), desktop, XCB_CURRENT_TIME);
  x->flush();
  awaitAnswer(on, readBack, std::move(done), kSwitchDeadline);
}

bool EwmhDesktopSystem::moveWindowToDesktop(WindowNumber window, std::uint32_t desktop) {
  if (!x_->ok() || !x_->supports(x_->ewmh()->_NET_WM_DESKTOP)) return false;
  auto count = desktopCount();
  // kAllDesktops is larger than any valid desktop number, so it has to bypass the range check.
  if (desktop != kAllDesktops && (!count || desktop >= *count)) return false;
  XcbConnection events;
  if (!events.ok()) return false;
  // Property changes of another client's window reach whoever selects them on it.
  std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
  // The checked form reports a window that no longer exists before anything is asked of the
  // manager.
  auto selected = xcb_request_check(
      events.conn(), xcb_change_window_attributes_checked(events.conn(), window, XCB_CW_EVENT_MASK, &mask));
  if (selected) {
    std::free(selected);  // the window is gone
    return false;
  }
  auto readBack = [&] {
    std::uint32_t now = 0;
    return xcb_ewmh_get_wm_desktop_reply(events.ewmh(), xcb_ewmh_get_wm_desktop(events.ewmh(), window), &now,
                                         nullptr) &&
           now == desktop;
  };
  // A window already on that desktop needs no request, and would cause no property change to wait
  // for.
  if (readBack()) return true;
  // Source 2: a pager-like request, which managers honour for windows they did not place.
  xcb_ewmh_request_change_wm_desktop(events.ewmh(), events.screenNumber(), window, desktop,
                                     XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
  events.flush();
  return awaitReadBack(events, clock_, readBack);
}

std::optional<std::uint32_t> EwmhDesktopSystem::desktopOfWindow(WindowNumber window) const {
  if (!x_->ok()) return std::nullopt;
  std::uint32_t d = 0;
  if (!xcb_ewmh_get_wm_desktop_reply(x_->ewmh(), xcb_ewmh_get_wm_desktop(x_->ewmh(), window), &d, nullptr))
    return std::nullopt;
  return d;
}

bool EwmhDesktopSystem::isManaged(WindowNumber window) const {
  if (!x_->ok()) return false;
  auto list = ClientLists::read(*x_).managed();
  // The list is read afresh for each call, so the answer reflects the manager's list at that
  // moment.
  return std::find(list.begin(), list.end(), window) != list.end();
}

std::vector<WindowNumber> EwmhDesktopSystem::windowsOnDesktop(std::uint32_t desktop) const {
  std::vector<WindowNumber> out;
  if (!x_->ok()) return out;
  auto managed = ClientLists::read(*x_).managed();
  // Every window's desktop is asked for before the first answer is read: one round trip.
  std::vector<xcb_get_property_cookie_t> cookies;
  cookies.reserve(managed.size());
  for (auto w : managed) cookies.push_back(x_->askProperty(w, x_->ewmh()->_NET_WM_DESKTOP, XCB_ATOM_CARDINAL, 1));
  for (std::size_t i = 0; i < managed.size(); ++i) {
    // cookies[i] belongs to managed[i], which keeps the manager's order in the result. A window
    // whose property is missing or empty is left out.
    auto d = x_->cardinalsReply(cookies[i]);
    if (d && !d->empty() && ((*d)[0] == desktop || (*d)[0] == kAllDesktops)) out.push_back(managed[i]);
  }
  return out;
}

}  // namespace lw::platform::x11
